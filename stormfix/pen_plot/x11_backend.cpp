/*
 * Turns the pen layer's calls into drawing on an X window opened through the raster display core.
 * my_initl opens the window and copies its size, pixels per inch and line height into hideyhole,
 * and to_pixel uses those fields to turn inch positions into pixels for my_plot and my_symbl. The
 * pen position xp, yp is kept in rows from the top and turned into the core's upward rows only
 * when something is drawn. Every drawing or pen call returns at once unless my_initl opened the
 * window.
 */
#include "stormfix/pen_plot/x11_backend.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "raster_display/clip.hpp"

namespace eyewall::pen_plot {

namespace rd = raster_display;

namespace {

// Pen codes of my_plot: any code above kMove refreshes, and codes -2, -1 and 0 match no branch
// there.
constexpr std::int32_t kMove = 3;
constexpr std::int32_t kDraw = 2;
constexpr std::int32_t kContinue = 1;
constexpr std::int32_t kNewOrigin = -3;

// X takes 16-bit coordinates: a line reaching beyond them is clipped to this box first.
constexpr float kReach = 16000.0f;
constexpr rd::ClipBox kPixelReach{-kReach, -kReach, kReach, kReach};

// Truncation toward zero of a pixel position, kept within what an int holds.
std::int32_t pixel_int(float v) {
    // A NaN would pass through std::clamp unchanged and cannot be converted to an int, so it
    // becomes 0; the clamp keeps larger values inside int32, e.g. 2.5e9 becomes 1e9.
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -1.0e9f, 1.0e9f));
}

struct Pixel {
    std::int32_t x;
    std::int32_t row;  // from the window's top
};

// Example with 96 pixels per inch both ways, height_px 777 and origin 0: (1, 1) inches gives
// column 96, row 777 - 96 = 681.
Pixel to_pixel(const hideyhole& s, float x, float y) {
    return {pixel_int(s.px_per_inch_x * (s.x_origin + x)),
            pixel_int(static_cast<float>(s.height_px) - s.px_per_inch_y * (s.y_origin + y))};
}

// The window core counts rows up from its zero row.
int up(const hideyhole& s, std::int32_t row) {
    return s.window.zero_row() - row;
}

void draw_line(hideyhole& s, Pixel a, Pixel b) {
    float x1 = static_cast<float>(a.x);
    float y1 = static_cast<float>(a.row);
    float x2 = static_cast<float>(b.x);
    float y2 = static_cast<float>(b.row);
    // Clipping is needed only when an end lies beyond the box; wclip then moves the ends onto its
    // edges, and a line wholly outside draws nothing.
    if (rd::inside(x1, y1, kPixelReach) != 0 || rd::inside(x2, y2, kPixelReach) != 0) {
        if (rd::wclip(x1, y1, x2, y2, kPixelReach).visible == 0) return;
    }
    // Rows are truncated after clipping, then turned upward for the core.
    const auto r1 = static_cast<std::int32_t>(y1);
    const auto r2 = static_cast<std::int32_t>(y2);
    rd::x_tvline_nf(static_cast<int>(x1), up(s, r1), static_cast<int>(x2), up(s, r2), s.ink,
                    s.window);
}

// Copies the pixmap to the window first, then brings the window forward and gives it the focus.
void refresh(hideyhole& s) {
    rd::x_tvflush(s.window);
    rd::x_raise_window(s.window);
    rd::x_focus_window(s.window);
}

}  // namespace

std::int32_t my_initl(float width_in, float height_in, std::int32_t background, hideyhole& state,
                      std::ostream& out) {
    // Written before the window is tried, so it appears even when no display opens.
    out << "Structure size " << sizeof(hideyhole) << " \n";
    rd::WindowSettings settings;
    settings.width_inches = width_in;
    settings.height_inches = height_in;
    settings.colours = kPenColourNames;
    settings.fonts = kPenFont;
    settings.client_image = false;
    settings.pointer_events = false;
    settings.report_backing_store = true;
    settings.opener = "pmsx_open_window";
    settings.fill = nullptr;  // the context's foreground, kept as ink
    // Only codes 1 and 2 choose a fill and ink by name; other codes leave fill null and draw in
    // the context's foreground.
    if (background == 1 || background == 2) {
        settings.fill = background == 1 ? "White" : "Black";
        settings.ink = background == 1 ? "Black" : "White";
        settings.show_fill = true;
    }
    const rd::WindowStatus status = rd::rasx_open_window(state.window, kWindowTitle, out, settings);
    // Only no_display and no_title get their own codes; every other failure of the core becomes
    // kNoWindow.
    switch (status) {
        case rd::WindowStatus::ok:
            break;
        case rd::WindowStatus::no_display:
            return kNoDisplay;
        case rd::WindowStatus::no_title:
            return kNoTitle;
        default:
            return kNoWindow;
    }
    // The origin is reset here, so a window opened again starts at (0, 0) inches.
    state.width_px = state.window.width();
    state.height_px = state.window.height();
    state.px_per_inch_x = state.window.pixels_per_inch_x();
    state.px_per_inch_y = state.window.pixels_per_inch_y();
    state.x_origin = 0.0f;
    state.y_origin = 0.0f;
    state.line_height = state.window.line_height();
    state.ink = rd::kNamedInk;
    return kWindowOk;
}

void my_plot(float x, float y, std::int32_t ipen, hideyhole& state) {
    if (!state.window.is_open()) return;
    if (ipen == kMove) {
        const Pixel p = to_pixel(state, x, y);
        state.xp = p.x;
        state.yp = p.row;
    } else if (ipen == kDraw || ipen == kContinue) {
        const Pixel p = to_pixel(state, x, y);
        draw_line(state, {state.xp, state.yp}, p);
        state.xp = p.x;
        state.yp = p.row;
    } else if (ipen == kNewOrigin) {
        // Shifts add up: (1, 0) then (2, 0) leaves x_origin 3. A pen position already stored stays
        // at its pixel.
        state.x_origin += x;
        state.y_origin += y;
    } else if (ipen > kMove) {
        refresh(state);
    }
}

void my_newpn(std::int32_t ipen, hideyhole& state) {
    if (!state.window.is_open()) return;
    // With nine widths pens is 8: ipen 9 draws 1 pixel wide, 0 to -8 pick colour pens, -9 sets
    // "Black".
    const auto pens = static_cast<std::int32_t>(state.line_width.size()) - 1;
    if (ipen >= 1) {
        const std::int32_t width =
            ipen <= pens ? state.line_width[static_cast<std::size_t>(ipen)] : 1;
        rd::x_set_linewidth(state.window, width);
    } else if (ipen >= -pens) {
        // Pen -3 makes ink 3, the index into the colour pens.
        state.ink = -ipen;
    } else {
        set_color(state, "Black");
    }
}

void my_symbl(float x, float y, std::int32_t count, hideyhole& state, std::string_view text) {
    if (!state.window.is_open()) return;
    Pixel p = to_pixel(state, x, y);
    // Negated through int64 so the most negative count does not overflow; count 0 shows nothing.
    const std::size_t n =
        static_cast<std::size_t>(count > 0 ? count : -static_cast<std::int64_t>(count));
    const std::string_view shown = text.substr(0, std::min(n, text.size()));
    // Right-aligned text: "RMW 1" with count -5 starts its full pixel width left of x.
    if (count <= 0) p.x -= rd::x_text_width(state.window, shown, 0);
    // Text is not clipped like lines, so text placed beyond X's coordinate range is dropped whole.
    if (std::abs(p.x) > kReach || std::abs(p.row) > kReach) return;  // beyond X's coordinates
    rd::x_tvtype_nf(p.x, up(state, p.row), shown, static_cast<int>(shown.size()), 0, state.ink,
                    state.window);
}

bool set_color(hideyhole& state, std::string_view name) {
    // On failure the ink stays as it was.
    if (!rd::set_w_color(state.window, name)) return false;
    state.ink = rd::kNamedInk;
    return true;
}

std::int32_t load_font(hideyhole& state) {
    return rd::load_w_font(state.window, 0);
}

void clear_it(std::int32_t background, hideyhole& state) {
    if (background != 1 && background != 2) return;
    // The fill colour is named first and used as the background ink, then the colour for drawing
    // is named; failures of set_color are not checked.
    set_color(state, background == 1 ? "White" : "Black");
    rd::x_tvback(rd::kNamedInk, state.window);
    set_color(state, background == 1 ? "Black" : "White");
}

}  // namespace eyewall::pen_plot
