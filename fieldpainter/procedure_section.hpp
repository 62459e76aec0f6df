// The PostScript procedure section of a panel, written after the variable section: every
// drawing operation that the panel drawing calls by name.
//
//   ct, o            the fill colour or grey table and its selector (plot types other than 1)
//   ClipIt           clip to the panel box
//   DrawScale        the colour scale's boxes (plot types other than 1)
//   font             size, name -> the current font
//   box              the panel frame
//   phgrid pvgrid    primary ticks along the horizontal and vertical axes
//   shgrid svgrid    secondary ticks
//   arrow            a vector's outline, with its dictionary and constants (plot types 1, 3, 5)
//   text_pos text1 text2   text placement
//   plotplane drawplane    the flight track (airborne horizontal plots with a scan catalog)
//
// The file never saves or restores the PostScript state around a panel: a name that one
// panel leaves out keeps the definition an earlier panel gave it.
#pragma once

#include <ostream>

#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// Where the section writes: the PostScript file, standard output (the colour table's
// working values), "fort.200" (the grey table's count) and "debug.out" (the flight track).
struct SectionOutput {
    PostScriptFile& ps;
    std::ostream& out;
    DiagnosticFile& fort200;
    DiagnosticFile& debug;
};

// The whole section; the volume description is handed to readscan, which does not use it.
void writepssub(PlotState& st, const VolumeId& id, SectionOutput& to);

// The blocks, each written by its own routine.
void writesubclipit(PostScriptFile& ps);
void writesubdrawscale(const PlotState& st, PostScriptFile& ps);
void writesubfont(PostScriptFile& ps);
void writesubbox(PostScriptFile& ps);
void writesubgrid(PlotState& st, PostScriptFile& ps);
void writesubarrow(PostScriptFile& ps);
void writesubtext(PostScriptFile& ps);
// fill_label (a string, x, y, angle): a white box behind a contour label; no step calls it.
void label_space(PostScriptFile& ps);

// Whether the panel gets the flight track: a horizontal plane of airborne data with a scan
// catalog (a name that is blank or starts with "none" names none).
bool draws_flight_track(const PlotState& st);

// The number of colour-scale boxes that DrawScale draws: num_fill rounded.
std::int32_t scale_boxes(const PlotState& st);

}  // namespace eyewall::fieldpainter
