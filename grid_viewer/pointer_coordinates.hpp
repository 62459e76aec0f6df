// Where the grid lies about the storm centre (the radius and azimuth ranges that the RZ and
// AZ-Z slices and the level arrows use) and the mapping of drawing-area pixels to grid
// indices for the current slice.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

// Radii in km; azimuths in radians counter-clockwise from east.
struct RadiusAzimuthRange {
    float rad_min = 0.0f, rad_max = 0.0f;
    float az_min = 0.0f, az_max = 0.0f;
};

// The grid as get_rmin sees it: IMAX x JMAX cells of SX x SY km whose left edge lies at
// x = xs and bottom edge at y = ys km from the centre.
struct GridExtent {
    std::int32_t IMAX = 0, JMAX = 0;
    float xs = 0.0f, ys = 0.0f;
    float SX = 0.0f, SY = 0.0f;
};

// The range of radii and azimuths the grid covers about the centre.  A centre inside the
// grid gives radii 0 to the farthest corner and azimuths 0 to 2 pi (less where the centre
// sits on an edge); a grid wholly to one side gives the span of its edges (wholly west,
// the arc through west: from just below pi to just above it, beyond pi).  Prints
// "get_min entered " and the three report lines.
RadiusAzimuthRange get_rmin(const GridExtent& grid, std::ostream& out);

// The ranges about the header's centre, or about the shifted centre when the shift is on,
// stored in flic (rad_min, rad_max, az_min, az_max).
void set_ranges(chitra& flic, bool shifted, std::ostream& out);

// Nearest grid index of a fractional coordinate; an exact half rounds down (2.5 -> 2,
// 2.6 -> 3, -0.3 -> 0, -0.5 -> -1).  Saturates far outside any grid.
std::int32_t nearest_index(float t);

// A pixel mapped onto the current slice.
struct SlicePoint {
    bool inside = false;  // within the loaded grid
    std::int32_t i = 0, j = 0, k = 0;
    float xt = 0.0f, yt = 0.0f;  // fractional coordinates along the slice's two axes
};

// Maps pixel (x, y) of the drawing area (y growing downwards) to grid indices for the
// current orientation (XY and ARB: i, j at k = level; XZ: i, k at j = level; YZ: j, k at
// i = level), adding the array window's minima.  RZ and AZ-Z have no mapping, and before
// the first painting (no cell size yet) every pixel lies outside.
SlicePoint window_to_data(std::int32_t x, std::int32_t y, const chitra& flic);

}  // namespace eyewall::grid_viewer
