// The steps after the solve: despeckling and the fall-speed correction.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/fall_speed.hpp"
#include "foundation/errors.hpp"
#include "solvers/leg/defrecklexz.hpp"
#include "solvers/leg/fall_speed.hpp"
#include "solvers/leg/leg_grid.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

// ---- defrecklexz ------------------------------------------------------------------------

struct Wind {
    StormGrid g;
    std::vector<float> u, v, w, up, vp, wp;
    explicit Wind(const StormGrid& grid) : g(grid) {
        const std::size_t n = g.points();
        u.assign(n, kGridMissing);
        v = w = u;
        up.assign(n, 0.0f);
        vp = wp = up;
    }
    void set(std::int32_t i, std::int32_t j, std::int32_t k, float uu, float vv) {
        const std::size_t p = g.index(i, j, k);
        u[p] = uu;
        v[p] = vv;
        w[p] = 1.0f;
    }
    bool present(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return u[g.index(i, j, k)] > kGridMissing;
    }
    void run() {
        std::ostringstream out;
        defrecklexz(g.IRMAX, g.ITMAX, g.KMAX, {u, v, w}, {up, vp, wp}, 0.0f, 0.0f, out);
        EXPECT_EQ(out.str(), " DEFRECKLEXYZ ENTERED,VNYQ =    0.00000000    \n");
    }
};

TEST(Defrecklexz, NearlyIsolatedPointsGoAndLonePointsStay) {
    Wind f(StormGrid{8, 3, 8});
    // Azimuth 1: a point with exactly three valid neighbours in its radius-height window,
    // whatever their values, and a lone point.
    f.set(2, 1, 2, 10, 10);
    f.set(3, 1, 2, 10, 10);
    f.set(2, 1, 3, 10, 10);
    f.set(4, 1, 4, 10, 10);
    f.set(8, 1, 8, 99, 99);
    // Azimuth 2, the same radii and levels fully present: the other azimuths' points are
    // no neighbours of these.
    for (std::int32_t k = 1; k <= 8; ++k)
        for (std::int32_t i = 1; i <= 8; ++i) f.set(i, 2, k, 10, 10);
    f.run();
    EXPECT_FALSE(f.present(2, 1, 2));  // 3 neighbours: removed at once
    EXPECT_FALSE(f.present(3, 1, 2));
    EXPECT_FALSE(f.present(2, 1, 3));
    EXPECT_FALSE(f.present(4, 1, 4));
    EXPECT_TRUE(f.present(8, 1, 8));  // no neighbour: kept
    for (std::int32_t k = 1; k <= 8; ++k)
        for (std::int32_t i = 1; i <= 8; ++i) EXPECT_TRUE(f.present(i, 2, k)) << i << "," << k;
    EXPECT_EQ(f.up[f.g.index(2, 1, 2)], kGridMissing);
    EXPECT_EQ(f.w[f.g.index(2, 1, 2)], kGridMissing);
}

TEST(Defrecklexz, OutliersAgainstTheRadiusHeightWindow) {
    // A corner point (3 x 3 window, 8 neighbours) and an interior point, each 20 m/s off
    // their neighbours in v, go in the first pass; one 12 m/s off goes in the second.
    Wind f(StormGrid{7, 1, 7});
    for (std::int32_t k = 1; k <= 7; ++k)
        for (std::int32_t i = 1; i <= 7; ++i) f.set(i, 1, k, 5, 30);
    f.set(1, 1, 1, 5, 50);
    f.set(4, 1, 4, 5, 42);
    f.set(6, 1, 6, -15, 30);  // u off by 20
    f.run();
    EXPECT_FALSE(f.present(1, 1, 1));
    EXPECT_FALSE(f.present(4, 1, 4));
    EXPECT_FALSE(f.present(6, 1, 6));
    std::int32_t left = 0;
    for (float x : f.u) left += x > kGridMissing ? 1 : 0;
    EXPECT_EQ(left, 49 - 3);
}

TEST(Iiposi, PositionsOfTheComponentBlocks) {
    EXPECT_EQ(iiposi(2, 1, 1, 1, 7, 5, 100), 101);
    EXPECT_EQ(iiposi(1, 7, 5, 3, 7, 5, 100), 7 * 5 * 3);
    EXPECT_EQ(iiposi(3, 2, 3, 4, 7, 5, 500000), 2 + 2 * 7 + 3 * 35 + 1000000);
}

// ---- falldif and wchange ----------------------------------------------------------------

// A column of n levels whose differences D(8), D(9), D(10) (dz 0.5) are d8, d9, d10.
std::vector<float> column_with(std::int32_t n, float d8, float d9, float d10) {
    std::vector<float> W(static_cast<std::size_t>(n), 0.0f);
    auto at = [&](std::int32_t l) -> float& { return W[static_cast<std::size_t>(l - 1)]; };
    // With dz = 0.5, D(l) = W(l+1) - W(l-1).
    at(9) = d8;         // D(8) = W(9) - W(7)
    at(10) = d9;        // D(9) = W(10) - W(8)
    at(11) = d8 + d10;  // D(10) = W(11) - W(9)
    for (std::int32_t l = 12; l <= n; ++l) at(l) = at(11);
    return W;
}

TEST(Falldif, WorkedBands) {
    struct Row {
        const char* name;
        std::int32_t n;
        std::vector<float> W;
        float centre, depth;
    };
    const std::vector<Row> rows = {
        {"largest 5 at level 9, 4 above", 20, column_with(20, 2, 5, 4), 4.25f, 1.0f},
        {"all below 3, largest 2.5 at level 10", 20, column_with(20, 1, 2, 2.5f), 4.5f, 1.5f},
        {"no difference above 0", 20, column_with(20, -1, -2, -0.5f), 8.5f, 1.5f},
        {"band above a column of 7", 7, std::vector<float>(7, 1.0f), 50.0f, 1.0f},
    };
    for (const Row& r : rows) {
        std::vector<float> D(r.W.size());
        const MeltingBand b = falldif(0.5f, 4.5f, 1.0f, r.W, D);
        EXPECT_EQ(b.centre, r.centre) << r.name;
        EXPECT_EQ(b.depth, r.depth) << r.name;
    }
    // A missing w at level k - 1 gives no difference at k; the end levels have none.
    std::vector<float> W = column_with(20, 2, 5, 4), D(20);
    W[10 - 2] = -60.0f;
    falldif(0.5f, 4.5f, 1.0f, W, D);
    EXPECT_EQ(D[10 - 1], kNoDifference);
    EXPECT_EQ(D[0], kNoDifference);
    EXPECT_EQ(D[19], kNoDifference);
}

TEST(Falldif, BandSearchStaysInsideTheColumnsDifferences) {
    // A band reaching below level 2 (kb = 0) and one reaching past the top: the search
    // reads only levels 2 .. n-1.
    std::vector<float> W(6), D(6);
    for (std::size_t l = 0; l < 6; ++l) W[l] = 4.0f * static_cast<float>(l);  // D = 4
    const MeltingBand low = falldif(1.0f, 1.0f, 2.0f, W, D);                  // kb 0, kt 2
    EXPECT_EQ(low.centre, (2 + 2) * 0.5f - 1.0f + 0.5f);  // levels 2 .. 3 (upper = lower + 1)
    EXPECT_EQ(low.depth, 2.0f);
    const MeltingBand high = falldif(1.0f, 5.0f, 4.0f, W, D);  // kb 3, kt 7 > 5
    EXPECT_EQ(high.centre, (3 + 5) * 0.5f - 1.0f);             // levels 3 .. 5
    EXPECT_EQ(high.depth, 3.0f);
}

TEST(Wchange, SubtractsTheFallSpeedWherePresent) {
    const StormGrid g{2, 1, 20, 1.0, 10.0, 0.5};
    std::vector<float> w(g.points()), dbz(g.points(), 35.0f);
    for (std::int32_t k = 1; k <= 20; ++k) {
        const float rho = std::exp(-0.10437052f * static_cast<float>(k - 1) * 0.5f);
        w[g.index(1, 1, k)] = rho * -3.0f;
        w[g.index(2, 1, k)] = rho * -3.0f;
    }
    w[g.index(1, 1, 5)] = -60.0f;          // below -50 after the density division
    dbz[g.index(2, 1, 6)] = kGridMissing;  // no reflectivity
    w[g.index(2, 1, 7)] = kGridMissing;    // missing w
    const std::vector<float> before = w;
    wchange(2, 1, 20, w, dbz, 0.5f, 4.5f, 1.0f);
    EXPECT_EQ(w[g.index(1, 1, 5)], -60.0f);
    EXPECT_EQ(w[g.index(2, 1, 6)], before[g.index(2, 1, 6)]);
    EXPECT_EQ(w[g.index(2, 1, 7)], kGridMissing);
    // Column 1 is uniform, so its band is 17 .. 19 (no difference above 0): rain below 8 km.
    const float rho3 = std::exp(-0.10437052f * 2.0f * 0.5f);
    const float vt = analysis_files::vterm_new(35.0f, 1.0f, 8.5f, 1.5f, 0, 99.0f, 100.0f);
    EXPECT_EQ(w[g.index(1, 1, 3)], rho3 * (before[g.index(1, 1, 3)] / rho3 - vt));
    EXPECT_GT(w[g.index(1, 1, 3)], before[g.index(1, 1, 3)]);  // the fall speed is negative
}

}  // namespace
}  // namespace eyewall::leg_solver
