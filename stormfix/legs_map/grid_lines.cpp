/*
 * Draws the map's latitude-longitude grid and frame. grid_steps turns a GridRange into
 * whole-degree limits, a step and line counts. short_grid_lines walks those counts downward from
 * the north and east limits and hands each parallel and meridian to GridLines. GridLines draws
 * each line piece by piece through the cone transform, clips every piece to the box and labels the
 * pieces that cross its edge. bnding_box instead draws an unclipped frame exactly at the range,
 * with ticks from frame_ticks. line_count bounds every loop count, and position_text widens labels
 * that would otherwise show asterisks.
 */
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "stormfix/legs_map/map_furniture.hpp"

namespace eyewall::legs_map {

using pen_plot::PenPlot;

namespace {

// Upper bound for line_count, so a huge range or spacing cannot make a loop run past this many
// passes.
constexpr float kMaxLines = 100000.0f;
constexpr float kTick = 0.2f;         // half-length of a whole-degree tick, degrees
constexpr float kCrossArm = 0.025f;   // fine crosses, degrees
constexpr float kFrameTick = 0.1f;    // the frame's whole-degree ticks
constexpr float kFrameMinor = 0.05f;  // and its ticks between
constexpr int kFramePieces = 100;

// (w/k + 1) k with w the whole part and the division truncating toward zero.
float next_multiple(float v, int k) {
    // The clamp keeps the float-to-int cast in range. Example: v = 7, k = 5 gives 7/5 = 1 and
    // (1+1)*5 = 10. An exact multiple still moves up (10 gives 15), and -7 gives (-1+1)*5 = 0.
    const auto w = static_cast<std::int32_t>(std::clamp(v, -1.0e6f, 1.0e6f));
    return static_cast<float>((w / k + 1) * k);
}

void segment(PenPlot& pen, const MapTransform& t, LatLon a, LatLon b, const ClipBox& box) {
    ConePoint p = t.page(a.lat, a.lon);
    ConePoint q = t.page(b.lat, b.lon);
    draw_clipped(pen, p, q, box);
}

void label(PenPlot& pen, float x, float y, float h, const std::string& text) {
    pen_plot::symbl(pen, x, y, h, text, 0.0f, static_cast<std::int32_t>(text.size()));
}

struct GridLines {
    PenPlot& pen;
    const MapTransform& t;
    const GridRange& range;
    const GridSteps& g;
    const ClipBox& box;
    float h;

    void parallel(float lat) const {
        const std::string text = position_text(static_cast<std::int32_t>(lat), 2);
        // The label's left edge sits one height per column plus half a height left of the box
        // edge.
        const float left = box.xmin - (static_cast<float>(text.size()) + 0.5f) * h;
        int crossings = 0;
        // Starts one step east of D and walks west one step per piece. With D = -70, C = -80 and
        // step 1, nlon is 11, so the pieces run from -69 down to -80 = C.
        ConePoint start = t.page(lat, g.D + g.step);
        for (std::int32_t j = 1; j <= g.nlon; ++j) {
            const float lon = g.D + g.step - static_cast<float>(j) * g.step;
            ConePoint end = t.page(lat, lon);
            const auto r = draw_clipped(pen, start, end, box);
            // A visible piece with status 1 is counted as a crossing of the box edge. The first
            // puts the label left of the box and the second right of it, both at the height of the
            // piece's end as clipping left it.
            if (r.visible == 1 && r.status == 1) {
                ++crossings;
                if (crossings == 1) label(pen, left, end.y, h, text);
                if (crossings == 2) label(pen, box.xmax + h, end.y, h, text);
            }
            start = end;  // the end as clipped starts the next piece
            // Whole-degree ticks inside the piece just drawn. With inc = 3 the piece spans lon to
            // lon+3, and ticks fall at lon+1 and lon+2. With inc of 2 or less there are none,
            // because line_count(inc-1) is 0 for inc <= 1 and truncates to 0 for 1 < inc <= 2.
            for (std::int32_t k = 1; k <= line_count(range.inc - 1.0f); ++k) {
                const float at = lon + static_cast<float>(k);
                segment(pen, t, {lat + kTick, at}, {lat - kTick, at}, box);
            }
        }
    }

    void meridian(float lon) const {
        std::string text;
        // Below 10 in size the label is the unsigned degrees in two columns, so -5 shows as " 5".
        if (std::fabs(lon) < 10.0f) {
            const auto degrees = static_cast<std::int32_t>(std::fabs(lon));
            text = fortran::edit_I(degrees, 2);
            fortran::list_print(pen.io->out, "start_lon,istart_lon = ", lon, degrees);
        } else {
            text = position_text(static_cast<std::int32_t>(lon), 3);
        }
        // Labels are centred on start, which draw_clipped has moved onto the box edge where the
        // piece enters.
        const float half_width = static_cast<float>(text.size()) * h / 2.0f;
        int crossings = 0;
        // Meridians run from one step north of B southward, nlat pieces, mirroring parallel.
        ConePoint start = t.page(g.B + g.step, lon);
        for (std::int32_t j = 1; j <= g.nlat; ++j) {
            const float lat = g.B + g.step - static_cast<float>(j) * g.step;
            ConePoint end = t.page(lat, lon);
            const auto r = draw_clipped(pen, start, end, box);
            if (r.visible == 1 && r.status == 1) {
                ++crossings;
                if (crossings == 1) label(pen, start.x - half_width, box.ymax + 0.5f * h, h, text);
                if (crossings == 2) label(pen, start.x - half_width, box.ymin - 1.5f * h, h, text);
            }
            start = end;
            for (std::int32_t k = 1; k <= line_count(range.inc - 1.0f); ++k) {
                const float at = lat + static_cast<float>(k);
                segment(pen, t, {at, lon + kTick}, {at, lon - kTick}, box);
            }
        }
    }

    void fine_crosses(std::int32_t cross_pen) const {
        pen_plot::newpn(pen, cross_pen);
        // Counts are taken at spacing inc, not at the whole-degree step. A = 20, B = 25 and inc =
        // 0.25 give 5/0.25 + 1 = 21 rows.
        const std::int32_t nlat = line_count((g.B - g.A) / range.inc + 1.0f);
        const std::int32_t nlon = line_count((g.D - g.C) / range.inc + 1.0f);
        for (std::int32_t i = 0; i < nlat; ++i) {
            const float lat = g.B - static_cast<float>(i) * range.inc;
            for (std::int32_t j = 0; j < nlon; ++j) {
                const float lon = g.D - static_cast<float>(j) * range.inc;
                segment(pen, t, {lat, lon - kCrossArm}, {lat, lon + kCrossArm}, box);
                segment(pen, t, {lat - kCrossArm, lon}, {lat + kCrossArm, lon}, box);
            }
        }
    }
};

// The frame's pieces: unclipped lines from one point to another.
void frame_line(PenPlot& pen, const MapTransform& t, LatLon a, LatLon b) {
    const ConePoint p = t.page(a.lat, a.lon);
    const ConePoint q = t.page(b.lat, b.lon);
    pen_plot::plot(pen, p.x, p.y, 3);
    pen_plot::plot(pen, q.x, q.y, 2);
}

// A parallel is curved on the cone, so it is drawn as 100 straight pieces across the longitude
// range.
void frame_parallel(PenPlot& pen, const MapTransform& t, float lat, const GridRange& r) {
    const float dl = (r.lon2 - r.lon1) / static_cast<float>(kFramePieces);
    const ConePoint p = t.page(lat, r.lon1);
    pen_plot::plot(pen, p.x, p.y, 3);
    for (int k = 1; k <= kFramePieces; ++k) {
        const ConePoint q = t.page(lat, r.lon1 + static_cast<float>(k) * dl);
        pen_plot::plot(pen, q.x, q.y, 2);
    }
}

// The frame's ticks along one axis, from the whole degree beyond its last value down: at
// whole degrees tick(v, 0.1), between them every inc degrees tick(v, 0.05), the second
// argument being the tick's length in degrees.
template <class Tick>
void frame_ticks(float first, float last, float inc, const Tick& tick) {
    // Example: first 20.3, last 24.6, inc 0.5 gives hi = round(25.1) = 25 and lo = round(19.8) =
    // 20. That is 6 whole degrees from 25 down to 20, each with minors = line_count(1/0.5 - 1) = 1
    // tick at v + 0.5. With inc >= 1, minors is 0.
    const float hi = std::round(last + inc);
    const float lo = std::round(first - inc);
    const std::int32_t n = line_count(std::round(hi - lo) + 1.0f);
    const std::int32_t minors = line_count(1.0f / inc - 1.0f);
    for (std::int32_t i = 0; i < n; ++i) {
        const float v = hi - static_cast<float>(i);
        tick(v, kFrameTick);
        for (std::int32_t k = 1; k <= minors; ++k)
            tick(v + static_cast<float>(k) * inc, kFrameMinor);
    }
}

// The narrow form, widened column by column while it shows asterisks.
template <class Edit>
std::string widened(int w, const Edit& edit) {
    constexpr int kWidest = 6;  // columns beyond w; more than any position needs
    // Tries widths w through w+5 and returns the first form without asterisks.
    for (int extra = 0; extra < kWidest; ++extra) {
        std::string text = edit(w + extra);
        if (text.find('*') == std::string::npos) return text;
    }
    return edit(w);
}

}  // namespace

std::string position_text(std::int32_t v, int w) {
    return widened(w, [v](int width) { return fortran::edit_I(v, width); });
}

std::string position_text(float v, int w, int d) {
    return widened(w, [v, d](int width) { return fortran::edit_F(v, width, d); });
}

std::int32_t line_count(float v) {
    // The negated test sends NaN as well as zero and negatives to 0.
    if (!(v > 0.0f)) return 0;
    return static_cast<std::int32_t>(std::min(v, kMaxLines));
}

GridSteps grid_steps(const GridRange& r) {
    GridSteps g;
    // Example: lat1 20.3, lat2 24.6, inc 3 give A = round(17.3) = 17 and B = round(27.6) = 28,
    // which next_multiple raises to 30. Then nlat = line_count(13/3 + 1) = 5, giving parallels at
    // 30, 27, 24, 21 and 18.
    g.A = std::round(r.lat1 - r.inc);
    g.B = std::round(r.lat2 + r.inc);
    g.C = std::round(r.lon1 - r.inc);
    g.D = std::round(r.lon2 + r.inc);
    if (r.inc > 2.0f) {
        g.B = next_multiple(g.B, 5);
        g.D = next_multiple(g.D, 5);
    } else if (r.inc > 1.0f) {
        g.B = next_multiple(g.B, 2);
        g.D = next_multiple(g.D, 2);
    }
    // Below 1 degree the lines stay at whole degrees, and the inc spacing is shown only by the
    // fine crosses.
    if (r.inc < 1.0f) {
        g.step = 1.0f;
        g.nlat = line_count(std::round(g.B - g.A) + 1.0f);
        g.nlon = line_count(std::round(g.D - g.C) + 1.0f);
    } else {
        g.step = r.inc;
        g.nlat = line_count((g.B - g.A) / r.inc + 1.0f);
        g.nlon = line_count((g.D - g.C) / r.inc + 1.0f);
    }
    return g;
}

void short_grid_lines(PenPlot& pen, const MapTransform& t, const GridRange& range,
                      const ClipBox& box, std::int32_t cross_pen, float h) {
    // The negated test also refuses NaN, and keeps every later division by inc away from zero.
    if (!(range.inc > 0.0f)) return;
    const GridSteps g = grid_steps(range);
    const GridLines lines{pen, t, range, g, box, h};
    for (std::int32_t i = 0; i < g.nlat; ++i) lines.parallel(g.B - static_cast<float>(i) * g.step);
    for (std::int32_t i = 0; i < g.nlon; ++i) lines.meridian(g.D - static_cast<float>(i) * g.step);
    // The crosses are drawn after every line, and their pen is left selected.
    if (range.inc < 1.0f) lines.fine_crosses(cross_pen);
}

void bnding_box(PenPlot& pen, const MapTransform& transform, const GridRange& r) {
    if (!(r.inc > 0.0f)) return;
    // The frame is placed without the map's offset, so only xorg and yorg position it.
    const MapTransform t = transform.offset_to(0.0f, 0.0f);
    frame_parallel(pen, t, r.lat2, r);
    frame_parallel(pen, t, r.lat1, r);
    // Meridians are straight on a Lambert cone, so one line joins the corners.
    frame_line(pen, t, {r.lat1, r.lon1}, {r.lat2, r.lon1});
    frame_line(pen, t, {r.lat1, r.lon2}, {r.lat2, r.lon2});
    // Ticks at each latitude reach d degrees of longitude inward from both side meridians.
    frame_ticks(r.lat1, r.lat2, r.inc, [&](float lat, float d) {
        frame_line(pen, t, {lat, r.lon1}, {lat, r.lon1 + d});
        frame_line(pen, t, {lat, r.lon2}, {lat, r.lon2 - d});
    });
    // Ticks at each longitude reach d degrees of latitude inward from both the south and north
    // parallels.
    frame_ticks(r.lon1, r.lon2, r.inc, [&](float lon, float d) {
        frame_line(pen, t, {r.lat1, lon}, {r.lat1 + d, lon});
        frame_line(pen, t, {r.lat2, lon}, {r.lat2 - d, lon});
    });
}

}  // namespace eyewall::legs_map
