// Volume descriptions for the plotter's tests, as a data reader leaves them.
#pragma once

#include <cmath>
#include <cstdint>

#include "fieldpainter/plot_state.hpp"

namespace eyewall::fieldpainter::testing {

// Defaults to a 101 by 101 point window from -50 to 50 km at 1 km, with 21 levels from 0.5 km
// every 0.5 km, and airborne scan mode.
struct VolumeSpec {
    float x_beg = -50, x_end = 50, x_inc = 1;  // km
    float y_beg = -50, y_end = 50, y_inc = 1;  // km
    float z_beg = 0.5f, z_inc = 0.5f;          // km
    int levels = 21;
    const char* scan = "AIR";
};

// Counts both ends, with rounding so that float division cannot drop a point; for example (50 -
// -50) / 1 = 100 gives 101.
inline std::int32_t points(float beg, float end, float inc) {
    return static_cast<std::int32_t>(std::lround((end - beg) / inc)) + 1;
}

// The words the layout reads: window, origin, times, scan mode.
inline VolumeId volume(const VolumeSpec& s = {}) {
    VolumeId id;
    // Reads scan[0] to scan[2], so scan must have at least three characters.
    id(16) = upper_chars(s.scan[0], s.scan[1]);
    // A third letter P adds L, so "COP" packs as "CO" and "PL", which is the pair getscanmode
    // looks for.
    id(17) = upper_chars(s.scan[2], s.scan[2] == 'P' ? 'L' : ' ');
    id(33) = 25, id(34) = 30, id(35) = 3060;     // 25 deg 30 min 30.6 s
    id(36) = -71, id(37) = -15, id(38) = -1249;  // -71 deg -15 min -12.49 s
    id(40) = 5760, id(41) = 0, id(42) = 0;
    const std::int32_t times[12] = {9, 8, 23, 11, 57, 32, 9, 8, 23, 12, 3, 4};
    for (int n = 0; n < 12; ++n) id(116 + n) = times[n];
    // Stores extents in km x 100 and spacings x 1000, the scales the layout's axis_words divides
    // back out.
    id(160) = static_cast<std::int32_t>(std::lround(s.x_beg * 100));
    id(161) = static_cast<std::int32_t>(std::lround(s.x_end * 100));
    id(162) = points(s.x_beg, s.x_end, s.x_inc);
    id(163) = static_cast<std::int32_t>(std::lround(s.x_inc * 1000));
    id(165) = static_cast<std::int32_t>(std::lround(s.y_beg * 100));
    id(166) = static_cast<std::int32_t>(std::lround(s.y_end * 100));
    id(167) = points(s.y_beg, s.y_end, s.y_inc);
    id(168) = static_cast<std::int32_t>(std::lround(s.y_inc * 1000));
    id(170) = static_cast<std::int32_t>(std::lround(s.z_beg * 1000));
    id(173) = static_cast<std::int32_t>(std::lround(s.z_inc * 1000));
    id(172) = s.levels;
    // The top level follows from the others: 500 + 500 x 20 = 10500, which is 10.5 km.
    id(171) = id(170) + id(173) * (s.levels - 1);
    return id;
}

}  // namespace eyewall::fieldpainter::testing
