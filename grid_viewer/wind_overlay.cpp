/*
 * Builds the wind overlay of the current slice as a list of arrow or barb symbols and drawing
 * steps. wind_overlay checks the grid, clamps the level, stores the cell size in the state and
 * hands a usable frame to OverlayBuilder, whose build picks one painter by orientation. XY draws
 * each sampled point; XZ and YZ draw every point of the plane; R-Z averages points into radius
 * columns; AZ-Z and ARB use the samples of each column. The vertical painters write the w
 * exaggeration back into the state and end with a black 5 m/s reference.
 */
#include "grid_viewer/wind_overlay.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/slice_geometry.hpp"
#include "grid_viewer/slice_values.hpp"
#include "grid_viewer/wind_functions.hpp"
#include "grid_viewer/xplot_arrows.hpp"

namespace eyewall::grid_viewer {

namespace {

constexpr float kBadVal = -900.0f;  // the wind conversions' missing value
// A missing word decodes to -320 m/s, which fails every w > kBadW test below.
constexpr double kBadW = -90.0;     // a w at or below it is missing
constexpr float kXYReferenceSpeed = 50.0f;
constexpr float kVerticalReferenceSpeed = 10.0f;

double vertical_wind(const std::int16_t* words) {
    // Slot 2 holds w x 100, so the word 250 gives 2.5 m/s.
    return words[kVerticalSlot] * 0.01;
}

// A section column of the overlay's accumulator `rav_array`: the count of present points,
// the sum of the horizontal component, the sum of w and the count of all points.
struct OverlayColumn {
    float present = 0.0f, component = 0.0f, w = 0.0f, all = 0.0f;
};
using OverlayColumns = std::array<OverlayColumn, kSectionColumns>;

class OverlayBuilder {
  public:
    // Vertical slices draw level k at row k + lift_, with lift_ taken from kcorn of the header;
    // the XY picture starts at row 0.
    OverlayBuilder(chitra& flic, CellSize cells)
        : flic_(flic),
          cells_(cells),
          lift_(flic.orientation == kXY ? 0 : kcorn(flic.head)),
          directions_(DirectionWords::table()),
          correction_(centre_correction(flic)) {
        const float speed_max =
            flic.orientation == kXY ? kXYReferenceSpeed : kVerticalReferenceSpeed;
        // Pixels of shaft per m/s, so a wind at the reference speed draws arrow_shaft_length
        // pixels: with the default length 50, XY gives 1 pixel per m/s and the vertical slices 5.
        shaft_max_ = static_cast<float>(flic.arrow_shaft_length) / speed_max;
    }

    OverlayDrawing build() {
        drawing_.drawn = true;
        // Room for an arrow (three lines) at every point or column of the slice.
        const std::size_t across =
            static_cast<std::size_t>(std::max({flic_.idim, flic_.jdim, kSectionColumns}));
        const std::size_t up =
            static_cast<std::size_t>(flic_.orientation == kXY ? flic_.jdim : flic_.kdim);
        drawing_.symbols.reserve(across * up);
        drawing_.steps.reserve(3 * across * up + 16);
        switch (flic_.orientation) {
            case kXY:
                horizontal();
                break;
            case kXZ:
            case kYZ:
                vertical();
                break;
            case kRZ:
                radius_height();
                break;
            case kAZZ:
            case kARB:
                sampled();
                break;
            default:
                break;
        }
        return std::move(drawing_);
    }

  private:
    // The wind of a point as u, v; false when its direction is not valid.
    bool wind_at(const std::int16_t* words, float& u, float& v) const {
        return directions_.uv(words[kDirectionSlot], words[kSpeedSlot], u, v);
    }

    WindSymbol& anchor(std::int32_t p, std::int32_t q) {
        WindSymbol& s = drawing_.symbols.emplace_back();
        s.p = p;
        s.q = q;
        // Screen y grows downward while q counts up from the picture's bottom: with height 600,
        // pic_bottom 50, nzy 4 and q 10, y is 600 - 90 = 510.
        s.x = static_cast<std::int16_t>(flic_.pic_left + cells_.nzx * p);
        s.y = static_cast<std::int16_t>(flic_.height - (flic_.pic_bottom + cells_.nzy * q));
        return s;
    }

    void arrow(std::int32_t p, std::int32_t q, double u, double v) {
        WindSymbol& s = anchor(p, q);
        s.u = u;
        s.v = v;
        // The shaft follows the drawn vector's length, so in a vertical slice the exaggerated w
        // lengthens the arrow as well as tilting it.
        s.shaft = std::sqrt(u * u + v * v) * shaft_max_;
        xplot_arrow(drawing_.steps, s.x, s.y, s.shaft, u, v);
    }

    void horizontal();
    void horizontal_point(std::int32_t i, std::int32_t j);
    void vertical();
    void radius_height();
    void sampled();
    void draw_columns(std::int32_t k, const OverlayColumns& columns, bool frac_test, double sign);
    void set_exaggeration(float horizontal_km);
    void vertical_reference();

    chitra& flic_;
    CellSize cells_;
    std::int32_t lift_;
    const DirectionWords& directions_;
    CentreCorrection correction_;
    float shaft_max_ = 0.0f;
    OverlayDrawing drawing_;
};

void OverlayBuilder::horizontal() {
    // An interval below 1 counts as 1. An interval of 2 staggers the points: every row is visited
    // and row j starts at j % 2, so row 0 takes i = 0, 2, 4 and row 1 takes i = 1, 3, 5. Any other
    // interval takes every nskip-th row and point.
    const std::int32_t nskip = std::max(flic_.arrow_interval, 1);
    const std::int32_t ns_j = nskip == 2 ? 1 : nskip;
    for (std::int32_t j = 0; j < flic_.jdim; j += ns_j) {
        const std::int32_t i_start = nskip == 2 ? j % 2 : 0;
        for (std::int32_t i = i_start; i < flic_.idim; i += nskip) horizontal_point(i, j);
    }
    // The reference in black, as the other slices draw theirs (after a painting the
    // symbols are white, and a white reference on the white margin would not show).
    drawing_.steps.emplace_back(SetColour{"Black"});
    if (flic_.xy_arrows != 0) {
        const ReferencePoint r = reference_point(flic_);
        const double shaft = kXYReferenceSpeed * shaft_max_;
        xplot_arrow(drawing_.steps, r.x, r.y, shaft, 0.0, kXYReferenceSpeed);
        xplot_arrow(drawing_.steps, r.x, r.y, shaft, kXYReferenceSpeed, 0.0);
        drawing_.steps.emplace_back(
            Text{r.x + 5, r.y - 5, cformat("%.1f m/s\n", static_cast<double>(kXYReferenceSpeed))});
    }
}

void OverlayBuilder::horizontal_point(std::int32_t i, std::int32_t j) {
    const std::int16_t* words = flic_.data.point(flic_.level, j, i);
    float wd = static_cast<float>(words[kDirectionSlot] * 0.1);
    float ws = static_cast<float>(words[kSpeedSlot] * 0.1);
    float u = 0.0f, v = 0.0f;
    // An invalid direction, such as the missing word's -3200 degrees, draws nothing at this point.
    if (wdir2uv(wd, ws, u, v, kBadVal) != 0) return;
    // Arrows use the storm-relative u and v directly, but barbs need direction and speed, so these
    // are recomputed; a failed conversion marks the speed missing.
    if (flic_.remove_motion != 0) {
        u -= flic_.storm_uv[0];
        v -= flic_.storm_uv[1];
        if (uv2wd(u, v, wd, ws, kBadVal) != 0) ws = kBadVal;
    }
    if (flic_.xy_arrows != 0) {
        arrow(i, j, u, v);
        return;
    }
    WindSymbol& s = anchor(i, j);
    s.kind = WindSymbol::Kind::barb;
    s.direction = wd;
    s.speed = ws;
    s.staff = flic_.arrow_shaft_length;
    xplot_barb_wd(drawing_.steps, s.x, s.y, wd, ws, s.staff);
}

// The exaggeration of w: (horizontal km per pixel) / (vertical km per pixel).
void OverlayBuilder::set_exaggeration(float horizontal_km) {
    // For example, 1 km columns of 4 pixels and 0.5 km levels of 8 pixels give 0.25 / 0.0625 = 4.
    // w is drawn four times larger, which keeps the arrow's slant true to the picture's own
    // scales.
    flic_.w_exag = (horizontal_km / static_cast<float>(cells_.nzx)) /
                   (flic_.head.SZ / static_cast<float>(cells_.nzy));
}

void OverlayBuilder::vertical() {
    const bool along_x = flic_.orientation == kXZ;
    set_exaggeration(along_x ? flic_.head.SX : flic_.head.SY);
    const std::int32_t n = along_x ? flic_.idim : flic_.jdim;
    for (std::int32_t k = 0; k < flic_.kdim; ++k) {
        for (std::int32_t p = 0; p < n; ++p) {
            const std::int16_t* words = along_x ? flic_.data.point(k, flic_.level, p)
                                                : flic_.data.point(k, p, flic_.level);
            const double w = vertical_wind(words);
            float u = 0.0f, v = 0.0f;
            // A point is skipped unless both its w and its direction are present.
            if (!(w > kBadW) || !wind_at(words, u, v)) continue;
            float h = along_x ? u : v;
            // Only the storm-motion component along the slice's axis is removed; w is left as
            // stored.
            if (flic_.remove_motion != 0) h -= flic_.storm_uv[along_x ? 0 : 1];
            arrow(p, k + lift_, h, flic_.w_exag * w);
        }
    }
    vertical_reference();
}

void OverlayBuilder::radius_height() {
    // The radius range spread over 199 steps between columns gives the horizontal km per column.
    set_exaggeration((flic_.rad_max - flic_.rad_min) / 199.0f);
    const PlaneGeometry plane(flic_, {.angles = true, .bins = true});
    for (std::int32_t k = 0; k < flic_.kdim; ++k) {
        OverlayColumns columns{};
        for (std::int32_t j = 0; j < flic_.jdim; ++j) {
            const std::int16_t* words = flic_.data.point(k, j, 0);
            for (std::int32_t i = 0; i < flic_.idim; ++i, words += kSlots) {
                const std::int32_t bin = plane.bin(i, j);
                if (bin < 0) continue;
                OverlayColumn& c = columns[static_cast<std::size_t>(bin)];
                // all counts every binned point and present only those with a valid w and wind;
                // draw_columns tests their ratio.
                c.all += 1.0f;
                const double w = vertical_wind(words);
                float u = 0.0f, v = 0.0f;
                if (!(w > kBadW) || !wind_at(words, u, v)) continue;
                WindParts parts;
                split_wind(u, v, plane.angle(i, j), correction_, parts);
                c.present += 1.0f;
                c.component += parts.vr;
                c.w += static_cast<float>(w);
            }
        }
        draw_columns(k, columns, true, 1.0);
    }
    vertical_reference();
}

void OverlayBuilder::sampled() {
    const bool ring = flic_.orientation == kAZZ;
    if (ring)
        set_exaggeration(2.0f * ((flic_.az_max - flic_.az_min) / 199.0f));
    else
        set_exaggeration(flic_.head.SX);
    const std::vector<SectionSample> samples = ring ? ring_samples(flic_) : line_samples(flic_);
    const double az = line_direction(flic_);
    for (std::int32_t k = 0; k < flic_.kdim; ++k) {
        OverlayColumns columns{};
        for (std::int32_t ia = 0; ia < kSectionColumns; ++ia) {
            const SectionSample& s = samples[static_cast<std::size_t>(ia)];
            if (!s.inside) continue;
            const std::int16_t* words = flic_.data.point(k, s.j, s.i);
            const double w = vertical_wind(words);
            float u = 0.0f, v = 0.0f;
            if (!(w > kBadW) || !wind_at(words, u, v)) continue;
            WindParts parts;
            split_wind(u, v, s.angle, correction_, parts);
            // Ring columns are filled in reverse, so azimuth decreases to the right; a line sample
            // replaces its column's values rather than adding to them.
            OverlayColumn& c = columns[static_cast<std::size_t>(ring ? kSectionColumns - 1 - ia : ia)];
            if (ring) {
                c.present += 1.0f;
                c.component += parts.vt;
                c.w += static_cast<float>(w);
            } else {
                c.present = 1.0f;
                // The wind projected onto the line's direction az; with az = 0 this is just u.
                c.component = static_cast<float>(parts.u * std::cos(az) + parts.v * std::sin(az));
                c.w = static_cast<float>(w);
            }
        }
        // Counter-clockwise flow points left: azimuth decreases to the right.
        draw_columns(k, columns, false, ring ? -1.0 : 1.0);
    }
    vertical_reference();
}

void OverlayBuilder::draw_columns(std::int32_t k, const OverlayColumns& columns, bool frac_test,
                                  double sign) {
    for (std::int32_t col = 0; col < kSectionColumns; ++col) {
        const OverlayColumn& c = columns[static_cast<std::size_t>(col)];
        // A column with no present point draws nothing, which also keeps the divisions below from
        // dividing by zero.
        if (!(c.present > 0.0f)) continue;
        // R-Z only: 3 present out of 10 binned points gives 0.3, below the default 0.33, and the
        // column is skipped.
        if (frac_test && !(c.present / c.all >= flic_.arc_min_frac)) continue;
        const double component = sign * static_cast<double>(c.component / c.present);
        arrow(col, k + lift_, component, flic_.w_exag * static_cast<double>(c.w / c.present));
    }
}

void OverlayBuilder::vertical_reference() {
    drawing_.steps.emplace_back(SetColour{"Black"});
    const ReferencePoint r = reference_point(flic_);
    // The w reference is exaggerated like the data, so its length matches a 5 m/s w arrow drawn in
    // the slice.
    const double up = 5.0 * flic_.w_exag;
    xplot_arrow(drawing_.steps, r.x, r.y, up * shaft_max_, 0.0, up);
    xplot_arrow(drawing_.steps, r.x, r.y, 5.0 * shaft_max_, 5.0, 0.0);
    drawing_.steps.emplace_back(Text{r.x + 5, r.y - 5, "5 m/s\n"});
}

}  // namespace

ReferencePoint reference_point(const chitra& flic) {
    // 10 pixels right of the picture and 10 pixels above its top edge, in screen coordinates whose
    // y grows downward.
    return {static_cast<std::int16_t>(to_int(flic.pic_left + flic.pic_wid + 10)),
            static_cast<std::int16_t>(to_int(flic.height - (flic.pic_bottom + flic.pic_ht + 10)))};
}

OverlayDrawing wind_overlay(chitra& flic) {
    if (!grid_loaded(flic)) return {};
    clamp_level(flic);
    const CellSize cells = cell_size(flic);
    // The cell size is stored even when it is not usable, so the state always holds the last
    // call's values.
    flic.nzx = cells.nzx;
    flic.nzy = cells.nzy;
    if (!cells.usable()) {
        OverlayDrawing nothing;
        nothing.drawn = true;  // the frame and caption still follow
        return nothing;
    }
    return OverlayBuilder(flic, cells).build();
}

}  // namespace eyewall::grid_viewer
