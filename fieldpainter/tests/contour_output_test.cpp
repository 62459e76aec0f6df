// What the contour tracer writes of its lines: the level's opening and closing lines, the
// thinning of long lines, the labels; long lines of noisy fields; and the scan that goes
// on where it stopped against the one that starts again from the first cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "fieldpainter/contour_machine.hpp"
#include "fieldpainter/tests/contour_fixtures.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using contour_machine::label_candidates;
using contour_machine::label_width;
using contour_machine::thinning;

TEST(ContourOutput, LevelOpeningAndClosingLines) {
    // A field above every level: no line, only the level's own lines (and, in fill mode,
    // the grid's outline: nothing has reached the border).
    struct Case {
        float level;
        char fill;
        std::vector<std::string> expected;
    };
    const std::string outline =
        "      0.00 xkm       0.00 ykm m\n      0.00 xkm       4.00 ykm l\n"
        "      4.00 xkm       4.00 ykm l\n      4.00 xkm       0.00 ykm l\n"
        "      0.00 xkm       0.00 ykm l\n closepath";
    const std::vector<Case> cases = {
        {0,
         'N',
         {" % contour level is    0.00000000      dBZ", "1.50 setlinewidth", " stroke",
          "0.50 setlinewidth", " 0 setgray"}},
        {-5,
         'N',
         {" % contour level is   -5.00000000      dBZ", "[ 6  3]  0 setdash", " stroke",
          " [] 0 setdash", " 0 setgray"}},
        {-5,
         'Y',
         {" % contour level is   -5.00000000      dBZ", "[ 6  3]  0 setdash", outline,
          "           7  o fill", " [] 0 setdash", " 0 setgray"}},
        {12.5f,
         'Y',
         {" % contour level is    12.5000000      dBZ", outline, "           7  o fill",
          " 0 setgray"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        PlotState st = contour_state({.fill = c.fill}, [](int, int) { return 50.0f; });
        std::string expected;
        for (const std::string& l : c.expected) expected += l + "\n";
        EXPECT_EQ(trace_level(st, c.level, 7).ps, expected);
        EXPECT_EQ(st.contr.clevel, c.level + 20.0f);
    }
}

TEST(ContourOutput, BelowEveryLevelNothingIsOutlined) {
    PlotState st = contour_state({}, [](int, int) { return -50.0f; });
    EXPECT_EQ(trace_level(st, 5).ps,
              " % contour level is    5.00000000      dBZ\n           2  o fill\n 0 setgray\n");
}

TEST(ContourOutput, TheOutlineWaitsForNoLineOfThePanelToHaveReachedTheBorder) {
    // Once a line of the panel has walked the border, no later level writes the outline.
    PlotState st = contour_state({}, [](int, int) { return 50.0f; });
    st.conti.border_hit = 1;
    EXPECT_EQ(trace_level(st, 5).ps.find("closepath"), std::string::npos);
}

TEST(ContourOutput, AFillIsClippedToTheCellsWithoutAMissingCorner) {
    // A 5 x 5 grid of 1 km: the clip is the union of the runs of whole cells along the
    // rows, a run that goes on unchanged through the next rows one rectangle.  Missing is
    // what lies at or below the plane's own mark: -900, or the divergence's mark, below
    // which -1000 is a value.
    const auto rect = [](const char* x0, const char* y0, const char* x1, const char* y1) {
        const auto p = [](const char* x, const char* y, const char* pen) {
            return std::string("      ") + x + " xkm       " + y + " ykm " + pen + " ";
        };
        return p(x0, y0, "m") + p(x1, y0, "l") + p(x1, y1, "l") + p(x0, y1, "l") + "closepath";
    };
    const std::string comment = " % the cells with a missing corner are not filled";
    struct Case {
        std::string name;
        float mark;                           // the plane's missing mark
        std::vector<std::pair<int, int>> at;  // points holding `value`
        float value;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no gap", kMissingMark, {}, 0, {}},
        {"a point and a corner",
         kMissingMark,
         {{2, 2}, {5, 5}},
         -900.0f,
         {comment, rect("2.00", "0.00", "4.00", "2.00"), rect("0.00", "2.00", "4.00", "3.00"),
          rect("0.00", "3.00", "3.00", "4.00"), " clip newpath"}},
        {"a run along the top row",
         kMissingMark,
         {{2, 5}, {3, 5}, {4, 5}},
         -3200.0f,
         {comment, rect("0.00", "0.00", "4.00", "3.00"), " clip newpath"}},
        {"a divergence of -1000", kNoDivergenceMark, {{3, 3}}, -1000.0f, {}},
        {"a missing divergence",
         kNoDivergenceMark,
         {{3, 3}},
         kNoDivergenceMark,
         {comment, rect("0.00", "0.00", "4.00", "1.00"), rect("0.00", "1.00", "1.00", "3.00"),
          rect("3.00", "1.00", "4.00", "3.00"), rect("0.00", "3.00", "4.00", "4.00"),
          " clip newpath"}},
        {"no whole cell",
         kMissingMark,
         {{2, 2}, {2, 4}, {4, 2}, {4, 4}},
         -900.0f,
         {comment, " clip newpath"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotState st = contour_state({}, [&c](int i, int j) {
            for (const auto& [pi, pj] : c.at)
                if (pi == i && pj == j) return c.value;
            return 50.0f;
        });
        st.data.set_missing_mark(3, c.mark);
        PostScriptFile ps;
        ps.open_in_memory();
        clip_missing_cells(st, 3, ps);
        std::string expected;
        for (const std::string& l : c.expected) expected += l + "\n";
        EXPECT_EQ(ps.text(), expected);
    }
}

TEST(ContourOutput, LongLinesAreThinnedToAbout1450Points) {
    struct Case {
        std::int64_t n, written;
        std::vector<std::int64_t> left_out;  // among the first 3000
    };
    const std::vector<Case> cases = {
        {1449, 1449, {}},           {1450, 1450, {}},
        {1451, 1450, {1450}},       {2000, 1334, {3, 6, 9, 1998}},
        {2899, 1450, {2, 4, 2898}}, {3000, 1000, {2, 3, 5, 6, 2999, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const auto t = thinning(c.n);
        std::int64_t written = 0;
        std::vector<std::int64_t> left_out;
        for (std::int64_t k = 1; k <= c.n; ++k) {
            if (t.keeps(k))
                ++written;
            else if (std::find(c.left_out.begin(), c.left_out.end(), k) != c.left_out.end())
                left_out.push_back(k);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(left_out, c.left_out);
        EXPECT_TRUE(t.keeps(1)) << "the first point is always written";
    }
}

TEST(ContourOutput, LabelValuesTakeTheWidthOfTheirDigits) {
    const std::vector<std::pair<std::int32_t, int>> widths = {
        {0, 1},  {9, 1},  {10, 2}, {25, 2},  {99, 2},  {100, 3}, {999, 3},
        {-1, 2}, {-5, 2}, {-9, 2}, {-10, 3}, {-99, 3}, {-100, 4}};
    for (const auto& [v, w] : widths) EXPECT_EQ(label_width(v), w) << v;
}

// A line of n points along y = 0 going east, drawn throughout.
struct SyntheticLine {
    std::vector<float> x, y;
    std::string command;
    explicit SyntheticLine(int n) {
        for (int k = 1; k <= n; ++k) {
            x.push_back(static_cast<float>(k));
            y.push_back(0);
            command += k == 1 ? 'm' : 'l';
        }
    }
};

TEST(ContourOutput, LabelCandidatesAndTheirDirections) {
    // 20 points: candidates at 10 and 20.  At 10 the chord runs over 7 .. 13; at the line's
    // last point it shortens to 19 .. 20 (it never reads past the end), which rises at 45
    // degrees.
    SyntheticLine line(20);
    line.y[19] = 1;  // the last stretch turns north
    auto c = label_candidates(line.x, line.y, line.command);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].point, 10);
    EXPECT_FLOAT_EQ(c[0].angle, 0.0f);
    EXPECT_EQ(c[1].point, 20);
    EXPECT_NEAR(c[1].angle, 45.0, 0.01);

    // Where a chord end is a move, a shorter chord; a point after a move is no candidate.
    SyntheticLine falling(40);
    for (int k = 0; k < 40; ++k) falling.y[static_cast<std::size_t>(k)] = -static_cast<float>(k);
    falling.command[12] = 'm';  // point 13
    falling.command[28] = 'm';  // point 29: candidate 30 follows a move
    c = label_candidates(falling.x, falling.y, falling.command);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].point, 10);
    EXPECT_NEAR(c[0].angle, -45.0, 0.01) << "a falling line: negative, kept upright";
    EXPECT_EQ(c[2].point, 40);

    // Spacing: none up to 10 points, 10 up to 100, a 25th beyond.
    EXPECT_TRUE(
        label_candidates(SyntheticLine(10).x, SyntheticLine(10).y, SyntheticLine(10).command)
            .empty());
    const SyntheticLine l100(100), l101(101), l1000(1000);
    EXPECT_EQ(label_candidates(l100.x, l100.y, l100.command).size(), 10u);
    EXPECT_EQ(label_candidates(l101.x, l101.y, l101.command).size(), 25u);
    EXPECT_EQ(label_candidates(l1000.x, l1000.y, l1000.command).size(), 25u);

    // A chord of zero length: the candidate cannot be used.
    SyntheticLine still(11);
    std::fill(still.x.begin(), still.x.end(), 1.0f);
    c = label_candidates(still.x, still.y, still.command);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FALSE(c[0].usable);
}

// The label lines of a level on a cone (150 at the centre of an 11 x 11 grid, falling by 30
// per km): the value drawn and the number of lines that are not comments.
struct Labels {
    std::vector<std::string> values;
    int drawn = 0;
    int lines = 0;
};
Labels labels_of(float level, int n) {
    PlotState st = contour_state({.nx = 11, .ny = 11, .fill = 'N'}, [](int i, int j) {
        return 150.0f - 30.0f * std::hypot(static_cast<float>(i - 6), static_cast<float>(j - 6));
    });
    const Traced t = trace_level(st, level, n);
    static const std::regex kLabel(
        R"([ %] *-?\d+\.\d\d xkm +-?\d+\.\d\d ykm +-?\d+\.\d\d\((-?\d+)\) -2 2 text_pos 1 1 text2)");
    Labels l;
    l.lines = static_cast<int>(t.stats.lines());
    for (const std::string& line : t.lines()) {
        std::smatch m;
        if (line.find("text2") == std::string::npos) continue;
        EXPECT_TRUE(std::regex_match(line, m, kLabel)) << line;
        l.values.push_back(m[1]);
        if (line[0] == ' ') ++l.drawn;
    }
    return l;
}

TEST(ContourOutput, LabelsOfEveryOtherLevel) {
    struct Case {
        float level;
        int n;
        const char* value;
        bool drawn;
    };
    for (const Case c :
         {Case{25, 2, "25", true}, Case{-5, 4, "-5", true}, Case{100, 6, "100", true},
          Case{25, 3, "25", false}, Case{-5, 5, "-5", false}}) {
        SCOPED_TRACE(c.level);
        const Labels l = labels_of(c.level, c.n);
        ASSERT_EQ(l.lines, 1);
        ASSERT_FALSE(l.values.empty());
        for (const std::string& v : l.values) EXPECT_EQ(v, c.value);
        EXPECT_EQ(l.drawn, c.drawn ? 1 : 0) << "the middle candidate, on even indices only";
    }
    EXPECT_TRUE(labels_of(0, 2).values.empty()) << "the zero level is not labelled";
}

TEST(ContourOutput, ALineOfManyThousandPointsIsWrittenThinned) {
    // Seeded noise on the largest grid, at its median: lines joined along the border run to
    // tens of thousands of points.  The store grows with them; at most about 1450 points of
    // a line are written.
    PlotState st = contour_state({.nx = 256, .ny = 256}, noisy_field(256, 256, 7));
    const Traced t = trace_level(st, 50);
    const auto longest = std::max_element(t.stats.traced.begin(), t.stats.traced.end());
    ASSERT_NE(longest, t.stats.traced.end());
    EXPECT_GT(*longest, 10000);
    for (std::size_t k = 0; k < t.stats.traced.size(); ++k)
        EXPECT_LE(t.stats.written[k], 1450) << "line " << k + 1;
    EXPECT_EQ(t.out, "");
}

TEST(ContourOutput, GoingOnWhereTheScanStoppedWritesTheSamePage) {
    // The scan that starts again from the first cell after every line against the one that
    // goes on: seeded noisy fields, fill and line mode, levels through the whole range.
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const char fill : {'Y', 'N'}) {
            const int size = 30 + 25 * static_cast<int>(seed);
            PlotState a = contour_state({.nx = size, .ny = size - 5, .fill = fill},
                                        noisy_field(size, size - 5, seed));
            PlotState b = a;
            for (int k = 0; k < 5; ++k) {
                const float level = 10.0f + 20.0f * static_cast<float>(k);
                const Traced resumed = trace_level(a, level, k + 2, ContourScan::resume);
                const Traced restarted = trace_level(b, level, k + 2, ContourScan::restart);
                EXPECT_GT(resumed.stats.lines(), 0);
                EXPECT_TRUE(resumed.ps == restarted.ps)
                    << "seed " << seed << ", fill " << fill << ", level " << level;
                EXPECT_EQ(resumed.out, restarted.out);
            }
        }
    }
}

}  // namespace
}  // namespace eyewall::fieldpainter
