#include "first_pass/xyz/sweep_display.hpp"

#include <algorithm>

namespace eyewall::first_pass::xyz {

void prepare_sweep_picture(const SweepBuffers& buffers, const SweepOut& sweep,
                           std::span<const float> capped_ranges, float uncapped_last_range,
                           SweepPicture& picture) {
    copy_with_range_rings(buffers.vrswp, buffers.refswp, sweep.nrays, capped_ranges, kRangeRings,
                          picture);
    label_sweep_times(sweep.raytime, picture);
    const int nrays = picture.nrays;
    picture.gates_to_draw = std::min(sweep.ISCANMAX, kDisplayMaxGates);
    picture.max_range = uncapped_last_range;
    picture.beam_label = nrays > 0 && sweep.raytilt[0] > 0.0f ? " FORE" : "  AFT";
    picture.azel = std::span<const KeyPair>(sweep.azel).first(static_cast<std::size_t>(nrays));
    picture.ranges = capped_ranges;
}

}  // namespace eyewall::first_pass::xyz
