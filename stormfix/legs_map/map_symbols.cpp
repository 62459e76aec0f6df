/*
 * Draws symbols with the pen layer. Marks at a place go through placed, which projects the place
 * and drops it whole when it falls outside the box, so these marks are never cut part-way. Grid
 * crosses instead clip each arm through draw_clipped. cirk passes the projected centre to the pen
 * layer's circle routine. plot_arrow works directly in page inches.
 */
#include "stormfix/legs_map/map_symbols.hpp"

#include <cmath>
#include <string>

namespace eyewall::legs_map {

using pen_plot::PenPlot;
using pen_plot::plot;

namespace {

constexpr float kArrowHead = 0.2f;      // of the shaft's length
constexpr float kArrowAngle = 0.5235f;  // radians
constexpr float kCrossArm = 0.1f;       // degrees
constexpr float kFineArm = 0.025f;

// The place's page position, when it lies in the box.
std::optional<ConePoint> placed(const MapTransform& t, const MapPoint& p, const ClipBox& box) {
    const ConePoint q = t.page(p.lat, p.lon);
    // A nonzero result from inside means the projected place is off the box, and the mark is
    // skipped.
    if (raster_display::inside(q.x, q.y, box) != 0) return std::nullopt;
    return q;
}

void labelled_diamond(PenPlot& pen, std::string_view text, std::int32_t n, float h,
                      const MapTransform& t, const MapPoint& p, const ClipBox& box) {
    const auto q = placed(t, p, box);
    if (!q) return;
    const float s = p.size;
    // The text starts 2h left of the centre and 1.5 sizes above it, clear of the diamond's top
    // corner.
    pen_plot::symbl(pen, q->x - 2.0f * h, q->y + 1.5f * s, h, text, 0.0f, n);
    // Corners are drawn top, right, bottom, left and back to top, closing the diamond.
    plot(pen, q->x, q->y + s, 3);
    plot(pen, q->x + s, q->y, 2);
    plot(pen, q->x, q->y - s, 2);
    plot(pen, q->x - s, q->y, 2);
    plot(pen, q->x, q->y + s, 2);
}

void stroke(PenPlot& pen, const MapTransform& t, LatLon a, LatLon b, const ClipBox& box) {
    ConePoint p = t.page(a.lat, a.lon);
    ConePoint q = t.page(b.lat, b.lon);
    draw_clipped(pen, p, q, box);
}

void crosses(PenPlot& pen, const MapTransform& t, const GridSteps& g, float step, float arm,
             const ClipBox& box) {
    for (std::int32_t i = 0; i < g.nlat; ++i) {
        const float lat = g.B - static_cast<float>(i) * step;
        for (std::int32_t j = 0; j < g.nlon; ++j) {
            const float lon = g.D - static_cast<float>(j) * step;
            stroke(pen, t, {lat, lon - arm}, {lat, lon + arm}, box);
            stroke(pen, t, {lat - arm, lon}, {lat + arm, lon}, box);
        }
    }
}

}  // namespace

void plot_point(PenPlot& pen, const MapTransform& t, const MapPoint& p, const ClipBox& box) {
    const auto q = placed(t, p, box);
    if (!q) return;
    const float s = p.size;
    // Corners are drawn upper-left, lower-left, lower-right, upper-right and back, closing the
    // square.
    plot(pen, q->x - s, q->y + s, 3);
    plot(pen, q->x - s, q->y - s, 2);
    plot(pen, q->x + s, q->y - s, 2);
    plot(pen, q->x + s, q->y + s, 2);
    plot(pen, q->x - s, q->y + s, 2);
}

void lbl_point(PenPlot& pen, std::string_view text, float h, const MapTransform& t,
               const MapPoint& p, const ClipBox& box) {
    labelled_diamond(pen, text, 4, h, t, p, box);
}

void lbl_buoy(PenPlot& pen, std::string_view text, float h, const MapTransform& t,
              const MapPoint& p, const ClipBox& box) {
    labelled_diamond(pen, text, 5, h, t, p, box);
}

std::int32_t cirk(PenPlot& pen, float radius, const MapTransform& t, float lat, float lon,
                  const ClipBox& box) {
    const ConePoint q = t.page(lat, lon);
    // Returns the circle routine's result unchanged.
    return pen_plot::plot10_circle(pen, q.x, q.y, radius, box);
}

void short_grid_it(PenPlot& pen, const MapTransform& t, const GridRange& range,
                   const ClipBox& box) {
    if (!(range.inc > 0.0f)) return;
    GridSteps g = grid_steps(range);
    // The counts of whole degrees, taken with the spacing as the lines take them, but the
    // crosses stand every whole degree.
    crosses(pen, t, g, 1.0f, kCrossArm, box);
    // Fine crosses need counts at spacing inc, for example A = 20, B = 25, inc = 0.25 give 21
    // rows, and they walk down from B and D by inc.
    if (range.inc < 1.0f) {
        g.nlat = line_count((g.B - g.A) / range.inc + 1.0f);
        g.nlon = line_count((g.D - g.C) / range.inc + 1.0f);
        crosses(pen, t, g, range.inc, kFineArm, box);
    }
}

void plot_arrow(PenPlot& pen, float x, float y, float length, float u, float v) {
    const float m = std::sqrt(u * u + v * v);
    // m is the speed of (u, v), and dx, dy rescale the vector to the requested length.
    if (!(m > 0.0f)) return;  // no direction
    const float dx = u * length / m;
    const float dy = v * length / m;
    plot(pen, x, y, 3);
    plot(pen, x + dx, y + dy, 2);
    const float head = kArrowHead * length;
    // back points from the tip toward the tail. The two head strokes of 0.2 × length leave the tip
    // at about 30 degrees either side of it. For u = 1, v = 0, back is pi and the strokes go
    // up-left and down-left.
    const float back = std::atan2(-dy, -dx);
    for (const float a : {back + kArrowAngle, back - kArrowAngle}) {
        plot(pen, x + dx, y + dy, 3);
        plot(pen, x + dx + head * std::cos(a), y + dy + head * std::sin(a), 2);
    }
}

}  // namespace eyewall::legs_map
