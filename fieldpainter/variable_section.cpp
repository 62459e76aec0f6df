/*
 * Writes a panel's variable section. writepsvar opens the page's file and then calls the writers
 * in a fixed order, each writing its heading through ps.plain and its definitions through ps.fixed
 * or Fortran-style formatted records. The order matters to the PostScript: lines such as "0.50 cm
 * /sp_horiz_text exch def" run cm at once, so /cm must be defined before them. Panel 1 alone
 * stores prev_boxw and prev_boxh, which later panels' position lines read. The axis-dependent
 * writers take their unit names and km values from plotted_axes of the fixed axis.
 */
#include "fieldpainter/variable_section.hpp"

#include <array>

#include "fieldpainter/plot_axes.hpp"

namespace eyewall::fieldpainter {

namespace {

using fortran::Format;

// Two lengths in cm on one line, as "  1.00 cm/l_marg exch def       1.00 cm/r_marg exch def".
void cm_pair(PostScriptFile& ps, float a, std::string_view name_a, float b,
             std::string_view name_b) {
    // F6.2 gives six characters with two decimals, so 1.0 prints as "  1.00"; the 5X puts five
    // blanks between the two definitions.
    static const Format kPair("(F6.2,' cm/',A,' exch def',5X,F6.2,' cm/',A,' exch def')");
    ps.formatted(kPair, {a, name_a, b, name_b});
}

// Written through block as comment lines, so each carries the leading blank seen in the output.
constexpr PsLine kHead[] = {
    {PsLine::plain, "%80 45 {180 mul cos exch 180 mul cos add 2 div} setscreen"},
    {PsLine::plain, "%********************"},
    {PsLine::plain, "% DEFINE VARIABLES"},
    {PsLine::plain, "%********************"},
    {PsLine::plain, "% SHORTEN COMMANDS"},
};

constexpr std::string_view kShorthands[] = {
    "/l {lineto} def",    "/m {moveto} def", "/gs {gsave} def", "/gr {grestore} def",
    "/c {closepath} def", "/f {fill} def",   "/a {arrow} def",
};

// The header is written with fixed so that it starts the line. Every panel writes it, so a page of
// several panels carries one header per panel.
void shortcom(PostScriptFile& ps) {
    ps.fixed("%!PS");
    ps.block(kHead);
    for (std::string_view s : kShorthands) ps.fixed(s);
}

void writecm(PostScriptFile& ps) {
    ps.plain("% DEFINE CM");
    // 28.346457 is 72 / 2.54, the number of PostScript points in a centimetre.
    ps.fixed("/cm {28.346457 mul} def");
}

// The two plotted axes' procedures; nothing for a fixed-axis letter other than X, Y, Z.
void writekm(const PlotState& st, PostScriptFile& ps) {
    static const Format kKm("('/',A,' {',F8.4,' cm mul} def',5X,'/',A,' {',F8.4,' cm mul} def')");
    ps.plain("% DEFINE KM");
    // horiz_km and vert_km are pointers to members of st.km, so one format serves every fixed
    // axis. A fixed z writes xkm and ykm, and a fixed y writes xkm and zkm, each in F8.4 (for
    // example "  0.0747").
    if (const auto a = plotted_axes(st.flag.fix_axis))
        ps.formatted(kKm, {a->horiz_unit, st.km.*a->horiz_km, a->vert_unit, st.km.*a->vert_km});
}

void writesptext(const PlotState& st, PostScriptFile& ps) {
    static const Format kSpace(
        "(F6.2,' cm /sp_horiz_text exch def',5X,F6.2,' cm /sp_vert_text exch def')");
    static const Format kScale("(F6.2,' cm/sp_scale exch def')");
    ps.plain("% SPACE BETWEEN TEXT & GRID");
    ps.formatted(kSpace, {st.text.sp_horiz_text, st.text.sp_vert_text});
    ps.plain("% SPACE BETWEEN TEXT & SCALE");
    // Plot type 1 has no colour scale, so its spacing is zero; every other type, 0 included,
    // writes the setting.
    if (st.pltinfo.plot_type == 1)
        ps.fixed("0/sp_scale exch def");
    else
        ps.formatted(kScale, {st.text.sp_scale});
}

void writetextht(const PlotState& st, PostScriptFile& ps) {
    ps.plain("% HEIGHT OF TEXT (BASED ON FONT SIZE)");
    cm_pair(ps, st.box.title_ht, "title_ht", st.box.label_ht, "label_ht");
    cm_pair(ps, st.box.num_ht, "num_ht", st.box.num_w, "num_w");
}

void writescaledim(const PlotState& st, PostScriptFile& ps) {
    static const Format kBoxes("(I2,' /num_box exch def')");
    const int type = st.pltinfo.plot_type;
    // Plot type 0, or any value below it, writes nothing of the scale partition, not even the
    // heading.
    if (type >= 1) ps.plain("% WIDTH & HEIGHT OF SCALE PARTITION");
    if (type == 1) {
        ps.fixed("0/scale_w exch def     0/scale_h exch def");
    } else if (type >= 2) {
        cm_pair(ps, st.box.scale_w, "scale_w", st.box.scale_h, "scale_h");
        // num_box is written in I2 (for example "18"); PostScript then divides scale_h by it,
        // which gives 10 cm / 18 per box.
        ps.formatted(kBoxes, {st.pltinfo.num_box});
        ps.fixed("scale_h num_box div /scale_box_h exch def");
    }
}

void writemarg(const PlotState& st, PostScriptFile& ps) {
    const auto& p = st.page;
    ps.plain("% MARGINS");
    cm_pair(ps, p.l_marg, "l_marg", p.r_marg, "r_marg");
    cm_pair(ps, p.t_marg, "t_marg", p.b_marg, "b_marg");
}

void writepagedim(const PlotState& st, PostScriptFile& ps) {
    ps.plain("% PAGE DIMENSIONS");
    cm_pair(ps, st.page.page_w, "page_w", st.page.page_h, "page_h");
}

void writeboxdim(const PlotState& st, PostScriptFile& ps) {
    ps.plain("% BOX DIMENSIONS");
    cm_pair(ps, st.page.box_w, "box_w", st.page.box_h, "box_h");
}

void writesubrowcol(PostScriptFile& ps) {
    ps.plain("% DEFINE SPACE BETWEEN COLUMNS & ROWS");
    ps.fixed("/sp_row {sp_horiz_text 3 mul num_ht add label_ht 2 mul add sprow add} def");
    ps.fixed("/sp_col {sp_horiz_text 3 mul num_w add label_ht 2 mul add spcol add } def");
}

// The first panel's box size, which the later panels' position lines use.
void writeposprev(int panel, PostScriptFile& ps) {
    // Runs after writepos, so panel 1's own positions use box_w and box_h directly. The stored
    // copies serve the sections of later panels, which run later in the same file.
    if (panel != 1) return;
    ps.plain("%STORE BOX_H & BOX_W");
    ps.plain("box_h/prev_boxh exch def");
    ps.plain("box_w/prev_boxw exch def");
}

void writegridvar(const PlotState& st, PostScriptFile& ps) {
    static const Format kPrimary(
        "(I2,1X,A,'/pri_grid1 exch def',5X,I2,1X,A,'/pri_grid2 exch def')");
    static const Format kSecondary(
        "(I2,1X,A,'/sec_grid1 exch def',5X,I2,1X,A,'/sec_grid2 exch def')");
    ps.plain("% GRID TICK MARKS: GRID1=HORIZONTAL GRID2=VERTICAL");
    // Without a fixed axis of X, Y or Z, the heading is still written, but no tick lines follow.
    const auto a = plotted_axes(st.flag.fix_axis);
    if (!a) return;
    const auto& g = st.grid;
    ps.formatted(kPrimary, {g.pri_grid1, a->horiz_unit, g.pri_grid2, a->vert_unit});
    ps.formatted(kSecondary, {g.sec_grid1, a->horiz_unit, g.sec_grid2, a->vert_unit});
}

void writeshift(const PlotState& st, PostScriptFile& ps) {
    static const Format kShift(
        "(F6.2,1X,A,'/shift_horiz exch def',5X,F6.2,1X,A,'/shift_vert exch def')");
    const auto a = plotted_axes(st.flag.fix_axis);
    // A panel without X, Y or Z is refused before its sections are written.
    const std::string_view h = a ? a->horiz_unit : std::string_view();
    const std::string_view v = a ? a->vert_unit : std::string_view();
    // F6.2 writes a 50 km shift as " 50.00", followed by the unit procedure that turns it into a
    // length.
    ps.formatted(kShift, {st.shift.shift_horiz, h, st.shift.shift_vert, v});
}

}  // namespace

// The writers must run in this order: cm is defined before any length uses it, the spacing
// procedures before writepos, and writepos before writeposprev.
void writepsvar(const PlotState& st, int panel, PostScriptFile& ps) {
    ps.open(trimmed(st.psname.ps_file));
    shortcom(ps);
    writecm(ps);
    writekm(st, ps);
    writesptext(st, ps);
    writetextht(st, ps);
    writescaledim(st, ps);
    writemarg(st, ps);
    writepagedim(st, ps);
    writeboxdim(st, ps);
    writesubrowcol(ps);
    writepos(st, panel, ps);
    writeposprev(panel, ps);
    writegridvar(st, ps);
    writeshift(st, ps);
}

}  // namespace eyewall::fieldpainter
