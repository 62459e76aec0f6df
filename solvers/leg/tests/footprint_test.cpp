#include "solvers/leg/footprint.hpp"

#include <gtest/gtest.h>

namespace eyewall::leg_solver {
namespace {

GridSpec grid(std::int32_t n, float d, float rot = 0.0f) {
    GridSpec g;
    g.IMAX = g.JMAX = n;
    g.KMAX = 10;
    g.SX = g.SY = d;
    g.SZ = 0.5f;
    g.XZ = g.YZ = 10.0f;
    g.ZZ = 0.5f;
    g.ROT = rot;
    return g;
}

TEST(Diffoblong3d, CellsInsideBesideAndBeyondTheTargetGrid) {
    const GridSpec t = grid(20, 2.0f), s = grid(20, 2.0f);
    const HalfWidths h{0.5f, 0.5f, 0.25f};  // a quarter of a step
    for (std::int32_t i = 2; i <= 20; ++i) {
        const IndexBox b = leg_solver::diffoblong3d(GridPoint{i, 5, 3}, h, t, s);
        EXPECT_EQ(b.ilo, i - 1) << i;  // trunc(i - 0.25)
        EXPECT_EQ(b.ihi, i) << i;      // trunc(i + 0.25)
    }
    // Source cells of a larger grid east and west of the target: empty ranges, the west
    // one with its highest index as computed.
    GridSpec wide = grid(60, 2.0f);
    wide.XZ = 60.0f;
    const IndexBox east = leg_solver::diffoblong3d(GridPoint{55, 30, 3}, h, t, wide);
    EXPECT_EQ(east.ilo, 21);
    EXPECT_EQ(east.ihi, 20);
    const IndexBox west = leg_solver::diffoblong3d(GridPoint{2, 30, 3}, h, t, wide);
    EXPECT_EQ(west.ilo, 1);
    EXPECT_EQ(west.ihi, -22);  // trunc((10 - 57 + 0.5) / 2 + 0.5) = trunc(-22.75)
    EXPECT_GT(west.ilo, west.ihi);
    // Turned by 90 degrees the cell's extent along x becomes its extent along y.
    const IndexBox turned = leg_solver::diffoblong3d(
        GridPoint{8, 5, 3}, HalfWidths{0.5f, 3.0f, 0.25f}, grid(20, 2.0f, 90.0f), s);
    EXPECT_EQ(turned.jhi - turned.jlo, 1);
    EXPECT_EQ(turned.ihi - turned.ilo, 3);
}

TEST(Diffoblong, EmptyRangesKeepANegativeHighestIndex) {
    const GridSpec g = grid(20, 2.0f);
    const HalfWidths h{1.0f, 1.0f, 0.5f};
    const IndexBox inside = leg_solver::diffoblong(0.0f, 0.0f, 2.0f, h, g);
    EXPECT_EQ(inside, (IndexBox{5, 6, 5, 6, 3, 5}));
    const IndexBox east = leg_solver::diffoblong(40.0f, 0.0f, 2.0f, h, g);  // 10 km beyond the edge
    EXPECT_EQ(east.ilo, 21);
    EXPECT_EQ(east.ihi, 20);
    const IndexBox west = leg_solver::diffoblong(-40.0f, 0.0f, -5.0f, h, g);
    EXPECT_EQ(west.ilo, 1);
    EXPECT_EQ(west.ihi, -14);  // trunc(-29 / 2 + 0.5)
    EXPECT_EQ(west.klo, 1);
    EXPECT_EQ(west.khi, -9);  // trunc(-5 / 0.5) + 1
    // The library's routine maps the same observation onto the edge row instead.
    EXPECT_EQ(analysis_files::diffoblong(-40.0f, 0.0f, -5.0f, h, g).ihi, 1);
}

}  // namespace
}  // namespace eyewall::leg_solver
