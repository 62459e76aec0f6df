/*
 * Writes a panel's procedure section. writepssub prints a banner and then, for plot types other
 * than 1, the colour or grey table. Fixed blocks and formatted tick loops follow, and the flight
 * track comes last when draws_flight_track holds. writesubgrid first copies the plotted axes'
 * units into st.str, so the tick loops, and anything read from st afterwards, use them.
 */
#include "fieldpainter/procedure_section.hpp"

#include <array>

#include "fieldpainter/fill_tables.hpp"
#include "fieldpainter/flight_track.hpp"
#include "fieldpainter/plot_axes.hpp"
#include "fieldpainter/procedure_blocks.hpp"

namespace eyewall::fieldpainter {

namespace {

// One tick procedure: its head and two loops from the first tick in steps of the spacing.
struct TickProcedure {
    // Each text is pasted as given; spacing and extent name PostScript values that the loop head
    // refers to.
    std::string_view comment, name, spacing, extent, first_stroke, second_stroke;
};

void tick_procedure(PostScriptFile& ps, const TickProcedure& t, float first,
                    std::string_view unit) {
    // F6.2 right-aligns the first tick in six columns. For example, first 0.5, unit cm, spacing
    // pri_grid1 and extent box_w give "  0.50 cm pri_grid1 box_w {".
    static const fortran::Format kLoop("(F6.2,1X,A,1X,A,1X,A,' {')");
    ps.plain(t.comment);
    ps.plain(t.name);
    // Both loops share this head. The first stroke draws ticks along one edge (y 8 or x 8), and
    // the second along the opposite edge at box_h or box_w.
    ps.formatted(kLoop, {first, unit, t.spacing, t.extent});
    ps.plain(t.first_stroke);
    ps.plain("stroke } for");
    ps.formatted(kLoop, {first, unit, t.spacing, t.extent});
    ps.plain(t.second_stroke);
    ps.plain("stroke } for");
    ps.plain("} def");
}

}  // namespace

std::int32_t scale_boxes(const PlotState& st) {
    // Halves round away from zero, so a num_fill of 7.5 gives 8 boxes.
    return round_half_away(st.fill.num_fill);
}

bool draws_flight_track(const PlotState& st) {
    const char a = st.flag.fix_axis;
    const std::string name = trimmed(st.size80.catalog_name);
    // compare(0, 4, "none") is also nonzero for names shorter than four characters, so a name such
    // as "non" still draws the track.
    return (a == 'Z' || a == 'z') && st.scanmode == "AIR" && !name.empty() &&
           name.compare(0, 4, "none") != 0;
}

void writesubclipit(PostScriptFile& ps) {
    ps.block(kClipItBlock);
}

void writesubdrawscale(const PlotState& st, PostScriptFile& ps) {
    // I2 pads the count to two columns: 8 boxes give "1 1  8 {" and 12 give "1 1 12 {".
    static const fortran::Format kHead("('1 1 ',I2,' {')");
    ps.plain("% DRAW THE GRAY/COLOR SCALE");
    ps.plain("/DrawScale{");
    ps.formatted(kHead, {scale_boxes(st)});
    ps.block(kDrawScaleBody);
}

void writesubfont(PostScriptFile& ps) {
    ps.plain("% SELECT FONT");
    ps.plain("/font {findfont exch scalefont setfont} def");
}

void writesubbox(PostScriptFile& ps) {
    ps.block(kBoxBlock);
}

void writesubgrid(PlotState& st, PostScriptFile& ps) {
    // When plotted_axes gives nothing for this axis, the units keep the values they held before.
    if (const auto a = plotted_axes(st.flag.fix_axis)) {
        st.str.horiz_unit = a->horiz_unit;
        st.str.vert_unit = a->vert_unit;
    }
    // The four tick procedures: the offset of the first tick and the axis of each.
    struct Ticks {
        TickProcedure text;
        float TickRecord::*first;
        bool horizontal;
    };
    static constexpr Ticks kTicks[] = {
        {{"% GENERATE HORIZONTAL PRIMARY GRID MARKS", "/phgrid {", "pri_grid1", "box_w",
          "8 moveto 0 8 neg rlineto", "box_h moveto 0 8 neg rlineto"},
         &TickRecord::tick_off1,
         true},
        {{"% GENERATE VERTICAL PRIMARY GRID MARKS", "/pvgrid {", "pri_grid2", "box_h",
          "8 exch moveto 8 neg 0 rlineto", "box_w exch moveto 8 neg 0 rlineto"},
         &TickRecord::tick_off2,
         false},
        {{"% GENERATE HORIZONTAL SECONDARY GRID MARKS", "/shgrid {", "sec_grid1", "box_w",
          "4 moveto 0 4 neg rlineto", "box_h moveto 0 4 neg rlineto"},
         &TickRecord::tick_frac1,
         true},
        {{"% GENERATE VERTICAL SECONDARY GRID MARKS", "/svgrid {", "sec_grid2", "box_h",
          "4 exch moveto 4 neg 0 rlineto", "box_w exch moveto 4 neg 0 rlineto"},
         &TickRecord::tick_frac2,
         false},
    };
    // The member pointer picks the tick offset or fraction for each procedure, and horizontal
    // picks the unit.
    for (const Ticks& t : kTicks)
        tick_procedure(ps, t.text, st.tick.*t.first,
                       t.horizontal ? st.str.horiz_unit : st.str.vert_unit);
}

void writesubarrow(PostScriptFile& ps) {
    ps.block(kArrowBlock);
}

void writesubtext(PostScriptFile& ps) {
    ps.block(kTextBlock);
}

void label_space(PostScriptFile& ps) {
    ps.block(kLabelSpaceBlock);
}

void writepssub(PlotState& st, const VolumeId& /*id*/, SectionOutput& to) {
    PostScriptFile& ps = to.ps;
    ps.plain("%********************");
    ps.plain("% DEFINE SUBROUTINES");
    ps.plain("%********************");
    const std::int32_t type = st.pltinfo.plot_type;
    // Plot type 1 gets no table. A colour flag other than 'Y' or 'N' also writes none.
    if (type != 1) {
        if (st.flag.color == 'Y')
            writesubcolor(st, ps, to.out);
        else if (st.flag.color == 'N')
            writesubgray(st, ps, to.fort200);
    }
    writesubclipit(ps);
    // DrawScale is written under the same plot-type test as the table.
    if (type != 1) writesubdrawscale(st, ps);
    writesubfont(ps);
    writesubbox(ps);
    writesubgrid(st, ps);
    // Plot types 2 and 4 get no arrow procedure.
    if (type != 2 && type != 4) writesubarrow(ps);
    writesubtext(ps);
    if (draws_flight_track(st)) {
        // flighttrack writes its procedures before readscan reads the scans.
        flighttrack(ps);
        readscan(st, ps, to.debug);
    }
}

}  // namespace eyewall::fieldpainter
