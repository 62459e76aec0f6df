/*
 * Tests the page layout step: the Layout fixture fills a PlotState with a template number, a plot
 * type, a fixed axis and fill settings, then calls assignvar twice, first with a volume (mode 0)
 * to read its description words and then with an empty VolumeId (mode 1) to lay out one panel. The
 * tests read back the page spaces, box sizes and corners, km-to-cm factors, legend heights and
 * axis names, and check the messages sent to the log, standard output and standard error. Unusable
 * settings must raise PanelRefused with the key in its message. Helpers such as calctick, calcmarg
 * and initializedata are also called directly.
 */
#include "fieldpainter/page_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "fieldpainter/tests/volume_fixtures.hpp"

namespace eyewall::fieldpainter {
namespace {

using testing::volume;
using testing::VolumeSpec;

// The layout of one panel with its reports captured.
struct Layout {
    // Panel state that both assignvar calls read and write; it carries over between calls, so a
    // second panel is laid out on top of the first one's settings.
    PlotState st;
    DiagnosticFile log{"fieldpainter.log"};
    std::ostringstream out, err;
    // Declared after log, out and err because members are built in declaration order, so the
    // streams it binds already exist.
    LayoutOutput report{log, out, err};

    // Colour is on and fills run to 90 in steps of 5, while unfilled contours run 30 to 65 in
    // steps of 5; the fill start is left unset here.
    Layout(int temp, int plot_type, char axis = 'Z') {
        st.temp = temp;
        st.pltinfo.plot_type = plot_type;
        st.flag.fix_axis = axis;
        st.flag.color = 'Y';
        st.fill.fill_end = 90, st.fill.fill_inc = 5;
        st.fill.nofill_beg = 30, st.fill.nofill_end = 65, st.fill.nofill_inc = 5;
    }
    // Mode 0 reads the volume's description words into st; it must come before page(), which lays
    // out from what this stored.
    void data(const VolumeId& id) { assignvar(st, id, 0, report, 1); }
    // Mode 1 lays out the given panel; an empty VolumeId is passed because this step reads nothing
    // from a volume.
    void page(int panel = 1) { assignvar(st, VolumeId{}, 1, report, panel); }
    void run(const VolumeId& id = volume()) {
        data(id);
        page();
    }
};

// Tolerance in centimetres for layout lengths.
constexpr float kCm = 1e-4f;

// Template 7 with fills: box_w_max is panel_w less 1.95 cm (9.42 - 7.47), and the same goes for
// the height.
TEST(PageLayout, TwoByTwoPageOfHorizontalPlanes) {
    Layout l(7, 2);
    l.run();
    const auto& p = l.st.page;
    EXPECT_NEAR(p.left_space, 0.75f, kCm);
    EXPECT_NEAR(p.top_space, 1.125f, kCm);
    EXPECT_NEAR(p.bottom_space, 5.2f, kCm);
    EXPECT_NEAR(p.scale_space_r, 0.0f, kCm);
    EXPECT_NEAR(p.panel_w, 9.42f, kCm);
    EXPECT_NEAR(p.panel_h, 9.8075f, kCm);
    EXPECT_NEAR(p.box_w_max, 7.47f, kCm);
    EXPECT_NEAR(p.box_h_max, 7.8575f, kCm);
    // The window is 100 km wide: 7.47 cm / 100 km = 0.0747 cm per km, which is the same on both
    // axes.
    EXPECT_NEAR(l.st.km.xkm, 0.0747f, 1e-6f);
    EXPECT_NEAR(l.st.km.ykm, 0.0747f, 1e-6f);
    EXPECT_FLOAT_EQ(l.st.km.zkm, 0.0f);
    EXPECT_NEAR(p.box_w, 7.47f, kCm);
    // Equal scales make the narrower room, box_w_max, decide both sides, so box_h is 7.47 rather
    // than 7.8575.
    EXPECT_NEAR(p.box_h, 7.47f, kCm);
    EXPECT_NEAR(l.st.pos.xpos1, 2.10f, kCm);
    EXPECT_NEAR(l.st.pos.ypos1, 6.90f, kCm);
    EXPECT_FLOAT_EQ(l.st.shift.shift_horiz, 50.0f);
    EXPECT_FLOAT_EQ(l.st.shift.shift_vert, 50.0f);
    EXPECT_FLOAT_EQ(l.st.tick.tick_off1, 0.0f);
    EXPECT_FLOAT_EQ(l.st.tick.tick_off2, 0.0f);
    EXPECT_EQ(l.st.flag.orient, 'P');
    EXPECT_EQ(l.st.flag.horiz_axis, 'X');
    EXPECT_EQ(l.st.flag.vert_axis, 'Y');
    EXPECT_EQ(l.st.str.horiz_unit, "xkm");
    EXPECT_EQ(l.st.str.vert_unit, "ykm");
    EXPECT_EQ(l.st.str.boxname(1), "xpos1 ");
    EXPECT_EQ(l.st.str.boxname(20), "ypos10");
    // Fill boxes: (90 - 0) / 5 = 18; unfilled contours: (65 - 30) / 5 = 7.
    EXPECT_EQ(l.st.pltinfo.num_box, 18);
    EXPECT_FLOAT_EQ(l.st.fill.num_fill, 18.0f);
    EXPECT_FLOAT_EQ(l.st.fill.num_nofill, 7.0f);
    EXPECT_FLOAT_EQ(l.st.coord.horiz_num, 101.0f);
    EXPECT_FLOAT_EQ(l.st.vectors.vec_scale, 0.25f);
    EXPECT_NEAR(l.st.box.label_ht, 0.25f, 1e-6f);
    EXPECT_NEAR(l.st.box.title_ht, 0.375f, 1e-6f);
    // Height room over width is 7.8575 / 7.47, about 1.05, so no stretch has to be clamped and
    // nothing is logged.
    EXPECT_TRUE(l.log.lines().empty()) << "room 1.05: no stretch message";
    EXPECT_EQ(l.out.str(), "");
}

TEST(PageLayout, TemplatesShapeThePage) {
    Layout landscape(12, 2);
    landscape.run();
    // Template 12 turns the sheet to landscape.
    EXPECT_FLOAT_EQ(landscape.st.page.page_w, 27.94f);
    EXPECT_FLOAT_EQ(landscape.st.page.page_h, 21.59f);
    EXPECT_EQ(landscape.st.flag.orient, 'L');
    // Template 12: two columns, one row, the box centred on the landscape sheet (5.47 cm up)
    // but for its legend lines: under a horizontal scale the fourth line's top lies
    // 7 sp_horiz_text + 4 num_ht + 2 label_ht + scale_w + sp_scale = 6.05 cm below the box,
    // and the line needs its height and a text spacing beneath it.
    EXPECT_NEAR(landscape.st.pos.ypos1, 6.05f + 0.25f + 0.5f, kCm);
    // Centring alone would put the box about 5.47 cm up, below the 6.8 cm the legend lines need,
    // so the box is raised.
    EXPECT_GT(21.59f / 2 - landscape.st.page.box_h / 2, 5.4f);
    Layout untitled(12, 2);
    untitled.st.flag.title_flag = "OFF";
    untitled.run();
    // With titles off there are no legend lines, so the box stays centred.
    EXPECT_NEAR(untitled.st.pos.ypos1, 21.59f / 2 - untitled.st.page.box_h / 2, kCm)
        << "no legend lines";

    Layout portrait(7, 2);
    // A landscape sheet is set by hand; template 7 puts it back to portrait width.
    portrait.st.page.page_w = 27.94f, portrait.st.page.page_h = 21.59f;
    portrait.run();
    EXPECT_FLOAT_EQ(portrait.st.page.page_w, 21.59f);

    Layout one(1, 1);
    one.run();
    // Template 1 centres its one box across the width.
    EXPECT_NEAR(one.st.pos.xpos1, 21.59f / 2 - one.st.page.box_w / 2, kCm);
    // Five legend lines (vectors: a = 2, c = 1; a page of vectors alone defines scale_w and
    // sp_scale as 0): the last one's top 7 sp_horiz_text + 5 num_ht + label_ht = 4.75 cm
    // below the box, which stands 5.28 cm up when centred.
    EXPECT_NEAR(one.st.pos.ypos1, 4.75f + 0.25f + 0.5f, kCm);
    Layout vertical(11, 2);
    vertical.st.flag.scale_pos = "VER";
    vertical.run();
    // 3 + 0.2 + 1 + 0.25 + 0.5 = 4.95 cm.
    EXPECT_NEAR(vertical.st.pos.ypos1, 6 * 0.5f + 0.2f + 4 * 0.25f + 0.25f + 0.5f, kCm)
        << "beside a vertical scale the fourth line's top lies 6 sp_horiz_text + num_ht + "
           "4 label_ht below the box";
    Layout two_rows(2, 1);
    two_rows.run();
    // Template 2 places the corner 1.0 + bottom_space + 0.2 + 0.5 cm up instead of centring the
    // box and raising it for legends.
    EXPECT_NEAR(two_rows.st.pos.ypos1, 1.0f + two_rows.st.page.bottom_space + 0.2f + 0.5f, kCm)
        << "the other templates keep their bottom space";
    // 3.25 cm against 5.2 cm for fills in test one: 1.95 cm less with no scale below the box.
    EXPECT_NEAR(one.st.page.bottom_space, 3.25f, kCm) << "plot type 1 has no colour scale";
}

TEST(PageLayout, EveryBoxOfARowStandsAsHighAsTheFirst) {
    // Template 12's two panels of different plot types: the legend lines under the first
    // box decide how far the row is raised, and the second box stands as high, also where
    // beside a vertical scale a panel of fills has a narrower (and so lower) box than one of
    // vectors alone.
    struct Case {
        int first, second;  // plot types
        std::string scale_pos;
        float raised;  // the first box's corner, cm (0: centred on the sheet)
    };
    const Case cases[] = {
        // vectors (five legend lines, no scale) beside speed
        {1, 2, "HOR", 4.75f + 0.25f + 0.5f},
        // speed (four lines and the horizontal scale) beside vectors: 7 sp_horiz_text +
        // 4 num_ht + 2 label_ht + scale_w + sp_scale below the box
        {2, 1, "HOR", 6.05f + 0.25f + 0.5f},
        // vectors beside speed and its vertical scale: the fifth legend line's top
        // 7 sp_horiz_text + num_ht + 5 label_ht = 4.95 cm below the box; the speed's box,
        // narrower for the scale beside it, stands lower when centred
        {1, 2, "VER", 4.95f + 0.25f + 0.5f},
        // speed beside vectors: four legend lines, the row centred
        {2, 1, "VER", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " beside " + std::to_string(c.second) + ", " +
                     c.scale_pos);
        Layout l(12, c.first);
        l.st.flag.scale_pos = c.scale_pos;
        l.run();
        // The first panel's corner height and box height, to compare with the second panel laid
        // out on the same state.
        const float first = l.st.pos.ypos1;
        const float box_h = l.st.page.box_h;
        const float centred = 21.59f / 2 - box_h / 2;
        EXPECT_NEAR(first, c.raised > 0 ? c.raised : centred, kCm);
        EXPECT_GE(first, centred - kCm) << "no lower than centred";
        // The same state is re-read with the second plot type and laid out as panel 2, so the row
        // height kept from panel 1 must hold.
        l.st.pltinfo.plot_type = c.second;
        l.data(volume());
        l.page(2);
        if (c.scale_pos == "VER") {
            // Only beside a vertical scale do the two plot types give boxes of different heights.
            EXPECT_GT(std::fabs(l.st.page.box_h - box_h), 0.1f) << "boxes of two sizes";
        }
        EXPECT_NEAR(l.st.pos.ypos1, first, kCm);
        EXPECT_EQ(l.err.str(), "");
    }
}

// The right-hand scale space exists only when the plot type draws a colour scale.
TEST(PageLayout, VerticalScaleRoomOnlyWithAScale) {
    Layout vectors(7, 1);
    vectors.st.flag.scale_pos = "VER";
    vectors.run();
    EXPECT_FLOAT_EQ(vectors.st.page.scale_space_r, 0.0f);
    Layout fills(7, 2);
    // A lower-case position is accepted as vertical.
    fills.st.flag.scale_pos = "ver";
    fills.run();
    // 0.2 + 0.5 + 0.75 + 0.5 = 1.95 cm to the right, and the bottom space shrinks by the same 1.95
    // cm (5.2 to 3.25).
    EXPECT_NEAR(fills.st.page.scale_space_r, 0.2f + 0.5f + 0.75f + 0.5f, kCm);
    EXPECT_NEAR(fills.st.page.bottom_space, 3.25f, kCm);
}

TEST(PageLayout, StretchFactorsAreClampedOrResetAndReported) {
    {
        SCOPED_TRACE("equal scales: the vertical clamp reports 1.00 on standard output");
        Layout l(1, 1);
        l.run();
        // Sets a window whose km match the box's cm on both axes, then clears the log and lays out
        // again so that only this pass's messages are seen.
        l.st.coord.horiz_beg = 0, l.st.coord.horiz_end = l.st.page.box_w_max;
        l.st.coord.vert_beg = 0, l.st.coord.vert_end = l.st.page.box_h_max;
        l.log = DiagnosticFile("fieldpainter.log");
        l.page();
        EXPECT_EQ(l.log.lines(), std::vector<std::string>{
                                     " WARNING:  VERTICAL STRETCH FACTOR EXEEDS SIZE OF BOX"});
        // The reset notice goes to standard output here, while the warning goes to the log.
        EXPECT_EQ(l.out.str(), "SETTING VERTICAL STRETCH FACTOR TO 1.00\n");
    }
    {
        SCOPED_TRACE("the horizontal axis limits: a horizontal stretch is reset");
        Layout l(1, 1);
        // With equal-scale room already on the horizontal side, a stretch of 2 cannot fit and is
        // put back to 1, and both lines go to the log.
        l.st.stretch.stretch_horiz = 2.0f;
        l.run();
        EXPECT_FLOAT_EQ(l.st.stretch.stretch_horiz, 1.0f);
        EXPECT_EQ(l.log.lines(), (std::vector<std::string>{
                                     " WARNING:  HORIZONTAL STRETCH FACTOR EXEEDS SIZE OF BOX",
                                     "SETTING HORIZONTAL STRETCH FACTOR TO 1.00"}));
    }
    {
        SCOPED_TRACE("the vertical axis limits: a horizontal stretch beyond the box is clamped");
        Layout l(1, 1);
        l.st.stretch.stretch_horiz = 10.0f;
        l.data(volume({.x_beg = 0, .x_end = 10, .y_beg = 0, .y_end = 100}));
        l.page();
        // A 10 x 100 km window: ykm is box_h_max / 100, so the width at equal scale is 10 × ykm,
        // and the widest stretch that fits is box_w_max over that.
        const float room = l.st.page.box_w_max / (10.0f * (l.st.page.box_h_max / 100.0f));
        EXPECT_FLOAT_EQ(l.st.stretch.stretch_horiz, room);
        // The clamped stretch multiplies the horizontal scale.
        EXPECT_FLOAT_EQ(l.st.km.xkm, l.st.km.ykm * room);
        ASSERT_EQ(l.log.lines().size(), 2u);
        EXPECT_EQ(l.log.lines()[1], "SETTING HORIZONTAL STRETCH FACTOR TO 8.65");
    }
    {
        SCOPED_TRACE("a reset reported after a clamp of the same pass overrides it");
        Layout l(1, 1);
        // Both stretches are too large; the log ends with only the vertical reset lines, which
        // take the place of the horizontal clamp's report.
        l.st.stretch.stretch_horiz = 10.0f, l.st.stretch.stretch_vert = 2.0f;
        l.data(volume({.x_beg = 0, .x_end = 10, .y_beg = 0, .y_end = 100}));
        l.page();
        EXPECT_EQ(l.log.lines(),
                  (std::vector<std::string>{" WARNING:  VERTICAL STRETCH FACTOR EXEEDS SIZE OF BOX",
                                            "SETTING VERTICAL STRETCH FACTOR TO 1.00"}));
    }
}

TEST(PageLayout, TickOffsets) {
    struct Case {
        float begin;
        int interval;
        float first_tick, first_whole;
    };
    // first_tick is the distance from begin up to the next multiple of interval (or 0 when begin
    // is one): 12.5 by 10 goes to 20, giving 7.5; -12.5 goes to -10, giving 2.5; 7 by 25 gives 18.
    const Case cases[] = {
        {12.5f, 10, 7.5f, 0.5f},
        {-50, 10, 0, 0},
        {-12.5f, 10, 2.5f, 1.5f},
        {0, 10, 0, 0},
        {3, 5, 2, 0},
        {-3, 5, 3, 0},
        {12.25f, 1, 0.75f, 0.75f},
        {7, 25, 18, 0},
    };
    for (const Case& c : cases) {
        const TickOffsets t = calctick(c.begin, c.interval);
        EXPECT_FLOAT_EQ(t.first_tick, c.first_tick) << c.begin << " by " << c.interval;
        EXPECT_FLOAT_EQ(t.first_whole, c.first_whole) << c.begin << " by " << c.interval;
    }
    // Beyond single precision's whole numbers the search still ends.
    const TickOffsets far = calctick(3.0e9f, 7);
    EXPECT_GE(far.first_tick, 0.0f);
    EXPECT_LT(far.first_tick, 7.0f);
}

TEST(PageLayout, DescriptionWordsBecomeOriginTimesScanModeAndWindow) {
    Layout l(1, 2);
    VolumeId id = volume({.z_beg = 1.0f, .z_inc = 0.25f, .levels = 9});
    // The volume's levels run from 1 km in 0.25 km steps, 9 of them, so 1 to 3 km.
    l.data(id);
    EXPECT_EQ(l.st.orig.lat_deg, 25);
    EXPECT_EQ(l.st.orig.lat_min, 30);
    EXPECT_EQ(l.st.orig.lat_sec, 31) << "3060 x 0.01 rounds to 31";
    EXPECT_EQ(l.st.orig.lon_sec, -12);
    EXPECT_EQ(l.st.orig.orig_ang, 5760);
    EXPECT_EQ(l.st.time(4), 11);
    EXPECT_EQ(l.st.time(12), 4);
    EXPECT_EQ(l.st.scanmode, "AIR");
    EXPECT_FLOAT_EQ(l.st.coord.fix_beg, 1.0f);
    EXPECT_FLOAT_EQ(l.st.coord.fix_end, 3.0f);
    EXPECT_FLOAT_EQ(l.st.coord.fix_num, 9.0f);
    // Contour values are in metres: -50 km gives -50000, and 1 km spacing gives 1000.
    EXPECT_FLOAT_EQ(l.st.contr.box_xmin, -50000.0f);
    EXPECT_FLOAT_EQ(l.st.contr.step_y, 1000.0f);
    EXPECT_EQ(l.st.conti.npts_x, 101);

    // The negated word gives a negated second: -31.
    id(35) = -3060;
    // The scan mode is packed two upper-case characters to a word in words 16 and 17.
    id(16) = upper_chars('C', 'O'), id(17) = upper_chars('P', 'L');
    // Lower case is accepted; a y section fixes y, so y's window becomes the fixed range and z
    // becomes the vertical axis.
    l.st.flag.fix_axis = 'y';
    l.data(id);
    EXPECT_EQ(l.st.orig.lat_sec, -31);
    EXPECT_EQ(l.st.scanmode, "COP");
    EXPECT_FLOAT_EQ(l.st.coord.vert_beg, 1.0f) << "a y section is drawn against z";
    EXPECT_FLOAT_EQ(l.st.coord.vert_inc, 0.25f);
    EXPECT_FLOAT_EQ(l.st.coord.fix_beg, -50.0f);
    EXPECT_FLOAT_EQ(l.st.contr.box_ymin, 1000.0f);
    // 0.25 km level spacing becomes 250 m along the contour grid's vertical.
    EXPECT_FLOAT_EQ(l.st.contr.step_y, 250.0f);
    EXPECT_EQ(l.st.conti.npts_y, 9);

    id(16) = upper_chars('C', 'R'), id(17) = upper_chars('T', ' ');
    l.st.flag.fix_axis = 'X';
    l.data(id);
    EXPECT_EQ(l.st.scanmode, "CRT");
    EXPECT_FLOAT_EQ(l.st.coord.horiz_beg, -50.0f) << "an x section is drawn against y";
    EXPECT_FLOAT_EQ(l.st.coord.vert_end, 3.0f);
    EXPECT_FLOAT_EQ(l.st.coord.horiz_orig, -50.0f);

    // The word no longer spells a known mode.
    id(16) = upper_chars('X', 'X');
    l.data(id);
    EXPECT_EQ(l.st.scanmode, "CRT") << "an unknown scan mode leaves the earlier one";
}

TEST(PageLayout, ColourBoxes) {
    Layout uniform(1, 2);
    // (37.5 - 0) / 5 = 7.5 intervals, kept as a fraction in num_fill.
    uniform.st.fill.fill_beg = 0, uniform.st.fill.fill_end = 37.5f, uniform.st.fill.fill_inc = 5;
    uniform.run();
    EXPECT_EQ(uniform.st.pltinfo.num_box, 8) << "7.5 rounds to 8";
    EXPECT_FLOAT_EQ(uniform.st.fill.num_fill, 7.5f);

    Layout listed(1, 2);
    // A listed interval set: the box and fill counts come from its second entry and the unfilled
    // count from its third.
    listed.st.non_unif_int = {1, 5, 3};
    listed.run();
    EXPECT_EQ(listed.st.pltinfo.num_box, 5);
    EXPECT_FLOAT_EQ(listed.st.fill.num_fill, 5.0f);
    EXPECT_FLOAT_EQ(listed.st.fill.num_nofill, 3.0f);

    Layout grey(1, 2);
    grey.st.flag.color = 'N';
    // (90 - 0) / 2 = 45 boxes.
    grey.st.fill.fill_inc = 2;
    grey.run();
    EXPECT_EQ(grey.st.pltinfo.num_box, 45) << "grey fills are not checked here";

    Layout colour(1, 2);
    colour.st.fill.fill_inc = 2;
    colour.data(volume());
    try {
        // With colour on, 45 intervals exceed the limit, so the page step reports the error and
        // then throws.
        colour.page();
        ADD_FAILURE() << "45 colour intervals were accepted";
    } catch (const PanelRefused& e) {
        EXPECT_NE(std::string(e.what()).find("45 colour intervals"), std::string::npos) << e.what();
    }
    const std::vector<std::string> lines{" ERROR!  TOO MANY CONTOUR INCREMENTS",
                                         " MUST BE LESS THAN 42!"};
    EXPECT_EQ(colour.log.lines(), lines);
    // The same two error lines go to both the log and standard error.
    EXPECT_EQ(colour.err.str(), lines[0] + "\n" + lines[1] + "\n");
}

TEST(PageLayout, UnusableSettingsAreRefusedNamingTheKey) {
    struct Case {
        std::string message;
        std::function<void(PlotState&)> change;
        // Fills by default; the other plot types are used where the key belongs to them.
        int plot_type = 2;
    };
    const Case cases[] = {
        {"\"#PRI_GRID1\" is 0", [](PlotState& st) { st.grid.pri_grid1 = 0; }},
        {"\"#PRI_GRID2\" is -5", [](PlotState& st) { st.grid.pri_grid2 = -5; }},
        {"\"#SEC_GRID2\" is 0", [](PlotState& st) { st.grid.sec_grid2 = 0; }},
        {"horizontal window 10 .. 10 km (#HORIZ_BEG .. #HORIZ_END",
         [](PlotState& st) { st.coord.horiz_beg = st.coord.horiz_end = 10; }},
        {"vertical window 5 .. -5 km",
         [](PlotState& st) { st.coord.vert_beg = 5, st.coord.vert_end = -5; }},
        {"the horizontal grid spacing is 0", [](PlotState& st) { st.coord.horiz_inc = 0; }},
        {"\"#FILL_INC\" is 0", [](PlotState& st) { st.fill.fill_inc = 0; }},
        {"\"#NOFILL_INC\" is 0", [](PlotState& st) { st.fill.nofill_inc = 0; }, 4},
        {"\"#VEC_SPEED\" is 0", [](PlotState& st) { st.vectors.vec_speed = 0; }, 3},
    };
    for (const Case& c : cases) {
        Layout l(7, c.plot_type);
        l.data(volume());
        // The setting is changed after the data step, so the refusal must come from the page step.
        c.change(l.st);
        try {
            l.page();
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const PanelRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // What a plot does not use is not refused.
    Layout vectors(7, 1);
    vectors.st.fill.fill_inc = 0, vectors.st.fill.nofill_inc = 0;
    vectors.run();
    EXPECT_EQ(vectors.st.pltinfo.num_box, 0);
    Layout fills(7, 2);
    // With fills on, a zero unfilled increment and vector speed are ignored, and num_nofill stays
    // 0.
    fills.st.flag.fill_flag = 'Y';
    fills.st.fill.nofill_inc = 0, fills.st.vectors.vec_speed = 0;
    fills.run();
    EXPECT_FLOAT_EQ(fills.st.fill.num_nofill, 0.0f);
}

TEST(PageLayout, HelpersThatNoStepCalls) {
    Layout l(3, 2);
    l.st.flag.scale_pos = "ver";
    l.run();
    const float r = l.st.page.r_marg;
    // Called again on a laid-out state, calcmarg adds the 1.95 cm vertical scale space to r_marg
    // once more.
    calcmarg(l.st);
    EXPECT_NEAR(l.st.page.r_marg, r + 0.2f + 0.5f + 0.75f + 0.5f, kCm);

    calcscaledim(l.st);
    // calcscaledim leaves the position in upper case.
    EXPECT_EQ(l.st.flag.scale_pos, "VER");
    // One row pitch is box_h + 2.5 cm, so a scale spanning three boxes adds two gaps of 2.5 cm.
    const float pitch = l.st.page.box_h + 2 * 0.5f + 2 * 0.25f + 1.0f;
    EXPECT_NEAR(l.st.box.scale_h, 3 * l.st.page.box_h + 2 * (pitch - l.st.page.box_h), kCm);

    l.st.flag.level_flag = 'L';
    // Levels 1 to 10 in steps of 3: 1, 4, 7, 10, which gives 4 panels.
    l.st.lev = {1, 10, 3, 0};
    calcnumplot(l.st);
    EXPECT_EQ(l.st.pltinfo.num_panels, 4);

    l.st.plt(2) = 2.6f;
    l.st.flag.fix_axis = 'Z';
    calclevel(l.st, volume(), 2);
    EXPECT_EQ(l.st.lev.lev_index, 5);

    std::ostringstream out;
    l.st.flag.fix_axis = 'x';
    caca(l.st, out);
    EXPECT_EQ(out.str(), " ?\n");
    EXPECT_EQ(l.st.flag.horiz_axis, 'Y');

    l.st.conti.npts_x = 3, l.st.conti.npts_y = 2;
    l.st.coord.horiz_num = 5, l.st.coord.vert_num = 4;
    // A point inside the 3 x 2 contour grid.
    l.st.data(3, 2, 1) = 7;
    initializedata(l.st, 0);
    EXPECT_FLOAT_EQ(l.st.data(3, 2, 1), 7.0f);
    // Points outside the contour grid but inside the 5 x 4 axis grid are set to -999, along i and
    // along j.
    EXPECT_FLOAT_EQ(l.st.data(4, 1, 2), -999.0f);
    EXPECT_FLOAT_EQ(l.st.data(1, 3, 4), -999.0f);
    // Points outside the axis grid are left unchanged.
    EXPECT_FLOAT_EQ(l.st.data(6, 1, 1), 0.0f);
    initializedata(l.st, 1);
    // Mode 1 clears the contour step.
    EXPECT_FLOAT_EQ(l.st.contr.step_x, 0.0f);
}

}  // namespace
}  // namespace eyewall::fieldpainter
