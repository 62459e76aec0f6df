/*
 * Tests two screening routines. wcheck reads several sum files into one work grid and returns
 * per-point counts, a reflectivity value and masks, with entry and exit lines logged.
 * characteristic traces paths through a wind field, writing marks, start flags, an index mask and
 * counts into caller-owned arrays, and it may overwrite u. The Field helper owns those arrays and
 * hands them out through grids().
 */
#include "solvers/xyz/uncalled_screening.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "solvers/xyz/tests/xyz_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using analysis_files::GridDims;
using analysis_files::kGridMissing;
using analysis_files::SumGrids;

TEST(Wcheck, CountsFilesWithDataWithinTheLimits) {
    test_support::ScratchDir dir;
    SumGrids a(3, 1, 1), b(3, 1, 1);
    fixtures::set_sum_point(a, 0, 1, 0, 0, 1, 30.0f);
    fixtures::set_sum_point(b, 0, 0, 1, 0, 1, 80.0f);
    fixtures::set_sum_point(a, 1, 1, 0, 0, 1, 30.0f);
    fixtures::set_empty_point(b, 1, 50.0f);
    // Both files hold a filled point 1, but b's point 1 is empty with dbz 50; its expected dbz_max
    // is a's 30, so the empty point's value is not taken.
    fixtures::set_sum_point(a, 2, 1, 0, 0, 1, 60.0f, 2.0f);  // displacement at the limit
    fixtures::set_sum_point(b, 2, 0, 1, 0, 1, 20.0f);
    fixtures::write_sum_file("a", a);
    fixtures::write_sum_file("b", b);
    SumGrids work(3, 1, 1);
    std::ostringstream out;
    const std::vector<std::string> names{"a", "b"};
    const WcheckResult r = wcheck(names, 1, 2.0f, 2.0f, 2.0f, 2, work, out);
    EXPECT_EQ(r.count, (std::vector<std::int32_t>{1, 0, 1}));
    EXPECT_EQ(r.dbz_max, (std::vector<float>{80.0f, 30.0f, 20.0f}));  // no cap at 75
    // Only point 1, where b is empty, is masked as missing.
    EXPECT_EQ(r.masks[0], (std::vector<float>{0.0f, kGridMissing, 0.0f}));
    EXPECT_EQ(r.masks[2], r.masks[0]);
    const auto lines = test_support::lines_of(out.str());
    EXPECT_EQ(lines.front(), " entered wcheck");
    EXPECT_EQ(lines.back(), " leaving wcheck");
}

// The arrays characteristic works on: zero horizontal wind, uniform vertical wind wv, and start
// sized per column (IMAX * JMAX).
struct Field {
    GridDims d;
    std::vector<float> u, v, w;
    std::vector<std::int32_t> mark, start, index_mask, count;
    explicit Field(GridDims dims, float wv)
        : d(dims),
          u(d.points(), 0.0f),
          v(d.points(), 0.0f),
          w(d.points(), wv),
          mark(d.points(), 0),
          start(static_cast<std::size_t>(d.IMAX * d.JMAX), 0),
          index_mask(d.points(), 0),
          count(d.points(), 0) {}
    CharacteristicGrids grids() { return {u, v, w, mark, start, index_mask, count}; }
};

TEST(Characteristic, DowndraughtEndsForwardPathsAtOnceAndBackwardPathsClimb) {
    // w = -1 everywhere, a uniform downdraught on a 4 x 4 x 5 grid with unit spacings.
    Field f({4, 4, 5}, -1.0f);
    CharacteristicSettings s;
    s.bottom_switch = 1.0f;
    s.bottom_limit = 1.0f;  // heights (k - 1) - 0.1 up to 1 km keep their marks
    auto g = f.grids();
    std::ostringstream out;
    characteristic(f.d, g, 1.0f, 1.0f, 1.0f, s, out);
    // Level 1: marked by the backward paths and by the first (only) forward step: 11.
    // Level 2: the backward paths alone: 1.  Above the bottom limit: 0.
    EXPECT_EQ(f.mark[f.d.index(2, 2, 1)], 11);
    EXPECT_EQ(f.mark[f.d.index(2, 2, 2)], 1);
    EXPECT_EQ(f.mark[f.d.index(2, 2, 3)], 0);
    EXPECT_EQ(f.index_mask[f.d.index(2, 2, 2)], 1);
    // characteristic writes back into u: 0 where level 2 is marked and kGridMissing at level 4.
    EXPECT_EQ(f.u[f.d.index(2, 2, 2)], 0.0f);
    EXPECT_EQ(f.u[f.d.index(2, 2, 4)], kGridMissing);
    EXPECT_EQ(f.count[f.d.index(2, 2, 1)], 1);
    EXPECT_NE(out.str().find(" GOT TO TOP BOUNDARY CONDITION"), std::string::npos);
    EXPECT_NE(out.str().find(" NUMINDEX,NUMINDEX3 =           32          32"), std::string::npos);

    // Counts are not cleared: a second call adds to them.
    Field f2 = f;
    f2.u.assign(f2.d.points(), 0.0f);
    f2.v.assign(f2.d.points(), 0.0f);
    auto g2 = f2.grids();
    characteristic(f2.d, g2, 1.0f, 1.0f, 1.0f, s, out);
    EXPECT_EQ(f2.count[f2.d.index(2, 2, 1)], 2);
}

TEST(Characteristic, PathsStopAtMissingWind) {
    // Every column's u at level 3 is missing, and bottom_limit 10 is high enough that it cuts no
    // marks.
    Field f({4, 4, 5}, -1.0f);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i) f.u[f.d.index(i, j, 3)] = kGridMissing;
    CharacteristicSettings s;
    s.bottom_switch = 1.0f;
    s.bottom_limit = 10.0f;
    auto g = f.grids();
    std::ostringstream out;
    characteristic(f.d, g, 1.0f, 1.0f, 1.0f, s, out);
    EXPECT_EQ(f.mark[f.d.index(2, 2, 2)], 1);
    // Nothing at or above the missing layer is marked, so paths end there rather than at the
    // limit.
    for (int k = 3; k <= 5; ++k) EXPECT_EQ(f.mark[f.d.index(2, 2, k)], 0) << k;
}

TEST(Characteristic, TopPathsStartBelowEachColumnsTopAndMarkTheTopBand) {
    // Only top_switch is set, so no bottom paths run, as the log check at the end shows.
    Field f({4, 4, 5}, 1.0f);  // updraught: backward paths from the top descend
    CharacteristicSettings s;
    s.top_switch = 1.0f;
    s.mode = 10;
    s.top_limit = 2.5f;
    auto g = f.grids();
    std::ostringstream out;
    characteristic(f.d, g, 1.0f, 1.0f, 1.0f, s, out);
    EXPECT_EQ(f.start[f.d.index(2, 2, 1)], 1);
    // Heights (k - 1) - 0.1 of at least 2.5 km keep the top marks as 10.
    EXPECT_EQ(f.mark[f.d.index(2, 2, 5)], 10);
    EXPECT_EQ(f.mark[f.d.index(2, 2, 4)], 10);
    // Level 2 has height 0.9 km, below top_limit 2.5, so its top mark is cleared; level 4, at 2.9
    // km, keeps it.
    EXPECT_EQ(f.mark[f.d.index(2, 2, 2)], 0);
    EXPECT_EQ(f.index_mask[f.d.index(2, 2, 5)], 1);
    EXPECT_EQ(out.str().find(" jt,it,lx = "), std::string::npos);  // no bottom paths
    EXPECT_NE(out.str().find(" jt,it =            1           1"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::xyz_solver
