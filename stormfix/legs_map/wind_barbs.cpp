#include <cmath>

#include "stormfix/legs_map/map_symbols.hpp"

namespace eyewall::legs_map {

using pen_plot::PenPlot;
using pen_plot::plot;

namespace {

constexpr float kKnotsPerMs = 1.94f;
constexpr float kDegToRad = 0.0174533f;
constexpr float kFeatherAngle = 70.0f;  // degrees, clockwise from the staff
// No wind comes near this many knots; a larger speed (a garbage value) draws nothing
// rather than a staff of endless pennants.
constexpr float kMaxKnots = 1000.0f;

// Pennants, feathers and the half feather along a staff from (x, y) at angle a (radians).
void barb(PenPlot& pen, float x, float y, float a, float knots, float L) {
    if (!(knots > 0.0f) || knots > kMaxKnots) return;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float dx = 0.1f * L * c;
    const float dy = 0.1f * L * s;
    const float fx =
        (s * pen_plot::sind(kFeatherAngle) + c * pen_plot::cosd(kFeatherAngle)) * 0.25f * L;
    const float fy =
        (s * pen_plot::cosd(kFeatherAngle) - c * pen_plot::sind(kFeatherAngle)) * 0.25f * L;
    float px = x + L * c;
    float py = y + L * s;
    plot(pen, x, y, 3);
    plot(pen, px, py, 2);
    auto step_in = [&] {
        px -= dx;
        py -= dy;
    };
    float k = knots;
    bool pennant = false;
    while (k >= 48.0f) {
        plot(pen, px + fx, py + fy, 2);
        step_in();
        plot(pen, px, py, 2);
        k -= 50.0f;
        pennant = true;
    }
    if (pennant) step_in();
    bool feather = false;
    while (k >= 8.0f) {
        plot(pen, px, py, 3);
        plot(pen, px + fx, py + fy, 2);
        step_in();
        k -= 10.0f;
        feather = true;
    }
    if (k >= 3.0f) {
        if (!pennant && !feather) step_in();
        plot(pen, px, py, 3);
        plot(pen, px + fx / 2.0f, py + fy / 2.0f, 2);
    }
}

}  // namespace

void plot_barb_uv(PenPlot& pen, float x, float y, float u, float v, float L) {
    barb(pen, x, y, std::atan2(-v, -u), kKnotsPerMs * std::sqrt(u * u + v * v), L);
}

void plot_barb_wd(PenPlot& pen, float x, float y, float direction, float speed, float L) {
    barb(pen, x, y, std::fmod(450.0f - direction, 360.0f) * kDegToRad, kKnotsPerMs * speed, L);
}

}  // namespace eyewall::legs_map
