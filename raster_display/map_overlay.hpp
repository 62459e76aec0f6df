// Geographic overlays in a plot box of a raster window: lines from a map file, a closed
// polygon of latitude-longitude points, a rectangle of given size in km at a corner, and
// the aircraft's flight track.  Every point goes through the Lambert conformal cone, every
// segment is clipped to the plot box and drawn with the window's primitives.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "raster_display/clip.hpp"
#include "raster_display/lambert.hpp"
#include "raster_display/map_file.hpp"
#include "raster_display/raster_window.hpp"

namespace eyewall::raster_display {

// The plot box every entry routine is given: the reference point (degrees), the box's pixel
// origin in the primitives' y-up frame, its size in pixels, km per pixel and the reference
// point's position in km from the box's lower left corner.
struct PlotBox {
    float lat0 = 0.0f;
    float lon0 = 0.0f;
    float x0 = 0.0f;
    float y0 = 0.0f;
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    float dx = 1.0f;
    float dy = 1.0f;
    float xr = 0.0f;
    float yr = 0.0f;
};

// The common set-up of the overlays: the box's latitude and longitude bounds, the pixel
// box xmin = x0, ymin = y0, xmax = nx + x0 - 1, ymax = ny + y0 - 1, and the cone with its
// linear map to pixels.
struct MapProjection {
    std::int32_t flag = 1;  // 0: plain degrees from the box's lower left corner, else the cone
    MapBounds bounds;
    VarProj cone;
    float lon0 = 0.0f;
    std::int32_t h = 1;
    ClipBox pixels;
    float sx = 1.0f;  // pixels per km
    float sy = 1.0f;

    // Pixel position of a point: (ax x + x0 + bx, ay y + y0 + by) of its projection.
    // nullopt when the position is not a finite number (nothing can be drawn there).
    std::optional<ConePoint> pixel(float lat, float lon) const;
};
MapProjection overlay_projection(const PlotBox& box);

// Draws the lines of a map file (map_file.hpp) in the colour without refreshing; a point
// outside the box's bounds lifts the pen as the pen-lift pair does.  Problems with the file
// are the reader's lines on out.
void x_drawmap(std::string_view map_file, int colour, const MapProjection& projection,
               RasterWindow& w, std::ostream& out);

// Draws the map file's lines in the plot box and refreshes.  A name whose first four
// characters are "none" draws nothing and does not refresh.
void x_tv_map(int colour, std::string_view map_file, const PlotBox& box, RasterWindow& w,
              std::ostream& out);

// A closed polygon; each segment clipped, drawn and refreshed.  One point is a single dot.
void x_tv_geo_polygon(int colour, const PlotBox& box, std::span<const float> lats,
                      std::span<const float> lons, RasterWindow& w);

// A rectangle of width x height km in pixel space with its lower left corner on the
// projected corner point.
void x_tv_geo_box(int colour, const PlotBox& box, float corner_lat, float corner_lon,
                  float width_km, float height_km, RasterWindow& w);

// The aircraft's position at a time of day (seconds), or nullopt when the track has no
// position for it.  For the ram flight-level file this is its reader at that time
// (first_pass::ram_track, beside the radar stack).
using TrackSource = std::function<std::optional<LatLon>(float t)>;

// Draws the track from start to end time in steps of step seconds without refreshing: the
// pen starts at the position at the start time, and every further step draws the clipped
// segment to the next position.  A time without a position lifts the pen (the track shows
// a gap there).  A step that is not positive, or too small to advance the time, draws
// nothing beyond the first position.
void x_draw_ram(float start, float end, float step, const MapProjection& projection, int colour,
                const TrackSource& track, RasterWindow& w);

// The set-up, the track and one refresh.
void x_tv_flight_track(float start, float end, float step, int colour, const PlotBox& box,
                       const TrackSource& track, RasterWindow& w);

}  // namespace eyewall::raster_display
