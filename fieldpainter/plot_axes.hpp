// The two plotted axes of a panel, by the axis held constant (either case):
//   Z  horizontal x, vertical y (a horizontal plane)
//   Y  horizontal x, vertical z (an x-z section)
//   X  horizontal y, vertical z (a y-z section)
// with their letters, their cm-per-km values in the records and the names of their km
// procedures in the PostScript file.
#pragma once

#include <optional>
#include <string_view>

#include "fieldpainter/plot_state.hpp"

namespace eyewall::fieldpainter {

struct PlottedAxes {
    char horiz_letter, vert_letter;
    float KmRecord::*horiz_km;
    float KmRecord::*vert_km;
    std::string_view horiz_unit, vert_unit;  // "xkm", "ykm" or "zkm"
};

// Nothing for a letter other than X, Y, Z.
std::optional<PlottedAxes> plotted_axes(char fix_axis);

}  // namespace eyewall::fieldpainter
