// The wind vectors: the points chosen, the arrow lines and the reference arrow.
#include "fieldpainter/wind_vectors.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

// A window of columns 1..nx and rows 1..ny of a grid at 1 km from (0, 0), wind (1, 1)
// everywhere.
PlotState window(int nx, int ny, std::int32_t ptskip) {
    PlotState st;
    auto& c = st.coord;
    c.horiz_beg = c.horiz_orig = 0;
    c.horiz_end = static_cast<float>(nx - 1);
    c.vert_beg = c.vert_orig = 0;
    c.vert_end = static_cast<float>(ny - 1);
    c.horiz_inc = c.vert_inc = 1;
    st.skip.ptskip = ptskip;
    st.vectors.vec_scale = 0.25f;
    st.str.horiz_unit = "xkm";
    st.str.vert_unit = "ykm";
    // Fills both wind planes over the whole plane, not only the window, so any point the vector
    // code reads has wind (1, 1).
    for (int j = 1; j <= kPlaneSize; ++j)
        for (int i = 1; i <= kPlaneSize; ++i) st.data(i, j, 1) = st.data(i, j, 2) = 1;
    return st;
}

// Holds the first four numbers of an arrow line in the order they are written; the arrow head
// sizes that follow are not parsed.
struct Arrow {
    float y, x, dy, dx;
};

std::vector<Arrow> arrows(const PlotState& st) {
    PostScriptFile ps;
    ps.open_in_memory();
    vector(st, ps);
    std::vector<Arrow> a;
    for (const std::string& l : text_lines(ps.text())) {
        std::istringstream in(l);
        Arrow r{};
        std::string unit;
        in >> r.y >> unit >> r.x >> unit >> r.dy >> unit >> r.dx;
        EXPECT_TRUE(in) << l;
        a.push_back(r);
    }
    return a;
}

// The grid points (column, row) of the arrows.
std::vector<std::pair<int, int>> points(const std::vector<Arrow>& a) {
    // With the origin at 0 and 1 km spacing, km x maps to column x + 1, and the same holds for
    // rows.
    std::vector<std::pair<int, int>> p;
    for (const Arrow& r : a)
        p.push_back(
            {static_cast<int>(std::lround(r.x)) + 1, static_cast<int>(std::lround(r.y)) + 1});
    return p;
}

TEST(WindVectors, TheStaggeredPattern) {
    // ptskip -1 staggers the points: odd rows take even columns and even rows take odd columns,
    // stepping two columns at a time. That is why odd rows of the 5-column window reach column 6.
    const PlotState st = window(5, 3, -1);
    const std::vector<std::pair<int, int>> expected{{2, 1}, {1, 2}, {2, 3}, {4, 1}, {3, 2},
                                                    {4, 3}, {6, 1}, {5, 2}, {6, 3}};
    EXPECT_EQ(points(arrows(st)), expected) << "columns outer, rows inner";
}

TEST(WindVectors, EveryThirdPoint) {
    // ptskip 3 takes columns and rows 1, 4 and 7 of the 7 by 7 window.
    const PlotState st = window(7, 7, 3);
    std::set<std::pair<int, int>> got;
    for (const auto& p : points(arrows(st))) got.insert(p);
    std::set<std::pair<int, int>> expected;
    for (int i : {1, 4, 7})
        for (int j : {1, 4, 7}) expected.insert({i, j});
    EXPECT_EQ(got, expected);
}

TEST(WindVectors, ArrowLinesAndWhatDrawsNothing) {
    // A missing u or v, or a calm point, draws nothing. Only point 4 draws: with u = 0 and v = 8,
    // at vec_scale 0.25 the arrow is dy = 2.0 and dx = 0, drawn at x = 3.
    PlotState st = window(4, 1, 1);
    st.data(1, 1, 1) = -100;                  // missing u
    st.data(2, 1, 2) = -100;                  // missing v
    st.data(3, 1, 1) = st.data(3, 1, 2) = 0;  // calm
    st.data(4, 1, 1) = 0;                     // due north
    st.data(4, 1, 2) = 8;
    PostScriptFile ps;
    ps.open_in_memory();
    vector(st, ps);
    EXPECT_EQ(ps.text(),
              "   0.000 ykm    3.000 xkm    2.000 ykm    0.000 xkm   0.05 xkm   0.18 xkm   0.20 "
              "xkm a f\n");
}

TEST(WindVectors, AWindowStartingLeftOfTheGridStartsAtColumnOne) {
    // A window start of -5 km lies left of the grid, so the first column is clamped to 1, which
    // still gives all three points.
    PlotState st = window(3, 1, 1);
    st.coord.horiz_beg = -5;
    const auto p = points(arrows(st));
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(p.size(), 3u);
}

TEST(WindVectors, AWindowPastThePlanesReadsNothingOutsideThem) {
    // The 400 by 300 window is clamped to the plane. There are 256 rows of 128 columns each, less
    // one point on each of the 128 odd rows, whose shifted column would fall outside the plane.
    PlotState st = window(400, 300, -1);
    st.coord.horiz_beg = 1;  // columns 2, 4, .. 256: odd rows would take column 257
    const IndexRange r = calcindex(st);
    EXPECT_EQ(r.ib, 2);
    EXPECT_EQ(r.ie, kPlaneSize);
    EXPECT_EQ(r.je, kPlaneSize);
    const auto a = arrows(st);  // every point read lies within the planes
    EXPECT_EQ(a.size(), 128u * 256u - 128u) << "the shifted column 257 of odd rows is left out";

    PlotState beyond = window(10, 10, 1);
    // A window that starts and ends beyond the plane draws nothing.
    beyond.coord.horiz_beg = 300;
    beyond.coord.horiz_end = 310;
    EXPECT_TRUE(arrows(beyond).empty());
}

TEST(WindVectors, TheReferenceArrowAndItsLabel) {
    // The label shows 20.9 as " 20 m/s". The arrow length uses the same 20, at 0.25 per m/s, which
    // gives 5.0 km. Plot type 4 draws no reference arrow.
    PlotState st = window(3, 3, 1);
    st.pltinfo.plot_type = 3;
    st.vectors.vec_speed = 20.9f;
    PostScriptFile ps;
    ps.open_in_memory();
    drawscalevector(st, ps);
    EXPECT_EQ(
        ps.text(),
        " %DRAW SCALE VECTOR\n"
        "sp_horiz_text 2 mul num_ht add neg  box_w    5.0 xkm sub 0    5.0 xkm   0.05 xkm  0.18 "
        "xkm  "
        "0.20 xkm a f\n"
        "box_w    5.0 xkm sub 5 sub sp_horiz_text 2 mul num_ht add neg 0 ( 20 m/s) 4 2 text_pos\n"
        " text1\n");
    st.pltinfo.plot_type = 4;
    PostScriptFile none;
    none.open_in_memory();
    drawscalevector(st, none);
    EXPECT_EQ(none.text(), "");
}

TEST(WindVectors, AVectorTooLongForItsFieldIsRefused) {
    // At this scale the arrow's numbers do not fit their fixed fields, so the panel is refused
    // instead of written.
    PlotState st = window(1, 1, 1);
    st.vectors.vec_scale = 1.0e5f;
    PostScriptFile ps;
    ps.open_in_memory();
    EXPECT_THROW(vector(st, ps), PanelRefused);
}

}  // namespace
}  // namespace eyewall::fieldpainter
