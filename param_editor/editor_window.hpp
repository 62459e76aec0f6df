// The editor's window and its boxes.  The parameter screen is the raster window core opened
// with the editor's settings: 800 x 580 pixels, of which the upper 540 rows are the drawing
// area (y counts upward from its bottom, a point (x, y) lying on window row 540 - y) and the
// lower 40 rows the caption line, where the editor draws its bottom row of buttons (y = -30);
// filled black; backing store Always; button and pointer events; font 1 loaded before font
// 0; a refused window told apart by its X error (-2, -22, -23, -24), the title announced and
// every message of the opening on a line of its own.
//
// A box is a rectangle of width x height from its lower-left corner (x, y), both edges
// included (width + 1 by height + 1 pixels), with its text drawn in font 0 from (x + 1,
// y + 1).  The screen's boxes are 100 x 20, filled with colour 0 (black, the background)
// and written in colour 16 (white).
#pragma once

#include <string_view>

#include "raster_display/raster_window.hpp"

namespace eyewall::param_editor {

// The window's title field: the name, blank-filled to 32 characters.
inline constexpr std::string_view kEditorTitle = "Doppler Analysis Parameters";
inline constexpr int kTitleLength = 32;

inline constexpr int kBoxWidth = 100;
inline constexpr int kBoxHeight = 20;
inline constexpr int kBoxFill = 0;   // "Black"
inline constexpr int kBoxText = 16;  // "White"
inline constexpr int kBoxFont = 0;

const raster_display::WindowSettings& editor_window_settings();

// Fills the box and draws the first n characters of the text in it.
void draw_fill_box(int x, int y, int width, int height, int fill, int text_colour,
                   std::string_view text, int n, raster_display::RasterWindow& w);
// Draws the first n characters of the text in the box without clearing it.
void update_box_text(int x, int y, int text_colour, std::string_view text, int n,
                     raster_display::RasterWindow& w);
// Fills the box with the colour.
void clear_box(int x, int y, int width, int height, int colour, raster_display::RasterWindow& w);

// A thick line between two points (y upward, as every routine of the window): the line
// width set to 3, the line drawn in the colour slot, the width set back to 0 (thin, solid,
// butt caps, bevel joins); refreshes.  Not called by the editor.
void x_thickline(int x1, int y1, int x2, int y2, int colour, raster_display::RasterWindow& w);

// 0 when the point lies in the box (edges inside); otherwise 1 (left of it) or 2 (right of
// it) plus 4 (below) or 8 (above).
int in_box(int px, int py, int x, int y, int width, int height);

}  // namespace eyewall::param_editor
