#include "raster_display/map_overlay.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::raster_display {

namespace {

constexpr float kPenLift = -200.0f;
constexpr int kPairsPerRecord = 100;
constexpr std::size_t kMapRecordBytes = 4 * 2 * kPairsPerRecord;
constexpr std::size_t kHeaderChars = 28;
constexpr int kMapUnit = 14;

// Truncation toward zero of a pixel position, kept within what the drawing calls take.
int pixel_int(float v) {
    return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f));
}

// Clips a copy of the segment to the pixel box and draws it when any of it is visible.
void draw_clipped(ConePoint a, ConePoint b, const ClipBox& box, int colour, bool refresh,
                  RasterWindow& w) {
    if (wclip(a.x, a.y, b.x, b.y, box).visible == 0) return;
    if (refresh)
        x_tvline(pixel_int(a.x), pixel_int(a.y), pixel_int(b.x), pixel_int(b.y), colour, w);
    else
        x_tvline_nf(pixel_int(a.x), pixel_int(a.y), pixel_int(b.x), pixel_int(b.y), colour, w);
}

std::string file_message(const char* what, std::int32_t status, std::string_view name) {
    return what + fortran::edit_I(status, 5) + " ON FILE " + fortran::fixed_text(name, 32);
}

// Record 1 of a map file; false (after its message) when it cannot be read.
bool read_map_header(RecordReader& map, std::string_view name, std::ostream& out) {
    std::vector<std::uint8_t> payload;
    if (!map.next(payload)) {
        out << file_message("READ ERROR ", kMapEndOfFile, name) << '\n';
        return false;
    }
    if (payload.size() < kHeaderChars) {
        out << file_message("READ ERROR ", kMapShortRecord, name) << '\n';
        return false;
    }
    const std::string text(payload.begin(), payload.begin() + kHeaderChars);
    float v[4];
    const auto r = fortran::read_formatted(text, "(4F7.2)", {&v[0], &v[1], &v[2], &v[3]});
    if (!r) {
        out << file_message("READ ERROR ", r.iostat(), name) << '\n';
        return false;
    }
    return true;
}

struct Pen {
    bool down = false;
    ConePoint at{0.0f, 0.0f};
};

void draw_map_record(const std::vector<std::uint8_t>& payload, const std::string& source,
                     std::int64_t offset, int colour, const MapProjection& p, Pen& pen,
                     RasterWindow& w) {
    ByteReader in(payload, source, offset);
    const MapBounds& b = p.bounds;
    for (int k = 0; k < kPairsPerRecord; ++k) {
        const float lon = in.f32le();
        const float lat = in.f32le();
        if (lon == kPenLift || lat > b.latmax || lat < b.latmin || lon > b.lonmax ||
            lon < b.lonmin) {
            pen.down = false;
            continue;
        }
        const auto px = p.pixel(lat, lon);
        if (!px) {
            pen.down = false;
            continue;
        }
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
    const ConePoint px{cone.ax * q.x + pixels.xmin + cone.bx,
                       cone.ay * q.y + pixels.ymin + cone.by};
    if (!std::isfinite(px.x) || !std::isfinite(px.y)) return std::nullopt;
    return px;
}

MapProjection overlay_projection(const PlotBox& box) {
    MapProjection p;
    const float width = static_cast<float>(box.nx) * box.dx;
    const float height = static_cast<float>(box.ny) * box.dy;
    p.bounds = setmap(box.lat0, box.lon0, box.xr, box.yr, width, height);
    p.pixels = ClipBox{box.x0, box.y0, static_cast<float>(box.nx) + box.x0 - 1.0f,
                       static_cast<float>(box.ny) + box.y0 - 1.0f};
    p.sx = 1.0f / box.dx;
    p.sy = 1.0f / box.dy;
    const float span = std::max(height - box.yr, width - box.xr);
    p.h = 1;
    p.lon0 = box.lon0;
    p.cone = set_varproj(box.xr, box.yr, p.sx, p.sy, box.lat0, box.lon0, span, p.h);
    return p;
}

void x_drawmap(std::string_view map_file, int colour, const MapProjection& projection,
               RasterWindow& w, std::ostream& out) {
    const std::string path(map_file);
    std::optional<RecordReader> map;
    try {
        map.emplace(path);
    } catch (const IoError& e) {
        out << file_message("OPEN ERROR ", e.error_number(), map_file) << '\n';
        return;
    }
    try {
        if (!read_map_header(*map, map_file, out)) return;
        Pen pen;
        std::vector<std::uint8_t> payload;
        for (;;) {
            const std::int64_t offset = map->offset() + 4;
            if (!map->next(payload)) break;
            if (payload.size() < kMapRecordBytes) {
                out << "ERROR " << fortran::edit_I(kMapShortRecord, 5) << " ON FILE "
                    << fortran::edit_I(kMapUnit, 3) << " (" << path << ", record "
                    << map->records_read() << ": " << payload.size() << " bytes, "
                    << kMapRecordBytes << " needed)\n";
                continue;
            }
            draw_map_record(payload, path, offset, colour, projection, pen, w);
        }
    } catch (const FormatError& e) {
        // A broken record frame: nothing after it can be trusted.
        out << "ERROR " << e.what() << '\n';
    }
}

void x_tv_map(int colour, std::string_view map_file, const PlotBox& box, RasterWindow& w,
              std::ostream& out) {
    if (map_file.substr(0, 4) == "none") return;
    const MapProjection p = overlay_projection(box);
    x_drawmap(map_file, colour, p, w, out);
    x_tvflush(w);
}

void x_tv_geo_polygon(int colour, const PlotBox& box, std::span<const float> lats,
                      std::span<const float> lons, RasterWindow& w) {
    const std::size_t count = std::min(lats.size(), lons.size());
    if (count == 0) return;
    const MapProjection p = overlay_projection(box);
    std::vector<std::optional<ConePoint>> points;
    for (std::size_t k = 0; k < count; ++k) points.push_back(p.pixel(lats[k], lons[k]));
    auto segment = [&](std::size_t a, std::size_t b) {
        if (points[a] && points[b]) draw_clipped(*points[a], *points[b], p.pixels, colour, true, w);
    };
    for (std::size_t k = 1; k < count; ++k) segment(k - 1, k);
    segment(count - 1, 0);
}

void x_tv_geo_box(int colour, const PlotBox& box, float corner_lat, float corner_lon,
                  float width_km, float height_km, RasterWindow& w) {
    const MapProjection p = overlay_projection(box);
    const auto corner = p.pixel(corner_lat, corner_lon);
    if (!corner) return;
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
    if (const auto first = place(t)) {
        pen.at = *first;
        pen.down = true;
    }
    if (!(step > 0.0f)) return;
    for (;;) {
        const float next = t + step;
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
