// The fill colour and grey tables of a panel: the PostScript array ct of 256 colour
// entries and its selector o (index -> setrgbcolor).  Entry 1 is white and entry i+1 the
// colour of fill increment i; the colour scale paints scale box y with entry y+1.
//
// Colour ("#COLOR" Y): as many colours as there are fill increments, sampled evenly from a
// fixed ramp of 42 colours (purple through blues, greens, yellows and browns to reds), with
// one increment painted light grey: the one at whose upper end the levels first reach zero
// (contour type 0) or the middle one (contour type 1); black at entry 44.  Grey ("#COLOR"
// N): one of seven fixed tables for 4 to 10 increments, black at entry 15.
//
// The arithmetic is single precision in the plotter's order: for 10 increments the ramp
// step is 42/10 and the sixth colour is ramp entry int(4.2 x 5) + 2 = 23.
#pragma once

#include <array>
#include <ostream>
#include <string_view>

#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// The ramp: 44 texts of three components (red green blue), entry 1 white, 2 .. 43 the
// colours, 44 black.
extern const std::array<std::string_view, 44> kRgbval;
inline constexpr std::string_view kZeroGrey = ".863 .863 .863";

// The colour table for num_fill increments: sets midval and prints its working values on
// out.  For a count that is not whole, the scale's last box (the count rounded) gets the
// ramp's next colour as well, so that every box the scale draws has its colour.
void writesubcolor(PlotState& st, PostScriptFile& ps, std::ostream& out);

// The grey table for num_fill rounded; a count outside 4 .. 10 writes the heading lines
// only and reports in fort.200 (check_sections refuses such a panel before it is written).
void writesubgray(const PlotState& st, PostScriptFile& ps, DiagnosticFile& fort200);

// The two lines that report a grey count outside 4 .. 10.
void report_grey_count(DiagnosticFile& fort200);
inline constexpr std::string_view kGreyCountLine1 =
    "ERROR: NUMBER OF GRAY SCALE INCREMENTS MUST BE ";
inline constexpr std::string_view kGreyCountLine2 = "BETWEEN 4 AND 10";

// What the colour table computes, for the table and its tests.
struct ColourPlan {
    float colorinc;       // 42 / n
    std::int32_t midval;  // the zero level's increment
    std::int32_t nlook;   // the ramp entry turned light grey (0 when none is computed)
    bool replaced;        // whether an entry was turned light grey
};
ColourPlan colour_plan(const PlotState& st);

// The ramp entry of increment i (from 1) for the step colorinc.
std::int32_t ramp_index(float colorinc, int i);

}  // namespace eyewall::fieldpainter
