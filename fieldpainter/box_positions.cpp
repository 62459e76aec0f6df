// The box-position lines of the variable section.  Box 1's corner comes from the layout;
// every other box of the template, and the colour scale, is placed relative to it in
// PostScript: a box above another lies one box height, sp_horiz_text, label_ht and sprow
// higher; the right-hand box lies one box width, spcol, label_ht and twice sp_vert_text to
// the right.  The first panel writes box_h and box_w; later panels write the first panel's
// prev_boxh and prev_boxw in their place (and their lines differ in a few blanks, which
// are kept as the plotter has always written them).
#include <array>
#include <span>

#include "fieldpainter/page_templates.hpp"
#include "fieldpainter/variable_section.hpp"

namespace eyewall::fieldpainter {

namespace {

using Lines = std::span<const std::string_view>;

// One-column templates: the three lines of box k = 2 .. 5 (index k - 2).
constexpr std::array<std::array<std::string_view, 3>, 4> kColumnFirst{{
    {"xpos1/xpos2 exch def", "ypos1 box_h add sp_horiz_text add ",
     " label_ht add sprow add/ypos2 exch def"},
    {"xpos1/xpos3 exch def", "ypos2 box_h add sp_horiz_text add ",
     "label_ht add sprow add/ypos3 exch def"},
    {"xpos1/xpos4 exch def", "ypos3 box_h add sp_horiz_text add ",
     " label_ht add sprow add/ypos4 exch def"},
    {"xpos1/xpos5 exch def", "ypos4 box_h add sp_horiz_text add ",
     " label_ht add sprow add/ypos5 exch def"},
}};
// Matches kColumnFirst entry for entry, with prev_boxh in place of box_h, so other_boxes picks one
// table by panel and indexes both alike.
constexpr std::array<std::array<std::string_view, 3>, 4> kColumnLater{{
    {"xpos1/xpos2 exch def", "ypos1 prev_boxh add sp_horiz_text add",
     "  label_ht add sprow add/ypos2 exch def"},
    {"xpos1/xpos3 exch def", "ypos2 prev_boxh add sp_horiz_text add ",
     " label_ht add sprow add/ypos3 exch def"},
    {"xpos1/xpos4 exch def", "ypos3 prev_boxh add sp_horiz_text add ",
     " label_ht add sprow add/ypos4 exch def"},
    {"xpos1/xpos5 exch def", "ypos4 prev_boxh add sp_horiz_text add ",
     " label_ht add sprow add/ypos5 exch def"},
}};

// Two-column templates: the right-hand box of row 1, then rows 2 .. 5 (five lines each).
constexpr std::array<std::string_view, 3> kBesideFirst{"xpos1 box_w add spcol add label_ht add",
                                                       " sp_vert_text 2 mul add/xpos2 exch def",
                                                       "ypos1/ypos2 exch def"};
// The right-hand box of row 1 lies prev_boxw, spcol, label_ht and twice sp_vert_text right of box
// 1, at the same y.
constexpr std::array<std::string_view, 3> kBesideLater{
    "xpos1 prev_boxw add spcol add label_ht add ", " sp_vert_text 2 mul add/xpos2 exch def",
    "ypos1/ypos2 exch def"};
// Row r (index r − 2) puts its left box 2r − 1 above the previous row's left box, and its right
// box 2r at xpos2 and the left box's y. For r = 2: ypos3 comes from ypos1, xpos4 is xpos2 and
// ypos4 is ypos3.
constexpr std::array<std::array<std::string_view, 5>, 4> kRowsFirst{{
    {"xpos1/xpos3 exch def", "ypos1 box_h add sp_horiz_text add ",
     " label_ht add sprow add/ypos3 exch def", "xpos2/xpos4 exch def", "ypos3/ypos4 exch def"},
    {"xpos1/xpos5 exch def", "ypos3 box_h add sp_horiz_text add ",
     " label_ht add sprow add/ypos5 exch def", "xpos2/xpos6 exch def", "ypos5/ypos6 exch def"},
    {"xpos1/xpos7 exch def", "ypos5 box_h add sp_horiz_text add ",
     " label_ht add sprow add/ypos7 exch def", "xpos2/xpos8 exch def", "ypos7/ypos8 exch def"},
    {"xpos1/xpos9 exch def", "ypos7 box_h add sp_horiz_text add ",
     " label_ht add sprow add/ypos9 exch def", "xpos2/xpos10 exch def", "ypos9/ypos10 exch def"},
}};
// The same placements as kRowsFirst, using the first panel's prev_boxh.
constexpr std::array<std::array<std::string_view, 5>, 4> kRowsLater{{
    {"xpos1/xpos3 exch def", "ypos1 prev_boxh add sp_horiz_text add",
     "  label_ht add  sprow add/ypos3 exch def", "xpos2/xpos4 exch def", "ypos3/ypos4 exch def"},
    {"xpos1/xpos5 exch def", "ypos3 prev_boxh add sp_horiz_text add ",
     "  label_ht add sprow add/ypos5 exch def", "xpos2/xpos6 exch def", "ypos5/ypos6 exch def"},
    {"xpos1/xpos7 exch def", "ypos5 prev_boxh add sp_horiz_text add",
     "  label_ht add  sprow add/ypos7 exch def", "xpos2/xpos8 exch def", "ypos7/ypos8 exch def"},
    {"xpos1/xpos9 exch def", "ypos7 prev_boxh add sp_horiz_text add ",
     " label_ht add sprow add/ypos9 exch def", "xpos2/xpos10 exch def", "ypos9/ypos10 exch def"},
}};

// A vertical colour scale: its corner's y by template (first panel, later panels).
struct ScaleY {
    // Up to four template numbers share one entry, with 0 filling unused slots.
    std::array<std::int32_t, 4> templates;
    // The two lines written for the first panel, measured with box_h.
    std::array<std::string_view, 2> first;
    // The two lines written for later panels, measured with prev_boxh.
    std::array<std::string_view, 2> later;
};
// Searched in order, and the first entry listing st.temp is used. Templates 5 and 8 write
// identical lines. A template listed nowhere gets the x line only.
constexpr std::array<ScaleY, 8> kVerticalScaleY{{
    {{1, 6, 11, 12},
     {"ypos1 box_h 2 div add scale_h 2 div sub", " /scale_posy exch def"},
     {"ypos1 prev_boxh 2 div add scale_h ", " 2 div sub /scale_posy exch def"}},
    {{2, 7, 13, 0},
     {"ypos1 box_h add sp_row 2 div add scale_h ", "2 div sub/scale_posy exch def"},
     {"ypos1 prev_boxh add sp_row 2 div ", " add scale_h 2 div sub/scale_posy exch def"}},
    {{3, 0, 0, 0},
     {"ypos2 box_h 2 div add scale_h ", " 2 div sub/scale_posy exch def"},
     {"ypos2 prev_boxh 2 div add scale_h ", " 2 div sub/scale_posy exch def"}},
    {{4, 0, 0, 0},
     {"ypos2 box_h add sp_row 2 div add scale_h ", " 2 div sub/scale_posy exch def"},
     {"ypos2 prev_boxh add sp_row 2 div ", " add scale_h 2 div sub/scale_posy exch def"}},
    {{5, 0, 0, 0},
     {"ypos3 box_h 2 div add scale_h ", " 2 div sub/scale_posy exch def"},
     {"ypos3 prev_boxh 2 div add scale_h ", " 2 div sub/scale_posy exch def"}},
    {{8, 0, 0, 0},
     {"ypos3 box_h 2 div add scale_h ", " 2 div sub/scale_posy exch def"},
     {"ypos3 prev_boxh 2 div add scale_h ", " 2 div sub/scale_posy exch def"}},
    {{9, 0, 0, 0},
     {"ypos3 box_h add sp_row 2 div add scale_h ", " 2 div sub/scale_posy exch def"},
     {"ypos3 prev_boxh add sp_row 2 div", " add scale_h 2 div sub/scale_posy exch def"}},
    {{10, 0, 0, 0},
     {"ypos5 box_h 2 div add scale_h ", "2 div sub/scale_posy exch def"},
     {"ypos5 prev_boxh 2 div add scale_h", " 2 div sub/scale_posy exch def"}},
}};

void plain_lines(PostScriptFile& ps, Lines lines) {
    for (std::string_view l : lines) ps.plain(l);
}

// Nothing is written when the template is unknown or has one panel.
void other_boxes(const PlotState& st, bool first, PostScriptFile& ps) {
    const auto page = page_template(st.temp);
    if (!page || page->panels == 1) return;
    if (page->columns == 1) {
        const auto& table = first ? kColumnFirst : kColumnLater;
        // A one-column template writes boxes 2 up to its panel count, one table entry per box.
        for (int k = 2; k <= page->panels; ++k)
            plain_lines(ps, table[static_cast<std::size_t>(k - 2)]);
        return;
    }
    plain_lines(ps, first ? kBesideFirst : kBesideLater);
    const auto& rows = first ? kRowsFirst : kRowsLater;
    // With three rows this writes rows[0] and rows[1], placing boxes 3 to 6 after the right-hand
    // box of row 1.
    for (int r = 2; r <= page->rows; ++r) plain_lines(ps, rows[static_cast<std::size_t>(r - 2)]);
}

void vertical_scale(const PlotState& st, bool first, PostScriptFile& ps) {
    // The scale sits sp_scale to the right of the rightmost box of row 1: box 2 in two-column
    // templates, otherwise box 1.
    if (two_columns(st.temp))
        ps.plain(first ? "xpos2 box_w add sp_scale add/scale_posx exch def"
                       : "xpos2 prev_boxw add sp_scale add/scale_posx exch def");
    else
        ps.plain(first ? "xpos1 box_w add sp_scale add/scale_posx exch def"
                       : "xpos1 prev_boxw add sp_scale add/scale_posx exch def");
    for (const ScaleY& y : kVerticalScaleY)
        for (std::int32_t t : y.templates)
            if (t != 0 && t == st.temp) {
                plain_lines(ps, first ? y.first : y.later);
                return;
            }
}

void horizontal_scale(const PlotState& st, bool first, PostScriptFile& ps) {
    // In the first panel, x centres the scale under box 1, or under the gap between the columns in
    // two-column templates, by subtracting half of scale_h. For example, box 1 alone gives xpos1 +
    // box_w/2 − scale_h/2.
    if (first) {
        if (two_columns(st.temp))
            plain_lines(ps, std::array<std::string_view, 2>{
                                "xpos1 box_w add sp_col 2 div add scale_h 2 div sub",
                                " /scale_posx exch def"});
        else
            plain_lines(ps,
                        std::array<std::string_view, 2>{"xpos1 box_w 2 div add scale_h 2 div sub ",
                                                        " /scale_posx exch def"});
        // y lies below box 1 by twice sp_horiz_text, sp_scale, twice num_ht and label_ht, written
        // over two lines.
        ps.plain("ypos1 sp_horiz_text 2 mul sub sp_scale sub ");
        ps.plain("num_ht 2 mul sub label_ht sub /scale_posy exch def");
        return;
    }
    // Later panels write the same placement with prev_boxw, on single lines.
    if (two_columns(st.temp))
        ps.plain("xpos1 prev_boxw add sp_col 2 div add scale_h 2 div sub/scale_posx exch def");
    else
        ps.plain("xpos1 prev_boxw 2 div add scale_h 2 div sub /scale_posx exch def");
    ps.plain(
        "ypos1 sp_horiz_text 2 mul sub sp_scale sub num_ht 2 mul sub label_ht sub /scale_posy exch "
        "def");
}

}  // namespace

void writepos(const PlotState& st, int panel, PostScriptFile& ps) {
    // The formats are static, so each is parsed once and reused by every panel.
    static const fortran::Format kRow(
        "('/sprow {',F6.2,' cm sp_horiz_text add label_ht add} def')");
    static const fortran::Format kColumn(
        "('/spcol {',F6.2,' cm sp_vert_text 2 mul add label_ht add} def')");
    static const fortran::Format kFirstBox(
        "(F6.2,' cm/xpos1 exch def',5X,F6.2,' cm/ypos1 exch def')");
    // Only panel 1 measures with box_h and box_w; every other panel uses the prev_ values.
    const bool first = panel == 1;
    ps.formatted(kRow, {st.pos.row_space});
    ps.formatted(kColumn, {st.pos.col_space});
    ps.plain(first ? "% POSITION VARIABLES (panel eq 1)" : "% POSITION VARIABLES (Panel ne 1)");
    // Box 1's corner is written only for a known template; other_boxes likewise writes nothing for
    // an unknown one.
    if (page_template(st.temp)) ps.formatted(kFirstBox, {st.pos.xpos1, st.pos.ypos1});
    other_boxes(st, first, ps);
    // Plot type 1 writes no scale lines, not even the scale heading.
    if (st.pltinfo.plot_type == 1) return;
    ps.plain("%SCALE POSITION VARIABLES");
    // Only "VER" or "HOR" place a scale; any other value leaves just the heading.
    if (st.flag.scale_pos == "VER")
        vertical_scale(st, first, ps);
    else if (st.flag.scale_pos == "HOR")
        horizontal_scale(st, first, ps);
}

}  // namespace eyewall::fieldpainter
