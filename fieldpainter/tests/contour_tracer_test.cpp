// The contour tracer on small grids worked out by hand: the path of a peak, the walk through
// one cell, saddles, values equal to the level, closures on rounded points, lines joined
// along the border, missing corners, and values no test can separate from the level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/tests/contour_fixtures.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

const std::vector<std::vector<float>> kPeak = {
    {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 10, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};

// The point lines of a level's output, "x y letter" for short.
struct PathPoint {
    double x, y;
    char pen;
};
std::vector<std::vector<PathPoint>> paths(const Traced& t) {
    std::vector<std::vector<PathPoint>> all(1);
    for (const std::string& line : t.lines()) {
        if (line == " closepath" || line == " stroke") {
            all.emplace_back();
            continue;
        }
        if (line.size() != 31 || line.substr(10, 5) != " xkm ") continue;
        all.back().push_back(
            {std::stod(line.substr(0, 10)), std::stod(line.substr(15, 10)), line.back()});
    }
    all.pop_back();
    return all;
}

// Twice the signed area of a closed path: positive when it runs counter-clockwise.
double signed_area(const std::vector<PathPoint>& p) {
    double a = 0;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) a += p[k].x * p[k + 1].y - p[k + 1].x * p[k].y;
    return a;
}

TEST(ContourTracer, APeakIsOneClockwisePathInFillMode) {
    PlotState st = contour_state({}, kPeak);
    const Traced t = trace_level(st, 5);
    // Starts on the right side of cell (2, 2), the first crossed cell of the scan; a diagonal
    // point and a side point per cell, round the peak with the higher values on the right.
    const std::vector<std::string> expected = {
        " % contour level is    5.00000000      dBZ",
        "      2.00 xkm       1.50 ykm m",
        "      1.67 xkm       1.67 ykm l",
        "      1.50 xkm       2.00 ykm l",
        "      1.67 xkm       2.33 ykm l",
        "      2.00 xkm       2.50 ykm l",
        "      2.33 xkm       2.33 ykm l",
        "      2.50 xkm       2.00 ykm l",
        "      2.33 xkm       1.67 ykm l",
        "      2.00 xkm       1.50 ykm l",
        " closepath",
        "           2  o fill",
        " 0 setgray",
    };
    EXPECT_EQ(t.lines(), expected);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.stats.traced, (std::vector<std::int64_t>{8}));
    EXPECT_EQ(st.contr.clevel, 25.0f) << "left raised by the offset";
    EXPECT_EQ(st.conti.border_hit, 0);
    EXPECT_LT(signed_area(paths(t).at(0)), 0) << "clockwise";
}

TEST(ContourTracer, APeakInLineModeIsStrokedWithoutALabelOnShortLines) {
    PlotState st = contour_state({.fill = 'N'}, kPeak);
    const auto lines = trace_level(st, 5, 3).lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[1], "      2.00 xkm       1.50 ykm m");
    EXPECT_EQ(lines[9], "      2.00 xkm       1.50 ykm l");
    EXPECT_EQ(lines[10], " stroke");
    EXPECT_EQ(lines[11], " 0 setgray");
}

TEST(ContourTracer, ACellEnteredAtItsBottomMidpoint) {
    // Z1 = Z4 = 0, Z2 = Z3 = 10, level 5: the centre equals the level and is raised; block
    // 211 stores a point just short of the centre on the Z1 diagonal, the left side is not
    // crossed, block 241 stores one just short of it on the Z4 diagonal and the line leaves
    // through the top midpoint into the cell above (move 210), which does the same.  Then
    // the border walk: the top-right and bottom-right corners, back to the start.
    // 1000 km cells show the points beside the centre.
    PlotState st =
        contour_state({.dx = 1e6f, .dy = 1e6f, .fill = 'N'}, {{0, 10}, {0, 10}, {0, 10}});
    const Traced t = trace_level(st, 5);
    const std::vector<std::string> expected = {
        " % contour level is    5.00000000      dBZ",
        "    500.00 xkm       0.00 ykm m",
        "    499.99 xkm     499.99 ykm l",
        "    499.99 xkm     500.01 ykm l",
        "    500.00 xkm    1000.00 ykm l",
        "    499.99 xkm    1499.99 ykm l",
        "    499.99 xkm    1500.01 ykm l",
        "    500.00 xkm    2000.00 ykm l",
        "   1000.00 xkm    2000.00 ykm m",
        "   1000.00 xkm       0.00 ykm m",
        "    500.00 xkm       0.00 ykm m",
        " stroke",
        " 0 setgray",
    };
    EXPECT_EQ(t.lines(), expected);
    EXPECT_EQ(st.conti.border_hit, 1);
}

TEST(ContourTracer, ASaddleIsResolvedByItsCentre) {
    // Cell (2, 2) has its high corners at the lower left and upper right; its centre is 5.
    const std::vector<std::vector<float>> saddle = {
        {0, 0, 0, 0}, {0, 0, 10, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}};
    struct Case {
        float level;
        std::int64_t lines;
        const char* why;
    };
    for (const Case c : {Case{4, 1, "centre above: the two high corners joined"},
                         Case{6, 2, "centre below: two peaks"}}) {
        PlotState st = contour_state({}, saddle);
        const Traced t = trace_level(st, c.level);
        EXPECT_EQ(t.stats.lines(), c.lines) << c.why;
        for (const auto& p : paths(t)) EXPECT_LT(signed_area(p), 0) << c.why;
        EXPECT_EQ(t.out, "");
    }
}

TEST(ContourTracer, AValueEqualToTheLevelIsMovedOffIt) {
    // A single point equal to the level amid values one below it: raised, it is a peak (a
    // clockwise line just round it); amid values one above it at a level below 0 after the
    // offset it is lowered into a pit (a counter-clockwise line).  The line passes 0.0001 of
    // a cell beside the point: 1000 km cells show it 0.1 km away.
    struct Case {
        float value;
        int offset;
        float around;
        double area_sign;
    };
    for (const Case c : {Case{5, 20, 4, -1}, Case{-30, 20, -29, 1}, Case{-5, 0, -4, 1}}) {
        SCOPED_TRACE(c.value);
        PlotState st = contour_state({.nx = 3, .ny = 3, .dx = 1e6f, .dy = 1e6f},
                                     [](int, int) { return 0.0f; });
        st.contint.cont_offset = c.offset;
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i)
                st.data(i, j, 3) =
                    (i == 2 && j == 2 ? c.value : c.around) + static_cast<float>(c.offset);
        const Traced t = trace_level(st, c.value);
        ASSERT_GE(t.stats.lines(), 1);
        const auto p = paths(t).at(0);
        EXPECT_GT(signed_area(p) * c.area_sign, 0);
        for (const PathPoint& q : p) {
            EXPECT_NEAR(std::hypot(q.x - 1000.0, q.y - 1000.0), 0.1, 0.03)
                << "beside the grid point";
        }
    }
}

TEST(ContourTracer, AClosureIsFoundOnRoundedPoints) {
    // The same point at 1 km spacing: every crossing rounds to the grid point.  The first
    // line starts on the right side of cell (1, 1) and closes on its top side: the start,
    // one diagonal point and the closing point, all at (1, 1).  Each of the other three
    // cells round the point starts such a line of its own.
    PlotState st = contour_state({.nx = 3, .ny = 3},
                                 [](int i, int j) { return i == 2 && j == 2 ? 5.0f : 0.0f; });
    const Traced t = trace_level(st, 5);
    EXPECT_EQ(t.stats.traced, (std::vector<std::int64_t>{2, 2, 2, 2}));
    const auto lines = t.lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "      1.00 xkm       1.00 ykm m");
    EXPECT_EQ(lines[2], "      1.00 xkm       1.00 ykm l");
    EXPECT_EQ(lines[3], "      1.00 xkm       1.00 ykm l");
    EXPECT_EQ(lines[4], " closepath");
}

// Columns 0 10 0 0 0 10 10 in every row: a ridge in column 2 from the bottom to the top,
// and a band along the right border.
PlotState ridge_and_band(char fill) {
    return contour_state({.nx = 7, .ny = 5, .fill = fill},
                         [](int i, int) { return i == 2 || i >= 6 ? 10.0f : 0.0f; });
}

TEST(ContourTracer, LinesReachingTheBorderAreJoinedAlongItClockwise) {
    // Line mode: the ridge's two sides are one path through both entering crossings (its
    // start at the bottom and the crossing on the top); the band's side is joined round the
    // top-right and bottom-right corners.  Every stretch along the border is a pen-up move,
    // the stretch back to the start included.  Labels: the middle candidate of each line is
    // drawn (level index 2), the others are comments.
    PlotState st = ridge_and_band('N');
    const Traced t = trace_level(st, 5);
    std::vector<std::string> expected = {" % contour level is    5.00000000      dBZ"};
    const auto point = [&](const char* x, const char* y, char pen) {
        expected.push_back(std::string("      ") + x + " xkm       " + y + " ykm " + pen);
    };
    point("0.50", "0.00", 'm');
    for (const char* y : {"0.50", "0.50", "1.00", "1.50", "1.50", "2.00", "2.50", "2.50", "3.00",
                          "3.50", "3.50", "4.00"})
        point("0.50", y, 'l');
    point("1.50", "4.00", 'm');
    for (const char* y : {"3.50", "3.50", "3.00", "2.50", "2.50", "2.00", "1.50", "1.50", "1.00",
                          "0.50", "0.50", "0.00"})
        point("1.50", y, 'l');
    point("0.50", "0.00", 'm');
    expected.push_back(" stroke");
    expected.push_back("       0.50 xkm       3.00 ykm  90.01(5) -2 2 text_pos 1 1 text2");
    expected.push_back("%      1.50 xkm       2.00 ykm  90.01(5) -2 2 text_pos 1 1 text2");
    point("4.50", "0.00", 'm');
    for (const char* y : {"0.50", "0.50", "1.00", "1.50", "1.50", "2.00", "2.50", "2.50", "3.00",
                          "3.50", "3.50", "4.00"})
        point("4.50", y, 'l');
    point("6.00", "4.00", 'm');
    point("6.00", "0.00", 'm');
    point("4.50", "0.00", 'm');
    expected.push_back(" stroke");
    expected.push_back("       4.50 xkm       3.00 ykm  90.01(5) -2 2 text_pos 1 1 text2");
    expected.push_back(" 0 setgray");
    EXPECT_EQ(t.lines(), expected);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(st.conti.border_hit, 1);
}

TEST(ContourTracer, TheWalkTurningACornerExaminesTheCornerCellFirst) {
    // Only the grid's bottom-right point is above the level: the line leaves cell (3, 1)
    // through the right border, turns the corner and finds its start on the bottom side of
    // the same cell.
    PlotState st = contour_state({.nx = 4, .ny = 4, .fill = 'N'},
                                 [](int i, int j) { return i == 4 && j == 1 ? 10.0f : 0.0f; });
    const Traced t = trace_level(st, 5);
    const std::vector<std::string> expected = {
        " % contour level is    5.00000000      dBZ",
        "      2.50 xkm       0.00 ykm m",
        "      2.67 xkm       0.33 ykm l",
        "      3.00 xkm       0.50 ykm l",
        "      3.00 xkm       0.00 ykm m",
        "      2.50 xkm       0.00 ykm m",
        " stroke",
        " 0 setgray",
    };
    EXPECT_EQ(t.lines(), expected);
    EXPECT_EQ(t.out, "");
}

TEST(ContourTracer, InFillModeTheBorderStretchesAreEdgesOfTheFilledRegion) {
    PlotState st = ridge_and_band('Y');
    const Traced t = trace_level(st, 5);
    const auto p = paths(t);
    ASSERT_EQ(p.size(), 2u);
    for (const auto& path : p) {
        EXPECT_EQ(path.front().pen, 'm');
        for (std::size_t k = 1; k < path.size(); ++k) EXPECT_EQ(path[k].pen, 'l');
        EXPECT_LT(signed_area(path), 0) << "clockwise round the region above the level";
    }
    EXPECT_EQ(p[1].size(), 16u) << "13 points inside, the two corners and the closing point";
    EXPECT_NE(t.ps.find(" closepath\n           2  o fill\n 0 setgray\n"), std::string::npos);
}

TEST(ContourTracer, PointsInACellWithAMissingCornerAreMovesInLineMode) {
    // The peak with point (4, 2) missing (below -900 after the offset): the last cell of
    // the line, (3, 2), has it as a corner.  Its point and the stretch back to the start are
    // pen-up moves in line mode and ordinary points in fill mode.
    for (const char fill : {'N', 'Y'}) {
        PlotState st = contour_state({.fill = fill}, [](int i, int j) {
            if (i == 3 && j == 3) return 10.0f;
            return i == 4 && j == 2 ? -1000.0f : 0.0f;
        });
        const auto lines = trace_level(st, 5).lines();
        ASSERT_EQ(lines.size(), fill == 'N' ? 12u : 13u);
        const char pen = fill == 'N' ? 'm' : 'l';
        EXPECT_EQ(lines[7], "      2.50 xkm       2.00 ykm l");
        EXPECT_EQ(lines[8], std::string("      2.01 xkm       1.99 ykm ") + pen);
        EXPECT_EQ(lines[9], std::string("      2.00 xkm       1.50 ykm ") + pen);
    }
}

TEST(ContourTracer, ValuesTooLargeForTheSmallStepEndWithTheirLines) {
    // A plateau exactly at the level, where adding 0.0001 changes nothing: it is moved by the
    // smallest step that does, so it counts as above (below, for a level below 0) and its
    // lines close.  The crossings lie within a ten-millionth of a cell from the plateau's
    // points, so its outline may come out as more than one line (closures on rounded
    // points); together they enclose the plateau: 2 x 2 km in the middle of the grid, or
    // the left half, 3 x 6 km, joined along the border.
    struct Case {
        float plateau;
        bool left_half;
        double twice_area;
    };
    for (const Case c : {Case{4096, false, -8}, Case{-4096, false, 8}, Case{4096, true, -36},
                         Case{1e7f, false, -8}}) {
        SCOPED_TRACE(c.plateau);
        PlotState st = contour_state({.nx = 7, .ny = 7}, [&](int i, int j) {
            const bool in = c.left_half ? i <= 4 : (i >= 3 && i <= 5 && j >= 3 && j <= 5);
            return in ? c.plateau - 20.0f : 0.0f;
        });
        const Traced t = trace_level(st, c.plateau - 20.0f);
        EXPECT_EQ(t.out, "") << "no lost line, no triangle without an exit";
        double area = 0;
        for (const auto& p : paths(t)) area += signed_area(p);
        if (c.twice_area > 0) area += 2 * 36;  // a pit: the clockwise outline of the grid too
        EXPECT_NEAR(area, c.twice_area, 0.1);
    }
}

TEST(ContourTracer, ValuesThatAreNotNumbersEndTheLevel) {
    // A corrupt plane: infinities and NaNs among the values.  The level ends (lines that
    // find no way end with a message) and nothing is read outside the grid.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PlotState st = contour_state({.nx = 8, .ny = 8}, [&](int i, int j) {
        if ((i * 7 + j * 3) % 5 == 0) return nan;
        if ((i + j) % 7 == 0) return (i % 2 ? inf : -inf);
        return static_cast<float>((i * 13 + j * 29) % 17);
    });
    std::string messages;
    for (const float level : {3.0f, 8.0f, 12.0f}) {
        const Traced t = trace_level(st, level);
        EXPECT_NE(t.ps.find(" 0 setgray"), std::string::npos);
        messages += t.out;
    }
    EXPECT_NE(messages.find("  PROGRAM GOT LOST LOOKING AT SQUARES\n"), std::string::npos);
}

TEST(ContourTracer, AGridBeyondThePlanesIsRefused) {
    PlotState st = contour_state({}, kPeak);
    st.conti.npts_x = 257;
    EXPECT_THROW(trace_level(st, 5), PanelRefused);
    st.conti.npts_x = 5;
    st.field.cur_field = 0;
    EXPECT_THROW(trace_level(st, 5), PanelRefused);
}

}  // namespace
}  // namespace eyewall::fieldpainter
