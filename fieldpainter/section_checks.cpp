/*
 * Checks a panel's values before anything of it is written, and throws PanelRefused at the first
 * value that fails. check_sections runs the checks in a fixed order: the fixed-width numbers of
 * the two sections, then the scale-box count, then the fill table. A refused fill table also
 * writes its lines to fort.200 and to standard error before it throws, so they appear whether or
 * not the caller catches. A normal return means every check passed.
 */
#include "fieldpainter/section_checks.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "fieldpainter/fill_tables.hpp"
#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/plot_axes.hpp"
#include "fieldpainter/procedure_section.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

// Pairs a value with the name that the refusal message shows.
struct RealField {
    float value;
    const char* name;  // the value, as a user of the batch file knows it
};
struct IntegerField {
    std::int32_t value;
    const char* name;
};

// Formats the value as Fortran F width.decimals and refuses it when it is not finite or the field
// overflowed into asterisks; 1234.5 as F6.2 is refused. The range text shown depends only on
// whether the width is 6.
void check_real(const RealField& f, int width, int decimals) {
    const std::string text = fortran::edit_F(f.value, width, decimals);
    if (std::isfinite(f.value) && text.find('*') == std::string::npos) return;
    const std::string range = width == 6 ? "-99.99 to 999.99" : "-99.9999 to 999.9999";
    throw PanelRefused(std::string(f.name) + " is " + message_number(f.value) +
                       ": beyond the PostScript field F" + std::to_string(width) + "." +
                       std::to_string(decimals) + " (" + range + ")");
}

void check_integer(const IntegerField& f) {
    // The limits of an I2 field: a minus sign and one digit, or two digits.
    if (f.value >= -9 && f.value <= 99) return;
    throw PanelRefused(std::string(f.name) + " is " + std::to_string(f.value) +
                       ": beyond the PostScript field I2 (-9 to 99)");
}

void check_widths(const PlotState& st) {
    const std::int32_t type = st.pltinfo.plot_type;
    // The cm per km are checked only for the axes that plotted_axes reports for fix_axis, and at
    // F8.4.
    if (const auto a = plotted_axes(st.flag.fix_axis)) {
        check_real({st.km.*a->horiz_km, "the horizontal axis's cm per km"}, 8, 4);
        check_real({st.km.*a->vert_km, "the vertical axis's cm per km"}, 8, 4);
    }
    const auto& p = st.page;
    const auto& b = st.box;
    const auto& t = st.text;
    std::vector<RealField> cm{
        {t.sp_horiz_text, "\"#SP_HORIZ_TEXT\" (cm)"},
        {t.sp_vert_text, "\"#SP_VERT_TEXT\" (cm)"},
        {b.title_ht, "the title height (cm)"},
        {b.label_ht, "the label height (cm)"},
        {b.num_ht, "the number height (cm)"},
        {b.num_w, "the number width (cm)"},
        {p.l_marg, "\"#L_MARG\" (cm)"},
        {p.r_marg, "\"#R_MARG\" (cm)"},
        {p.t_marg, "\"#T_MARG\" (cm)"},
        {p.b_marg, "\"#B_MARG\" (cm)"},
        {p.page_w, "the page width (cm)"},
        {p.page_h, "the page height (cm)"},
        {p.box_w, "the box width (cm)"},
        {p.box_h, "the box height (cm)"},
        {st.pos.row_space, "\"#SP_ROW\" (cm)"},
        {st.pos.col_space, "\"#SP_COL\" (cm)"},
        {st.pos.xpos1, "the first box's x (cm)"},
        {st.pos.ypos1, "the first box's y (cm)"},
        {st.shift.shift_horiz, "the horizontal origin shift, minus the window's begin (km)"},
        {st.shift.shift_vert, "the vertical origin shift, minus the window's begin (km)"},
        {st.tick.tick_off1, "the offset of the first horizontal tick (km)"},
        {st.tick.tick_off2, "the offset of the first vertical tick (km)"},
        {st.tick.tick_frac1, "the offset of the first whole km, horizontal"},
        {st.tick.tick_frac2, "the offset of the first whole km, vertical"},
    };
    // The scale spacing is checked except for plot type 1, and the scale size only from plot type
    // 2 on.
    if (type != 1) cm.push_back({t.sp_scale, "\"#SP_SCALE\" (cm)"});
    if (type >= 2) {
        cm.push_back({b.scale_w, "\"SCALE_W\" (cm)"});
        cm.push_back({b.scale_h, "\"SCALE_H\" (cm)"});
    }
    for (const RealField& f : cm) check_real(f, 6, 2);
    const auto& g = st.grid;
    for (const IntegerField& f :
         {IntegerField{g.pri_grid1, "\"#PRI_GRID1\""}, IntegerField{g.pri_grid2, "\"#PRI_GRID2\""},
          IntegerField{g.sec_grid1, "\"#SEC_GRID1\""}, IntegerField{g.sec_grid2, "\"#SEC_GRID2\""}})
        check_integer(f);
}

// Writes every line to err before throwing, so the lines are printed even though the reason alone
// travels in the exception.
void refuse_with_lines(const std::vector<std::string>& lines, std::ostream& err,
                       const std::string& reason) {
    for (const std::string& l : lines) err << l << '\n';
    throw PanelRefused(reason);
}

// The colour or grey table and the scale of a plot with fills.
void check_fill_table(const PlotState& st, CheckOutput& to) {
    const std::int32_t type = st.pltinfo.plot_type;
    // Plot type 1 has no fills, so it skips every check of the fill table.
    if (type == 1) return;
    const std::string count = message_number(st.fill.num_fill);
    // num_box can pass the I2 check in check_sections at 0 or below and still be refused here.
    if (type >= 2 && st.pltinfo.num_box < 1)
        throw PanelRefused("no colour-scale box: " + count +
                           " fill intervals from \"#FILL_BEG\" .. \"#FILL_END\" by \"#FILL_INC\" "
                           "(or the fill thresholds)");
    check_integer({scale_boxes(st), "the number of fill intervals"});
    const char c = st.flag.color;
    // A colour table takes any count that fits I2.
    if (c == 'Y') return;
    if (c == 'N') {
        // The count is rounded half away from zero: 10.4 gives 10 and is accepted, 10.5 gives 11
        // and is refused.
        const std::int32_t m = round_half_away(st.fill.num_fill);
        if (m >= 4 && m <= 10) return;
        report_grey_count(to.fort200);
        refuse_with_lines(
            {fortran::list_line(kGreyCountLine1), fortran::list_line(kGreyCountLine2)}, to.err,
            "a grey table (\"#COLOR\" N) has 4 to 10 increments, not " + count);
    }
    // An unset value of 0 is shown as a blank.
    const char shown = c == 0 ? ' ' : c;
    const std::string line =
        fortran::list_line("ERROR..parameter: ", std::string_view(&shown, 1), ".. must be Y or N");
    // The batch reader has reported a value it read; an unset one is reported here.
    if (to.fort200.lines().empty() || to.fort200.lines().back() != line) to.fort200.line(line);
    refuse_with_lines({line}, to.err,
                      "\"#COLOR\" must be Y (colour fills) or N (grey fills) for plot type " +
                          std::to_string(type));
}

}  // namespace

void check_sections(const PlotState& st, CheckOutput& to) {
    // The widths go first, so an overflowing field is reported ahead of any fill-table fault.
    check_widths(st);
    if (st.pltinfo.plot_type >= 2)
        check_integer({st.pltinfo.num_box, "the number of colour-scale boxes"});
    check_fill_table(st, to);
}

}  // namespace eyewall::fieldpainter
