#include "first_pass/xyz/sweep_display.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/fortran_edit.hpp"

namespace eyewall::first_pass::xyz {

std::string display_time_label(float t) {
    const float hh = std::floor(t / 3600.0f);
    const float mm = std::floor((t - 3600.0f * hh) / 60.0f);
    const float ss = std::floor(t - 3600.0f * hh - 60.0f * mm);
    std::string s;
    for (float v : {hh, mm, ss}) s += fortran::edit_I(static_cast<std::int64_t>(v), 2, 2);
    return s;
}

bool on_range_ring(float r) {
    return r - kRingSpacingKm * std::floor((r + 0.001f) / kRingSpacingKm) < kRingWidthKm;
}

void prepare_sweep_picture(const SweepBuffers& buffers, const SweepOut& sweep,
                           std::span<const float> capped_ranges, float uncapped_last_range,
                           SweepPicture& picture) {
    if (!picture.velocity.same_shape(buffers.vrswp)) {
        picture.velocity = Sweep(buffers.vrswp.gate_dim(), buffers.vrswp.ray_dim());
        picture.reflectivity = Sweep(buffers.refswp.gate_dim(), buffers.refswp.ray_dim());
    }
    const int gates = buffers.vrswp.gate_dim();
    const int nrays = std::clamp(sweep.nrays, 0, buffers.vrswp.ray_dim());
    for (int r = 1; r <= nrays; ++r) {
        auto v_in = buffers.vrswp.ray(r);
        auto z_in = buffers.refswp.ray(r);
        auto v_out = picture.velocity.ray(r);
        auto z_out = picture.reflectivity.ray(r);
        for (int g = 0; g < gates; ++g) {
            const bool ring = static_cast<std::size_t>(g) < capped_ranges.size() &&
                              on_range_ring(capped_ranges[static_cast<std::size_t>(g)]);
            v_out[static_cast<std::size_t>(g)] =
                ring ? kVelocityRingValue : v_in[static_cast<std::size_t>(g)];
            z_out[static_cast<std::size_t>(g)] =
                ring ? kReflectivityRingValue : z_in[static_cast<std::size_t>(g)];
        }
    }
    float earliest = 300000.0f;
    float latest = 0.0f;
    for (int r = 0; r < nrays; ++r) {
        earliest = std::min(earliest, sweep.raytime[static_cast<std::size_t>(r)]);
        latest = std::max(latest, sweep.raytime[static_cast<std::size_t>(r)]);
    }
    picture.nrays = nrays;
    picture.gates_to_draw = std::min(sweep.ISCANMAX, kDisplayMaxGates);
    picture.max_range = uncapped_last_range;
    picture.begin_label = display_time_label(earliest);
    picture.end_label = display_time_label(latest);
    picture.beam_label = nrays > 0 && sweep.raytilt[0] > 0.0f ? " FORE" : "  AFT";
    picture.azel = std::span<const KeyPair>(sweep.azel).first(static_cast<std::size_t>(nrays));
    picture.ranges = capped_ranges;
}

}  // namespace eyewall::first_pass::xyz
