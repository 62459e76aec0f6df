/*
 * Maps the fixed-axis letter, in either case, to the two plotted axes' letters, their KmRecord
 * members and their km procedure names, and returns nothing for any other character.
 */
#include "fieldpainter/plot_axes.hpp"

namespace eyewall::fieldpainter {

std::optional<PlottedAxes> plotted_axes(char fix_axis) {
    switch (fix_axis) {
        case 'Z':
        case 'z':
            return PlottedAxes{'X', 'Y', &KmRecord::xkm, &KmRecord::ykm, "xkm", "ykm"};
        case 'Y':
        case 'y':
            return PlottedAxes{'X', 'Z', &KmRecord::xkm, &KmRecord::zkm, "xkm", "zkm"};
        case 'X':
        case 'x':
            return PlottedAxes{'Y', 'Z', &KmRecord::ykm, &KmRecord::zkm, "ykm", "zkm"};
        default:
            return std::nullopt;
    }
}

}  // namespace eyewall::fieldpainter
