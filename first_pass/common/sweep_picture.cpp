/*
 * Prepares a sweep for display by copying both fields with range-ring values written over ring
 * gates and labelling the earliest and latest ray times as hhmmss.
 */
#include "first_pass/common/sweep_picture.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/fortran_edit.hpp"

namespace eyewall::first_pass {

bool on_range_ring(float r, const RangeRings& rings) {
    // With spacing 10 and width 0.5, r 20.3 gives n 2 and 0.3 < 0.5, a ring. r 19.8 gives n 1 and
    // 9.8, not a ring. The 0.001 lets 19.9995 reach n 2, where the difference -0.0005 counts as on
    // the ring.
    const float q = (r + 0.001f) / rings.spacing;
    const float n = rings.rounding == RangeRings::Rounding::floor ? std::floor(q) : std::trunc(q);
    return r - rings.spacing * n < rings.width;
}

std::string display_time_label(float t) {
    const float hh = std::floor(t / 3600.0f);
    const float mm = std::floor((t - 3600.0f * hh) / 60.0f);
    const float ss = std::floor(t - 3600.0f * hh - 60.0f * mm);
    std::string s;
    // Each field is printed two digits wide and zero-padded, so 3 hours gives "03".
    for (float v : {hh, mm, ss}) s += fortran::edit_I(static_cast<std::int64_t>(v), 2, 2);
    return s;
}

void copy_with_range_rings(const Sweep& velocity, const Sweep& reflectivity, int nrays,
                           std::span<const float> ring_ranges, const RangeRings& rings,
                           SweepPicture& picture) {
    // The copies are reallocated only when their shape differs and are otherwise reused from sweep
    // to sweep.
    if (!picture.velocity.same_shape(velocity)) {
        picture.velocity = Sweep(velocity.gate_dim(), velocity.ray_dim());
    }
    if (!picture.reflectivity.same_shape(reflectivity)) {
        picture.reflectivity = Sweep(reflectivity.gate_dim(), reflectivity.ray_dim());
    }
    const auto gates =
        static_cast<std::size_t>(std::min(velocity.gate_dim(), reflectivity.gate_dim()));
    // Rays are clamped to the smaller ray extent and gates to the smaller gate extent. A gate past
    // the end of ring_ranges is never a ring.
    const int rays = std::clamp(nrays, 0, std::min(velocity.ray_dim(), reflectivity.ray_dim()));
    for (int r = 1; r <= rays; ++r) {
        auto v_in = velocity.ray(r);
        auto z_in = reflectivity.ray(r);
        auto v_out = picture.velocity.ray(r);
        auto z_out = picture.reflectivity.ray(r);
        for (std::size_t g = 0; g < gates; ++g) {
            const bool ring = g < ring_ranges.size() && on_range_ring(ring_ranges[g], rings);
            v_out[g] = ring ? kVelocityRingValue : v_in[g];
            z_out[g] = ring ? kReflectivityRingValue : z_in[g];
        }
    }
    picture.nrays = rays;
}

void label_sweep_times(std::span<const float> raytime, SweepPicture& picture) {
    // With no rays the labels stay at the start values: 300000 s gives "832000" and 0 gives
    // "000000".
    float earliest = 300000.0f;
    float latest = 0.0f;
    const auto n = std::min(static_cast<std::size_t>(std::max(picture.nrays, 0)), raytime.size());
    for (std::size_t r = 0; r < n; ++r) {
        earliest = std::min(earliest, raytime[r]);
        latest = std::max(latest, raytime[r]);
    }
    picture.begin_label = display_time_label(earliest);
    picture.end_label = display_time_label(latest);
}

}  // namespace eyewall::first_pass
