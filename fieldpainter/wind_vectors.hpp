// The wind vectors of a panel (plot types 1, 3 and 5): one filled arrow per selected grid
// point, and the reference arrow with its speed label under the panel.
//
// The horizontal component is the plane of FIELD1 (field_index 1), the vertical one the
// plane of FIELD2; a value of -100 or below is missing, and a point with a missing
// component, or with both components exactly 0, draws nothing.  An arrow starts at its grid
// point, (horiz_orig + (i - 1) horiz_inc, vert_orig + (j - 1) vert_inc) km, and its vector is
// vec_scale km per m/s; sizes are written in km through the axes' km procedures, the arrow
// head and shaft through the horizontal axis's.
//
// Points: with "#PTSKIP" -1 the staggered pattern (every second column, shifted by one
// column on odd rows), otherwise every n-th column and row.  The index range is that of
// the window (from column 1 when the window starts left of the grid), clipped to the
// 256 x 256 points of the plot planes.
#pragma once

#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

struct PointSteps {
    int si, sj;  // along i and j
};
// 2 and 1 for "#PTSKIP" -1, else the skip in both directions.  A skip of 0 or below
// (other than -1) is refused (PanelRefused).
PointSteps calcptskip(const PlotState& st);

// The window's index ranges, clipped to the plot planes (ib > ie when none is left).
struct IndexRange {
    int ib, ie, jb, je;
};
IndexRange calcindex(const PlotState& st);

// The grid point (column, row) in km.
struct KmPoint {
    float x, y;
};
KmPoint calctail(const PlotState& st, int column, int row);

// The arrow's vector in km, and whether to draw it (both components above -100 and the
// vector not zero).
struct ArrowTip {
    float dx = 0, dy = 0;
    bool draw = false;
};
ArrowTip calctip(const PlotState& st, float u, float v);

// One arrow line: "y vunit x hunit dy vunit dx hunit ht hunit hh hunit h hunit a f".
// A number too wide for its field refuses the panel (PanelRefused).
void writevector(const PlotState& st, KmPoint tail, ArrowTip tip, PostScriptFile& ps);

// Every arrow of the panel, columns outer and rows inner.
void vector(const PlotState& st, PostScriptFile& ps);

// The reference arrow, vec_length km long and pointing right, ending at the box's right
// edge below the box, and its label "( 20 m/s)" (vec_speed truncated); for plot types 1, 3
// and 5 only.
void drawscalevector(const PlotState& st, PostScriptFile& ps);

// What the arrow lines need of the batch file's vector values before anything is written:
// refused (PanelRefused) when a skip is 0 or below (other than -1), or the arrow sizes or
// the reference length do not fit their fields.
void check_vector_values(const PlotState& st);

}  // namespace eyewall::fieldpainter
