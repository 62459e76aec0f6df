// The wind symbols of the overlay as lines in drawing-area pixels (y growing downwards):
// an arrow along (u, v) with a two-line head, and a wind barb whose staff points toward
// where the wind comes from, with pennants (50 kt), full barbs (10 kt) and a half barb
// (5 kt), counting 2 knots per m/s.  Every end point is rounded to a pixel as
// int(value + 0.5).
#pragma once

#include <cstdint>

#include "grid_viewer/furniture.hpp"

namespace eyewall::grid_viewer {

// An arrow from (x, y) along (u, v) (u to the right, v up the screen) whose shaft is
// `shaft` pixels long, with two head lines of a fifth of the shaft at 0.5235 radians to
// it.  Nothing for a wind of no speed.  Returns 0.
int xplot_arrow(DrawList& out, std::int16_t x, std::int16_t y, double shaft, double u, double v);

// A wind barb at (x, y): direction in degrees (where the wind comes from), speed in m/s,
// staff length in pixels.  Returns -1 without drawing when the speed is not above 0.
int xplot_barb_wd(DrawList& out, std::int16_t x, std::int16_t y, float direction, float speed,
                  std::int32_t staff);

// The same barb from the wind's u and v, in single precision.
int xplot_barb_uv(DrawList& out, std::int16_t x, std::int16_t y, float u, float v,
                  std::int32_t staff);

}  // namespace eyewall::grid_viewer
