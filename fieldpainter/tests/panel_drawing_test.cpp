// The panel drawing's lines: the order of the layers and their graphics-state pairs, the
// axis numbers and labels, the information line, the legends and the colour scale, on
// laid-out panels.
#include "fieldpainter/panel_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>
#include <sstream>

#include "fieldpainter/page_templates.hpp"
#include "fieldpainter/panel_legends.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

// What one panel drawing produced: the PostScript split into lines, the same text whole, and what
// went to standard output.
struct Drawn {
    std::vector<std::string> lines;
    std::string text;
    std::string out;
};

// A laid-out panel with fixed-width names and titles padded with blanks, as the legend helpers cut
// text at blanks.
PlotState panel(const PanelSpec& spec = {}) {
    PlotState st = laid_out(spec);
    const char* names[] = {"U", "V", "SPEED", "Z"};
    for (int f = 1; f <= 4; ++f) st.str.field_name(f) = fortran::fixed_text(names[f - 1], 15);
    st.titl.scale_title = fortran::fixed_text("m/s", 15);
    st.titl.page_title = fortran::fixed_text("BILL 2009", 40);
    st.size80.panel_title = fortran::fixed_text("WindSpeed", 80);
    // The template's panel count decides which panel ends the page with showpage.
    st.pltinfo.num_panels = page_template(spec.temp)->panels;
    return st;
}

// Draws into an in-memory PostScript file; ds is shared by reference, so its save/restore counter
// carries over to the next call.
Drawn draw(PlotState& st, int p, DrawingState& ds) {
    PostScriptFile ps;
    ps.open_in_memory();
    std::ostringstream out;
    DrawOutput to{ps, out};
    writepsmain(st, p, ds, to);
    return {text_lines(ps.text()), ps.text(), out.str()};
}

// A fresh DrawingState, so numbering starts from its default.
Drawn draw(PlotState& st, int p = 1) {
    DrawingState ds;
    return draw(st, p, ds);
}

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Returns lines.size() when the line is absent at or after from.
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line,
                     std::size_t from = 0) {
    const auto at = std::find(lines.begin() + static_cast<long>(from), lines.end(), line);
    return static_cast<std::size_t>(at - lines.begin());
}

// The lines from "gsave % n" up to its "grestore % n".
std::vector<std::string> pair_body(const std::vector<std::string>& lines, int n) {
    // I2 pads to two characters, so pair 7 reads "gsave % 7".
    const std::string open = fortran::format("('gsave %',I2)", {n});
    const std::string close = fortran::format("('grestore %',I2)", {n});
    const std::size_t a = index_of(lines, open), b = index_of(lines, close);
    // Empty when either mark is missing or the close comes first.
    if (a >= lines.size() || b >= lines.size() || b < a) return {};
    return {lines.begin() + static_cast<long>(a) + 1, lines.begin() + static_cast<long>(b)};
}

// True when some line starts with prefix; rfind at position 0 checks only the start.
bool holds(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Every "gsave % n" closed by its "grestore % n" before the next opens, numbers rising by 1.
void expect_pairs(const std::vector<std::string>& lines, int first, int pairs) {
    int open = 0, next = first, seen = 0;
    // The optional space matches I2's padding of one-digit numbers.
    const std::regex save("gsave %( ?\\d+)"), restore("grestore %( ?\\d+)");
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_match(l, m, save)) {
            EXPECT_EQ(open, 0) << "nested " << l;
            EXPECT_EQ(std::stoi(m[1]), next) << l;
            open = std::stoi(m[1]);
        } else if (std::regex_match(l, m, restore)) {
            EXPECT_EQ(std::stoi(m[1]), open) << l;
            open = 0;
            ++next;
            ++seen;
        }
    }
    EXPECT_EQ(open, 0);
    EXPECT_EQ(seen, pairs);
}

TEST(PanelDrawing, AxisNumbersFromMinus60To60) {
    PlotState st =
        panel({.temp = 1, .volume = {.x_beg = -60, .x_end = 60, .y_beg = -30, .y_end = 30}});
    // With no tick offset, the numbers fall on whole multiples starting at the window's edge.
    ASSERT_EQ(st.tick.tick_off1, 0.0f);
    const Drawn d = draw(st);
    std::vector<std::string> numbers;
    for (const std::string& l : d.lines)
        if (l.rfind("pri_grid1 ", 0) == 0) numbers.push_back(l);
    // -60 to 60 in tens gives 13 numbers, indexed 0 to 12 along pri_grid1.
    ASSERT_EQ(numbers.size(), 13u);
    EXPECT_EQ(numbers.front(),
              "pri_grid1  0 mul   0.00 xkm add sp_horiz_text neg 0 (-60) 2 3 text_pos");
    EXPECT_EQ(numbers.back(),
              "pri_grid1 12 mul   0.00 xkm add sp_horiz_text neg 0 ( 60) 2 3 text_pos");
    EXPECT_TRUE(
        holds(d.lines, "sp_vert_text neg pri_grid2  6 mul   0.00 ykm add 0 ( 30) 4 2 text_pos"));
    EXPECT_NE(d.out.find(fortran::list_line("temp_horiz_num,horiz_beg,tick_hbeg1 = ", -60.0f,
                                            -60.0f, 0.0f) +
                         "\n"),
              std::string::npos)
        << d.out;
}

TEST(PanelDrawing, PlotTypeFiveDrawsFillVectorsAndLinesInThreePairs) {
    PlotState st = panel({.temp = 1, .plot_type = 5});
    DrawingState ds;
    // Pairs start at 7, so the panel must take its numbers from the shared counter.
    ds.indx = 7;
    const Drawn d = draw(st, 1, ds);
    expect_pairs(d.lines, 7, 3);
    // Three pairs raise the counter from 7 to 10.
    EXPECT_EQ(ds.indx, 10);
    const auto fill = pair_body(d.lines, 7), vectors = pair_body(d.lines, 8),
               lines = pair_body(d.lines, 9);
    // Each layer clips to the box and shifts its origin inside the pair, then undoes the shift
    // before closing.
    for (const auto* body : {&fill, &vectors, &lines}) {
        ASSERT_GE(body->size(), 3u);
        EXPECT_EQ((*body)[0], "ClipIt");
        EXPECT_EQ((*body)[1], "shift_horiz shift_vert translate");
        EXPECT_EQ(body->back(), "shift_horiz neg shift_vert neg translate");
    }
    EXPECT_TRUE(mentions(fill, " o fill"));
    EXPECT_FALSE(holds(vectors, "% contour level"));
    EXPECT_EQ(count(lines, " 8/Helvetica font"), 1u);
    // The line pass leaves fill_flag at 'N'.
    EXPECT_EQ(st.flag.fill_flag, 'N') << "the line pass leaves its mode";
}

TEST(PanelDrawing, PlotTypeOneHasNoContourLayerAndTypeFourClipsItsLines) {
    PlotState vectors_only = panel({.temp = 1, .plot_type = 1});
    vectors_only.data(10, 10, 3) = 5;  // FIELD3 untouched: no offset without contours
    const Drawn one = draw(vectors_only);
    // Vectors only: a single pair and no contour levels.
    expect_pairs(one.lines, 1, 1);
    EXPECT_FALSE(holds(one.lines, "% contour level"));
    EXPECT_EQ(vectors_only.data(10, 10, 3), 5.0f);
    EXPECT_TRUE(holds(one.lines, " %DRAW SCALE VECTOR"));

    PlotState four = panel({.temp = 1, .plot_type = 4});
    const Drawn d = draw(four);
    expect_pairs(d.lines, 1, 2);
    EXPECT_EQ(pair_body(d.lines, 2).front(), "ClipIt");
    // 20 is the offset the contour layer adds to both contour fields.
    EXPECT_EQ(four.data(1, 1, 3), 20.0f) << "FIELD3 and FIELD4 raised by cont_offset";
    EXPECT_EQ(four.data(1, 1, 4), 20.0f);
    // Column 102 lies past the contour grid's 101 points, so it is left at 0.
    EXPECT_EQ(four.data(102, 1, 4), 0.0f) << "only the contour grid's points";
    EXPECT_EQ(four.field.cur_field, 4);
    EXPECT_FALSE(holds(d.lines, " %DRAW SCALE VECTOR"));
}

TEST(PanelDrawing, LevelsAreAccumulatedSums) {
    PlotState st = panel({.temp = 1, .fill_beg = 0.1f, .fill_end = 1.0f, .fill_inc = 0.1f});
    const Drawn d = draw(st);
    std::vector<std::string> levels;
    for (const std::string& l : d.lines)
        if (l.rfind(" % contour level is", 0) == 0) levels.push_back(l);
    // One level line for each whole fill interval; (1.0 - 0.1) / 0.1 may fall just under 9 in
    // single precision, so only trunc of num_fill and at least 8 are required.
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(std::trunc(st.fill.num_fill)));
    ASSERT_GE(levels.size(), 8u);
    float level = 0.1f;
    for (const std::string& l : levels) {
        EXPECT_EQ(l, fortran::list_line("% contour level is ", level, " dBZ"));
        // The level is rebuilt in single precision with 20 added and taken away, matching a
        // running sum rounded at that size rather than an exact multiple.
        level = level + 20.0f + 0.1f - 20.0f;
    }
}

TEST(PanelDrawing, TitlesOffKeepTheBoxTicksAndNumbers) {
    PlotState st = panel({.temp = 1});
    st.flag.title_flag = "OFF";
    const Drawn d = draw(st);
    // The box, grids, axis numbers, translation back and showpage each appear once even with
    // titles off.
    for (const char* line : {" % DRAW BOX", " gs .5 setlinewidth box gr",
                             " phgrid pvgrid shgrid svgrid", " %HORIZONTAL NUMBERS",
                             " %VERTICAL NUMBERS", "xpos1 neg ypos1  neg translate", " showpage"})
        EXPECT_EQ(count(d.lines, line), 1u) << line;
    for (const char* prefix :
         {" % GRID LABELS", " %PRINT PLOT INFO", " %DRAW BOTTOM LABEL", " %DRAW THE SCALE"})
        EXPECT_FALSE(holds(d.lines, prefix)) << prefix;
}

TEST(PanelDrawing, LandscapePagesGetTheStarLinesTwiceBeforePanelOne) {
    const std::string star = " %***********************************************";
    PlotState st = panel({.temp = 12});
    ASSERT_EQ(st.flag.orient, 'L');
    DrawingState ds;
    const Drawn first = draw(st, 1, ds);
    // Panel 1 of a landscape page starts with two star lines, the 21.59 cm shift and 90° turn, two
    // more star lines, then its own translation.
    const std::vector<std::string> head(first.lines.begin(), first.lines.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{star, star, " 21.59 cm 0 translate 0 0 m 90 rotate",
                                              star, star, "xpos1  ypos1  translate"}));
    const Drawn second = draw(st, 2, ds);
    // Later panels carry only one pair of star lines, with their translation third.
    EXPECT_EQ(count(second.lines, star), 2u);
    EXPECT_EQ(second.lines[2], "xpos2  ypos2  translate");
    EXPECT_EQ(count(second.lines, "xpos2  neg ypos2  neg translate"), 1u);
    EXPECT_EQ(count(first.lines, " showpage"), 0u);
    // showpage comes only after the last of the template's two panels.
    EXPECT_EQ(count(second.lines, " showpage"), 1u);
}

TEST(PanelDrawing, InformationLineAxisLabelsAndTitles) {
    PlotState st = panel({.temp = 7});
    // Words 1-3 give the date and words 4-6 and 10-12 the time range; I2 pads 3 and 4 as " 3" and
    // " 4".
    st.time.words = {9, 8, 23, 11, 57, 32, 9, 8, 23, 12, 3, 4};
    // Level index 3 is printed as Z= 1.50.
    st.lev.lev_index = 3;
    // The panel title stops at its first double blank, and its parentheses are escaped for
    // PostScript.
    st.size80.panel_title = fortran::fixed_text("Wind (m/s)  x", 80);
    st.titl.page_title = fortran::fixed_text("BILL  2009", 40);
    const Drawn d = draw(st, 4);
    for (const char* line : {
             "box_w box_h sp_horiz_text add 0 (Z=  1.50)4 1 text_pos",
             "0 box_h sp_horiz_text add 0 (09/08/23) 1 1 text_pos",
             "box_w 3 div  box_h sp_horiz_text add 0 (11:57:32-12: 3: 4) 2 1 text_pos",
             "box_w 3 div 2 mul box_h sp_horiz_text add 0 (Wind \\(m/s\\)) 2 1 text_pos",
             "box_w 2 div sp_horiz_text 2 mul num_ht add neg  0(X(KM)) 2 2 text_pos",
             "sp_vert_text 2 mul num_ht add neg box_h 2 div 90(Y(KM)) 2 1 text_pos",
             "sp_col 2 div neg box_h sp_horiz_text 2.5 mul add          label_ht add   0 (BILL) 2 "
             "1 "
             "text_pos",
             "15/Helvetica font",
         })
        EXPECT_EQ(count(d.lines, line), 1u) << line;
    // Panel 4 is drawn, so no bottom legends appear.
    EXPECT_FALSE(holds(d.lines, " %DRAW BOTTOM LABEL")) << "legends under panel 1 only";
}

TEST(PanelDrawing, HorizontalScaleLegendsOfPlotTypeThree) {
    PlotState st = panel({.temp = 1, .plot_type = 3});
    // A negative point skip is printed as it stands.
    st.skip.ptskip = -1;
    const Drawn d = draw(st);
    // Under a horizontal scale, each legend line's offset ends with the scale width and its
    // spacing.
    const std::string tail = " mul add scale_w add sp_scale add neg 0 (";
    EXPECT_EQ(count(d.lines, "0 sp_horiz_text 4 mul num_ht 1 mul add label_ht 2" + tail +
                                 "VECTOR:  U     V     CONTOUR:  SPEED) 1 3 text_pos"),
              1u);
    EXPECT_EQ(
        count(d.lines, "0 sp_horiz_text 5 mul num_ht 2 mul add label_ht 2" + tail +
                           "LATITUDE:    25 DEG   30 MIN   31 SEC  LONGITUDE:   -71 DEG  -15 MIN  "
                           "-12 SEC) 1 3 text_pos"),
        1u);
    EXPECT_EQ(count(d.lines, "0 sp_horiz_text 6 mul num_ht 3 mul add label_ht 2" + tail +
                                 "ORIGIN: ( 0.00, 0.00)) 1 3 text_pos"),
              1u);
    EXPECT_EQ(count(d.lines, "0 sp_horiz_text 7 mul num_ht  4 mul add label_ht 2" + tail +
                                 "EVERY -1 POINTS PLOTTED) 1 3 text_pos"),
              1u);
    EXPECT_EQ(count(d.lines,
                    "0 sp_horiz_text 8 mul num_ht 5 mul add label_ht 2 mul add scale_w add "
                    "sp_scale add  neg 0 (PLOT AIRCRAFT EVERY  0 SCANS) 1 3 text_pos"),
              1u);
}

TEST(PanelDrawing, VerticalScaleLegendsAndTheScanLineOfEveryScan) {
    // A vertical scale leaves the legend offsets without scale_w and sp_scale.
    PlotState st = panel({.temp = 1, .plot_type = 1, .scale_pos = "VER"});
    // Skip 2 is printed in a padded field.
    st.skip.ptskip = 2;
    // A plane increment of 1 is written as EVERY SCAN.
    st.skip.plane_inc = 1;
    const Drawn d = draw(st);
    EXPECT_EQ(count(d.lines,
                    "0 sp_horiz_text 3 mul num_ht add label_ht 1 mul add neg 0 (VECTOR:  U     V) "
                    "1 3 text_pos"),
              1u);
    EXPECT_EQ(count(d.lines,
                    "0 sp_horiz_text 6 mul num_ht add label_ht 4 mul add neg 0 (EVERY  2 POINTS "
                    "PLOTTED)                  1 3 text_pos"),
              1u);
    EXPECT_EQ(count(d.lines,
                    "0 sp_horiz_text 7 mul num_ht add label_ht 5 mul add neg 0 (PLOT AIRCRAFT "
                    "EVERY SCAN) 1 3 text_pos"),
              1u);
    EXPECT_FALSE(holds(d.lines, " %DRAW THE SCALE")) << "no fill, no scale";

    PlotState h = panel({.temp = 1, .plot_type = 1});
    h.skip.plane_inc = 1;
    // A lower-case z still draws the scan line.
    h.flag.fix_axis = 'z';
    const Drawn hd = draw(h);
    EXPECT_EQ(count(hd.lines,
                    "0 sp_horiz_text 7 mul num_ht 5 mul add label_ht 1 mul scale_w add sp_scale "
                    "add add neg 0 (PLOT AIRCRAFT EVERY SCAN) 1 3 text_pos"),
              1u);
}

TEST(PanelDrawing, AVerticalSectionHasNoScanLine) {
    PlotState st = panel({.temp = 1, .axis = 'Y'});
    const Drawn d = draw(st);
    EXPECT_TRUE(holds(d.lines,
                      "0 sp_horiz_text 5 mul num_ht 2 mul add label_ht 2 mul add scale_w add "
                      "sp_scale add neg 0 (LATITUDE:"));
    // No seventh-line offset means no scan line at all.
    EXPECT_FALSE(holds(d.lines, "0 sp_horiz_text 7 mul"));
    // A y section's vertical axis is labelled Z(KM).
    EXPECT_TRUE(holds(d.lines, "sp_vert_text 2 mul num_ht add neg box_h 2 div 90(Z(KM))"));
}

TEST(PanelDrawing, ScaleNumbersAsIntegersOrInF51) {
    PlotState st = panel({.temp = 1, .fill_beg = 10, .fill_end = 70, .fill_inc = 10});
    // (70 - 10) / 10 = 6 boxes.
    ASSERT_EQ(st.pltinfo.num_box, 6);
    const Drawn d = draw(st);
    // Only the five inner boundaries are numbered: box k gets 10 + 10k, from 20 to 60.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(
            count(d.lines, fortran::format(
                               "('scale_box_h ',I2,' mul sp_horiz_text 0 (',I3,') 2 1 text_pos')",
                               {k, 10 * (k + 1)})),
            1u)
            << k;
    // No number for the sixth box.
    EXPECT_FALSE(holds(d.lines, "scale_box_h  6 mul"));
    const std::vector<std::string> head{" %DRAW THE SCALE", "scale_posx scale_posy translate",
                                        "gsave 270 rotate DrawScale grestore", "10/Helvetica font"};
    const std::size_t at = index_of(d.lines, head[0]);
    ASSERT_LT(at + 4, d.lines.size());
    EXPECT_EQ(std::vector<std::string>(d.lines.begin() + static_cast<long>(at),
                                       d.lines.begin() + static_cast<long>(at) + 4),
              head);
    EXPECT_EQ(count(d.lines, "sp_vert_text neg scale_w 2 div neg 0 (m/s) 4 2 text_pos"), 1u);

    PlotState real = panel({.temp = 1, .scale_pos = "VER"});
    real.fill.fill_beg = 10;
    // A fractional increment switches the numbers to one decimal, as in " 12.5".
    real.fill.fill_inc = 2.5f;
    // Six boxes set by hand.
    real.pltinfo.num_box = 6;
    const Drawn r = draw(real);
    EXPECT_EQ(count(r.lines, "scale_w sp_vert_text add scale_box_h  1 mul 0 ( 12.5) 1 2 text_pos"),
              1u);
    EXPECT_EQ(count(r.lines, "scale_w sp_vert_text add scale_box_h  2 mul 0 ( 15.0) 1 2 text_pos"),
              1u);
    EXPECT_EQ(count(r.lines, "DrawScale"), 1u);
    EXPECT_EQ(count(r.lines, "scale_w 2 div scale_h sp_horiz_text add 0 (m/s)  2 1 text_pos"), 1u);

    PlotState listed = panel({.temp = 1});
    // A listed threshold set with three boxes.
    listed.non_unif_int = {1, 3, 0};
    listed.non_unif_r.fill_thr(1) = 5;
    listed.non_unif_r.fill_thr(2) = 12.7f;
    listed.non_unif_r.fill_thr(3) = -3.0f;
    listed.pltinfo.num_box = 3;
    listed.fill.num_fill = 3;
    const Drawn l = draw(listed);
    // Thresholds 2 and 3 are written as integers, 12.7 becoming 12.
    EXPECT_EQ(count(l.lines, "scale_box_h  1 mul sp_horiz_text 0 ( 12) 2 1 text_pos"), 1u)
        << "truncated";
    EXPECT_EQ(count(l.lines, "scale_box_h  2 mul sp_horiz_text 0 ( -3) 2 1 text_pos"), 1u);
}

TEST(PanelDrawing, ScaleTitlesTooLongAreReportedAndTheRestDrawn) {
    const struct {
        const char* title;
        const char* drawn;  // nullptr: reported
    } cases[] = {{"ABCDEFGHIJKL   ", "ABCDEFGHIJKL"},
                 {"               ", nullptr},
                 {"ABCDEFGHIJKLMN ", nullptr},
                 {"ABCDEFGHIJKLMNO", nullptr},
                 {"a(b  ", "a\\(b"}};
    for (const auto& c : cases) {
        PlotState st = panel({.temp = 1});
        st.titl.scale_title = c.title;
        const Drawn d = draw(st);
        EXPECT_EQ(d.out.find("  scale title too long!!\n") != std::string::npos, c.drawn == nullptr)
            << c.title;
        if (c.drawn != nullptr) {
            EXPECT_EQ(count(d.lines, std::string("sp_vert_text neg scale_w 2 div neg 0 (") +
                                         c.drawn + ") 4 2 text_pos"),
                      1u)
                << c.title;
        }
        // The scale's translation is undone whether or not the title was drawn.
        EXPECT_EQ(count(d.lines, "scale_posx neg scale_posy neg translate"), 1u) << c.title;
    }
}

TEST(PanelDrawing, TheCounterRunsOnAcrossPanels) {
    PlotState st = panel({.temp = 7, .plot_type = 3});
    DrawingState ds;
    std::vector<std::string> all;
    // The four panels of template 7 share one counter.
    for (int p = 1; p <= 4; ++p) {
        const Drawn d = draw(st, p, ds);
        all.insert(all.end(), d.lines.begin(), d.lines.end());
        // Each panel reads its planes again; here the offset is taken off.
        for (int j = 1; j <= st.conti.npts_y; ++j)
            for (int i = 1; i <= st.conti.npts_x; ++i) st.data(i, j, 3) -= 20;
    }
    // Two pairs for each of four panels, numbered 1 to 8 without a gap.
    expect_pairs(all, 1, 8);
    EXPECT_EQ(count(all, " showpage"), 1u);
}

TEST(PanelDrawing, RefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::function<void(PlotState&)> change;
        const char* message;
    } cases[] = {
        {"plot type 6", [](PlotState& s) { s.pltinfo.plot_type = 6; }, "\"#PLOT_TYPE\" is 6"},
        {"ptskip 0",
         [](PlotState& s) {
             s.pltinfo.plot_type = 3;
             s.skip.ptskip = 0;
         },
         "\"#PTSKIP\" is 0"},
        {"ticks",
         [](PlotState& s) {
             s.grid.pri_grid1 = 1;
             s.coord.horiz_end = 200;
         },
         "axis numbers with \"#PRI_GRID1\" 1"},
        {"font", [](PlotState& s) { s.font.font_title = 100; }, "\"#FONT_TITLE\" is 100"},
        {"arrow",
         [](PlotState& s) {
             s.pltinfo.plot_type = 1;
             s.vectors.arrow_hh = -12;
         },
         "\"#ARROW_HH\""},
        {"grid", [](PlotState& s) { s.conti.npts_x = 257; },
         "the contour grid of 257 x 101 points"},
    };
    for (const auto& c : cases) {
        PlotState st = panel({.temp = 1});
        c.change(st);
        PostScriptFile ps;
        ps.open_in_memory();
        std::ostringstream out;
        DrawOutput to{ps, out};
        DrawingState ds;
        try {
            writepsmain(st, 1, ds, to);
            ADD_FAILURE() << c.name << ": drawn";
        } catch (const PanelRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
        // A refused panel leaves the PostScript file empty.
        EXPECT_EQ(ps.text(), "") << c.name;
    }
}

TEST(PanelLegends, TextsUpToTheirBlanks) {
    // Text up to the first double blank; a leading double blank gives empty text.
    EXPECT_EQ(text_before_blank_pair("WindSpeed      "), "WindSpeed");
    EXPECT_EQ(text_before_blank_pair("  WindSpeed    "), "");
    // With no double blank, the result is empty.
    EXPECT_EQ(text_before_blank_pair("Wind Speed"), "");
    EXPECT_EQ(name_before_blank("SPEED          "), "SPEED");
    // With no blank at all, a name is empty.
    EXPECT_EQ(name_before_blank("ABCDEFGHIJKLMNO"), "");
    // Parentheses and backslashes are each escaped with a backslash.
    EXPECT_EQ(ps_string_contents("a(b)\\c"), "a\\(b\\)\\\\c");
}

}  // namespace
}  // namespace eyewall::fieldpainter
