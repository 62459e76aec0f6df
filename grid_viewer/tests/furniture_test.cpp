// The colour scale, frame and caption as drawing steps.
#include "grid_viewer/furniture.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/slice_values.hpp"
#include "grid_viewer/tests/grid_files.hpp"
#include "grid_viewer/window_controls.hpp"

namespace eyewall::grid_viewer {
namespace {

// A font of 8-pixel characters, ascent 12, descent 3.
FontMetrics fixed_font() {
    return FontMetrics{12, 3, [](std::string_view s) { return static_cast<int>(8 * s.size()); }};
}

std::vector<Text> texts(const DrawList& steps) {
    std::vector<Text> out;
    for (const DrawStep& s : steps)
        if (const auto* t = std::get_if<Text>(&s)) out.push_back(*t);
    return out;
}

std::vector<std::string> strings(const DrawList& steps) {
    std::vector<std::string> out;
    for (const Text& t : texts(steps)) out.push_back(t.text);
    return out;
}

using fixtures::framed_state;

// ---------------------------------------------------------------- colour scale

TEST(ColorScale, BandLabelsOfTheDefaultScales) {
    chitra flic = framed_state();
    const std::vector<std::string> dbz = strings(ColorScale(flic, fixed_font()));
    ASSERT_EQ(dbz.size(), 17u);
    EXPECT_EQ(dbz[0], "dBZ");
    const char* expected[] = {"0 - 3",   "4 - 7",   "8 - 11",  "12 - 16", "17 - 20", "21 - 24",
                              "25 - 28", "29 - 33", "34 - 37", "38 - 41", "42 - 45", "46 - 50",
                              "51 - 54", "55 - 58", "59 - 63", "64 - 67"};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dbz[static_cast<std::size_t>(i) + 1], std::string(expected[i]) + "\n");

    flic.var_type = kVerticalWind;
    const std::vector<std::string> w = strings(ColorScale(flic, fixed_font()));
    EXPECT_EQ(w[0], "m/s");
    EXPECT_EQ(w[1], "-15 - -14\n");
    EXPECT_EQ(w[8], "-1 - 0\n");
    EXPECT_EQ(w[9], "1 - 2\n");
    EXPECT_EQ(w[16], "15 - 16\n");
}

TEST(ColorScale, BoxesStackUpFromThePictureBottomInColourOrder) {
    const chitra flic = framed_state();
    const DrawList steps = ColorScale(flic, fixed_font());
    std::vector<FillBox> boxes;
    for (const DrawStep& s : steps)
        if (const auto* b = std::get_if<FillBox>(&s)) boxes.push_back(*b);
    ASSERT_EQ(boxes.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const FillBox& b = boxes[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.colour, i);
        EXPECT_EQ(b.x, 64 + 600 + 10);
        EXPECT_EQ(b.y, 700 - (45 + (i + 1) * 22));
        EXPECT_EQ(b.width, 13);
        EXPECT_EQ(b.height, 22);
    }
    // The labels sit on each box's bottom edge, right of the boxes.
    const std::vector<Text> t = texts(steps);
    EXPECT_EQ(t[1].x, 64 + 600 + 25);
    EXPECT_EQ(t[1].y, 700 - 45);
    EXPECT_EQ(t[16].y, 700 - 45 - 15 * 22);
}

// A scale typed with its maximum equal to its minimum, or not a number, still labels.
TEST(ColorScale, DegenerateScalesStillLabel) {
    chitra flic = framed_state();
    flic.var_scale[1] = {10.0f, 10.0f};
    EXPECT_EQ(strings(ColorScale(flic, fixed_font()))[2], "10 - 9\n");
    flic.var_scale[1] = {NAN, 5.0f};
    EXPECT_EQ(strings(ColorScale(flic, fixed_font()))[2], "0 - 0\n");
}

// ---------------------------------------------------------------- caption

TEST(Caption, TimesAndSlices) {
    chitra flic = framed_state();
    flic.head.FLTNAME = "090823H1";
    flic.head.STMNAME = "BILL        ";
    flic.head.STIME = 45296.0f;
    flic.head.ETIME_ = 90000.0f;
    flic.head.SX = 2.0f;
    flic.head.SY = 1.5f;
    flic.head.SZ = 0.5f;
    flic.head.ZZ = 0.25f;
    flic.level = 3;
    EXPECT_EQ(caption_times(flic.head), "12:34:56 - 25:00:00 UTC");
    struct Case {
        std::int32_t orientation;
        const char* text;
    };
    flic.x_beg = 1;
    flic.y_beg = 2.5f;
    flic.x_end = 30;
    flic.y_end = 4;
    for (const Case c :
         {Case{kXY, "XY Slice at Z = 1.8 km\n"}, Case{kXZ, "XZ Slice at Y = 4.5 km\n"},
          Case{kYZ, "YZ Slice at X = 6.0 km\n"}, Case{kRZ, "RZ Slice\n"},
          Case{kAZZ, "Az-Z Slice at 3.0 km radius\n"},
          Case{kARB, "Slice from (1.0, 2.5) to (30.0, 4.0)\n"}}) {
        flic.orientation = c.orientation;
        EXPECT_EQ(slice_caption(flic), c.text);
    }
    flic.orientation = kXY;
    flic.var_type = kTangentialWind;
    const std::vector<Text> t = texts(Caption(flic, fixed_font()));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, "090823H1 BILL         12:34:56 - 25:00:00 UTC\n");
    EXPECT_EQ(t[0].x, 64);
    EXPECT_EQ(t[0].y, 700 - (45 + 610 + 12 + 6));
    EXPECT_EQ(t[1].text, "Tangential Wind Speed \n");
    EXPECT_EQ(t[1].y, 700 - (45 + 610 + 3));
    // Right-aligned on the picture's right edge.
    EXPECT_EQ(t[2].x + 8 * static_cast<int>(t[2].text.size()), 64 + 600);
}

// The XZ row and the YZ column are given where the axes put them, counting from the file's
// origin (XZ, YZ): for every labelled tick of the horizontal slice's axes, the slice through
// the row (column) under it is captioned and labelled with the tick's value.
TEST(Caption, VerticalSlicesLieWhereTheAxesPutThem) {
    hdr h = fixtures::make_header("WIND", 31, 21, 2);
    h.SX = h.SY = 1.0f;  // XZ = 10, YZ = 6: ticks every 15 km from -10 and from -6
    chitra flic = fixtures::loaded_state(
        h, [](std::int32_t, std::int32_t, std::int32_t) { return fixtures::Words{}; });
    const FontMetrics font = fixed_font();
    const DrawList steps = Grid(flic, font);
    const int bottom = flic.height - flic.pic_bottom;
    int rows = 0, columns = 0;
    for (const Text& t : texts(steps)) {
        const bool vertical = t.text.back() == '\n';
        const int value = std::stoi(t.text);
        // The pixel of the tick: a row of points up the vertical axis, a column across.
        const int offset = vertical ? bottom - (t.y - font.ascent / 2)
                                    : t.x + font.width(t.text) / 2 - flic.pic_left;
        ASSERT_EQ(offset % flic.nzx, 0) << t.text;
        chitra slice = flic;
        slice.orientation = vertical ? kXZ : kYZ;
        slice.level = offset / flic.nzx;
        const std::string km = cformat("%.1f km", static_cast<double>(value));
        EXPECT_EQ(slice_caption(slice),
                  (vertical ? "XZ Slice at Y = " : "YZ Slice at X = ") + km + "\n");
        EXPECT_EQ(level_label(slice), km + " ");
        ++(vertical ? rows : columns);
    }
    EXPECT_EQ(rows, 2);     // -6, 9
    EXPECT_EQ(columns, 3);  // -10, 5, 20
}

TEST(Caption, ShiftAndMotionLines) {
    chitra flic = framed_state();
    flic.shift_center = 1;
    flic.cen_shift = {2.5f, -1.0f};
    flic.remove_motion = 1;
    flic.storm_uv = {3.0f, 4.25f};
    const std::vector<Text> t = texts(Caption(flic, fixed_font()));
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[3].text, "Center shifted 2.5, -1.0 km\n");
    EXPECT_EQ(t[3].x, 64 + 300);
    EXPECT_EQ(t[3].y, t[0].y);
    EXPECT_EQ(t[4].text, "Removed 3.0, 4.2 m/s\n");
    EXPECT_EQ(t[4].y, 700 - (45 + 610 + 2 * (12 + 6)));
}

// ---------------------------------------------------------------- grid

std::vector<std::string> axis_labels(const DrawList& steps, bool vertical) {
    std::vector<std::string> out;
    for (const Text& t : texts(steps)) {
        const bool is_vertical = !t.text.empty() && t.text.back() == '\n';
        if (is_vertical == vertical)
            out.push_back(vertical ? t.text.substr(0, t.text.size() - 1) : t.text);
    }
    return out;
}

chitra grid_state(std::int32_t orientation, std::int32_t n, float spacing, float origin) {
    chitra flic = framed_state();
    flic.orientation = orientation;
    flic.idim = flic.jdim = flic.head.IMAX = flic.head.JMAX = n;
    flic.head.SX = flic.head.SY = spacing;
    flic.head.XZ = flic.head.YZ = origin;
    flic.kdim = flic.head.KMAX = 20;
    flic.head.SZ = 0.5f;
    return flic;
}

TEST(Grid, KmAxesOfTheHorizontalSlice) {
    struct Case {
        std::int32_t n;
        float spacing, origin;
        std::vector<std::string> labels;
    };
    for (const Case& c : {Case{100, 2.0f, 100.0f, {"-100", "-50", "0", "50", "100"}},
                          Case{80, 1.0f, 40.0f, {"-40", "-25", "-10", "5", "20", "35"}}}) {
        chitra flic = grid_state(kXY, c.n, c.spacing, c.origin);
        const DrawList steps = Grid(flic, fixed_font());
        EXPECT_EQ(axis_labels(steps, false), c.labels);
        EXPECT_EQ(axis_labels(steps, true), c.labels);
        EXPECT_EQ(flic.nzx, std::min(600 / c.n, 610 / c.n));
        EXPECT_EQ(flic.nzy, flic.nzx);
    }
}

// Minor and major ticks of the 200 km axis: minor every 5 km from -100 to 95, major every
// 50 km; each tick is drawn on both edges.
TEST(Grid, TicksOfTheHorizontalSlice) {
    chitra flic = grid_state(kXY, 100, 2.0f, 100.0f);
    const DrawList steps = Grid(flic, fixed_font());
    int minor_x = 0, major_x = 0;
    const int bottom = 700 - 45;
    for (const DrawStep& s : steps) {
        const auto* l = std::get_if<Line>(&s);
        if (l == nullptr || l->x1 != l->x2 || l->y1 != bottom) continue;
        if (l->y2 == bottom - 6) ++minor_x;
        if (l->y2 == bottom - 12) ++major_x;
    }
    EXPECT_EQ(minor_x, 40);
    EXPECT_EQ(major_x, 5);
    // Frame: 100 cells of 6 pixels.
    const auto* top = std::get_if<Line>(&steps[0]);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->x2 - top->x1, 600);
    EXPECT_EQ(top->y1, 700 - (45 + 600));
}

TEST(Grid, HeightAxisOfTheVerticalSlices) {
    chitra flic = grid_state(kXZ, 100, 2.0f, 100.0f);
    const DrawList steps = Grid(flic, fixed_font());
    EXPECT_EQ(axis_labels(steps, true),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(flic.nzy, 610 / 20);
    EXPECT_EQ(flic.nzx, 6);
    // Label j sits at the height j km: j * nzy / SZ above the frame's bottom.
    for (const Text& t : texts(steps)) {
        if (t.text == "2\n") {
            EXPECT_EQ(t.y, 700 - (45 + 4 * 30) + 6);
        }
    }
}

// With the first level above the ground (ZZ > 0) the painter raises the levels by a row of
// cells and leaves room for it; the frame and the height axis follow the painted cells.
TEST(Grid, HeightAxisFollowsTheRaisedLevels) {
    chitra flic = grid_state(kXZ, 100, 2.0f, 100.0f);
    flic.head.ZZ = 0.5f;
    const DrawList steps = Grid(flic, fixed_font());
    EXPECT_EQ(flic.nzy, 610 / 21);
    for (const Text& t : texts(steps)) {
        // Level k (ZZ + k SZ km) is painted k + 1 rows up: 10 km, level 19, 20 rows up.
        if (t.text == "10\n") {
            EXPECT_EQ(t.y, 700 - (45 + 20 * 29) + 6);
        }
    }
    const auto* top = std::get_if<Line>(&steps[0]);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->y1, 700 - (45 + 20 * 29));
}

TEST(Grid, AzimuthAndSampleColumns) {
    chitra flic = grid_state(kAZZ, 100, 2.0f, 100.0f);
    flic.az_min = 0.0f;
    flic.az_max = static_cast<float>(2 * std::acos(-1.0));
    std::vector<std::string> labels = axis_labels(Grid(flic, fixed_font()), false);
    ASSERT_GE(labels.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 5),
              (std::vector<std::string>{"90", "62", "35", "8", "341"}));
    flic.orientation = kARB;
    labels = axis_labels(Grid(flic, fixed_font()), false);
    EXPECT_EQ(labels.front(), "0");
    EXPECT_EQ(labels.back(), "195");
    EXPECT_EQ(labels.size(), 14u);
}

// The AZ-Z ticks stand on the painted columns and name the bearing painted there.  Each
// point of the grid holds its own bearing from the centre as its value, so the ring's
// column under a tick holds (within the ring's truncation to grid points) the tick's
// label.  In a picture 600 pixels wide, and in one of 417 whose columns (2 pixels) leave
// 17 pixels over.
TEST(Grid, AzimuthTicksStandOnThePaintedColumns) {
    hdr h = fixtures::make_header("WIND", 201, 201, 2);
    h.SX = h.SY = 1.0f;
    h.XZ = h.YZ = 100.0f;
    const auto bearing = [](double dx, double dy) {
        const double b = 90.0 - std::atan2(dy, dx) * 180.0 / std::acos(-1.0);
        return b < 0.0 ? b + 360.0 : b;
    };
    chitra flic = fixtures::loaded_state(h, [&](std::int32_t i, std::int32_t j, std::int32_t) {
        const double b = bearing(i - 100.0, j - 100.0);
        return fixtures::Words{0, 0, 0, static_cast<std::int16_t>(std::lround(10.0 * b)), 0};
    });
    flic.orientation = kAZZ;
    flic.level = 90;  // km
    flic.var_scale[kReflectivity] = {0.0f, 360.0f};
    for (const std::int32_t pic_wid : {600, 417}) {
        flic.pic_wid = pic_wid;
        const SliceValues values = slice_values(flic);
        const FontMetrics font = fixed_font();
        const DrawList steps = Grid(flic, font);
        const int bottom = flic.height - flic.pic_bottom;
        std::vector<int> ticks;
        std::vector<Text> labels;
        for (const DrawStep& s : steps) {
            if (const auto* l = std::get_if<Line>(&s);
                l != nullptr && l->x1 == l->x2 && l->y1 == bottom && l->y2 == bottom - 12)
                ticks.push_back(l->x1);
            if (const auto* t = std::get_if<Text>(&s); t != nullptr && t->text.back() != '\n')
                labels.push_back(*t);
        }
        ASSERT_EQ(ticks.size(), 14u);
        ASSERT_EQ(labels.size(), ticks.size());
        const int right = flic.pic_left + 200 * flic.nzx;  // the frame's right edge
        for (std::size_t n = 0; n < ticks.size(); ++n) {
            const int x = ticks[n];
            EXPECT_EQ(labels[n].x, x - font.width(labels[n].text) / 2);
            ASSERT_LE(x, right) << labels[n].text;
            ASSERT_EQ((x - flic.pic_left) % flic.nzx, 0) << labels[n].text;
            const int column = (x - flic.pic_left) / flic.nzx;
            ASSERT_LT(column, 200) << labels[n].text;
            const float painted = values.at(column, 0);
            ASSERT_GT(painted, values.bad_val) << labels[n].text;
            // The label is a bearing truncated; the column's point lies within a degree of
            // the ring's sample (90 km out, truncated to a 1 km grid).
            double off = std::fabs(painted - (std::stoi(labels[n].text) + 0.5));
            off = std::min(off, 360.0 - off);
            EXPECT_LE(off, 1.5) << pic_wid << ": label " << labels[n].text << " on column "
                                << column << " painted " << painted;
        }
        EXPECT_EQ(labels.front().text, "90");  // east, on the rightmost painted column
        EXPECT_EQ(ticks.front(), flic.pic_left + 199 * flic.nzx);
    }
}

TEST(Grid, RadiusAxis) {
    chitra flic = grid_state(kRZ, 100, 2.0f, 100.0f);
    flic.rad_min = 0.0f;
    flic.rad_max = 60.0f;
    EXPECT_EQ(axis_labels(Grid(flic, fixed_font()), false),
              (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60"}));
    EXPECT_EQ(flic.nzx, 3);
}

// Without a grid (or with a radius range of no width) only the picture's frame is drawn.
TEST(Grid, NoGridDrawsTheFrameOnly) {
    chitra none = framed_state();
    none.nzx = 7;
    for (std::int32_t o : {kXY, kXZ, kYZ, kRZ, kAZZ, kARB}) {
        none.orientation = o;
        const DrawList steps = Grid(none, fixed_font());
        EXPECT_EQ(steps.size(), 4u) << o;
        EXPECT_EQ(none.nzx, 0);
    }
    // A header of absurd spacings draws a bounded number of ticks, and nothing undefined.
    chitra absurd = grid_state(kXY, 10, 3e30f, -1e30f);
    EXPECT_LT(Grid(absurd, fixed_font()).size(), 20000u);
}

}  // namespace
}  // namespace eyewall::grid_viewer
