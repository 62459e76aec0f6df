// CEDRIC volumes for the plotter's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support/cedric_volume.hpp"

namespace eyewall::fieldpainter::testing {

using test_support::CedricField;
using test_support::CedricVolume;

// The value of field f at point (i, j) of level k in the small fixtures: the digits tell
// field, level, column and row apart (field 2, level 3, point (4, 1): 234.1).  Field 2 of
// level 2 misses point (3, 2).
inline float fixture_value(int f, int i, int j, int k) {
    if (f == 2 && k == 2 && i == 3 && j == 2) return -1000.0f;
    return static_cast<float>(100 * f + 10 * k + i) + 0.1f * static_cast<float>(j);
}

// The fixture fort.10: fields "DZ" and "VR" (scale 10), 3 levels of NX 5 x NY 4 points, x
// from -2 km and y from -1.5 km by 1 km, levels from 0.5 km by 0.5 km.
inline CedricVolume small_volume(bool swapped, int fields = 2) {
    const std::vector<CedricField> all{{"DZ", 10}, {"VR", 10}, {"W", 10}};
    CedricVolume v = test_support::cedric_volume(
        5, 4, 3, std::vector<CedricField>(all.begin(), all.begin() + fields), fixture_value);
    v.swapped = swapped;
    v.x_min_km = -2;
    v.y_min_km = -1.5f;
    v.z_min_km = 0.5f;
    v.dz_km = 0.5f;
    return v;
}

}  // namespace eyewall::fieldpainter::testing
