// The contour tracer: one level of one plot plane turned into PostScript paths.
//
// The panel drawing clips to the panel box, moves the origin so that a position written in
// km through the axis procedures (xkm, ykm, zkm) lands at its place, adds cont_offset to
// the planes it contours, stores the level in contr.clevel and calls contour() once per
// level.  The tracer follows every line of the level cell by cell, each cell split into
// four triangles around its centre value (so a saddle is resolved by the centre), always
// with the higher values on the line's right; a line that leaves the grid is joined along
// the border, clockwise, to the next place where a line enters, so every path is closed.
//
//   fill mode (fill_flag Y)  every line closes its subpath ("closepath"); the level ends
//                            with "<n> o fill", filling the region above the level;
//   line mode (otherwise)    every line is stroked, negative levels dashed, the zero level
//                            thicker, and the lines of every other level carry a label.
//
// Points are whole metres of the data grid (box_xmin + round(fx * step_x), fractional grid
// coordinates fx), written in km.  A grid value equal to the level is moved off it (by
// 0.0001, or by the smallest step that changes a value that large), so every crossing is
// strict.  A corner at or below its plane's missing mark before the offset (kMissingMark,
// -900, or the divergence's own; raised by cont_offset in the plane) marks missing data:
// in line mode the points stored in such a cell are pen-up moves, in fill mode the panel
// drawing cuts the cell out of the clip (clip_missing_cells), and a level at or below the
// mark treats missing points as below it, so that they neither fill nor carry a line.
//
// Messages on standard output: "  PROBLEM:  BLOCK 2x0-L/R" where a triangle has no exit,
// "  PROGRAM GOT LOST LOOKING AT SQUARES" where a line finds no way on (the line ends there).
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// Where the tracer writes: the PostScript file and standard output (its messages).
struct ContourOutput {
    PostScriptFile& ps;
    std::ostream& out;
};

// What one level produced: the number of lines and, per line, the points traced (the
// closing point not counted) and the points written after thinning.
struct ContourStats {
    std::vector<std::int64_t> traced;
    std::vector<std::int64_t> written;
    std::int64_t lines() const { return static_cast<std::int64_t>(traced.size()); }
    std::int64_t traced_points() const;
    std::int64_t written_points() const;
};

// How the cell scan goes on after a line: from where it stopped (every cell before it is
// finished), or from the first cell again.  Both give the same page; the second is kept
// for the tests' differential check.
enum class ContourScan { resume, restart };

// Traces and writes one level: contr.clevel holds the level (it is left raised by
// cont_offset), field.cur_field the plane, n the level's index (from 2 for the first level
// of a pass: the fill colour index; even indices draw their labels).  conti.border_hit is
// set once a line of the panel walks the grid border.  Throws PanelRefused for a grid
// larger than the plot planes or a plane number outside 1 to 4.
ContourStats contour(PlotState& st, int n, ContourOutput& to,
                     ContourScan scan = ContourScan::resume);

// The value at or below which a point of plot plane `field`, raised by cont_offset, is
// missing: the plane's missing mark raised alike (contour_gaps.cpp).
float raised_missing_mark(const PlotState& st, int field);

// For a fill pass over the raised plane `field`: when a cell of its contour grid has a
// missing corner, narrows the clip to the cells without one (a comment line, the
// rectangles of the runs of such cells along the rows, a run that goes on unchanged
// through the next rows being one rectangle, one line each, then "clip newpath"), so that
// no level's fill reaches into a cell that its valid corners alone do not decide.  A plane
// without a missing point writes nothing.
void clip_missing_cells(const PlotState& st, int field, PostScriptFile& ps);

}  // namespace eyewall::fieldpainter
