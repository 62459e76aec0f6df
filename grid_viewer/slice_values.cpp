/*
 * Reads the current quantity out of the store for each orientation. slice_values checks the grid
 * and quantity, builds one QuantityReader and sends it to the XY, the XZ/YZ, the RZ or the
 * AZ-Z/ARB reader. Each reader starts from a slice of missing values and writes only the points it
 * can read. The XY and vertical slices keep one value per grid point, while RZ, AZ-Z and ARB add
 * present values into a rav_array by level and section column, which section_means turns into
 * means. QuantityReader decodes the words, turning direction and speed into u and v through the
 * shared DirectionWords table before splitting them about the centre.
 */
#include "grid_viewer/slice_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eyewall::grid_viewer {

namespace {

constexpr float kBadWind = -900.0f;
constexpr float kBadVertical = -90.0f;

float decoded(std::int16_t word, double scale) {
    // The word is scaled in double and rounded once to float: word 253 at 0.1 gives 25.3.
    return static_cast<float>(word * scale);
}

// Linear reflectivity 10^(0.1 dBZ) of every dBZ word, worked out once.
class LinearReflectivity {
  public:
    // Built on first use and shared afterwards; a function-local static is initialised only once,
    // even across threads.
    static const LinearReflectivity& table() {
        static const LinearReflectivity t;
        return t;
    }
    float of(std::int16_t word) const {
        // Shifted by 32768, so the lowest word maps to entry 0.
        return z_[static_cast<std::size_t>(static_cast<int>(word) - kLowest)];
    }

  private:
    static constexpr int kLowest = std::numeric_limits<std::int16_t>::min();
    LinearReflectivity() {
        for (int w = kLowest; w <= std::numeric_limits<std::int16_t>::max(); ++w) {
            const double dbz = decoded(static_cast<std::int16_t>(w), 0.1);
            // Example: word 200 is 20.0 dBZ, linear 10^2 = 100.
            z_[static_cast<std::size_t>(w - kLowest)] =
                static_cast<float>(std::pow(10.0, 0.1 * dbz));
        }
    }
    std::array<float, 65536> z_{};
};

SliceValues sized(std::int32_t columns, std::int32_t rows, std::int32_t lift, float bad) {
    SliceValues s;
    s.columns = columns;
    s.rows = rows;
    s.lift = lift;
    s.bad_val = bad;
    // Every point starts missing, so a point a reader skips or cannot read stays at bad.
    s.values.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), bad);
    return s;
}

SliceValues horizontal(const chitra& flic, const QuantityReader& q) {
    SliceValues s = sized(flic.idim, flic.jdim, 0, q.bad_val());
    const std::int32_t k = flic.level;
    // A level outside the grid leaves the whole slice missing.
    if (k < 0 || k >= flic.kdim) return s;
    const PlaneGeometry plane(flic, {.angles = needs_angles(flic.var_type), .bins = false});
    for (std::int32_t j = 0; j < flic.jdim; ++j) {
        const std::int16_t* words = flic.data.point(k, j, 0);
        // The row is read by stepping kSlots words on from point(k, j, 0) for each i.
        for (std::int32_t i = 0; i < flic.idim; ++i, words += kSlots)
            s.values[static_cast<std::size_t>(j * flic.idim + i)] =
                q.value(words, plane.angle(i, j));
    }
    return s;
}

// XZ (row j = level) and YZ (column i = level).
SliceValues vertical(const chitra& flic, const QuantityReader& q) {
    const bool along_x = flic.orientation == kXZ;
    const std::int32_t n = along_x ? flic.idim : flic.jdim;
    SliceValues s = sized(n, flic.kdim, kcorn(flic.head), q.bad_val());
    const std::int32_t fixed = flic.level;
    // fixed is a row j for XZ and a column i for YZ, checked against that axis's size.
    if (fixed < 0 || fixed >= (along_x ? flic.jdim : flic.idim)) return s;
    // The winds are split at each point's own position (i SX, j SY).
    std::vector<PositionAngle> angles(static_cast<std::size_t>(n));
    // A column's angle does not depend on the level, so it is worked out once; otherwise the
    // angles stay default-constructed.
    if (needs_angles(flic.var_type)) {
        for (std::int32_t p = 0; p < n; ++p) {
            const std::int32_t i = along_x ? p : fixed;
            const std::int32_t j = along_x ? fixed : p;
            angles[static_cast<std::size_t>(p)] = position_angle(
                {static_cast<float>(i) * flic.head.SX, static_cast<float>(j) * flic.head.SY},
                storm_centre(flic), centre_correction(flic));
        }
    }
    for (std::int32_t k = 0; k < flic.kdim; ++k) {
        for (std::int32_t p = 0; p < n; ++p) {
            const std::int32_t i = along_x ? p : fixed;
            const std::int32_t j = along_x ? fixed : p;
            s.values[static_cast<std::size_t>(k * n + p)] =
                q.value(flic.data.point(k, j, i), angles[static_cast<std::size_t>(p)]);
        }
    }
    return s;
}

SliceValues section_means(const chitra& flic, const QuantityReader& q, const rav_array& sums) {
    SliceValues s = sized(kSectionColumns, flic.kdim, kcorn(flic.head), q.bad_val());
    for (std::int32_t k = 0; k < flic.kdim; ++k) {
        for (std::int32_t c = 0; c < kSectionColumns; ++c) {
            const float mean = sums.mean(k, c, q.bad_val());
            // For reflectivity the mean is of linear Z: 10 and 30 dBZ add 10 and 1000 and average
            // 505, shown as 10 log10(505) = 27.0 dBZ rather than 20.
            if (mean > q.bad_val())
                s.values[static_cast<std::size_t>(k * kSectionColumns + c)] =
                    q.from_section_mean(mean);
        }
    }
    return s;
}

// RZ: azimuthal means by radius bin.
SliceValues radius_height(const chitra& flic, const QuantityReader& q) {
    // One geometry serves every level, since neither angle nor bin depends on k.
    const PlaneGeometry plane(flic, {.angles = needs_angles(flic.var_type), .bins = true});
    rav_array sums(flic.kdim);
    for (std::int32_t k = 0; k < flic.kdim; ++k) {
        for (std::int32_t j = 0; j < flic.jdim; ++j) {
            const std::int16_t* words = flic.data.point(k, j, 0);
            for (std::int32_t i = 0; i < flic.idim; ++i, words += kSlots) {
                const std::int32_t bin = plane.bin(i, j);
                // Points beyond the radius range, or every point when the range has no width, have
                // bin -1 and are left out.
                if (bin < 0) continue;
                const float value = q.section_value(words, plane.angle(i, j));
                if (value > q.bad_val()) sums.add(k, bin, value);
            }
        }
    }
    return section_means(flic, q, sums);
}

// AZ-Z and ARB: one sample per column (AZ-Z from the right: the highest azimuth leftmost).
SliceValues sampled(const chitra& flic, const QuantityReader& q) {
    const bool ring = flic.orientation == kAZZ;
    const std::vector<SectionSample> samples = ring ? ring_samples(flic) : line_samples(flic);
    rav_array sums(flic.kdim);
    for (std::int32_t ia = 0; ia < kSectionColumns; ++ia) {
        const SectionSample& s = samples[static_cast<std::size_t>(ia)];
        // A sample outside the grid leaves its section column missing at every level.
        if (!s.inside) continue;
        // Ring sample 0 (az_min) goes to column 199, so the ring is painted from the right: ia =
        // 10 lands in column 189.
        const std::int32_t column = ring ? kSectionColumns - 1 - ia : ia;
        for (std::int32_t k = 0; k < flic.kdim; ++k) {
            // One sample per column, so each mean is that single value; reflectivity's trip
            // through linear Z returns its dBZ up to float rounding.
            const float value = q.section_value(flic.data.point(k, s.j, s.i), s.angle);
            if (value > q.bad_val()) sums.add(k, column, value);
        }
    }
    return section_means(flic, q, sums);
}

}  // namespace

DirectionWords::DirectionWords() {
    for (int w = 0; w <= kLastWord; ++w) {
        const float wd = decoded(static_cast<std::int16_t>(w), 0.1);
        // Direction d degrees gives the angle -(d + 90) degrees: word 0 gives cos 0 and sin -1, so
        // u = 0 and v = -speed; word 900 gives about u = -speed and v = 0. The angle is rounded to
        // float before cos and sin.
        const auto ang = static_cast<float>(-kDegreesToRadians * (static_cast<double>(wd) + 90.0));
        cos_[static_cast<std::size_t>(w)] = std::cos(static_cast<double>(ang));
        sin_[static_cast<std::size_t>(w)] = std::sin(static_cast<double>(ang));
    }
}

const DirectionWords& DirectionWords::table() {
    static const DirectionWords t;
    return t;
}

float bad_value_of(std::int32_t var_type) {
    // Every code but vertical wind, unknown ones included, uses the wind threshold -900.
    return var_type == kVerticalWind ? kBadVertical : kBadWind;
}

// The quantity and correction are taken now, so later changes to the state do not reach a reader
// already made.
QuantityReader::QuantityReader(const chitra& flic)
    : var_type_(flic.var_type),
      bad_val_(bad_value_of(flic.var_type)),
      correction_(centre_correction(flic)),
      directions_(DirectionWords::table()) {}

float QuantityReader::value(const std::int16_t* words, const PositionAngle& angle) const {
    // Reflectivity and vertical wind are returned as decoded; whether they are missing is left to
    // the caller's comparison with bad_val.
    if (var_type_ == kReflectivity) return decoded(words[kReflectivitySlot], 0.1);
    if (var_type_ == kVerticalWind) return decoded(words[kVerticalSlot], 0.01);
    float u = 0.0f, v = 0.0f;
    // A direction word outside 0 .. 3600 makes the wind missing for every wind quantity.
    if (!directions_.uv(words[kDirectionSlot], words[kSpeedSlot], u, v)) return bad_val_;
    WindParts parts;
    split_wind(u, v, angle, correction_, parts);
    switch (var_type_) {
        case kWindSpeed:
            // Speed uses the u and v that split_wind gives, not the raw ones.
            return std::sqrt(parts.u * parts.u + parts.v * parts.v);
        case kTangentialWind:
            return parts.vt;
        case kRadialWind:
            return parts.vr;
        case kUComponent:
            return parts.u;
        case kVComponent:
            return parts.v;
        default:
            return bad_val_;
    }
}

float QuantityReader::section_value(const std::int16_t* words, const PositionAngle& angle) const {
    if (var_type_ != kReflectivity) return value(words, angle);
    const std::int16_t word = words[kReflectivitySlot];
    // Missing words are caught in dBZ before conversion; otherwise their tiny linear values would
    // be summed as present.
    if (!(decoded(word, 0.1) > bad_val_)) return bad_val_;
    return LinearReflectivity::table().of(word);
}

float QuantityReader::from_section_mean(float mean) const {
    if (var_type_ != kReflectivity) return mean;
    return static_cast<float>(10.0 * std::log10(static_cast<double>(mean)));
}

// A negative level count gives no cells.
rav_array::rav_array(std::int32_t levels)
    : cells_(static_cast<std::size_t>(std::max(levels, 0)) * kSectionColumns) {}

bool grid_loaded(const chitra& flic) {
    // Matching sizes keep every point(k, j, i) inside the state's dimensions within the store.
    return flic.loaded && flic.idim > 0 && flic.jdim > 0 && flic.kdim > 0 &&
           flic.data.idim() == flic.idim && flic.data.jdim() == flic.jdim &&
           flic.data.kdim() == flic.kdim;
}

SliceValues slice_values(const chitra& flic) {
    // Empty values (no columns, no rows) make paint_cells paint nothing.
    if (!grid_loaded(flic) || flic.var_type < 1 || flic.var_type > kQuantityCount) return {};
    const QuantityReader q(flic);
    switch (flic.orientation) {
        case kXY:
            return horizontal(flic, q);
        case kXZ:
        case kYZ:
            return vertical(flic, q);
        case kRZ:
            return radius_height(flic, q);
        case kAZZ:
        case kARB:
            return sampled(flic, q);
        default:
            return {};
    }
}

}  // namespace eyewall::grid_viewer
