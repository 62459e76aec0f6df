// The texts around a panel's box: the axis numbers and labels, the information line above
// the box and the page title.  Each is placed by text_pos and shown by text1.
#include <cmath>
#include <string>

#include "fieldpainter/panel_drawing.hpp"
#include "fieldpainter/panel_legends.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

using fortran::Format;

// An axis number as written (I3): truncated toward zero.
std::int32_t truncated(float v) {
    // A value is truncated toward zero, so -17.5 gives -17. A magnitude of 2e9 or more gives 0
    // instead of an overflowing cast.
    const float t = std::trunc(v);
    if (!(std::fabs(t) < 2.0e9f)) return 0;
    return static_cast<std::int32_t>(t);
}

struct AxisNames {
    const char* horizontal;
    const char* vertical;
};

// Any letter other than X, Y or Z gives empty axis labels.
AxisNames axis_names(char fix_axis) {
    switch (fix_axis) {
        case 'Z':
        case 'z':
            return {"X(KM)", "Y(KM)"};
        case 'Y':
        case 'y':
            return {"X(KM)", "Z(KM)"};
        case 'X':
        case 'x':
            return {"Y(KM)", "Z(KM)"};
        default:
            return {"", ""};
    }
}

}  // namespace

// For example, first 0, end 25 and interval 10 give 0, 10 and 20. Each step adds to the float sum,
// and end itself is included when it is reached.
std::vector<float> axis_numbers(float first, float end, std::int32_t interval) {
    std::vector<float> v;
    // The interval is at least 1 km and the window's extent bounded (the layout's checks);
    // the cap only guards the loop.
    for (float x = first; x <= end && v.size() <= 100000; x = x + static_cast<float>(interval))
        v.push_back(x);
    return v;
}

void writenum(const PlotState& st, PostScriptFile& ps, std::ostream& out) {
    static const Format kHorizontal(
        "('pri_grid1 ',I2,' mul ',F6.2,1X,A,' add sp_horiz_text neg 0 (',I3,') 2 3 text_pos')");
    static const Format kVertical(
        "('sp_vert_text neg pri_grid2 ',I2,' mul ',F6.2,1X,A,' add 0 (',I3,') 4 2 text_pos')");
    const auto& c = st.coord;
    const auto& t = st.tick;
    ps.plain("%HORIZONTAL NUMBERS");
    const float first = t.tick_off1 + c.horiz_beg;
    // Only the horizontal axis prints this progress line on out.
    fortran::list_print(out, "temp_horiz_num,horiz_beg,tick_hbeg1 = ", first, c.horiz_beg,
                        t.tick_off1);
    const auto h = axis_numbers(first, c.horiz_end, st.grid.pri_grid1);
    for (std::size_t k = 0; k < h.size(); ++k) {
        // Number k is placed at k primary intervals plus the tick offset, measured in the axis's
        // unit procedure, and it shows the truncated km value. With horiz_beg -20, tick_off1 2.5
        // and pri_grid1 10, the first number, at k = 0, shows -17.
        ps.formatted(kHorizontal, {k, t.tick_off1, st.str.horiz_unit, truncated(h[k])});
        ps.plain("text1");
    }
    ps.plain("%VERTICAL NUMBERS");
    const auto v = axis_numbers(t.tick_off2 + c.vert_beg, c.vert_end, st.grid.pri_grid2);
    for (std::size_t k = 0; k < v.size(); ++k) {
        ps.formatted(kVertical, {k, t.tick_off2, st.str.vert_unit, truncated(v[k])});
        ps.plain("text1");
    }
}

void writeaxislabel(const PlotState& st, PostScriptFile& ps) {
    static const Format kHorizontal(
        "('box_w 2 div sp_horiz_text 2 mul num_ht add neg  0','(',A,') 2 2 text_pos')");
    static const Format kVertical(
        "('sp_vert_text 2 mul num_ht add neg box_h 2 div 90','(',A,') 2 1 text_pos')");
    const AxisNames n = axis_names(st.flag.fix_axis);
    ps.plain("% GRID LABELS");
    ps.formatted(kHorizontal, {n.horizontal});
    ps.plain("text1");
    ps.formatted(kVertical, {n.vertical});
    ps.plain("text1");
}

void writedist(const PlotState& st, PostScriptFile& ps) {
    static const Format kLine("('box_w box_h sp_horiz_text add 0 (',A,'=',F6.2,')4 1 text_pos')");
    const auto& c = st.coord;
    // With fix_beg 0.5, fix_inc 0.5 and lev_index 3, d is 1.5, written "Z=  1.50" when the fixed
    // axis is Z.
    const float d = c.fix_beg + static_cast<float>(st.lev.lev_index - 1) * c.fix_inc;
    ps.formatted(kLine, {std::string(1, st.flag.fix_axis), d});
    ps.plain("text1");
}

void writedate(const PlotState& st, PostScriptFile& ps) {
    static const Format kLine(
        "('0 box_h sp_horiz_text add 0 (',I2.2,'/',I2.2,'/',I2.2,') 1 1 text_pos')");
    ps.plain("%PRINT PLOT INFO");
    // I2.2 pads with zeros, so 7 is written "07".
    ps.formatted(kLine, {st.time(1), st.time(2), st.time(3)});
    ps.plain("text1");
}

void writetime(const PlotState& st, PostScriptFile& ps) {
    static const Format kLine(
        "('box_w 3 div  box_h sp_horiz_text add 0 (',I2,':',I2,':',I2,'-',I2,':',I2,':',I2,"
        "') 2 1 text_pos')");
    const auto& t = st.time;
    // Time words 4 to 6 are the begin hour, minute and second, and words 10 to 12 are the end.
    // Plain I2 pads with a blank rather than a zero.
    ps.formatted(kLine, {t(4), t(5), t(6), t(10), t(11), t(12)});
    ps.plain("text1");
}

void writepaneltitle(const PlotState& st, PostScriptFile& ps) {
    static const Format kLine(
        "('box_w 3 div 2 mul box_h sp_horiz_text add 0 (',A,') 2 1 text_pos')");
    ps.formatted(kLine, {ps_string_contents(text_before_blank_pair(st.size80.panel_title))});
    ps.plain("text1");
}

void writetitle(const PlotState& st, PostScriptFile& ps) {
    static const Format kOverBox(
        "('box_w 2 div box_h sp_horiz_text 2.5 mul add label_ht add   0 (',A,') 2 1 text_pos')");
    static const Format kBetweenColumns(
        "('sp_col 2 div neg box_h sp_horiz_text 2.5 mul add          label_ht add   0 (',A,"
        "') 2 1 text_pos')");
    const std::int32_t t = st.temp;
    // Templates 1 to 5 and 11 centre the title over the box. All other templates place it half a
    // column spacing left of the box.
    const bool over_box = (t >= 1 && t <= 5) || t == 11;
    const std::string title = ps_string_contents(text_before_blank_pair(st.titl.page_title));
    ps.formatted(over_box ? kOverBox : kBetweenColumns, {title});
    ps.plain("text1");
}

}  // namespace eyewall::fieldpainter
