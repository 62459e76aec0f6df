/*
 * Draws a panel's wind arrows and its reference arrow as PostScript lines built with Fortran edit
 * descriptors. vector() takes its point steps from calcptskip and its window index ranges from
 * calcindex. For each selected point it reads the two component planes, turns them into a scaled
 * vector with calctip, and passes that vector with the tail from calctail to writevector. Numbers
 * too wide for a field come out of the Fortran editing as asterisks, which writevector and
 * check_field turn into PanelRefused. check_vector_values lets a bad skip or arrow size refuse the
 * panel before any line is written, and drawscalevector adds the reference arrow and its speed
 * label for plot types 1, 3 and 5.
 */
#include "fieldpainter/wind_vectors.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "fieldpainter/page_layout.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

constexpr float kMissingBelow = -100.0f;  // a component at or below this is missing

// nint, halves away from zero, of an index that may lie far outside the planes: kept
// within a range wide enough for the clipping that follows.
int index_of(float v) {
    const float r = std::round(v);
    if (!(r > -1.0e6f)) return -1000000;  // below, or not a number
    // Clamping before the cast keeps the float-to-int conversion within int's range, since
    // converting a float beyond that range is undefined in C++.
    if (r > 1.0e6f) return 1000000;
    return static_cast<int>(r);
}

// A 1-based, inclusive index range along one axis of the planes; begin > end means no point is
// left.
struct AxisRange {
    int begin, end;
};

// A window edge in km becomes a grid index by (edge - orig) / inc + 1, rounded. For example, with
// orig -10, inc 2, beg -4 and end 6, begin is round(3 + 1) = 4 and end is round(8 + 1) = 9. A zero
// inc gives an infinite or NaN quotient, which index_of maps to ±1000000 before the clip.
AxisRange axis_range(float beg, float end, float orig, float inc) {
    AxisRange r{1, index_of((end - orig) / inc + 1)};
    if (beg > orig) r.begin = index_of((beg - orig) / inc + 1);
    // The clip to [1, kPlaneSize] is applied after rounding, so a window wider than the planes
    // just stops at their edges.
    r.begin = std::max(r.begin, 1);
    r.end = std::min(r.end, kPlaneSize);
    return r;
}

// A value in Fw.d with room before it (a blank), as a line that runs the field on from a
// name needs it.
void check_field(float v, int w, int d, const char* what, bool needs_blank) {
    // edit_F fills the whole field with '*' when the value does not fit. For example, 12.5 in F6.2
    // is " 12.50" and passes, while 123.456 is "123.46": it fits but leaves no leading blank, so
    // it is refused when a blank is needed.
    const std::string t = fortran::edit_F(v, w, d);
    if (std::isfinite(v) && t.find('*') == std::string::npos && (!needs_blank || t[0] == ' '))
        return;
    throw PanelRefused(std::string(what) + " is " + message_number(v) + ": beyond the field F" +
                       std::to_string(w) + "." + std::to_string(d) + " of the arrow lines");
}

}  // namespace

// For example, "#PTSKIP" 3 gives {3, 3}, while -1 gives two columns and one row, with vector()
// shifting odd rows. Both 0 and -2 are refused.
PointSteps calcptskip(const PlotState& st) {
    const std::int32_t skip = st.skip.ptskip;
    if (skip == -1) return {2, 1};
    if (skip < 1)
        throw PanelRefused("\"#PTSKIP\" is " + std::to_string(skip) +
                           ": -1 draws the staggered pattern, n >= 1 every n-th point");
    return {skip, skip};
}

// The two axes are clipped independently, so an empty horizontal range gives no arrows even when
// the vertical range is full.
IndexRange calcindex(const PlotState& st) {
    const auto& c = st.coord;
    const AxisRange h = axis_range(c.horiz_beg, c.horiz_end, c.horiz_orig, c.horiz_inc);
    const AxisRange v = axis_range(c.vert_beg, c.vert_end, c.vert_orig, c.vert_inc);
    return {h.begin, h.end, v.begin, v.end};
}

// Column 1 lies at the origin. For example, with horiz_orig -50 and horiz_inc 2, column 26 is at
// -50 + 25 * 2 = 0 km.
KmPoint calctail(const PlotState& st, int column, int row) {
    const auto& c = st.coord;
    return {c.horiz_orig + static_cast<float>(column - 1) * c.horiz_inc,
            c.vert_orig + static_cast<float>(row - 1) * c.vert_inc};
}

ArrowTip calctip(const PlotState& st, float u, float v) {
    ArrowTip t;
    // The test is negated so that a NaN component, for which every comparison is false, also
    // counts as missing, like -100 or below.
    if (!(u > kMissingBelow && v > kMissingBelow)) return t;
    t.dx = st.vectors.vec_scale * u;
    t.dy = st.vectors.vec_scale * v;
    // A vector that is zero after scaling draws nothing; a vec_scale of 0 therefore suppresses
    // every arrow.
    t.draw = !(t.dx == 0 && t.dy == 0);
    return t;
}

void writevector(const PlotState& st, KmPoint tail, ArrowTip tip, PostScriptFile& ps) {
    // The format is parsed once and reused. Each F8.3 field holds -999.999 to 9999.999; the y
    // values come before the x values, and each value is followed by its axis's unit.
    static const fortran::Format kArrow(
        "(F8.3,1X,A,1X,F8.3,1X,A,1X,F8.3,1X,A,1X,F8.3,1X,A,1X,"
        "F6.2,1X,A,1X,F6.2,1X,A,1X,F6.2,1X,A,' a f')");
    const std::string& h = st.str.horiz_unit;
    const std::string& v = st.str.vert_unit;
    const auto& a = st.vectors;
    const std::string line = fortran::format(kArrow, {tail.y, v, tail.x, h, tip.dy, v, tip.dx, h,
                                                      a.arrow_ht, h, a.arrow_hh, h, a.arrow_h, h});
    // Any '*' means some field overflowed. The whole panel is refused rather than writing a
    // partial line.
    if (line.find('*') != std::string::npos)
        throw PanelRefused("the wind vector at (" + message_number(tail.x) + ", " +
                           message_number(tail.y) + ") km, (" + message_number(tip.dx) + ", " +
                           message_number(tip.dy) +
                           ") km long, does not fit the arrow line's fields (\"#VEC_SPEED\", "
                           "\"#VEC_LENGTH\")");
    ps.fixed(line);
}

void vector(const PlotState& st, PostScriptFile& ps) {
    const PointSteps steps = calcptskip(st);
    const IndexRange r = calcindex(st);
    // The staggered layout is chosen from the raw setting, because calcptskip's steps alone cannot
    // tell -1 apart from a real skip of 2 columns by 1 row.
    const bool staggered = st.skip.ptskip == -1;
    const int fu = st.field.field_index(1), fv = st.field.field_index(2);
    for (int i = r.ib; i <= r.ie; i += steps.si)
        for (int j = r.jb; j <= r.je; j += steps.sj) {
            // With the staggered pattern and i stepping 1, 3, 5…, even rows use those columns and
            // odd rows use 2, 4, 6…
            const int column = staggered && j % 2 == 1 ? i + 1 : i;
            // The shift can step past the last plane column when ie is kPlaneSize, so that point
            // is skipped.
            if (column > kPlaneSize) continue;
            const ArrowTip tip = calctip(st, st.data(column, j, fu), st.data(column, j, fv));
            if (tip.draw) writevector(st, calctail(st, column, j), tip, ps);
        }
}

void drawscalevector(const PlotState& st, PostScriptFile& ps) {
    static const fortran::Format kArrow(
        "('sp_horiz_text 2 mul num_ht add neg  box_w ',F6.1,1X,A,' sub 0 ',F6.1,1X,A,1X,F6.2,"
        "1X,A,F6.2,1X,A,F6.2,1X,A,' a f')");
    static const fortran::Format kLabel(
        "('box_w ',F6.1,1X,A,' sub 5 sub sp_horiz_text 2 mul num_ht ','add neg 0 (',I3,"
        "' m/s) 4 2 text_pos')");
    const int type = st.pltinfo.plot_type;
    // Every other plot type returns without writing anything, not even the comment line.
    if (type != 1 && type != 3 && type != 5) return;
    const auto& a = st.vectors;
    const std::string& h = st.str.horiz_unit;
    ps.plain("%DRAW SCALE VECTOR");
    ps.formatted(kArrow,
                 {a.vec_length, h, a.vec_length, h, a.arrow_ht, h, a.arrow_hh, h, a.arrow_h, h});
    // Truncating and then clamping keeps the int32 cast in range. std::clamp passes NaN through
    // unchanged, which is why NaN is tested separately below. For example, 20.7 gives 20, printed
    // by I3 as "( 20 m/s)".
    const float speed = std::clamp(std::trunc(a.vec_speed), -1.0e6f, 1.0e6f);
    ps.formatted(kLabel,
                 {a.vec_length, h, static_cast<std::int32_t>(std::isnan(speed) ? 0 : speed)});
    ps.plain("text1");
}

// The skip is checked only for its refusal. The arrow sizes need a leading blank because, in the
// scale-arrow format, the second and third sizes follow a unit name with no 1X between them.
// vec_length follows literal text that ends in a blank.
void check_vector_values(const PlotState& st) {
    (void)calcptskip(st);
    const auto& a = st.vectors;
    check_field(a.arrow_ht, 6, 2, "\"#ARROW_HT\"", true);
    check_field(a.arrow_hh, 6, 2, "\"#ARROW_HH\"", true);
    check_field(a.arrow_h, 6, 2, "\"#ARROW_H\"", true);
    check_field(a.vec_length, 6, 1, "\"#VEC_LENGTH\"", false);
}

}  // namespace eyewall::fieldpainter
