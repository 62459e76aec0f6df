/*
 * Draws a kilometre scale bar through the pen layer. The bar has a baseline of n ten-kilometre
 * steps with a tick at each step and labels at round distances, plus minor ticks under the first
 * step. Each stroke moves with pen code 3 and draws with code 2.
 */
#include <string>

#include "foundation/fortran_edit.hpp"
#include "stormfix/legs_map/map_furniture.hpp"

namespace eyewall::legs_map {

using pen_plot::plot;
using pen_plot::symbl;

namespace {

constexpr std::int32_t kKmPerStep = 10;
constexpr std::int32_t kShortBar = 20;  // steps below which labels come every 50 km

void line(pen_plot::PenPlot& pen, float x1, float y1, float x2, float y2) {
    plot(pen, x1, y1, 3);
    plot(pen, x2, y2, 2);
}

}  // namespace

void dis_scale(pen_plot::PenPlot& pen, float half_in, float half_km, float x, float y,
               std::int32_t n, float h) {
    if (n < 1) return;
    // Inches per 10 km step: half_in 1 for half_km 50 gives t = 0.2, so n = 10 makes a 2-inch bar.
    const float t = static_cast<float>(kKmPerStep) * half_in / half_km;  // inches of 10 km
    const float end = x + static_cast<float>(n) * t;
    line(pen, x, y, end, y);
    line(pen, x, y, x, y + h);
    // With n = 10, labels fall at 50 and 100 km (i = 5, 10); with n = 25, only at 100 and 200 km.
    const std::int32_t label_step = n < kShortBar ? 50 : 100;
    symbl(pen, x - h, y - 1.5f * h, h, " 0", 0.0f, 2);
    for (std::int32_t i = 1; i <= n; ++i) {
        const float xi = x + static_cast<float>(i) * t;
        const std::int32_t km = kKmPerStep * i;
        if (km % label_step == 0) {
            line(pen, xi, y, xi, y + h);
            symbl(pen, xi - 2.0f * h, y - 1.5f * h, h, fortran::edit_I(km, 4), 0.0f, 4);
        } else {
            line(pen, xi, y, xi, y + h / 2.0f);
        }
    }
    symbl(pen, end + 2.0f * h, y - 1.5f * h, h, "km", 0.0f, 2);
    // j/10 of a step is j km, so these four ticks hang below the baseline, while step ticks rise
    // above it.
    for (int j = 2; j <= 8; j += 2) {
        const float xj = x + static_cast<float>(j) * t / 10.0f;
        line(pen, xj, y, xj, y - h / 2.0f);
    }
}

}  // namespace eyewall::legs_map
