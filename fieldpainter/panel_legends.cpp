/*
 * Writes the legend lines stacked under panel 1 and the numbers and title of the colour scale,
 * each as one formatted PostScript line followed by "text1". The legend writers share one counter,
 * label_num, passed by reference: each line raises it before placing itself, so the order of the
 * calls sets each line's place in the stack. The position of a line depends on "#SCALE_POS" and on
 * the plot type, and under a horizontal scale the lines are pushed further down by scale_w and
 * sp_scale. The scale's numbers come from either the uniform fill intervals or the threshold list,
 * and they are printed as integers only when both ends of the range are whole.
 */
#include "fieldpainter/panel_legends.hpp"

#include <cmath>

#include "foundation/fortran_format.hpp"
#include "foundation/postscript_text.hpp"

namespace eyewall::fieldpainter {

namespace {

using fortran::Format;

bool vertical(const PlotState& st) {
    // An exact match on the three-character text, so an unset or other value selects neither form.
    return st.flag.scale_pos == "VER";
}
bool horizontal(const PlotState& st) {
    return st.flag.scale_pos == "HOR";
}

// How a legend line's position is written: the usual form, with the line number in I2
// (the point line), or one of the two forms of the scan line under a horizontal scale.
enum class Position { usual, n_in_i2, scan_every, scan_skip };

// The position of legend line n, up to and with the blank before the text's parenthesis.
std::string legend_position(const PlotState& st, int n, Position form) {
    // For example, n = 1 gives "0 sp_horiz_text 3 mul num_ht add label_ht 1 mul add neg 0 ".
    static const Format kVertical(
        "('0 sp_horiz_text ',I1,' mul num_ht add label_ht ',I1,' mul add neg 0 ')");
    static const Format kHorizontal(
        "('0 sp_horiz_text ',I1,' mul num_ht ',I1,' mul add label_ht ',I1,A)");
    static const Format kHorizontalI2(
        "('0 sp_horiz_text ',I1,' mul num_ht ',I2,' mul add label_ht ',I1,A)");
    if (vertical(st)) return fortran::format(kVertical, {n + 2, n});
    // Room is left below the box for the gaps and label heights above the legend. Plot type 2 with
    // n = 1 gives "0 sp_horiz_text 4 mul num_ht 1 mul add label_ht 2 mul add scale_w add sp_scale
    // add neg 0 ".
    const bool vectors_only = st.pltinfo.plot_type == 1;
    const int a = vectors_only ? 2 : 3;
    const int c = vectors_only ? 1 : 2;
    std::string_view tail = " mul add scale_w add sp_scale add neg 0 ";
    // The three tails leave the same sum on the PostScript stack and differ only in the text
    // written.
    if (form == Position::scan_every) tail = " mul scale_w add sp_scale add add neg 0 ";
    if (form == Position::scan_skip) tail = " mul add scale_w add sp_scale add  neg 0 ";
    // Only the second number, n, is written as I2 in this form. The first number stays I1.
    return fortran::format(form == Position::n_in_i2 ? kHorizontalI2 : kHorizontal,
                           {n + a, n, c, tail});
}

// One legend line: the counter raised, then the position, "(", the text and the ending,
// and "text1"; with another scale position only the counter.
void legend_line(const PlotState& st, int& label_num, PostScriptFile& ps, const std::string& text,
                 Position form = Position::usual, std::string_view ending = ") 1 3 text_pos") {
    // The counter is raised before anything is written, so the first line is 1. It is also raised
    // when the scale position writes nothing.
    ++label_num;
    if (!vertical(st) && !horizontal(st)) return;
    std::string line = legend_position(st, label_num, form);
    line += '(';
    line += text;
    line += ending;
    ps.fixed(line);
    ps.plain("text1");
}

// The name is taken up to its first blank. A name with no blank, such as an unset name of zero
// bytes, gives an empty text.
std::string name(const PlotState& st, int f) {
    return ps_string_contents(name_before_blank(st.str.field_name(f)));
}

// Names are separated by five blanks. A plot type outside 1 to 5 still takes a legend line, with
// empty text.
std::string field_label(const PlotState& st) {
    const std::string five(5, ' ');
    switch (st.pltinfo.plot_type) {
        case 1:
            return "VECTOR:  " + name(st, 1) + five + name(st, 2);
        case 2:
            return "CONTOUR:  " + name(st, 3);
        case 3:
            return "VECTOR:  " + name(st, 1) + five + name(st, 2) + five +
                   "CONTOUR:  " + name(st, 3);
        case 4:
            return "CONTOUR:  " + name(st, 3) + five + name(st, 4);
        case 5:
            return "VECTOR:  " + name(st, 1) + five + name(st, 2) + five +
                   "CONTOUR: " + name(st, 3) + five + name(st, 4);
        default:
            return "";
    }
}

bool draws_vectors(const PlotState& st) {
    const int t = st.pltinfo.plot_type;
    return t == 1 || t == 3 || t == 5;
}

// NaN and infinity count as not whole, which sends the scale to the F5.1 form.
bool whole(float v) {
    return std::isfinite(v) && std::trunc(v) == v;
}

// For example, 7.6 gives 8 when rounded and 7 when truncated. The range test keeps the cast from
// overflowing.
std::int32_t whole_number(float v, bool rounded) {
    const float w = rounded ? std::round(v) : std::trunc(v);
    if (!(std::fabs(w) < 2.0e9f)) return 0;  // printed as asterisks in I3 all the same
    return static_cast<std::int32_t>(w);
}

}  // namespace

// For example, "RAIN RATE  mm/h" gives "RAIN RATE", because a single blank does not end the text.
std::string text_before_blank_pair(std::string_view field) {
    const auto at = field.find("  ");
    if (at == std::string_view::npos) return "";
    return std::string(field.substr(0, at));
}

std::string name_before_blank(std::string_view field) {
    const auto at = field.find(' ');
    if (at == std::string_view::npos) return "";
    return std::string(field.substr(0, at));
}

// Drops the first and last characters of postscript_string's result, that is, its delimiters, and
// keeps the escaped body.
std::string ps_string_contents(std::string_view text) {
    const std::string s = postscript_string(text);
    return s.substr(1, s.size() - 2);
}

void writefieldlabel(const PlotState& st, int& label_num, PostScriptFile& ps) {
    ps.plain("%DRAW BOTTOM LABEL");
    legend_line(st, label_num, ps, field_label(st));
}

// Degrees are written as I4, and minutes and seconds as I3.
void writelatlong(const PlotState& st, int& label_num, PostScriptFile& ps) {
    static const Format kText(
        "('LATITUDE:  ',I4,' DEG  ',I3,' MIN  ',I3,' SEC  LONGITUDE:  ',I4,' DEG  ',I3,' MIN  ',"
        "I3,' SEC')");
    const auto& o = st.orig;
    legend_line(
        st, label_num, ps,
        fortran::format(kText, {o.lat_deg, o.lat_min, o.lat_sec, o.lon_deg, o.lon_min, o.lon_sec}));
}

void writehororigin(const PlotState& st, int& label_num, PostScriptFile& ps) {
    // The whole-number offsets are converted to floats for F5.2, so orig_x = 12 is written as
    // "12.00".
    static const Format kText("('ORIGIN: (',F5.2,',',F5.2,')')");
    legend_line(st, label_num, ps,
                fortran::format(kText, {static_cast<float>(st.orig.orig_x),
                                        static_cast<float>(st.orig.orig_y)}));
}

void writepoints(const PlotState& st, int& label_num, PostScriptFile& ps) {
    static const Format kText("('EVERY ',I2,' POINTS PLOTTED')");
    // For plot types 2 and 4 no line is written and the counter is not raised.
    if (!draws_vectors(st)) return;
    const std::int32_t skip = st.skip.ptskip;
    if (skip == 1) {
        legend_line(st, label_num, ps, "EVERY POINT PLOTTED", Position::n_in_i2);
        return;
    }
    // Under a vertical scale the ending is padded with blanks. A skip of 3 gives "EVERY  3 POINTS
    // PLOTTED".
    const std::string_view ending =
        vertical(st) ? ")                  1 3 text_pos" : ") 1 3 text_pos";
    legend_line(st, label_num, ps, fortran::format(kText, {skip}), Position::n_in_i2, ending);
}

void writescan(const PlotState& st, int& label_num, PostScriptFile& ps) {
    static const Format kText("('PLOT AIRCRAFT EVERY ',I2,' SCANS')");
    const char axis = st.flag.fix_axis;
    // Only a horizontal plane ("Z" held fixed, in either case) from an airborne scan takes this
    // line.
    if (!((axis == 'Z' || axis == 'z') && st.scanmode == "AIR")) return;
    if (st.skip.plane_inc == 1)
        legend_line(st, label_num, ps, "PLOT AIRCRAFT EVERY SCAN", Position::scan_every);
    else
        legend_line(st, label_num, ps, fortran::format(kText, {st.skip.plane_inc}),
                    Position::scan_skip);
}

void scaletrans(PostScriptFile& ps) {
    ps.plain("%DRAW THE SCALE");
    // Every later scale position is relative to this translation, which scaleuntrans must undo.
    ps.fixed("scale_posx scale_posy translate");
}

void drawscale(const PlotState& st, PostScriptFile& ps) {
    if (vertical(st))
        ps.fixed("DrawScale");
    else if (horizontal(st))
        ps.fixed("gsave 270 rotate DrawScale grestore");
}

void writescalenum(const PlotState& st, PostScriptFile& ps) {
    static const Format kVerticalInt(
        "('scale_w sp_vert_text add scale_box_h ',I2,' mul 0 (',I3,') 1 2 text_pos')");
    static const Format kVerticalReal(
        "('scale_w sp_vert_text add scale_box_h ',I2,' mul 0 (',F5.1,') 1 2 text_pos')");
    static const Format kHorizontalInt(
        "('scale_box_h ',I2,' mul sp_horiz_text 0 (',I3,') 2 1 text_pos')");
    static const Format kHorizontalReal(
        "('scale_box_h ',I2,' mul sp_horiz_text 0 (',F5.1,') 2 1 text_pos')");
    if (!vertical(st) && !horizontal(st)) return;
    const bool uniform = st.non_unif_int.nonuniform == 0;
    const auto& f = st.fill;
    const auto& thr = st.non_unif_r;
    const int last = st.non_unif_int.num_fill_thr;
    // The threshold case checks num_fill_thr against 1..kMaxThresholds before reading the array,
    // because fill_thr uses at(). Only the first and last thresholds are tested for being whole.
    const bool integers = uniform ? whole(f.fill_beg) && whole(f.fill_inc)
                                  : last >= 1 && last <= kMaxThresholds && whole(thr.fill_thr(1)) &&
                                        whole(thr.fill_thr(last));
    // There are num_box - 1 numbers, at the inner boundaries. With fill_beg 0, fill_inc 5 and
    // num_box 4 they are 5, 10 and 15. With thresholds, box boundary k is threshold k + 1.
    for (int k = 1; k <= st.pltinfo.num_box - 1; ++k) {
        const float value =
            uniform ? f.fill_beg + static_cast<float>(k) * f.fill_inc : thr.fill_thr(k + 1);
        if (integers) {
            // Uniform values are rounded, while threshold values are truncated.
            const fortran::Value n = whole_number(value, uniform);
            ps.formatted(vertical(st) ? kVerticalInt : kHorizontalInt, {k, n});
        } else {
            ps.formatted(vertical(st) ? kVerticalReal : kHorizontalReal, {k, value});
        }
        ps.plain("text1");
    }
}

void writescaletitle(const PlotState& st, PostScriptFile& ps, std::ostream& out) {
    static const Format kVertical(
        "('scale_w 2 div scale_h sp_horiz_text add 0 (',A,')  2 1 text_pos')");
    static const Format kHorizontal(
        "('sp_vert_text neg scale_w 2 div neg 0 (',A,') 4 2 text_pos')");
    const std::string title = text_before_blank_pair(st.titl.scale_title);
    // The report is made before the scale position is checked, so it is printed even when no title
    // would be drawn.
    if (title.empty()) {
        fortran::list_print(out, " scale title too long!!");
        return;
    }
    if (!vertical(st) && !horizontal(st)) return;
    ps.formatted(vertical(st) ? kVertical : kHorizontal, {ps_string_contents(title)});
    ps.plain("text1");
}

void scaleuntrans(PostScriptFile& ps) {
    ps.fixed("scale_posx neg scale_posy neg translate");
}

}  // namespace eyewall::fieldpainter
