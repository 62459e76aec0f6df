/*
 * Fills a sweep picture: the common routine copies both fields with the range-ring values, the ray
 * times are labelled, the gates to draw end at the last gate inside 200 km (capped at
 * kDisplayGates), and the beam label comes from the first ray's tilt.
 */
#include "first_pass/ring/sweep_display.hpp"

#include <algorithm>

namespace eyewall::first_pass::ring {

namespace {
constexpr float kRangeCap = 200.0f;
}

int highest_gate_in_range(std::span<const float> ranges) {
    // Starting at 1 keeps last - 1 a valid index even when no range qualifies; an empty table then
    // gives a maximum range of 0.
    int n = 1;
    for (std::size_t g = 0; g < ranges.size(); ++g) {
        if (ranges[g] > 0.0f && ranges[g] < kRangeCap) n = static_cast<int>(g) + 1;
    }
    return n;
}

void prepare_sweep_picture(const SweepView& sweep, SweepPicture& picture) {
    copy_with_range_rings(*sweep.vrswp, *sweep.refswp, sweep.nrays, sweep.gate_range, kRangeRings,
                          picture);
    const SweepRays& rays = *sweep.rays;
    label_sweep_times(rays.raytime, picture);
    const auto nrays = static_cast<std::size_t>(picture.nrays);
    const int last = highest_gate_in_range(sweep.gate_range);
    picture.gates_to_draw = std::min(last, kDisplayGates);
    const auto at = static_cast<std::size_t>(last - 1);
    picture.max_range = at < sweep.gate_range.size() ? sweep.gate_range[at] : 0.0f;
    picture.beam_label = nrays > 0 && rays.raytilt[0] > 0.0f ? " FORE" : "  AFT";
    picture.azel = std::span<const KeyPair>(rays.azel).first(std::min(nrays, rays.azel.size()));
    picture.ranges = sweep.gate_range;
}

}  // namespace eyewall::first_pass::ring
