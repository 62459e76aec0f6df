/*
 * Builds the editor's window settings and wraps the raster routines that fill, label and clear the
 * screen's boxes and test clicks against them. Every coordinate is y-upward, as the window core
 * takes it.
 */
#include "param_editor/editor_window.hpp"

namespace eyewall::param_editor {

namespace rd = raster_display;

const rd::WindowSettings& editor_window_settings() {
    // The static is built on the first call, and every later call returns the same object.
    static const rd::WindowSettings settings = [] {
        rd::WindowSettings s;
        s.width = 800;
        s.height = 580;
        s.zero_row = 540;
        s.fill = "Black";  // and the drawing colour stays black
        s.announce_title = true;
        s.detailed_refusals = true;
        s.message_lines = true;
        return s;
    }();
    return settings;
}

void draw_fill_box(int x, int y, int width, int height, int fill, int text_colour,
                   std::string_view text, int n, rd::RasterWindow& w) {
    rd::x_tvfrec(x, y, x + width, y + height, fill, w);
    // The text starts one pixel inside the lower-left corner, so it does not overwrite the box's
    // edge.
    rd::x_tvtype(x + 1, y + 1, text, n, kBoxFont, text_colour, w);
}

void update_box_text(int x, int y, int text_colour, std::string_view text, int n,
                     rd::RasterWindow& w) {
    rd::x_tvtype(x + 1, y + 1, text, n, kBoxFont, text_colour, w);
}

void clear_box(int x, int y, int width, int height, int colour, rd::RasterWindow& w) {
    rd::x_tvfrec(x, y, x + width, y + height, colour, w);
}

void x_thickline(int x1, int y1, int x2, int y2, int colour, rd::RasterWindow& w) {
    rd::x_set_linewidth(w, 3);
    rd::x_tvline_nf(x1, y1, x2, y2, colour, w);
    // Reset to width 0 so that later lines drawn in the window stay thin.
    rd::x_set_linewidth(w, 0);
    rd::x_tvflush(w);
}

// Example: for the point (50, 30) against a 100 x 20 box at (0, 0), x lies inside and 30 > 20 adds
// 8, so the result is 8. The point (100, 20) lies on both far edges and gives 0.
int in_box(int px, int py, int x, int y, int width, int height) {
    int code = 0;
    if (px < x)
        code += 1;
    else if (px > x + width)
        code += 2;
    if (py < y)
        code += 4;
    else if (py > y + height)
        code += 8;
    return code;
}

}  // namespace eyewall::param_editor
