// The page layout: from the template, the batch file's settings and the panel's data
// window, the numbers that the PostScript writers need (window and grid of the two
// plotted axes, text heights, room around the boxes, panel size, paper scale in cm per km,
// box size and position, colour-scale boxes, tick offsets, box and axis-unit names).
// Lengths on paper are cm, lengths along the axes km; all arithmetic is single precision,
// in the order the plotter has always used, so the pages come out to the hundredth.
//
// assignvar runs twice per panel: mode 0 right after the data are read (the window, origin,
// times, scan mode and contour grid from the volume description), mode 1 after the batch
// file's default part (the page).
#pragma once

#include <cstdint>
#include <ostream>

#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/plot_state.hpp"
#include "foundation/errors.hpp"

namespace eyewall::fieldpainter {

// A panel that cannot be laid out or written: the reason names the batch-file key or the
// value at fault.  The program refuses the panel with this message and the batch file's
// name, and ends with status 2.
class PanelRefused : public InputError {
  public:
    using InputError::InputError;
};

// Where the layout reports: the log (unit 92), standard output and standard error (the
// reports that refuse a panel go to both the log and standard error).
struct LayoutOutput {
    DiagnosticFile& log;
    std::ostream& out;
    std::ostream& err;
};

// Mode 0: assignid (then assigndefault, which does nothing); mode 1: assignmisc for the
// panel (from 1); any other mode does nothing.  Throws PanelRefused as assignmisc says.
void assignvar(PlotState& st, const VolumeId& id, int mode, LayoutOutput& report, int panel);

// getscanmode, getorig, gettime, getcoord and calccontour, in that order.
void assignid(PlotState& st, const VolumeId& id);
void assigndefault();

// The page computation, in order: calcnumpts, calcorient, calcpage, textht, calcpanel,
// calcbox(0), calckm, calcbox(1), transorigin, calcaxis, calcscale, calcpos, calcnumbox,
// calctick for both axes, assignstr, calcunit.  Refused (PanelRefused) before anything is
// computed: a tick interval ("#PRI_GRID1" .. "#SEC_GRID2") of 0 or less, a window of no
// extent (or reversed), a grid spacing of 0, a fill or line interval of 0 where the plot
// type uses it, a reference speed of 0 for a plot with vectors; and, in calcnumbox, more
// than 42 colour intervals (after the two lines in the log and on standard error).
void assignmisc(PlotState& st, LayoutOutput& report, int panel);

// The steps of the page computation, each on the records.
void calcnumpts(PlotState& st);
void calcorient(PlotState& st);
void calcpage(PlotState& st);
void textht(PlotState& st);
void calcpanel(PlotState& st);
void calcbox(PlotState& st, int mode);
void calckm(PlotState& st, LayoutOutput& report);
void transorigin(PlotState& st);
void calcaxis(PlotState& st);
void calcscale(PlotState& st);
// The first box's corner: templates 1, 11 and 12 centre their row of boxes on the sheet,
// raised where the legend lines under the first box would run off the sheet, as far as
// the titles over it stay on the sheet; panel 1 sets the row's height (pos.row_ypos) and
// every later box of the row stands as high.  The other templates put the box above the
// bottom margin and the space for the legends.  (Whether the drawing stays on the sheet is
// measured after the panel is drawn, sheet_extent.hpp.)
void calcpos(PlotState& st, int panel);
void calcnumbox(PlotState& st, LayoutOutput& report);
void assignstr(PlotState& st);
void calcunit(PlotState& st);

// The offsets along one axis from the window's begin to the first primary tick and to the
// first whole km, for a begin b (km) and a primary interval g (km, above 0):
//   f = 1 - (b - trunc(b)) when b is not whole, else 0;
//   q = b + f, stepped up by 1 until it is a multiple of g, n steps;
//   first tick = n + f.
struct TickOffsets {
    float first_tick;
    float first_whole;
};
TickOffsets calctick(float begin, std::int32_t interval);

// The fixed axis's first coordinate and spacing (fix_beg, fix_inc, km) from the
// description's words of that axis: z from words 170 and 173, y from 165 and 168, x from
// 160 and 163.  False, and nothing set, for a letter other than X, Y, Z.
bool fixed_axis_from(PlotState& st, const VolumeId& id);

// Present for completeness and called by no step of the plotter.
void calcmarg(PlotState& st);
void calcnumplot(PlotState& st);
void calcscaledim(PlotState& st);
void calclevel(PlotState& st, const VolumeId& id, int panel);
void caca(PlotState& st, std::ostream& out);
void initializedata(PlotState& st, int mode);

}  // namespace eyewall::fieldpainter
