/*
 * Tests check_sections, which refuses a panel whose values would overflow the fixed-width
 * PostScript fields or whose fill settings do not fit. check() runs it and keeps the message of a
 * thrown PanelRefused, so an empty refusal means the panel was accepted. Cases cover over-wide
 * fields, grey increment counts outside 4 to 10, and a colour switch other than Y or N. Tests
 * check the refusal text and the lines written to fort.200 and the error stream.
 */
#include "fieldpainter/section_checks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

struct Checked {
    std::string refusal;  // empty when accepted
    DiagnosticFile fort200{"fort.200"};
    std::string err;
};

// CheckOutput ties fort.200 and the error stream together; any exception other than PanelRefused
// escapes and fails the test.
Checked check(const PlotState& st) {
    Checked c;
    std::ostringstream err;
    CheckOutput to{c.fort200, err};
    try {
        check_sections(st, to);
    } catch (const PanelRefused& e) {
        c.refusal = e.what();
    }
    c.err = err.str();
    return c;
}

// Each case pairs an expected fragment of the refusal with panel settings and an optional change
// after layout. For example, x_beg -1000 gives a shift of 1000, past F6.2's 999.99. Also, fill_inc
// 0.9 over 0 to 90 makes 100 boxes, and fill_end 2 with fill_inc 5 leaves none.
TEST(SectionChecks, ValuesTooWideForTheirFieldsAreRefused) {
    struct Case {
        std::string refusal;
        PanelSpec panel;
        std::function<void(PlotState&)> change = nullptr;
    };
    const Case cases[] = {
        {"the horizontal origin shift, minus the window's begin (km) is 1000: beyond the "
         "PostScript "
         "field F6.2 (-99.99 to 999.99)",
         {.volume = {.x_beg = -1000, .x_end = 1000, .x_inc = 10}}},
        {"the vertical origin shift, minus the window's begin (km) is -100:",
         {.volume = {.y_beg = 100, .y_end = 200}}},
        {"the offset of the first horizontal tick (km) is 1000:",
         {},
         [](PlotState& st) { st.tick.tick_off1 = 1000; }},
        {"the offset of the first horizontal tick (km) is 999.996:",
         {},
         [](PlotState& st) { st.tick.tick_off1 = 999.996f; }},
        {"\"#PRI_GRID2\" is 100: beyond the PostScript field I2 (-9 to 99)",
         {},
         [](PlotState& st) { st.grid.pri_grid2 = 100; }},
        {"the number of colour-scale boxes is 100", {.color = 'N', .fill_inc = 0.9f}},
        {"the horizontal axis's cm per km is 1000: beyond the PostScript field F8.4",
         {},
         [](PlotState& st) { st.km.xkm = 1000; }},
        {"the box width (cm) is nan:", {}, [](PlotState& st) { st.page.box_w = std::nanf(""); }},
        {"no colour-scale box", {.fill_end = 2, .fill_inc = 5}},
    };
    // The fragment is found anywhere in the message, so most cases pin only its opening words.
    for (const Case& c : cases) {
        PlotState st = laid_out(c.panel);
        if (c.change) c.change(st);
        const Checked got = check(st);
        EXPECT_NE(got.refusal.find(c.refusal), std::string::npos)
            << "[" << got.refusal << "] lacks [" << c.refusal << "]";
    }
    // What fits passes: the worked page, a shift of -99.99, 999.99 km ticks.
    PlotState st = laid_out();
    // -99.99 and 999.99 are the exact limits of F6.2 and must pass. 999.996 is refused above,
    // because two decimals would print it as 1000.00.
    st.shift.shift_horiz = -99.99f;
    st.tick.tick_off1 = 999.99f;
    EXPECT_EQ(check(st).refusal, "");
    // 90 / 0.5 gives 180 fills, but plot type 1 writes no fill count, so nothing is refused.
    EXPECT_EQ(check(laid_out({.plot_type = 1, .color = 'N', .fill_inc = 0.5f})).refusal, "")
        << "plot type 1 writes no fill count";
}

TEST(SectionChecks, GreyCountsOutsideFourToTenAreRefusedWithTheirLines) {
    // 20 / 5 = 4 is the lower limit and passes; 17.5 / 5 = 3.5 is accepted because it rounds to 4.
    EXPECT_EQ(check(laid_out({.color = 'N', .fill_end = 20, .fill_inc = 5})).refusal, "");
    EXPECT_EQ(check(laid_out({.color = 'N', .fill_end = 17.5f, .fill_inc = 5})).refusal, "")
        << "3.5 rounds to 4";
    // 52.5 / 5 = 10.5 is refused, and the message shows the unrounded count.
    const Checked eleven = check(laid_out({.color = 'N', .fill_end = 52.5f, .fill_inc = 5}));
    EXPECT_NE(eleven.refusal.find("a grey table (\"#COLOR\" N) has 4 to 10 increments, not 10.5"),
              std::string::npos)
        << eleven.refusal;
    // The same two lines go to fort.200 and, newline-terminated, to the error stream.
    const std::vector<std::string> lines{" ERROR: NUMBER OF GRAY SCALE INCREMENTS MUST BE ",
                                         " BETWEEN 4 AND 10"};
    EXPECT_EQ(eleven.fort200.lines(), lines);
    EXPECT_EQ(eleven.err, lines[0] + "\n" + lines[1] + "\n");
}

TEST(SectionChecks, AColourSwitchNeitherYNorNIsRefusedUnlessThePlotHasNoFills) {
    // The message echoes the bad switch between "parameter:" and the dots; an unset switch (0)
    // shows as a blank there.
    const Checked x = check(laid_out({.color = 'x'}));
    EXPECT_NE(
        x.refusal.find("\"#COLOR\" must be Y (colour fills) or N (grey fills) for plot type 2"),
        std::string::npos);
    EXPECT_EQ(x.fort200.lines(), std::vector<std::string>{" ERROR..parameter: x.. must be Y or N"});
    EXPECT_EQ(x.err, " ERROR..parameter: x.. must be Y or N\n");
    const Checked unset = check(laid_out({.color = 0}));
    EXPECT_EQ(unset.fort200.lines(),
              std::vector<std::string>{" ERROR..parameter:  .. must be Y or N"});
    // Plot type 1 has no fills, so its colour switch is not checked.
    EXPECT_EQ(check(laid_out({.plot_type = 1, .color = 'x'})).refusal, "");
}

}  // namespace
}  // namespace eyewall::fieldpainter
