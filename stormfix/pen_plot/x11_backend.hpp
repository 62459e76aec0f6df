// The window back end of the pen layer: an X11 window sized in inches of the screen, drawn
// in an off-screen pixmap that the window shows at each refresh (a pen code above 3).  It is
// the raster display's window core opened with this layer's settings: nine colour pens by
// name, the font "timi18" (the server's default font where it is missing), the background
// code's first fill, backing store where the screen offers it, no events read.
//
// A position (x, y) in inches is the pixel (int(px_per_inch_x (x_origin + x)),
// int(height_px - px_per_inch_y (y_origin + y))), both truncated: y = 0 is the row just
// below the window.  Every call on a window that did not open does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "stormfix/pen_plot/pen_state.hpp"

namespace eyewall::pen_plot {

// Colour pens 0 and -1 to -8 by name.
inline constexpr std::array<const char*, 9> kPenColourNames = {
    "Black", "Red", "Orange", "Yellow", "Green", "Blue", "DarkTurquoise", "Violet", "White"};
inline constexpr std::array<const char*, 1> kPenFont = {"timi18"};
inline constexpr std::string_view kWindowTitle = "fenetre";

// Opening statuses.
inline constexpr std::int32_t kWindowOk = 1;
inline constexpr std::int32_t kNoDisplay = -1;
inline constexpr std::int32_t kNoWindow = -2;
inline constexpr std::int32_t kNoTitle = -5;

// Opens the window of width_in x height_in inches with the background code (1 white with
// black ink, 2 black with white ink); messages go to out.  Returns 1, or -1 (no display),
// -2 (window not created), -5 (title not set).
std::int32_t my_initl(float width_in, float height_in, std::int32_t background, hideyhole& state,
                      std::ostream& out);

// Pen codes: 3 move, 2 and 1 draw, -3 shift the origin by (x, y), above 3 refresh (copy the
// pixmap to the window, raise it and give it the focus).  Codes -2, -1 and 0 change nothing.
void my_plot(float x, float y, std::int32_t ipen, hideyhole& state);

// Pens 1 to 8 set the line width in pixels, above 8 width 1; 0 to -8 the colour pens;
// below -8 "Black" by name.
void my_newpn(std::int32_t ipen, hideyhole& state);

// count > 0: count characters of text from (x, y); count <= 0: -count characters ending
// there.  Horizontal, in the window's font, whatever the text height.
void my_symbl(float x, float y, std::int32_t count, hideyhole& state, std::string_view text);

// Makes the named colour the ink; prints "Can't alloc <name>" when it cannot be had.
bool set_color(hideyhole& state, std::string_view name);

// Loads "timi18" again; 0, or -1 after " cannot open timi18 font \n".
std::int32_t load_font(hideyhole& state);

// Background 1: the pixmap filled white and shown, black ink; 2: black and white ink;
// other codes nothing.
void clear_it(std::int32_t background, hideyhole& state);

}  // namespace eyewall::pen_plot
