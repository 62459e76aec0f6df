// Two plane dumps of the CEDRIC reader's family that no step of the plotter calls: a panel's
// fill or contour plane, and an array, as text of ten values a line ("(10F8.1)").  Each
// creates its file and refuses one that exists ("UNABLE TO OPEN OUTPUT FILE", status 1).
#pragma once

#include <span>
#include <string_view>

#include "foundation/fortran_line_reader.hpp"
#include "foundation/program.hpp"

namespace eyewall::fieldpainter {

// The files of placeplane: the fill plane (codes 8, 3) and the contour plane (codes 7, 3).
inline constexpr std::string_view kFillPlaneFile = "fill_plane.txt";
inline constexpr std::string_view kContourPlaneFile = "contour_plane.txt";

// A plane of nx x ny values, x fastest.
struct PlaneDump {
    std::span<const float> values;
    int nx = 0;
    int ny = 0;
};

// placeplane: for the code pair (8, 3) or (7, 3) prints the field name and the second code
// and writes the plane to its file; other codes do nothing.
void placeplane(const PlaneDump& plane, int code1, int code2, std::string_view name, Io& io);

// savearray: asks for the points along x and y and the file name on standard input, then
// writes the first NX x NY values of an array of 256 rows (x fastest) row by row.
void savearray(std::span<const float> array, fortran::LineReader& in, Io& io);

}  // namespace eyewall::fieldpainter
