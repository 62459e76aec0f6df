// The wind overlay behind "Overlay": wind symbols over the current slice.
//   XY       the horizontal wind at a staggered subset of the level's points (every
//            `arrow_interval`-th point; with the interval 2 every row, alternate rows
//            shifted by one point): arrows (`xy_arrows` 1) or barbs (0)
//   XZ, YZ   at every point of the slice, the wind in its plane: the horizontal component
//            along the slice and the vertical wind exaggerated by `w_exag`
//   RZ       per radius bin and level, the mean radial wind and mean w of the bin's present
//            points, where at least `arc_min_frac` of its points are present
//   AZ-Z     per ring sample and level, the tangential wind (counter-clockwise flow points
//            left) and w
//   ARB      per line sample and level, the wind along the line and w
// with a reference arrow and its speed, in black, beside the picture's upper right corner.
// A point counts only with a valid direction and, outside XY, with w above -90 m/s.
//
// Symbol (p, q) is anchored at the lower-left pixel of cell (p, q) of the painted slice,
// rows lifted by kcorn in the vertical slices.  Arrows are `arrow_shaft_length` pixels
// long at the reference speed: 50 m/s in XY, 10 m/s elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "grid_viewer/furniture.hpp"
#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

struct WindSymbol {
    enum class Kind { arrow, barb };
    Kind kind = Kind::arrow;
    std::int32_t p = 0, q = 0;  // grid point or column, and row of cells
    std::int16_t x = 0, y = 0;  // anchor pixel
    // An arrow: shaft in pixels along (u, v), v up the screen.
    double shaft = 0.0, u = 0.0, v = 0.0;
    // A barb: direction (degrees) and speed (m/s), staff in pixels.
    float direction = 0.0f, speed = 0.0f;
    std::int32_t staff = 0;
};

struct OverlayDrawing {
    bool drawn = false;               // false: no grid, nothing to draw at all
    std::vector<WindSymbol> symbols;  // the winds (not the reference), in drawing order
    // In drawing order: the symbols' lines, the colour "Black" and the reference (none
    // for XY barbs), each to go to window and pixmap.
    DrawList steps;
};

// The overlay of the current slice.  Keeps the level inside the grid (XY, XZ, YZ), sets
// nzx, nzy to the slice's cell sizes and, in the vertical slices and sections, w_exag to
// the ratio of horizontal to vertical km per pixel.  A plot interval below 1 is taken as 1.
OverlayDrawing wind_overlay(chitra& flic);

// The reference's anchor: 10 pixels right of and above the picture's upper right corner.
struct ReferencePoint {
    std::int16_t x = 0, y = 0;
};
ReferencePoint reference_point(const chitra& flic);

}  // namespace eyewall::grid_viewer
