// The legs map's projection: a Lambert conformal cone about the map centre, scaled so that
// the map box on the page spans the requested distance.  A point (lat, lon) is placed at
// x = xoff + xorg + xscale X, y = yoff + yorg + yscale Y inches, (X, Y) = lam_proj(lat, lon,
// cone, lon0, hemi).  lamcon_map_sub computes the transform, prints the map's limits and
// corners and draws its legend; setmap gives the kilometres per degree and the limits.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/program.hpp"
#include "raster_display/clip.hpp"
#include "raster_display/lambert.hpp"
#include "stormfix/pen_plot/pen_plot.hpp"

namespace eyewall::legs_map {

using raster_display::ClipBox;
using raster_display::ConePoint;
using raster_display::LatLon;

struct MapTransform {
    float xoff = 0.0f;  // page inches of the map's origin (the box's lower-left corner)
    float yoff = 0.0f;
    float xorg = 0.0f;  // page inches
    float yorg = 0.0f;
    float xscale = 1.0f;  // inches per projected unit
    float yscale = 1.0f;
    float cone = 0.0f;
    std::int32_t hemi = 1;  // 1 north, -1 south (a centre at 0 is southern)
    float lon0 = 0.0f;      // the centre longitude

    // The page position of a point.
    ConePoint page(float lat, float lon) const;
    // The latitude and longitude of a page position.
    LatLon lat_lon(float x, float y) const;
    // The same transform with the map's origin elsewhere.
    MapTransform offset_to(float x, float y) const;
};

// A clipped segment in page inches: drawn (pen 3 to its start, pen 2 to its end, as
// clipped) when any of it is in the box.  Returns what wclip found; the ends are clipped in
// place.
raster_display::ClipResult draw_clipped(pen_plot::PenPlot& pen, ConePoint& a, ConePoint& b,
                                        const ClipBox& box);

// The map's limits (setmap of the raster display) with the line "XL = " and the four
// limits on out.
raster_display::MapBounds setmap(float clat, float clon, float xhalf_km, float yhalf_km,
                                 float xfull_km, float yfull_km, std::ostream& out);

// What lamcon_map_sub is asked: the map's origin on the page, its centre, half_km
// kilometres to fill half_in inches, lambert 1 (the Lambert form) or 0 (a plain degree
// grid), the map box, a title of up to 40 characters ("none": no legend) and the text
// height.
struct MapRequest {
    float xoff = 0.0f;
    float yoff = 0.0f;
    float clat = 0.0f;
    float clon = 0.0f;
    float half_km = 0.0f;
    float half_in = 0.0f;
    std::int32_t lambert = 1;
    ClipBox box;
    std::string_view title = "none";
    float h = 0.1f;
};

// Sets up the map: prints "XL = " with the map's limits, in the Lambert form "parallels:"
// with the two standard parallels and the latitude and longitude of the box's four
// corners; draws the legend unless the title is "none".  A centre at a pole or on the
// equator, or a half range whose standard parallel reaches a pole, makes the cone
// degenerate: the set-up is refused with a line on the pen layer's output and nullopt.
std::optional<MapTransform> lamcon_map_sub(pen_plot::PenPlot& pen, const MapRequest& request);

// A transform in kilometres east and north of the centre (xoff = yoff = 0), the cone
// secant radius_km north and south of it.
MapTransform set_proj(float clat, float clon, float radius_km, std::int32_t hemi);

// The operator's map: centre, radius of the area (km), radius of the plot (in) and the
// name of the geography file (32 characters), each asked on io.out and read on io.in.
// Throws InputError when an answer is missing or not a number.
struct MapParameters {
    float clat = 0.0f;
    float clon = 0.0f;
    float radius_km = 0.0f;
    float radius_in = 0.0f;
    std::string geography;
};
MapParameters get_map_par(Io& io);

}  // namespace eyewall::legs_map
