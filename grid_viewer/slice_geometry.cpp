/*
 * Derives the geometry that painting needs for each slice: the cell size in pixels per
 * orientation, radius bins and position angles over the horizontal plane, and the kSectionColumns
 * sample points of an AZ-Z ring or an ARB line. Ring and bin spacing come from the radius and
 * azimuth ranges in flic that set_ranges stores, so those must be current before this code runs.
 * When shift_center is 1, the centre used for radii and sampling sits at the header's XZ, YZ minus
 * cen_shift.
 */
#include "grid_viewer/slice_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/pointer_coordinates.hpp"

namespace eyewall::grid_viewer {

namespace {

// The rows of the vertical slices: kdim levels and the lifted row.
std::int32_t vertical_rows(const chitra& flic) {
    // kcorn adds one row when the header's ZZ is positive.
    return flic.kdim + kcorn(flic.head);
}

// The centre shift as the radius and the sampling apply it: (0, 0) while it is off.
KmPoint shift_of(const chitra& flic) {
    // Only a shift_center of exactly 1 applies the shift.
    if (flic.shift_center != 1) return {};
    return {flic.cen_shift[0], flic.cen_shift[1]};
}

}  // namespace

std::int32_t kcorn(const hdr& head) {
    return head.ZZ > 0.0f ? 1 : 0;
}

CellSize cell_size(const chitra& flic) {
    CellSize c;
    const std::int32_t o = flic.orientation;
    if (o == kXY) {
        if (flic.idim <= 0 || flic.jdim <= 0) return c;
        // XY cells are square: pic_wid 600, pic_ht 400, idim 50, jdim 40 give min(12, 10) = 10
        // pixels.
        c.nzx = c.nzy = std::min(flic.pic_wid / flic.idim, flic.pic_ht / flic.jdim);
        return c;
    }
    if (flic.kdim <= 0) return c;
    std::int32_t across = 0;
    switch (o) {
        case kXZ:
            across = flic.idim;
            break;
        case kYZ:
            across = flic.jdim;
            break;
        case kRZ:
        case kAZZ:
        case kARB:
            across = kSectionColumns;
            break;
        // Any other orientation, like an empty grid, returns the default CellSize.
        default:
            return c;
    }
    if (across <= 0) return c;
    c.nzx = flic.pic_wid / across;
    // With kdim 20 and ZZ > 0 there are 21 rows, so pic_ht 420 gives 20 pixels per row.
    c.nzy = flic.pic_ht / vertical_rows(flic);
    return c;
}

KmPoint storm_centre(const chitra& flic) {
    return {flic.head.XZ, flic.head.YZ};
}

CentreCorrection centre_correction(const chitra& flic) {
    return CentreCorrection{flic.shift_center, flic.cen_shift[0], flic.cen_shift[1],
                            flic.remove_motion, flic.storm_uv[0],   flic.storm_uv[1]};
}

bool needs_angles(std::int32_t var_type) {
    return var_type == kTangentialWind || var_type == kRadialWind;
}

PlaneGeometry::PlaneGeometry(const chitra& flic, Needs needs) {
    idim_ = std::max(flic.idim, 0);
    jdim_ = std::max(flic.jdim, 0);
    const std::size_t n = static_cast<std::size_t>(idim_) * static_cast<std::size_t>(jdim_);
    const hdr& hd = flic.head;
    // Spreads the radius range over bins 0 to 199: rad_min 0 and rad_max 100 give 1.99 bins per
    // km, so r = 50 gives 99.5 before to_int. Equal rad_min and rad_max divide by zero, so d_rav
    // is not finite.
    const float d_rav = 199.0f / (flic.rad_max - flic.rad_min);
    // A radius range of no width has no bins.
    if (needs.bins && std::isfinite(d_rav)) bins_.assign(n, -1);
    if (needs.angles) angles_.resize(n);
    const KmPoint centre = storm_centre(flic);
    const CentreCorrection correction = centre_correction(flic);
    const KmPoint shift = shift_of(flic);
    for (std::int32_t j = 0; j < jdim_; ++j) {
        for (std::int32_t i = 0; i < idim_; ++i) {
            // Cell positions are in km from the grid's origin corner, not from the centre.
            const KmPoint at{static_cast<float>(i) * hd.SX, static_cast<float>(j) * hd.SY};
            if (!angles_.empty()) angles_[index(i, j)] = position_angle(at, centre, correction);
            if (bins_.empty()) continue;
            const float dx = at.x - hd.XZ + shift.x;
            const float dy = at.y - hd.YZ + shift.y;
            const float r = std::sqrt(dx * dx + dy * dy);
            const int bin = to_int(static_cast<double>((r - flic.rad_min) * d_rav));
            // Radii outside the range leave their cell at -1.
            if (bin >= 0 && bin < kSectionColumns)
                bins_[index(i, j)] = static_cast<std::int16_t>(bin);
        }
    }
}

std::vector<SectionSample> ring_samples(const chitra& flic) {
    std::vector<SectionSample> samples(kSectionColumns);
    const hdr& hd = flic.head;
    const KmPoint centre = storm_centre(flic);
    const CentreCorrection correction = centre_correction(flic);
    const KmPoint shift = shift_of(flic);
    // In AZ-Z the level is used as the ring's radius.
    const auto radius = static_cast<float>(flic.level);
    // With az_min 0 and az_max 2 pi, the samples are about 0.0316 radians apart.
    const float d_az = (flic.az_max - flic.az_min) / 199.0f;
    for (std::int32_t ia = 0; ia < kSectionColumns; ++ia) {
        const float az = flic.az_min + static_cast<float>(ia) * d_az;
        const auto x = static_cast<float>(hd.XZ - shift.x + radius * std::cos(double{az}));
        const auto y = static_cast<float>(hd.YZ - shift.y + radius * std::sin(double{az}));
        SectionSample& s = samples[static_cast<std::size_t>(ia)];
        // x and y are measured from the grid's origin, so dividing by the cell size gives the
        // index with no offset.
        s.i = to_int(static_cast<double>(x / hd.SX));
        s.j = to_int(static_cast<double>(y / hd.SY));
        s.inside = s.i >= 0 && s.i < flic.idim && s.j >= 0 && s.j < flic.jdim;
        s.angle = position_angle({x, y}, centre, correction);
    }
    return samples;
}

float line_direction(const chitra& flic) {
    return std::atan2(flic.y_end - flic.y_beg, flic.x_end - flic.x_beg);
}

std::vector<SectionSample> line_samples(const chitra& flic) {
    std::vector<SectionSample> samples(kSectionColumns);
    const KmPoint centre = storm_centre(flic);
    const CentreCorrection correction = centre_correction(flic);
    const float dx = flic.x_end - flic.x_beg;
    const float dy = flic.y_end - flic.y_beg;
    // The line's ends are fractional grid coordinates taken from window_to_data, so d_s is in
    // cells, not km.
    const float d_s = std::sqrt(dx * dx + dy * dy) / 199.0f;
    const double az = line_direction(flic);
    for (std::int32_t ia = 0; ia < kSectionColumns; ++ia) {
        SectionSample& s = samples[static_cast<std::size_t>(ia)];
        const double along = static_cast<double>(static_cast<float>(ia) * d_s);
        s.i = nearest_index(static_cast<float>(flic.x_beg + along * std::cos(az)));
        s.j = nearest_index(static_cast<float>(flic.y_beg + along * std::sin(az)));
        s.inside = s.i >= 0 && s.i < flic.idim && s.j >= 0 && s.j < flic.jdim;
        // The angle is taken at the chosen cell's position, not at the exact point on the line;
        // samples outside keep their default angle.
        const KmPoint at{static_cast<float>(s.i) * flic.head.SX,
                         static_cast<float>(s.j) * flic.head.SY};
        if (s.inside) s.angle = position_angle(at, centre, correction);
    }
    return samples;
}

// Returns whether the level moved, for example kdim 10 and level 12 become 9 and true. RZ, AZ-Z
// and ARB leave the level untouched.
bool clamp_level(chitra& flic) {
    std::int32_t bound = 0;
    switch (flic.orientation) {
        case kXY:
            bound = flic.kdim;
            break;
        case kXZ:
            bound = flic.jdim;
            break;
        case kYZ:
            bound = flic.idim;
            break;
        default:
            return false;
    }
    if (bound <= 0) return false;
    const std::int32_t level = std::clamp(flic.level, 0, bound - 1);
    const bool changed = level != flic.level;
    flic.level = level;
    return changed;
}

}  // namespace eyewall::grid_viewer
