// The PLOT10 pen layer of the legs map: a pen moved or drawn to points in page inches
// (from the lower-left corner, y upwards), pens that select line widths and colours, and
// text placed at a point.  Every call reaches the X11 window first (x11_backend.hpp) and
// then, while PostScript is on, the PostScript page (postscript_backend.hpp).
//
// Pen codes of plot: 3 move, 2 draw, 1 continue with the last pen, -3 move and make the
// point the new origin, -2 draw and make it the origin, -1 continue and make it the origin,
// 0 make it the origin without moving, 998 finish (end the page and put it in place;
// refresh the window), any other code above 3 refresh the window.
//
// Pens of newpn: 1 and above line widths (1 to 8 points or pixels; above 8 see the back
// ends), 0 to -8 colours (0 black, -1 red, -2 orange, -3 yellow, -4 green, -5 blue,
// -6 dark turquoise, -7 violet, -8 white), below -8 black.  On background 2 (black) the
// page exchanges black and white.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "raster_display/clip.hpp"
#include "stormfix/pen_plot/pen_state.hpp"

namespace eyewall::pen_plot {

// A surface asked of initl: device > 0 the window, < 0 PostScript, 0 nothing; the page
// size in tenths of an inch; for the window the background code, for PostScript the unit
// number; the font size in points (PostScript).
struct SurfaceRequest {
    std::int32_t device = 0;
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t code = 0;
    std::int32_t size = 0;
};

// Opens a surface.  The window: opened the first time (status_or_orient receives 1, or -1
// no display, -2 no window, -5 no title), and while it is open the operator is asked to
// place it ("arrange window then hit return." and one line of standard input; the end of
// the input counts as Return); a later call clears it.  PostScript: the page file's name
// is asked on standard input and the page begun in Times-Roman; status_or_orient is the
// orientation (1 landscape).  Throws, naming the file, when the page cannot be begun.
void initl(PenPlot& pen, const SurfaceRequest& request, std::int32_t& status_or_orient);

// A PostScript page asked of init_ps_plot: size in tenths of an inch, unit number, font
// size in points and the landscape flag (1 landscape).
struct PageRequest {
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t unit = 0;
    std::int32_t size = 0;
    std::int32_t landscape = 0;
};

// Switches PostScript on and begins the page file named file in Helvetica.
void init_ps_plot(PenPlot& pen, const PageRequest& request, std::string_view file);

void plot(PenPlot& pen, float x, float y, std::int32_t ipen);
void newpn(PenPlot& pen, std::int32_t ipen);

// The first n characters of text (at most 100, blanks beyond the text) with the start of
// the baseline at (x, y); a negative height ends the text at (x, y) instead (only the sign
// of the height counts).  angle in degrees counter-clockwise, honoured on the page only.
void symbl(PenPlot& pen, float x, float y, float height, std::string_view text, float angle,
           std::int32_t n);

// value drawn with ndec decimals through symbl (see numbr_text).
void numbr(PenPlot& pen, float x, float y, float height, float value, float angle,
           std::int32_t ndec);
// The text numbr draws: ndec >= 1 the value rounded to ndec decimals (at most 10), the
// rounding carried into the integer part (9.96 with 1 decimal is "10.0", 0.05 with 2 is
// "0.05"); ndec = 0 the value rounded to a whole number and a point ("8."); ndec < 0 the
// whole number alone ("8").  A negative value keeps its sign ("-0.5", "-0.").
std::string numbr_text(float value, std::int32_t ndec);

// The part of the circle of centre (xc, yc) and radius r (inches) inside the box: in the
// window the inside runs of a 180-sided polygon, on the page one circle clipped to the box.
// Returns 1 when any part was drawn, else 0 (and nothing is written to the page).
std::int32_t plot10_circle(PenPlot& pen, float xc, float yc, float r,
                           const raster_display::ClipBox& box);

// Dashed (dash > 0: dashes of dash inches, gaps of gap) or dotted (dash <= 0: a dot every
// -dash inches) lines: pen 3 starts a line at (x, y), any other pen continues it there.  A
// zero-length piece draws nothing.
void my_dash(PenPlot& pen, float x, float y, std::int32_t ipen, float dash, float gap);

// Finishes the plot as plot(0, 0, 998) does, leaving last_pen as it was.
void rstr(PenPlot& pen);
// last_pen 3 or 2, while PostScript is on.
void penup(PenPlot& pen);
void pendn(PenPlot& pen);
// The scale factor of positions and font size on the page.
void factr(PenPlot& pen, float f);

// Sine and cosine of an angle in degrees, with pi taken as 3.14159 (so cosd(90) is about
// 1.27e-6, not 0).
float sind(float degrees);
float cosd(float degrees);

// A comment line on the page (" % text"), while PostScript is on.
void ps_comment(PenPlot& pen, std::string_view text);

}  // namespace eyewall::pen_plot
