// The contour lines of a field-plotter page read back: after each level's comment line
// ("% contour level is  ... dBZ"), the points the page writes, "x xkm y ykm l", each with
// whether the pen draws to it ("l") or moves there ("m").
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace eyewall::test_support {

struct ContourPoint {
    float x, y;  // km along the panel's axes
    bool drawn;
};

// The points of every level of the page, by level (every level the page writes, also one
// without points).
std::map<float, std::vector<ContourPoint>> contour_levels(const std::string& page);

// How many of the points the pen draws to.
std::size_t drawn_points(const std::vector<ContourPoint>& points);

}  // namespace eyewall::test_support
