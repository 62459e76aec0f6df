/*
 * Fills a sweep picture for display: both fields are copied with range-ring marks, the ray times
 * are labelled, and the drawing extent and beam label are set from the sweep's rays and gate
 * ranges.
 */
#include "first_pass/leg/sweep_display.hpp"

#include <algorithm>

namespace eyewall::first_pass::leg {

void prepare_sweep_picture(const SweepView& sweep, std::span<const float> capped_ranges,
                           SweepPicture& picture) {
    copy_with_range_rings(*sweep.vrswp, *sweep.refswp, sweep.nrays, capped_ranges, kRangeRings,
                          picture);
    const SweepRays& rays = *sweep.rays;
    label_sweep_times(rays.raytime, picture);
    const auto nrays = static_cast<std::size_t>(picture.nrays);
    picture.gates_to_draw = kDisplayGates;
    const auto last = static_cast<std::size_t>(kDisplayGates - 1);
    // Gate 300 is element 299, and a sweep with fewer ranges than that gets a maximum range of 0.
    picture.max_range = last < sweep.gate_range.size() ? sweep.gate_range[last] : 0.0f;
    picture.beam_label = nrays > 0 && rays.raytilt[0] > 0.0f ? " FORE" : " AFT ";
    picture.azel = std::span<const KeyPair>(rays.azel).first(std::min(nrays, rays.azel.size()));
    picture.ranges = sweep.gate_range;
}

}  // namespace eyewall::first_pass::leg
