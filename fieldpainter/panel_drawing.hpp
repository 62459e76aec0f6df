// The panel drawing: the third PostScript section of a panel, after its variable and
// procedure sections.  In order:
//   1. before panel 1 of a landscape page, the page turned (the star lines, then
//      "21.59 cm 0 translate 0 0 m 90 rotate");
//   2. the star lines and the box's translation;
//   3. plot types 2 to 5: the contour layer, clipped to the box and moved to the data's
//      origin, the planes contoured raised by cont_offset: one pass over FIELD3 for types 2
//      and 3 (fills or lines as "#FILL_FLAG" says), a fill pass over FIELD3 and a line pass
//      over FIELD4 for types 4 and 5 (type 5 draws its vectors between them);
//   4. plot types 1 and 3: the wind vectors (wind_vectors.hpp);
//   5. the flight track of an airborne horizontal plane with a scan catalog;
//   6. the box, its tick marks and the axis numbers;
//   7. with "#TITLE_FLAG" ON: the axis labels, the information line above the box (fixed-axis
//      position, date, times, panel title), the reference arrow, the legends under panel 1
//      (panel_legends.hpp) and the page title over the last panel;
//   8. the box's translation undone;
//   9. with titles on, the colour scale (beside the last panel, or under the first);
//  10. "showpage" after the last panel.
// Every layer that moves or clips is a numbered "gsave % n" .. "grestore % n" pair; the
// number runs on over the whole run.
//
// Refused before anything of the drawing is written (PanelRefused): a plot type outside 1
// to 5, a contour grid larger than the plot planes, more axis numbers than their two-digit
// counter takes (100 per axis), a font size beyond two digits, a vector skip of 0 or below
// (other than -1) and vector sizes that do not fit their fields.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// What the drawing keeps between panels and within one.
struct DrawingState {
    std::int32_t indx = 1;       // the graphics-state counter, never reset in a run
    std::int32_t label_num = 0;  // legend lines under the current panel
    bool fill_drawn = false;     // the current panel has drawn a fill pass
};

// Where the drawing writes: the PostScript file and standard output (the axis numbers'
// progress line, the contour tracer's messages, the scale title's report).
struct DrawOutput {
    PostScriptFile& ps;
    std::ostream& out;
};

// Draws panel p (from 1).  The planes contoured keep the offset added to them, and the fill
// flag is "N" after a panel of plot type 4 or 5.
void writepsmain(PlotState& st, int panel, DrawingState& ds, DrawOutput& to);

// The panel as writepsmain draws it without its data layers (contours, vectors, flight
// track) and without the landscape turn before panel 1: its box, the texts round it, the
// colour scale (as a panel that drew a fill pass or not) and the end of the page; nothing
// of the drawing's state changes.  What the sheet check measures (sheet_extent.hpp).
void write_panel_outline(const PlotState& st, int panel, bool fill_drawn, DrawOutput& to);
// The checks of the drawing, made by writepsmain before it writes.
void check_drawing(const PlotState& st);

// cont_offset added to the first npts_x x npts_y points of the contoured planes (FIELD3,
// and FIELD4 for plot types 4 and 5); cur_field is left at the last plane treated.
void addoffset(PlotState& st);

// The small writers.
void writeborder(PostScriptFile& ps);
void writeorient(PostScriptFile& ps);
void boxpostrans(const PlotState& st, int panel, PostScriptFile& ps);
void boxposuntrans(const PlotState& st, int panel, PostScriptFile& ps);
void origintrans(PostScriptFile& ps);
void originuntrans(PostScriptFile& ps);
void writegsave(std::int32_t indx, PostScriptFile& ps);
void writegrestore(std::int32_t indx, PostScriptFile& ps);
void writeclip(PostScriptFile& ps);
void drawbox(PostScriptFile& ps);
void writefont(const PlotState& st, char letter, PostScriptFile& ps);
void writeshowpage(PostScriptFile& ps);

// The texts around the box (panel_text.cpp).
// The axis numbers: the positions first + k * interval up to end.
std::vector<float> axis_numbers(float first, float end, std::int32_t interval);
void writenum(const PlotState& st, PostScriptFile& ps, std::ostream& out);
void writeaxislabel(const PlotState& st, PostScriptFile& ps);
void writedist(const PlotState& st, PostScriptFile& ps);
void writedate(const PlotState& st, PostScriptFile& ps);
void writetime(const PlotState& st, PostScriptFile& ps);
void writepaneltitle(const PlotState& st, PostScriptFile& ps);
void writetitle(const PlotState& st, PostScriptFile& ps);

}  // namespace eyewall::fieldpainter
