/*
 * Fills a sweep picture from one sweep: field copies with range rings, time labels, gate count,
 * beam label and ray angles.
 */
#include "first_pass/xyz/sweep_display.hpp"

#include <algorithm>

namespace eyewall::first_pass::xyz {

void prepare_sweep_picture(const SweepView& sweep, std::span<const float> capped_ranges,
                           float uncapped_last_range, SweepPicture& picture) {
    copy_with_range_rings(*sweep.vrswp, *sweep.refswp, sweep.nrays, capped_ranges, kRangeRings,
                          picture);
    const SweepRays& rays = *sweep.rays;
    label_sweep_times(rays.raytime, picture);
    const int nrays = picture.nrays;
    picture.gates_to_draw = std::min(sweep.gates, kDisplayMaxGates);
    picture.max_range = uncapped_last_range;
    // A positive tilt on the first ray marks the fore beam; no rays, or a tilt of zero or less,
    // gives aft.
    picture.beam_label = nrays > 0 && rays.raytilt[0] > 0.0f ? " FORE" : "  AFT";
    picture.azel = std::span<const KeyPair>(rays.azel).first(static_cast<std::size_t>(nrays));
    picture.ranges = capped_ranges;
}

}  // namespace eyewall::first_pass::xyz
