// Layout mode 0: what the panel's volume description says of the window, the origin, the
// times, the scan mode and the contour grid.
//
// Words of the description used (w n is word n):
//   w16, w17       scan mode, two characters in the upper 16 bits of each
//   w33 .. w38     origin latitude and longitude: degrees, minutes, seconds x 100
//   w40            direction of the x axis, 1/64 degree;  w41, w42  origin x and y
//   w116 .. w127   begin and end: year, month, day, hour, minute, second
//   w160 .. w163   x axis: minimum x 100 (km), maximum x 100, points, spacing x 1000
//   w165 .. w168   y axis: the same
//   w170 .. w173   z axis: minimum x 1000 (km), maximum x 1000, levels, spacing x 1000
#include <cstdint>

#include "fieldpainter/page_layout.hpp"

namespace eyewall::fieldpainter {

namespace {

void getscanmode(PlotState& st, const VolumeId& id) {
    const std::int32_t w16 = id(16) & static_cast<std::int32_t>(0xffff0000u);
    const std::int32_t w17 = id(17) & static_cast<std::int32_t>(0xffff0000u);
    if (w16 == upper_chars('A', 'I') && w17 == upper_chars('R', ' '))
        st.scanmode = "AIR";
    else if (w16 == upper_chars('C', 'O') && w17 == upper_chars('P', 'L'))
        st.scanmode = "COP";
    else if (w16 == upper_chars('C', 'R') && w17 == upper_chars('T', ' '))
        st.scanmode = "CRT";
}

void getorig(PlotState& st, const VolumeId& id) {
    auto& o = st.orig;
    o.lat_deg = id(33);
    o.lat_min = id(34);
    o.lat_sec = round_half_away(static_cast<float>(id(35)) * 0.01f);
    o.lon_deg = id(36);
    o.lon_min = id(37);
    o.lon_sec = round_half_away(static_cast<float>(id(38)) * 0.01f);
    o.orig_x = id(41);
    o.orig_y = id(42);
    o.orig_ang = id(40);
}

void gettime(PlotState& st, const VolumeId& id) {
    for (int n = 1; n <= 12; ++n) st.time(n) = id(115 + n);
}

// One axis of the description: begin, end, spacing, points.
struct Axis {
    float beg, end, inc, num;
};

Axis axis_words(const VolumeId& id, int first, float extent_scale) {
    return {static_cast<float>(id(first)) * extent_scale,
            static_cast<float>(id(first + 1)) * extent_scale,
            static_cast<float>(id(first + 3)) * 0.001f, static_cast<float>(id(first + 2))};
}

void getcoord(PlotState& st, const VolumeId& id) {
    const Axis x = axis_words(id, 160, 0.01f);
    const Axis y = axis_words(id, 165, 0.01f);
    const Axis z = axis_words(id, 170, 0.001f);
    auto& c = st.coord;
    const auto set = [&c](const Axis& h, const Axis& v, const Axis& f) {
        c.horiz_beg = h.beg;
        c.horiz_end = h.end;
        c.horiz_inc = h.inc;
        c.horiz_num = h.num;
        c.vert_beg = v.beg;
        c.vert_end = v.end;
        c.vert_inc = v.inc;
        c.vert_num = v.num;
        c.fix_beg = f.beg;
        c.fix_end = f.end;
        c.fix_inc = f.inc;
        c.fix_num = f.num;
    };
    switch (st.flag.fix_axis) {
        case 'Z':
        case 'z':
            set(x, y, z);
            break;
        case 'Y':
        case 'y':
            set(x, z, y);
            break;
        case 'X':
        case 'x':
            set(y, z, x);
            break;
        default:
            break;
    }
    c.horiz_orig = c.horiz_beg;
    c.vert_orig = c.vert_beg;
}

// One axis of the contour grid, in metres.
struct GridAxis {
    float min, max, step;
    std::int32_t points;
};

// x or y: extents in km x 100.
GridAxis horizontal_grid(const VolumeId& id, int first) {
    const auto metres = [](std::int32_t km100) {
        return static_cast<float>(10 * static_cast<std::int64_t>(km100));
    };
    return {metres(id(first)), metres(id(first + 1)), static_cast<float>(id(first + 3)),
            id(first + 2)};
}

// z: extents in metres.
GridAxis level_grid(const VolumeId& id) {
    return {static_cast<float>(id(170)), static_cast<float>(id(171)), static_cast<float>(id(173)),
            id(172)};
}

void calccontour(PlotState& st, const VolumeId& id) {
    const auto set = [&st](const GridAxis& h, const GridAxis& v) {
        auto& r = st.contr;
        r.box_xmin = h.min;
        r.box_xmax = h.max;
        r.box_ymin = v.min;
        r.box_ymax = v.max;
        r.step_x = h.step;
        r.step_y = v.step;
        st.conti.npts_x = h.points;
        st.conti.npts_y = v.points;
    };
    switch (st.flag.fix_axis) {
        case 'Z':
        case 'z':
            set(horizontal_grid(id, 160), horizontal_grid(id, 165));
            break;
        case 'Y':
        case 'y':
            set(horizontal_grid(id, 160), level_grid(id));
            break;
        case 'X':
        case 'x':
            set(horizontal_grid(id, 165), level_grid(id));
            break;
        default:
            break;
    }
    st.conti.border_hit = 0;
}

}  // namespace

void assignid(PlotState& st, const VolumeId& id) {
    getscanmode(st, id);
    getorig(st, id);
    gettime(st, id);
    getcoord(st, id);
    calccontour(st, id);
}

void assigndefault() {}

void assignvar(PlotState& st, const VolumeId& id, int mode, LayoutOutput& report, int panel) {
    if (mode == 0) {
        assignid(st, id);
        assigndefault();
    } else if (mode == 1) {
        assignmisc(st, report, panel);
    }
}

}  // namespace eyewall::fieldpainter
