#include "grid_viewer/xplot_arrows.hpp"

#include <cmath>

#include "grid_viewer/c_format.hpp"

namespace eyewall::grid_viewer {

namespace {

constexpr double kHeadAngle = 0.5235;  // radians between the shaft and a head line
constexpr double kSlant = 1.22713;     // radians between the staff and a barb
// More features than any staff has room for: a bound for absurd speeds (a storm motion of
// 1e30 m/s typed into the Motion dialog), so the feature loops always end.
constexpr int kMostFeatures = 200;

int pixel(double value) {
    return to_int(value + 0.5);
}

// Draws a barb of `vel` knots on the staff from (x, y) at angle ang (radians, counter-
// clockwise from the screen's right, y up) of length shaft.  Real is the precision.
template <typename Real>
void barb(DrawList& out, std::int16_t x, std::int16_t y, Real vel, Real ang, Real shaft) {
    const Real c = std::cos(ang), s = std::sin(ang);
    Real xs = static_cast<Real>(x) + shaft * c;  // the staff's outer end
    Real ys = static_cast<Real>(y) - shaft * s;
    out.emplace_back(Line{x, y, pixel(xs), pixel(ys)});
    const Real barb_len = static_cast<Real>(0.25) * shaft;
    const Real dr = static_cast<Real>(0.1) * shaft;
    const Real slant = static_cast<Real>(kSlant);
    const Real bc = std::cos(ang - slant), bs = std::sin(ang - slant);
    const auto outer_x = [&] { return xs + barb_len * bc; };
    const auto outer_y = [&] { return ys - barb_len * bs; };
    const auto inward = [&] {
        xs -= dr * c;
        ys += dr * s;
    };
    int features = 0;
    while (vel >= 48 && features < kMostFeatures) {  // pennants: triangles open along the staff
        const int ox = pixel(outer_x()), oy = pixel(outer_y());
        out.emplace_back(Line{pixel(xs), pixel(ys), ox, oy});
        inward();
        out.emplace_back(Line{pixel(xs), pixel(ys), ox, oy});
        vel -= 50;
        ++features;
    }
    while (vel >= 8 && features < kMostFeatures) {  // full barbs
        out.emplace_back(Line{pixel(xs), pixel(ys), pixel(outer_x()), pixel(outer_y())});
        inward();
        vel -= 10;
        ++features;
    }
    if (vel >= 3) {  // a half barb, never at the tip
        if (features == 0) inward();
        const Real hx = xs + static_cast<Real>(0.5) * (outer_x() - xs);
        const Real hy = ys + static_cast<Real>(0.5) * (outer_y() - ys);
        out.emplace_back(Line{pixel(xs), pixel(ys), pixel(hx), pixel(hy)});
    }
}

}  // namespace

int xplot_arrow(DrawList& out, std::int16_t x, std::int16_t y, double shaft, double u, double v) {
    const double spd = std::sqrt(u * u + v * v);
    if (!(spd > 0.0)) return 0;
    const double dx = shaft * u / spd;
    const double dy = -shaft * v / spd;
    const double xe = x + dx;
    const double ye = y + dy;
    const int tip_x = pixel(xe), tip_y = pixel(ye);
    out.emplace_back(Line{x, y, tip_x, tip_y});
    const double edge = 0.2 * std::sqrt(dx * dx + dy * dy);
    const double theta = std::atan2(-dy, -dx);  // back along the shaft
    for (const double th : {theta + kHeadAngle, theta - kHeadAngle})
        out.emplace_back(
            Line{tip_x, tip_y, pixel(xe + edge * std::cos(th)), pixel(ye + edge * std::sin(th))});
    return 0;
}

int xplot_barb_wd(DrawList& out, std::int16_t x, std::int16_t y, float direction, float speed,
                  std::int32_t staff) {
    const double vel = 2.0 * static_cast<double>(speed);
    if (!(vel > 0.0)) return -1;
    const double ang = (450.0 - static_cast<double>(direction)) * 0.0174533;
    barb<double>(out, x, y, vel, ang, static_cast<double>(staff));
    return 0;
}

int xplot_barb_uv(DrawList& out, std::int16_t x, std::int16_t y, float u, float v,
                  std::int32_t staff) {
    const float vel = 2.0f * std::sqrt(u * u + v * v);
    if (!(vel > 0.0f)) return -1;
    const float ang = std::atan2(-v, -u);
    barb<float>(out, x, y, vel, ang, static_cast<float>(staff));
    return 0;
}

}  // namespace eyewall::grid_viewer
