/*
 * Applies the vertical-wind screen to a velocity sweep: rays with a vertical wind above 100 m/s in
 * size lose their gates, and a sweep whose other winds are too strong is filled throughout.
 */
#include "first_pass/common/sweep_screens.hpp"

#include <algorithm>
#include <cmath>

namespace eyewall::first_pass {

void vertical_wind_screen(Sweep& vrswp, std::span<const float> vws, int gates, int rays) {
    gates = std::clamp(gates, 0, vrswp.gate_dim());
    float sum = 0.0f;
    int count = 0;
    float largest = 0.0f;
    for (int j = 1; j <= rays; ++j) {
        const float w = vws[static_cast<std::size_t>(j - 1)];
        if (std::fabs(w) <= 100.0f) {
            sum += w;
            ++count;
            largest = std::max(largest, std::fabs(w));
        } else {
            std::fill_n(vrswp.ray(j).begin(), gates, kEchoRemoved);
        }
    }
    // With no usable ray the mean is 999.9, which exceeds 15, so every ray is filled with
    // kVelocityFill, replacing the removed values too.
    const float mean = count > 0 ? std::fabs(sum / static_cast<float>(count)) : 999.9f;
    if (largest > 30.0f || mean > 15.0f) {
        for (int j = 1; j <= rays; ++j) std::fill_n(vrswp.ray(j).begin(), gates, kVelocityFill);
    }
}

}  // namespace eyewall::first_pass
