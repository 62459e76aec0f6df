// The symbols of the legs map, drawn through the pen layer in page inches: a square point
// mark, labelled diamonds, a circle and short grid crosses at latitude-longitude places,
// an arrow, and wind barbs.  Barbs count 1.94 knots per m/s: a pennant for 50 knots, a
// feather for 10, a half feather for 5, each drawn from 2 knots below its value.
#pragma once

#include <cstdint>
#include <string_view>

#include "stormfix/legs_map/map_furniture.hpp"
#include "stormfix/legs_map/map_transform.hpp"
#include "stormfix/pen_plot/pen_plot.hpp"

namespace eyewall::legs_map {

// A place on the map and the size of its mark (inches).
struct MapPoint {
    float lat = 0.0f;
    float lon = 0.0f;
    float size = 0.0f;
};

// A square of half-size `size` about the place; nothing unless the place is inside the
// box (its edges included).
void plot_point(pen_plot::PenPlot& pen, const MapTransform& t, const MapPoint& p,
                const ClipBox& box);

// A diamond of half-size `size` about the place with the text (4 characters for
// lbl_point, 5 for lbl_buoy) of height h above its left; nothing unless the place is
// inside the box.
void lbl_point(pen_plot::PenPlot& pen, std::string_view text, float h, const MapTransform& t,
               const MapPoint& p, const ClipBox& box);
void lbl_buoy(pen_plot::PenPlot& pen, std::string_view text, float h, const MapTransform& t,
              const MapPoint& p, const ClipBox& box);

// The part of the circle of the radius (inches) about the place that lies in the box;
// 1 when any part was drawn.
std::int32_t cirk(pen_plot::PenPlot& pen, float radius, const MapTransform& t, float lat, float lon,
                  const ClipBox& box);

// Crosses of +-0.1 degree at every whole degree beyond the range (and of +-0.025 degree
// every inc degrees when inc < 1), clipped to the box.  Nothing unless inc > 0.
void short_grid_it(pen_plot::PenPlot& pen, const MapTransform& t, const GridRange& range,
                   const ClipBox& box);

// An arrow of the given length from (x, y) along (u, v), with a head of strokes a fifth of
// its length at 30 degrees.  A zero vector draws nothing.
void plot_arrow(pen_plot::PenPlot& pen, float x, float y, float length, float u, float v);

// A wind barb at (x, y) with a staff of L inches pointing where the wind comes from:
// from the wind components (m/s), or from the direction (degrees, where it blows from)
// and the speed (m/s).  No wind draws nothing; neither does a speed beyond any wind's.
void plot_barb_uv(pen_plot::PenPlot& pen, float x, float y, float u, float v, float L);
void plot_barb_wd(pen_plot::PenPlot& pen, float x, float y, float direction, float speed, float L);

}  // namespace eyewall::legs_map
