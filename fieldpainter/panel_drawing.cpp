/*
 * Writes one panel's PostScript and refuses a panel whose values the writers cannot handle.
 * writepsmain first runs check_drawing, then translates to the panel's box and emits the contour,
 * vector and flight-track layers, then the frame, texts and colour scale. Each layer is wrapped by
 * open_layer and close_layer, which share the counter ds.indx so that every gsave has a matching
 * grestore number. The drawing changes PlotState as it goes: the data planes are raised by the
 * contour offset, and fill_flag, cur_field and contr.clevel are overwritten. DrawingState carries
 * fill_drawn and label_num from the layers to the frame.
 */
#include "fieldpainter/panel_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "fieldpainter/contour_tracer.hpp"
#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/panel_legends.hpp"
#include "fieldpainter/procedure_section.hpp"
#include "fieldpainter/wind_vectors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

using fortran::Format;

constexpr int kMostLevels = 10000;  // contour levels of one pass

bool draws_vectors(const PlotState& st) {
    const int t = st.pltinfo.plot_type;
    return t == 1 || t == 3 || t == 5;
}

bool titles_on(const PlotState& st) {
    return st.flag.title_flag.compare(0, 2, "ON") == 0;
}

// The number of levels of a pass: its count of intervals truncated.
int level_count(float num) {
    // Truncation, not rounding, so 12.7 intervals give 12 levels. Zero, a negative count or NaN
    // fails the test below and gives 0. A count above kMostLevels becomes kMostLevels + 1 before
    // the int conversion, so a huge float never reaches the cast and check_levels still refuses
    // it.
    const float t = std::trunc(num);
    if (!(t > 0)) return 0;
    return t > static_cast<float>(kMostLevels) ? kMostLevels + 1 : static_cast<int>(t);
}

void check_levels(float num, const char* keys) {
    if (level_count(num) <= kMostLevels) return;
    throw PanelRefused(message_number(num) + " contour levels from " + keys + "; at most " +
                       std::to_string(kMostLevels));
}

void check_axis_count(float first, float end, std::int32_t interval, const char* key) {
    const std::size_t n = axis_numbers(first, end, interval).size();
    if (n <= 100) return;
    throw PanelRefused(std::to_string(n) + " axis numbers with \"" + key + "\" " +
                       std::to_string(interval) + ": at most 100 fit their counter; raise " + key);
}

void check_font(std::int32_t size, const char* key) {
    // This range matches the I2 field that writefont prints the size into: two characters hold -9
    // through 99.
    if (size >= -9 && size <= 99) return;
    throw PanelRefused(std::string("\"") + key + "\" is " + std::to_string(size) +
                       ": a font size has at most two digits");
}

void close_layer(DrawingState& ds, PostScriptFile& ps) {
    originuntrans(ps);
    writegrestore(ds.indx, ps);
    // The counter is raised only after grestore, so a layer's gsave and grestore carry the same
    // number and the next layer gets a new one. open_layer leaves it unchanged, which means every
    // open_layer needs its close_layer.
    ++ds.indx;
}

void open_layer(DrawingState& ds, PostScriptFile& ps) {
    writegsave(ds.indx, ps);
    writeclip(ps);
    origintrans(ps);
}

// One contour pass over the plane cur_field: its levels, uniform or from the threshold list.
void contour_pass(PlotState& st, bool fill, DrawingState& ds, DrawOutput& to) {
    const auto& f = st.fill;
    const float first = fill ? f.fill_beg : f.nofill_beg;
    const float step = fill ? f.fill_inc : f.nofill_inc;
    const int count = level_count(fill ? f.num_fill : f.num_nofill);
    // Only a fill pass sets fill_drawn, and draws_scale later reads it to decide on the colour
    // scale.
    if (fill)
        ds.fill_drawn = true;
    else
        to.ps.plain("8/Helvetica font");
    ContourOutput co{to.ps, to.out};
    const float offset = static_cast<float>(st.contint.cont_offset);
    float level = first;
    for (int j = 1; j <= count; ++j) {
        // With threshold lists, each level is read from the list (1-based) and first and step are
        // ignored.
        if (st.non_unif_int.nonuniform == 1)
            level = fill ? st.non_unif_r.fill_thr(j) : st.non_unif_r.line_thr(j);
        st.contr.clevel = level;
        contour(st, j + 1, co);
        // The next level is built from st.contr.clevel as contour left it. With uniform levels,
        // first 0, step 5 and offset 0, the levels are 0, 5, 10 and so on.
        level = st.contr.clevel + step - offset;
    }
}

void contour_layer(PlotState& st, DrawingState& ds, DrawOutput& to) {
    PostScriptFile& ps = to.ps;
    open_layer(ds, ps);
    // The data are raised before any pass, so cont_offset applies to every pass of this layer.
    addoffset(st);
    const int type = st.pltinfo.plot_type;
    // Types 2 and 3 make a single pass over field 3, filled or as lines according to fill_flag.
    // Missing cells are clipped only for fills.
    if (type == 2 || type == 3) {
        st.field.cur_field = st.field.field_index(3);
        if (st.flag.fill_flag == 'Y') clip_missing_cells(st, st.field.cur_field, ps);
        contour_pass(st, st.flag.fill_flag == 'Y', ds, to);
        close_layer(ds, ps);
        return;
    }
    // Types 4 and 5 fill field 3 and then draw lines over field 4. fill_flag is left at 'N' after
    // this.
    st.flag.fill_flag = 'Y';
    st.field.cur_field = st.field.field_index(3);
    clip_missing_cells(st, st.field.cur_field, ps);
    contour_pass(st, true, ds, to);
    close_layer(ds, ps);
    // Type 5's vectors go between the fills and the lines, so the lines are drawn over them.
    if (type == 5) {
        open_layer(ds, ps);
        vector(st, ps);
        close_layer(ds, ps);
    }
    // The line pass is clipped to the box like every other layer.
    open_layer(ds, ps);
    st.flag.fill_flag = 'N';
    st.field.cur_field = st.field.field_index(4);
    contour_pass(st, false, ds, to);
    close_layer(ds, ps);
}

void flight_track_layer(DrawingState& ds, PostScriptFile& ps) {
    open_layer(ds, ps);
    ps.plain("drawplane");
    close_layer(ds, ps);
}

void annotations(const PlotState& st, int panel, DrawingState& ds, DrawOutput& to) {
    PostScriptFile& ps = to.ps;
    writefont(st, 'L', ps);
    writedist(st, ps);
    writedate(st, ps);
    writetime(st, ps);
    writepaneltitle(st, ps);
    writeaxislabel(st, ps);
    drawscalevector(st, ps);
    // The legend lines stand only under the first panel, and the page title is written once, with
    // the last panel.
    if (panel == 1) {
        writefieldlabel(st, ds.label_num, ps);
        writelatlong(st, ds.label_num, ps);
        writehororigin(st, ds.label_num, ps);
        writepoints(st, ds.label_num, ps);
        writescan(st, ds.label_num, ps);
    }
    if (panel == st.pltinfo.num_panels) {
        writefont(st, 'T', ps);
        writetitle(st, ps);
    }
}

bool draws_scale(const PlotState& st, int panel, const DrawingState& ds) {
    if (!titles_on(st)) return false;
    const std::string& pos = st.flag.scale_pos;
    const int panels = st.pltinfo.num_panels;
    // A vertical scale goes with the last panel and a horizontal one with the first, each only if
    // this panel drew fills. Template 1 with several panels always gets one.
    return (pos == "VER" && panel == panels && ds.fill_drawn) ||
           (pos == "HOR" && panel == 1 && ds.fill_drawn) || (st.temp == 1 && panels > 1);
}

void colour_scale(const PlotState& st, DrawOutput& to) {
    scaletrans(to.ps);
    drawscale(st, to.ps);
    writefont(st, 'L', to.ps);
    writescalenum(st, to.ps);
    writescaletitle(st, to.ps, to.out);
    scaleuntrans(to.ps);
}

// Steps 6 to 10 of the drawing: the box, the axis numbers, the texts round the box, the
// box's translation undone, the colour scale and the end of the page.
void panel_frame(const PlotState& st, int panel, DrawingState& ds, DrawOutput& to) {
    PostScriptFile& ps = to.ps;
    drawbox(ps);
    writefont(st, 'N', ps);
    writenum(st, ps, to.out);
    if (titles_on(st)) annotations(st, panel, ds, to);
    boxposuntrans(st, panel, ps);
    if (draws_scale(st, panel, ds)) colour_scale(st, to);
    // Template 1 draws every panel on a page of its own; the other templates end the page with
    // their last panel.
    if (st.temp == 1 || panel == st.pltinfo.num_panels) writeshowpage(ps);
}

}  // namespace

void check_drawing(const PlotState& st) {
    const int type = st.pltinfo.plot_type;
    if (type < 1 || type > 5)
        throw PanelRefused("\"#PLOT_TYPE\" is " + std::to_string(type) +
                           ": the plot types are 1 (vectors) to 5");
    // The planes limit only the contour types; vectors alone are not checked against them.
    if (type >= 2 && (st.conti.npts_x > kPlaneSize || st.conti.npts_y > kPlaneSize))
        throw PanelRefused("the contour grid of " + std::to_string(st.conti.npts_x) + " x " +
                           std::to_string(st.conti.npts_y) +
                           " points is larger than the plot planes (" + std::to_string(kPlaneSize) +
                           " x " + std::to_string(kPlaneSize) + ")");
    // Level counts are checked only for uniform intervals, since threshold lists bring their own
    // counts.
    if (type >= 2 && st.non_unif_int.nonuniform == 0) {
        check_levels(st.fill.num_fill, "\"#FILL_BEG\" .. \"#FILL_END\" by \"#FILL_INC\"");
        check_levels(st.fill.num_nofill, "\"#NOFILL_BEG\" .. \"#NOFILL_END\" by \"#NOFILL_INC\"");
    }
    const auto& c = st.coord;
    // The first axis number stands at the window's begin plus the tick offset that calctick
    // computed.
    check_axis_count(st.tick.tick_off1 + c.horiz_beg, c.horiz_end, st.grid.pri_grid1, "#PRI_GRID1");
    check_axis_count(st.tick.tick_off2 + c.vert_beg, c.vert_end, st.grid.pri_grid2, "#PRI_GRID2");
    check_font(st.font.font_num, "#FONT_NUM");
    check_font(st.font.font_label, "#FONT_LABEL");
    check_font(st.font.font_title, "#FONT_TITLE");
    if (draws_vectors(st)) check_vector_values(st);
}

void addoffset(PlotState& st) {
    const int type = st.pltinfo.plot_type;
    const float offset = static_cast<float>(st.contint.cont_offset);
    // Clamped to the plane size, and indices run from 1, as for the data planes.
    const int nx = std::min(st.conti.npts_x, kPlaneSize);
    const int ny = std::min(st.conti.npts_y, kPlaneSize);
    const auto raise = [&](int field) {
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) st.data(i, j, field) = st.data(i, j, field) + offset;
        st.field.cur_field = field;
    };
    raise(st.field.field_index(3));
    // Field 4 is raised only for types 4 and 5, the ones whose line pass reads field 4. cur_field
    // ends at the last field raised.
    if (type == 4 || type == 5) raise(st.field.field_index(4));
}

void writeborder(PostScriptFile& ps) {
    ps.plain("%***********************************************");
    ps.plain("%***********************************************");
}

void writeorient(PostScriptFile& ps) {
    ps.plain("21.59 cm 0 translate 0 0 m 90 rotate");
}

void boxpostrans(const PlotState& st, int panel, PostScriptFile& ps) {
    static const Format kLine("(A,1X,A,' translate')");
    // On template 1 every panel uses panel 1's names (xpos1, ypos1), so every box stands at the
    // same place.
    const int p = st.temp == 1 ? 1 : panel;
    ps.formatted(kLine, {st.str.boxname(p), st.str.boxname(10 + p)});
    if (st.flag.fill_flag == 'N') ps.plain("8/Helvetica font");
}

void boxposuntrans(const PlotState& st, int panel, PostScriptFile& ps) {
    static const Format kSingle("(A,'neg ',A,' neg translate')");
    static const Format kLine("(A,' neg ',A,' neg translate')");
    // This makes the same choice of names as boxpostrans, so the translation it undoes is the one
    // that was made.
    if (st.temp == 1)
        ps.formatted(kSingle, {st.str.boxname(1), st.str.boxname(11)});
    else
        ps.formatted(kLine, {st.str.boxname(panel), st.str.boxname(10 + panel)});
}

void origintrans(PostScriptFile& ps) {
    ps.fixed("shift_horiz shift_vert translate");
}

void originuntrans(PostScriptFile& ps) {
    ps.fixed("shift_horiz neg shift_vert neg translate");
}

void writegsave(std::int32_t indx, PostScriptFile& ps) {
    static const Format kLine("('gsave %',I2)");
    ps.formatted(kLine, {indx});
}

void writegrestore(std::int32_t indx, PostScriptFile& ps) {
    static const Format kLine("('grestore %',I2)");
    ps.formatted(kLine, {indx});
}

void writeclip(PostScriptFile& ps) {
    ps.fixed("ClipIt");
}

void drawbox(PostScriptFile& ps) {
    ps.plain("% DRAW BOX");
    ps.plain("gs .5 setlinewidth box gr");
    ps.plain("phgrid pvgrid shgrid svgrid");
}

void writefont(const PlotState& st, char letter, PostScriptFile& ps) {
    static const Format kLine("(I2,'/Helvetica font')");
    switch (letter) {
        case 'N':
            ps.formatted(kLine, {st.font.font_num});
            break;
        case 'L':
            ps.formatted(kLine, {st.font.font_label});
            break;
        case 'T':
            ps.formatted(kLine, {st.font.font_title});
            break;
        default:
            break;
    }
}

void writeshowpage(PostScriptFile& ps) {
    ps.plain("showpage");
}

void writepsmain(PlotState& st, int panel, DrawingState& ds, DrawOutput& to) {
    check_drawing(st);
    PostScriptFile& ps = to.ps;
    // The landscape rotation is written once, before the first panel, and holds for everything
    // drawn after it.
    if (st.flag.orient == 'L' && panel == 1) {
        writeborder(ps);
        writeorient(ps);
    }
    // Both are reset for each panel, so the legend count and the scale decision start fresh.
    ds.label_num = 0;
    ds.fill_drawn = false;
    writeborder(ps);
    boxpostrans(st, panel, ps);
    const int type = st.pltinfo.plot_type;
    if (type >= 2) contour_layer(st, ds, to);
    // Type 1 is vectors alone and type 3 puts them over its contours. Type 5 has already drawn its
    // vectors inside contour_layer.
    if (type == 1 || type == 3) {
        open_layer(ds, ps);
        vector(st, ps);
        close_layer(ds, ps);
    }
    if (draws_flight_track(st)) flight_track_layer(ds, ps);
    panel_frame(st, panel, ds, to);
}

void write_panel_outline(const PlotState& st, int panel, bool fill_drawn, DrawOutput& to) {
    // Starts a fresh DrawingState, but fill_drawn comes from the caller, so draws_scale decides as
    // it did for the drawn panel.
    DrawingState ds;
    ds.fill_drawn = fill_drawn;
    writeborder(to.ps);
    boxpostrans(st, panel, to.ps);
    panel_frame(st, panel, ds, to);
}

}  // namespace eyewall::fieldpainter
