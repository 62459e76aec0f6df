/*
 * Tests writepsvar's output for one panel at a time. Each test builds a PlotState with the
 * laid_out fixture, changing only the settings under test. It writes one panel's variable section
 * into an in-memory PostScriptFile and then either compares the whole text or checks single lines.
 * The cases cover the full first panel of the default page, the relative position lines of later
 * panels, the box and scale lines of several templates, scale lines by plot type, and the unit
 * procedures of vertical planes. The last test checks that a second panel's section lands in the
 * first panel's file, which appears on disk only after commit.
 */
#include "fieldpainter/variable_section.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fieldpainter/tests/section_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

// Opens the file in memory before writing, so the section's whole text can be read back through
// ps.text() and compared as one string.
std::string section(const PlotState& st, int panel) {
    PostScriptFile ps;
    ps.open_in_memory();
    writepsvar(st, panel, ps);
    return ps.text();
}

// Compares whole lines, so leading and trailing blanks must match exactly; for example " ypos2
// box_h add sp_horiz_text add " has a trailing blank.
bool has_line(const std::string& text, const std::string& line) {
    const auto l = text_lines(text);
    return std::find(l.begin(), l.end(), line) != l.end();
}

// The first panel of a two-by-two page of horizontal planes, every setting at its default,
// window -50 .. 50 km on both axes: the whole section, line for line.
TEST(VariableSection, FirstPanelOfTheTwoByTwoPage) {
    // Comment lines written through ps.plain carry a leading blank (" % DEFINE CM"), while
    // definitions start in column one. The numbers agree with each other: a 7.47 cm box over the
    // 100 km window is 0.0747 cm per km. The 50.00 shift is the distance from the window's start
    // at -50 km to 0.
    const std::string expected =
        "%!PS\n"
        " %80 45 {180 mul cos exch 180 mul cos add 2 div} setscreen\n"
        " %********************\n"
        " % DEFINE VARIABLES\n"
        " %********************\n"
        " % SHORTEN COMMANDS\n"
        "/l {lineto} def\n"
        "/m {moveto} def\n"
        "/gs {gsave} def\n"
        "/gr {grestore} def\n"
        "/c {closepath} def\n"
        "/f {fill} def\n"
        "/a {arrow} def\n"
        " % DEFINE CM\n"
        "/cm {28.346457 mul} def\n"
        " % DEFINE KM\n"
        "/xkm {  0.0747 cm mul} def     /ykm {  0.0747 cm mul} def\n"
        " % SPACE BETWEEN TEXT & GRID\n"
        "  0.50 cm /sp_horiz_text exch def       0.50 cm /sp_vert_text exch def\n"
        " % SPACE BETWEEN TEXT & SCALE\n"
        "  0.50 cm/sp_scale exch def\n"
        " % HEIGHT OF TEXT (BASED ON FONT SIZE)\n"
        "  0.38 cm/title_ht exch def       0.25 cm/label_ht exch def\n"
        "  0.20 cm/num_ht exch def       0.20 cm/num_w exch def\n"
        " % WIDTH & HEIGHT OF SCALE PARTITION\n"
        "  0.75 cm/scale_w exch def      10.00 cm/scale_h exch def\n"
        "18 /num_box exch def\n"
        "scale_h num_box div /scale_box_h exch def\n"
        " % MARGINS\n"
        "  1.00 cm/l_marg exch def       1.00 cm/r_marg exch def\n"
        "  1.00 cm/t_marg exch def       1.00 cm/b_marg exch def\n"
        " % PAGE DIMENSIONS\n"
        " 21.59 cm/page_w exch def      27.94 cm/page_h exch def\n"
        " % BOX DIMENSIONS\n"
        "  7.47 cm/box_w exch def       7.47 cm/box_h exch def\n"
        " % DEFINE SPACE BETWEEN COLUMNS & ROWS\n"
        "/sp_row {sp_horiz_text 3 mul num_ht add label_ht 2 mul add sprow add} def\n"
        "/sp_col {sp_horiz_text 3 mul num_w add label_ht 2 mul add spcol add } def\n"
        "/sprow {  1.00 cm sp_horiz_text add label_ht add} def\n"
        "/spcol {  1.00 cm sp_vert_text 2 mul add label_ht add} def\n"
        " % POSITION VARIABLES (panel eq 1)\n"
        "  2.10 cm/xpos1 exch def       6.90 cm/ypos1 exch def\n"
        " xpos1 box_w add spcol add label_ht add\n"
        "  sp_vert_text 2 mul add/xpos2 exch def\n"
        " ypos1/ypos2 exch def\n"
        " xpos1/xpos3 exch def\n"
        " ypos1 box_h add sp_horiz_text add \n"
        "  label_ht add sprow add/ypos3 exch def\n"
        " xpos2/xpos4 exch def\n"
        " ypos3/ypos4 exch def\n"
        " %SCALE POSITION VARIABLES\n"
        " xpos1 box_w add sp_col 2 div add scale_h 2 div sub\n"
        "  /scale_posx exch def\n"
        " ypos1 sp_horiz_text 2 mul sub sp_scale sub \n"
        " num_ht 2 mul sub label_ht sub /scale_posy exch def\n"
        " %STORE BOX_H & BOX_W\n"
        " box_h/prev_boxh exch def\n"
        " box_w/prev_boxw exch def\n"
        " % GRID TICK MARKS: GRID1=HORIZONTAL GRID2=VERTICAL\n"
        "10 xkm/pri_grid1 exch def     10 ykm/pri_grid2 exch def\n"
        " 1 xkm/sec_grid1 exch def      1 ykm/sec_grid2 exch def\n"
        " 50.00 xkm/shift_horiz exch def      50.00 ykm/shift_vert exch def\n";
    // Any difference at all, even a single blank, fails this test.
    EXPECT_EQ(section(laid_out(), 1), expected);
}

// Panel 2 places its boxes through prev_boxw and prev_boxh, which only panel 1's section defines.
// So these lines must come out differently from the first panel's lines, and the store block must
// be absent.
TEST(VariableSection, LaterPanelsUseTheFirstPanelsBox) {
    const std::string text = section(laid_out(), 2);
    // rfind with start position 0 can only match at the very beginning, so this checks that the
    // text starts with the header.
    EXPECT_EQ(text.rfind("%!PS\n", 0), 0u) << "every panel's section starts with the header";
    EXPECT_TRUE(has_line(text, " % POSITION VARIABLES (Panel ne 1)"));
    EXPECT_TRUE(has_line(text, " xpos1 prev_boxw add spcol add label_ht add "));
    EXPECT_TRUE(has_line(text, " ypos1 prev_boxh add sp_horiz_text add"));
    EXPECT_TRUE(has_line(text, "   label_ht add  sprow add/ypos3 exch def"));
    EXPECT_TRUE(has_line(
        text, " xpos1 prev_boxw add sp_col 2 div add scale_h 2 div sub/scale_posx exch def"));
    EXPECT_TRUE(has_line(text,
                         " ypos1 sp_horiz_text 2 mul sub sp_scale sub num_ht 2 mul sub label_ht "
                         "sub /scale_posy exch def"));
    // Only panel 1 writes the store block; a second copy would redefine prev_boxh from a later
    // panel's own box.
    EXPECT_EQ(text.find("%STORE BOX_H & BOX_W"), std::string::npos);
}

// For each case, checks that the given lines appear as whole lines in the given order. It also
// checks that last_box is the highest ypos the template defines, meaning it is defined and the
// next number is not.
TEST(VariableSection, BoxesOfEveryTemplate) {
    struct Case {
        int temp;
        int panel;
        std::string scale_pos;
        std::vector<std::string> lines;  // present, in this order
        std::string last_box;            // the highest box named
    };
    // In template 1 there is one box, so ypos1 is the last, and a vertical scale sits to the right
    // of box 1 (xpos1 box_w add sp_scale add). The HOR cases centre scale_posx under the box
    // instead.
    const Case cases[] = {
        {1,
         1,
         "VER",
         {" xpos1 box_w add sp_scale add/scale_posx exch def",
          " ypos1 box_h 2 div add scale_h 2 div sub", "  /scale_posy exch def"},
         "ypos1"},
        {3,
         1,
         "VER",
         {" ypos2 box_h add sp_horiz_text add ", " label_ht add sprow add/ypos3 exch def",
          " ypos2 box_h 2 div add scale_h "},
         "ypos3"},
        {5,
         2,
         "VER",
         {"   label_ht add sprow add/ypos2 exch def", " ypos4 prev_boxh add sp_horiz_text add ",
          " ypos3 prev_boxh 2 div add scale_h "},
         "ypos5"},
        {4,
         1,
         "HOR",
         {" xpos1 box_w 2 div add scale_h 2 div sub ", "  /scale_posx exch def"},
         "ypos4"},
        {4,
         2,
         "HOR",
         {" xpos1 prev_boxw 2 div add scale_h 2 div sub /scale_posx exch def"},
         "ypos4"},
        {6, 1, "VER", {" xpos2 box_w add sp_scale add/scale_posx exch def"}, "ypos2"},
        {9,
         2,
         "VER",
         {"   label_ht add  sprow add/ypos7 exch def", " ypos3 prev_boxh add sp_row 2 div",
          "  add scale_h 2 div sub/scale_posy exch def"},
         "ypos8"},
        {10,
         1,
         "VER",
         {" xpos2/xpos10 exch def", " ypos9/ypos10 exch def", " ypos5 box_h 2 div add scale_h ",
          " 2 div sub/scale_posy exch def"},
         "ypos10"},
        {12, 1, "HOR", {" ypos1/ypos2 exch def"}, "ypos2"},
        {13,
         2,
         "VER",
         {" ypos1 prev_boxh add sp_row 2 div ", "  add scale_h 2 div sub/scale_posy exch def"},
         "ypos4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("template " + std::to_string(c.temp) + " panel " + std::to_string(c.panel));
        const std::string text =
            section(laid_out({.temp = c.temp, .scale_pos = c.scale_pos}), c.panel);
        std::size_t at = 0;
        for (const std::string& l : c.lines) {
            // Surrounding the line with newlines makes only a complete line match, never a
            // fragment of a longer one.
            const std::size_t found = text.find("\n" + l + "\n", at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: [" << l << "]";
            // Resuming at the matched line's first character lets that line's trailing newline
            // serve as the next line's leading newline. Adjacent lines still match, and a line
            // found earlier cannot satisfy a later entry.
            at = found + 1;
        }
        // Strips the "ypos" prefix, so "ypos10" gives 10 and the check below looks for "ypos11
        // exch def".
        const int last = std::stoi(c.last_box.substr(4));
        // Matches both "6.90 cm/ypos1 exch def" and " ypos3/ypos4 exch def", since only the name
        // followed by " exch def" is searched.
        EXPECT_NE(text.find(c.last_box + " exch def"), std::string::npos);
        EXPECT_EQ(text.find("ypos" + std::to_string(last + 1) + " exch def"), std::string::npos);
    }
}

// Plot type 1 writes a zero scale spacing and a zero scale size, and it writes neither num_box nor
// scale positions. Plot type 0 writes no scale partition at all but keeps sp_scale from the
// settings. A lowercase "ver" writes the scale heading but no scale corner.
TEST(VariableSection, ScaleLinesByPlotTypeAndScalePosition) {
    const std::string vectors = section(laid_out({.plot_type = 1}), 1);
    EXPECT_TRUE(has_line(vectors, "0/sp_scale exch def"));
    EXPECT_TRUE(has_line(vectors, "0/scale_w exch def     0/scale_h exch def"));
    // Without a scale there is no corner to place, so the heading itself is absent.
    EXPECT_EQ(vectors.find("%SCALE POSITION VARIABLES"), std::string::npos);
    EXPECT_EQ(vectors.find("num_box"), std::string::npos);

    const std::string none = section(laid_out({.plot_type = 0}), 1);
    EXPECT_EQ(none.find("% WIDTH & HEIGHT OF SCALE PARTITION"), std::string::npos);
    EXPECT_EQ(none.find("scale_w exch def"), std::string::npos);
    // Even with nothing plotted, the scale spacing is written from the settings (0.50 cm), unlike
    // plot type 1's zero.
    EXPECT_TRUE(has_line(none, "  0.50 cm/sp_scale exch def"));

    const std::string lower = section(laid_out({.scale_pos = "ver"}), 1);
    EXPECT_TRUE(has_line(lower, " %SCALE POSITION VARIABLES"));
    // The scale position is matched in capitals only, so "ver" selects neither the vertical nor
    // the horizontal corner lines.
    EXPECT_EQ(lower.find("scale_posx"), std::string::npos);
}

// A fixed y axis plots x across and z up, so the vertical procedure, ticks and shift use zkm. A
// fixed X plots y across, which shows that the axis letter is taken in either case.
TEST(VariableSection, SectionsOfVerticalPlanes) {
    const std::string y = section(laid_out({.axis = 'y', .volume = {.z_beg = 0, .levels = 21}}), 1);
    EXPECT_NE(y.find("\n/xkm {"), std::string::npos);
    EXPECT_NE(y.find("cm mul} def     /zkm {"), std::string::npos);
    EXPECT_TRUE(has_line(y, "10 xkm/pri_grid1 exch def     10 zkm/pri_grid2 exch def"));
    EXPECT_NE(y.find(" xkm/shift_horiz exch def"), std::string::npos);
    EXPECT_NE(y.find(" zkm/shift_vert exch def"), std::string::npos);

    const std::string x = section(laid_out({.axis = 'X', .volume = {.z_beg = 0, .levels = 21}}), 1);
    EXPECT_NE(x.find("\n/ykm {"), std::string::npos);
    EXPECT_TRUE(has_line(x, " 1 ykm/sec_grid1 exch def      1 zkm/sec_grid2 exch def"));
}

// The file is opened only for panel 1, so panel 2's different ps_file is never created. Nothing
// reaches disk until commit, and each panel's section brings its own %!PS header.
TEST(VariableSection, LaterPanelsWriteIntoTheFirstPanelsFile) {
    test_support::ScratchDir dir;
    PlotState st = laid_out({.temp = 2});
    PostScriptFile ps;
    writepsvar(st, 1, ps);
    EXPECT_FALSE(std::filesystem::exists("page.ps")) << "the page appears when it is complete";
    st.psname.ps_file = "other.ps";
    writepsvar(st, 2, ps);
    ps.commit();
    EXPECT_FALSE(std::filesystem::exists("other.ps"));
    const std::string text = test_support::read_text("page.ps");
    std::size_t headers = 0;
    // Steps one character past each match so that the same header is not counted twice.
    for (std::size_t at = text.find("%!PS\n"); at != std::string::npos;
         at = text.find("%!PS\n", at + 1))
        ++headers;
    EXPECT_EQ(headers, 2u);
}

}  // namespace
}  // namespace eyewall::fieldpainter
