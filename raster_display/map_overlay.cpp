/*
 * Draws geographic overlays into a RasterWindow. overlay_projection turns a PlotBox into a
 * MapProjection (latitude-longitude bounds, inclusive pixel clip box, pixels per km and the cone),
 * and every entry routine projects its points with MapProjection::pixel and hands segments to
 * draw_clipped. Map files and flight tracks are polylines walked with a Pen, which keeps the last
 * pixel and whether the next point joins it; a pen-lift pair, an out-of-bounds point or a
 * non-finite pixel breaks the line. Map and track segments are drawn without refresh, and x_tv_map
 * and x_tv_flight_track flush once at the end, while polygon and box segments refresh one by one.
 */
#include "raster_display/map_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace eyewall::raster_display {

namespace {

// Truncation toward zero of a pixel position, kept within what the drawing calls take.
int pixel_int(float v) {
    // Clamping to +-1e6 keeps the float-to-int conversion defined for far-off points; truncation
    // gives 3 for 3.7 and -3 for -3.7.
    return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f));
}

// Clips a copy of the segment to the pixel box and draws it when any of it is visible.
void draw_clipped(ConePoint a, ConePoint b, const ClipBox& box, int colour, bool refresh,
                  RasterWindow& w) {
    if (wclip(a.x, a.y, b.x, b.y, box).visible == 0) return;
    // refresh selects x_tvline, which refreshes after each line; x_tvline_nf leaves the refresh to
    // the caller.
    if (refresh)
        x_tvline(pixel_int(a.x), pixel_int(a.y), pixel_int(b.x), pixel_int(b.y), colour, w);
    else
        x_tvline_nf(pixel_int(a.x), pixel_int(a.y), pixel_int(b.x), pixel_int(b.y), colour, w);
}

// Lives across records, so a polyline that continues into the next record joins its first point to
// the last one drawn.
struct Pen {
    bool down = false;
    ConePoint at{0.0f, 0.0f};
};

void draw_map_record(const MapRecord& pairs, int colour, const MapProjection& p, Pen& pen,
                     RasterWindow& w) {
    const MapBounds& b = p.bounds;
    for (const MapPair& pair : pairs) {
        const float lon = pair.lon;
        const float lat = pair.lat;
        // A point outside the bounds breaks the line as the -200 pen lift does; a point exactly on
        // a bound is kept.
        if (lon == kMapPenLift || lat > b.latmax || lat < b.latmin || lon > b.lonmax ||
            lon < b.lonmin) {
            pen.down = false;
            continue;
        }
        const auto px = p.pixel(lat, lon);
        if (!px) {
            pen.down = false;
            continue;
        }
        // The first point after a lift only places the pen; segments start with the second point.
        if (pen.down) draw_clipped(pen.at, *px, p.pixels, colour, false, w);
        pen.at = *px;
        pen.down = true;
    }
}

}  // namespace

std::optional<ConePoint> MapProjection::pixel(float lat, float lon) const {
    ConePoint q;
    if (flag != 0) {
        q = lam_proj(lat, lon, cone.n, lon0, h);
    } else {
        q = {lon - bounds.lonmin, lat - bounds.latmin};
    }
    // The projection is scaled, then shifted by the box origin and bx, by: ax = 2, q.x = 10, xmin
    // = 5, bx = 0 gives column 25.
    const ConePoint px{cone.ax * q.x + pixels.xmin + cone.bx,
                       cone.ay * q.y + pixels.ymin + cone.by};
    if (!std::isfinite(px.x) || !std::isfinite(px.y)) return std::nullopt;
    return px;
}

MapProjection overlay_projection(const PlotBox& box) {
    MapProjection p;
    // Box extent in km, pixels times km per pixel: nx = 900 at dx = 2 gives 1800 km.
    const float width = static_cast<float>(box.nx) * box.dx;
    const float height = static_cast<float>(box.ny) * box.dy;
    p.bounds = setmap(box.lat0, box.lon0, box.xr, box.yr, width, height);
    // Inclusive pixel box: nx = 900 with x0 = 1 spans columns 1 to 900.
    p.pixels = ClipBox{box.x0, box.y0, static_cast<float>(box.nx) + box.x0 - 1.0f,
                       static_cast<float>(box.ny) + box.y0 - 1.0f};
    // Pixels per km, the inverse of the box's km per pixel; x_tv_geo_box sizes its rectangle with
    // these.
    p.sx = 1.0f / box.dx;
    p.sy = 1.0f / box.dy;
    // The larger distance in km from the reference point to the box's top or right edge, handed to
    // set_varproj.
    const float span = std::max(height - box.yr, width - box.xr);
    p.h = 1;
    p.lon0 = box.lon0;
    p.cone = set_varproj(box.xr, box.yr, p.sx, p.sy, box.lat0, box.lon0, span, p.h);
    return p;
}

void x_drawmap(std::string_view map_file, int colour, const MapProjection& projection,
               RasterWindow& w, std::ostream& out) {
    MapFile map;
    if (!map.open(map_file, out)) return;
    Pen pen;
    MapRecord pairs;
    while (map.next(pairs)) draw_map_record(pairs, colour, projection, pen, w);
}

void x_tv_map(int colour, std::string_view map_file, const PlotBox& box, RasterWindow& w,
              std::ostream& out) {
    // Only the first four characters are compared, so any name starting with "none" draws nothing;
    // a shorter name is compared whole.
    if (map_file.substr(0, 4) == "none") return;
    const MapProjection p = overlay_projection(box);
    x_drawmap(map_file, colour, p, w, out);
    x_tvflush(w);
}

void x_tv_geo_polygon(int colour, const PlotBox& box, std::span<const float> lats,
                      std::span<const float> lons, RasterWindow& w) {
    // Entries of the longer span beyond the shorter one are ignored.
    const std::size_t count = std::min(lats.size(), lons.size());
    if (count == 0) return;
    const MapProjection p = overlay_projection(box);
    std::vector<std::optional<ConePoint>> points;
    // Unprojectable points stay as nullopt so indices keep lining up; only the segments that touch
    // them are dropped.
    for (std::size_t k = 0; k < count; ++k) points.push_back(p.pixel(lats[k], lons[k]));
    auto segment = [&](std::size_t a, std::size_t b) {
        if (points[a] && points[b]) draw_clipped(*points[a], *points[b], p.pixels, colour, true, w);
    };
    for (std::size_t k = 1; k < count; ++k) segment(k - 1, k);
    // Closing segment back to the first point; with one point it runs from that point to itself.
    segment(count - 1, 0);
}

void x_tv_geo_box(int colour, const PlotBox& box, float corner_lat, float corner_lon,
                  float width_km, float height_km, RasterWindow& w) {
    const MapProjection p = overlay_projection(box);
    const auto corner = p.pixel(corner_lat, corner_lon);
    if (!corner) return;
    // The rectangle is built in pixel space from the projected corner, right and up in the y-up
    // frame: 50 km at sx = 0.5 is 25 pixels.
    const float v = corner->x;
    const float wy = corner->y;
    const float W = width_km * p.sx;
    const float H = height_km * p.sy;
    draw_clipped({v, wy}, {v, wy + H}, p.pixels, colour, true, w);
    draw_clipped({v, wy}, {v + W, wy}, p.pixels, colour, true, w);
    draw_clipped({v + W, wy}, {v + W, wy + H}, p.pixels, colour, true, w);
    draw_clipped({v, wy + H}, {v + W, wy + H}, p.pixels, colour, true, w);
}

void x_draw_ram(float start, float end, float step, const MapProjection& projection, int colour,
                const TrackSource& track, RasterWindow& w) {
    Pen pen;
    auto place = [&](float t) -> std::optional<ConePoint> {
        const auto at = track(t);
        if (!at) return std::nullopt;
        return projection.pixel(at->lat, at->lon);
    };
    float t = start;
    // A start time with no position leaves the pen up, so the track begins at the first later
    // position found.
    if (const auto first = place(t)) {
        pen.at = *first;
        pen.down = true;
    }
    // Written as !(step > 0) so a NaN step stops here as well as zero or negative ones.
    if (!(step > 0.0f)) return;
    for (;;) {
        const float next = t + step;
        // Stops when adding step no longer changes t (a step below float resolution at large t),
        // when the time passes end, or on NaN; end itself is drawn when a step lands on it
        // exactly.
        if (next == t || next > end || std::isnan(next)) break;
        t = next;
        const auto px = place(t);
        if (!px) {
            pen.down = false;
            continue;
        }
        if (pen.down) draw_clipped(pen.at, *px, projection.pixels, colour, false, w);
        pen.at = *px;
        pen.down = true;
    }
}

void x_tv_flight_track(float start, float end, float step, int colour, const PlotBox& box,
                       const TrackSource& track, RasterWindow& w) {
    const MapProjection p = overlay_projection(box);
    x_draw_ram(start, end, step, p, colour, track, w);
    x_tvflush(w);
}

}  // namespace eyewall::raster_display
