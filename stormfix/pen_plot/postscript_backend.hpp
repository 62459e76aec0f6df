// The PostScript back end of the pen layer: a page begun from a prologue template, one
// short line per move, draw, pen change or text, a clipped circle in one piece, comment
// lines, and the end of the page.  Positions come in inches and go out in points (72 per
// inch) times the scale factor, plus the origin; the settings live in `post_guphe`.
//
// Lines are of two kinds.  Formatted lines have fixed columns (a draw is "  72.000
// 540.000  d").  Free-format lines begin with one blank and hold their items separated by
// single blanks (" 4 setlinewidth", " (text) show", " % Map begin").
//
// The page is written to a temporary file and appears under its name only when it is
// finished (pen code 998).  The template names come from "buoys_file", whose second line
// names the prologue template; both are only read, and a missing one stops the page before
// anything is created.  The template must define the procedures m (moveto), d (lineto)
// and rs (show the string so that it ends at the current point).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "raster_display/clip.hpp"
#include "stormfix/pen_plot/pen_state.hpp"

namespace eyewall::pen_plot {

// How a page begins: size in tenths of an inch, landscape flag (1: landscape) and the
// font's findfont line ("/Helvetica findfont" or "/Times-Roman findfont").
struct PageSetup {
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t landscape = 0;
    std::string_view font;
};

inline constexpr std::string_view kHelvetica = "/Helvetica findfont";
inline constexpr std::string_view kTimesRoman = "/Times-Roman findfont";

// The name of the prologue template: line 2 of "buoys_file" in the working directory, cut
// to 80 characters and without trailing blanks.  Throws IoError or InputError naming the
// file when it is missing or has no second line.
std::string prologue_template_name();

// Begins the page file: the template's lines 1 to 4, the bounding box, the rest of the
// template (every copied line cut or padded to 80 columns), the landscape lines when
// asked, and the font lines with the font size of `guphe`.  Sets the origin to 0.
// Throws (naming the file) when "buoys_file" or the template cannot be read or the page
// cannot be created; nothing is created then.
void begin_ps_page(PostScriptPage& page, post_guphe& guphe, const std::string& file,
                   const PageSetup& setup);

// One pen move (codes as in the pen layer); updates the origin and last_pen.  Pen code 998
// ends the page (" stroke", " showpage") and puts the file in place.
void my_ps_plot(PostScriptPage& page, float x, float y, std::int32_t ipen, post_guphe& guphe);

// A pen change: " stroke" after a move or draw, then the width, grey or colour.
void my_ps_newpn(PostScriptPage& page, std::int32_t ipen, post_guphe& guphe);

// Text: count characters of text with the start of the baseline at (x, y), or -count
// characters ending there when count < 0; angle in degrees.  The text is written as a
// PostScript string, parentheses and backslashes escaped.
struct PsText {
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t count = 0;
    std::string_view text;
    float angle = 0.0f;
};
void my_ps_symbl(PostScriptPage& page, const PsText& text, const post_guphe& guphe);

// A circle (inches) clipped to the box, stroked or filled.  Written without the origin
// offset that moves, draws and text carry.
struct Circle {
    float xc = 0.0f;
    float yc = 0.0f;
    float r = 0.0f;
};
void my_ps_circle(PostScriptPage& page, const Circle& c, const raster_display::ClipBox& box,
                  float factor);
void my_ps_circle_fill(PostScriptPage& page, const Circle& c, const raster_display::ClipBox& box,
                       float factor);

// A comment line " % text".
void ps_comment(PostScriptPage& page, std::string_view text);

// A free-format line of the items given: a blank, then the items separated by one blank
// (none added next to an item's own leading or trailing blank).  Writes nothing when the
// page is not open.
void ps_free_line(PostScriptPage& page, std::initializer_list<std::string_view> items);

}  // namespace eyewall::pen_plot
