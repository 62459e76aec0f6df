#include "grid_viewer/pointer_coordinates.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "grid_viewer/c_format.hpp"

namespace eyewall::grid_viewer {

namespace {

float distance(float x, float y) {
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

float angle(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

std::pair<float, float> in_order(float a, float b) {
    return a > b ? std::pair{b, a} : std::pair{a, b};
}

// Azimuths when the centre lies inside the grid or on its edge.
std::pair<float, float> azimuths_about_inner_centre(float xs, float ys, float xr, float yt) {
    const auto pi = static_cast<float>(std::acos(-1.0));
    const auto span = [pi](double from, double to) {
        return std::pair{static_cast<float>(from * pi), static_cast<float>(to * pi)};
    };
    if (xs == 0.0f) {
        if (ys == 0.0f) return span(0.0, 0.5);
        if (yt == 0.0f) return span(1.5, 2.0);
        return span(1.5, 2.5);
    }
    if (xr == 0.0f) {
        if (ys == 0.0f) return span(0.5, 1.0);
        if (yt == 0.0f) return span(1.0, 1.5);
        return span(0.5, 1.5);
    }
    if (ys == 0.0f) return span(0.0, 1.0);
    if (yt == 0.0f) return span(1.0, 2.0);
    return span(0.0, 2.0);
}

// Azimuths of a grid wholly west of the centre with the centre's y within its y-range:
// the arc through west that the grid holds, from its upper near corner (just below pi)
// round to its lower one (just above pi, that is atan2 + 2 pi), so that the AZ-Z ring
// samples the grid rather than the east side about the centre.
std::pair<float, float> west_arc(float ys, float xr, float yt) {
    const float from = angle(yt, xr);
    const float to = angle(ys, xr);
    if (to >= from) return {from, to};  // the centre on the grid's bottom edge (ys = +0)
    const double below = std::atan2(static_cast<double>(ys), static_cast<double>(xr));
    return {from, static_cast<float>(below + 2.0 * std::acos(-1.0))};
}

RadiusAzimuthRange ranges_by_class(int position, float xs, float ys, float xr, float yt) {
    RadiusAzimuthRange r;
    std::pair<float, float> rad{0.0f, 0.0f};
    std::pair<float, float> az{0.0f, 0.0f};
    switch (position) {
        case 1:  // wholly east
            rad = {xs, xr};
            az = in_order(angle(ys, xs), angle(yt, xs));
            break;
        case 2:  // wholly west
            rad = {-xr, -xs};
            az = west_arc(ys, xr, yt);
            break;
        case 4:  // wholly north
            rad = {ys, yt};
            az = in_order(angle(ys, xs), angle(ys, xr));
            break;
        case 8:  // wholly south
            rad = {-yt, -ys};
            az = in_order(angle(yt, xr), angle(yt, xs));
            break;
        // Diagonal positions: the radii run from the grid's nearest corner to its
        // farthest, the azimuths between the two corners that bound it as seen from the
        // centre.
        case 5:   // north-east
        case 10:  // south-west
            rad = in_order(distance(xs, ys), distance(xr, yt));
            az = in_order(angle(yt, xs), angle(ys, xr));
            break;
        case 6:  // north-west
        case 9:  // south-east
            rad = in_order(distance(xs, yt), distance(xr, ys));
            az = in_order(angle(ys, xs), angle(yt, xr));
            break;
        default:  // the centre inside the grid or on its edge
            rad = {0.0f, std::max({distance(xs, ys), distance(xr, ys), distance(xr, yt),
                                   distance(xs, yt)})};
            az = azimuths_about_inner_centre(xs, ys, xr, yt);
            break;
    }
    r.rad_min = rad.first;
    r.rad_max = rad.second;
    r.az_min = az.first;
    r.az_max = az.second;
    return r;
}

}  // namespace

RadiusAzimuthRange get_rmin(const GridExtent& grid, std::ostream& out) {
    out << "get_min entered ";
    const float xs = grid.xs;
    const float ys = grid.ys;
    const float xr = xs + static_cast<float>(grid.IMAX) * grid.SX;
    const float yt = ys + static_cast<float>(grid.JMAX) * grid.SY;
    const int h = xs > 0.0f ? 1 : (xr < 0.0f ? 2 : 0);
    const int v = ys > 0.0f ? 4 : (yt < 0.0f ? 8 : 0);
    const RadiusAzimuthRange r = ranges_by_class(h + v, xs, ys, xr, yt);
    out << cformat(" xs, ys, xr, yt: %f %f %f %f \n", static_cast<double>(xs),
                   static_cast<double>(ys), static_cast<double>(xr), static_cast<double>(yt));
    out << cformat("Get_rmin finds rmin %f and rmax %f \n", static_cast<double>(r.rad_min),
                   static_cast<double>(r.rad_max));
    out << cformat("Get_rmin finds az min %f and max %f \n", static_cast<double>(r.az_min),
                   static_cast<double>(r.az_max));
    return r;
}

void set_ranges(chitra& flic, bool shifted, std::ostream& out) {
    GridExtent g{flic.head.IMAX, flic.head.JMAX, -flic.head.XZ,
                 -flic.head.YZ,  flic.head.SX,   flic.head.SY};
    if (shifted) {
        g.xs = flic.cen_shift[0] - flic.head.XZ;
        g.ys = flic.cen_shift[1] - flic.head.YZ;
    }
    const RadiusAzimuthRange r = get_rmin(g, out);
    flic.rad_min = r.rad_min;
    flic.rad_max = r.rad_max;
    flic.az_min = r.az_min;
    flic.az_max = r.az_max;
}

std::int32_t nearest_index(float t) {
    if (std::isnan(t)) return -1;
    const double v = std::clamp(static_cast<double>(t), -1e6, 1e6);
    double n = std::floor(v);
    if (std::fabs(n - v) > 0.5) n = std::ceil(v);
    return static_cast<std::int32_t>(n);
}

SlicePoint window_to_data(std::int32_t x, std::int32_t y, const chitra& flic) {
    SlicePoint p;
    const int o = flic.orientation;
    if (o == kRZ || o == kAZZ || o < kXY || o > kARB) return p;
    if (flic.nzx <= 0 || flic.nzy <= 0) return p;
    std::int32_t hoff = flic.iw[0];
    std::int32_t voff = flic.jw[0];
    if (o == kXZ) voff = flic.kw[0];
    if (o == kYZ) {
        hoff = flic.jw[0];
        voff = flic.kw[0];
    }
    p.xt = static_cast<float>(static_cast<double>(x - flic.pic_left) / flic.nzx + hoff);
    p.yt = static_cast<float>(static_cast<double>(flic.height - y - flic.pic_bottom) / flic.nzy +
                              voff);
    const std::int32_t h = nearest_index(p.xt);
    const std::int32_t v = nearest_index(p.yt);
    if (o == kXZ) {
        p.i = h;
        p.j = flic.level;
        p.k = v;
        p.inside = h >= 0 && h < flic.idim && v >= 0 && v < flic.kdim;
    } else if (o == kYZ) {
        p.i = flic.level;
        p.j = h;
        p.k = v;
        p.inside = h >= 0 && h < flic.jdim && v >= 0 && v < flic.kdim;
    } else {
        p.i = h;
        p.j = v;
        p.k = flic.level;
        p.inside = h >= 0 && h < flic.idim && v >= 0 && v < flic.jdim;
    }
    return p;
}

}  // namespace eyewall::grid_viewer
