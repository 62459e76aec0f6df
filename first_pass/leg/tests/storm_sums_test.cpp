// The storm-centred summation: single gates against the values worked out by hand, and
// many gates against the literal gate step, whatever the number of threads.
#include "first_pass/leg/storm_sums.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <sstream>

#include "first_pass/leg/tests/abcd_fixture.hpp"

namespace eyewall::first_pass::leg {
namespace {

using namespace abcd_fixture;

// An observation exactly at grid point (i, j, k) when the leg azimuth is theta(j).
StormObservation at_point(const StormGrid& g, int i, int j, int k, float v, float dbz) {
    const float R = g.r_of(i);
    const float A = g.theta_of(j);
    return StormObservation{R * std::cos(A * 3.14159f / 180.0f),
                            R * std::sin(A * 3.14159f / 180.0f),
                            g.z_of(k),
                            R,
                            A,
                            v,
                            dbz};
}

// Sums the gates and normalises them as abcd does.
AbcdGrids normalised(const AbcdSettings& s, StormSums& sums, const std::vector<StormGate>& gates) {
    sums.add(gates);
    AbcdGrids grids(s.grid.dims());
    std::ostringstream quiet;
    normalise_sums(s, sums, grids, quiet);
    return grids;
}

TEST(StormSums, AGateAtAGridPointNormalisesToItsOwnValues) {
    const AbcdSettings s = test_settings();
    const StormGrid& g = s.grid;
    const LegAzimuthTable table = uniform_table(g.theta_of(5));
    StormSums sums(s.grid, s.influence, table);
    // A level beam pointing north-east (45 degrees) at a point 60 degrees from east:
    // a' = cos 15, b' = -sin 15.
    const StormObservation obs = at_point(g, 6, 5, 3, 10.0f, 30.0f);
    const GridCosines beam = grid_cosines(45.0f, 0.0f, 0.0f);
    StormGate gate;
    ASSERT_TRUE(sums.place(obs, beam, 1, gate));
    EXPECT_FLOAT_EQ(gate.arc, 0.0f);
    EXPECT_NEAR(gate.cosines.a, std::cos(15.0 * M_PI / 180.0), 2e-5);
    EXPECT_NEAR(gate.cosines.b, -std::sin(15.0 * M_PI / 180.0), 2e-5);
    const AbcdGrids grids = normalised(s, sums, {gate});
    const analysis_files::SumGrids& r = grids.sums;
    const std::size_t n = r.index(6, 5, 3, 1);
    EXPECT_EQ(grids.SUMWTSAVE[n], 1.0f);  // w = 1 at the point
    EXPECT_FLOAT_EQ(r.SUM13[n], level_density(g, 3) * 10.0f);
    EXPECT_FLOAT_EQ(r.SUM5[n], gate.cosines.a * gate.cosines.a);
    EXPECT_FLOAT_EQ(r.SUMDBZ[n], 30.0f);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(r.vels[static_cast<std::size_t>(v)][n], 0.0f);
    EXPECT_FLOAT_EQ(sums.octant_distance(6, 5, 3, 1, 1, 1, 1), 0.0f);  // counts in (1, 1, 1)
    EXPECT_EQ(sums.octant_distance(6, 5, 3, 1, 2, 1, 1), 1000.0f);
    EXPECT_EQ(r.SUM13[r.index(6, 5, 3, 2)], 0.0f);  // the fore beam has nothing
}

TEST(StormSums, AGateAtTheRadialReachStillCountsWithExpMinus4) {
    const AbcdSettings s = test_settings();
    const StormGrid& g = s.grid;
    StormSums sums(s.grid, s.influence, uniform_table(g.theta_of(5)));
    // A gate on radius 8: point 7 lies exactly dr away and still takes it (the test is
    // "greater than"); point 6 lies 2 dr away.
    StormObservation obs = at_point(g, 7, 5, 3, 10.0f, 30.0f);
    obs.radius = g.r_of(7) + g.radius_step();
    StormGate gate;
    ASSERT_TRUE(sums.place(obs, grid_cosines(0.0f, 0.0f, 0.0f), 1, gate));
    sums.add(std::vector<StormGate>{gate});
    EXPECT_EQ(sums.point(7, 5, 3, 1)[kSlotWeight], std::exp(-4.0f));
    EXPECT_EQ(sums.point(6, 5, 3, 1)[kSlotWeight], 0.0f);
    EXPECT_EQ(sums.point(8, 5, 3, 1)[kSlotWeight], 1.0f);
    EXPECT_EQ(sums.point(8, 5, 3, 1)[kSlotVelsX], 0.0f);
    EXPECT_EQ(sums.point(7, 5, 3, 1)[kSlotVelsX], std::exp(-4.0f) * g.radius_step());
}

TEST(StormSums, ColumnsWrapAroundAndShareTheGatesWeight) {
    // ITMAX 24 of 15 degrees and rtmax 10 km: nj = 1 reaches columns 24, 1 and 2.
    const AbcdSettings s = test_settings(10.0f);
    const StormGrid& g = s.grid;
    StormSums sums(s.grid, s.influence, uniform_table(0.0f));
    StormObservation obs = at_point(g, 4, 1, 2, 10.0f, 30.0f);
    obs.height += 0.1f;
    StormGate gate;
    ASSERT_TRUE(sums.place(obs, grid_cosines(30.0f, 10.0f, 0.0f), 2, gate));
    sums.add(std::vector<StormGate>{gate});
    const auto centre = sums.point(4, 1, 2, 2);
    EXPECT_GT(centre[kSlotWeight], 0.0f);
    for (int j : {24, 2}) {
        const auto p = sums.point(4, j, 2, 2);
        EXPECT_EQ(std::memcmp(p.data(), centre.data(), sizeof(float) * kSlotCount), 0) << j;
    }
    EXPECT_EQ(sums.point(4, 3, 2, 2)[kSlotWeight], 0.0f);
    EXPECT_EQ(sums.point(4, 23, 2, 2)[kSlotWeight], 0.0f);
}

TEST(StormSums, GatesThatNoPointTakes) {
    const AbcdSettings s = test_settings(10.0f);
    const StormGrid& g = s.grid;
    StormSums sums(s.grid, s.influence, uniform_table(0.0f));
    StormGate gate;
    const GridCosines beam = grid_cosines(0.0f, 0.0f, 0.0f);
    // The storm centre itself has no radial direction.
    EXPECT_FALSE(sums.place(StormObservation{0, 0, 1.0f, 0.0f, 0.0f, 10.0f, 20.0f}, beam, 1, gate));
    // 30 degrees off the leg at 20 km: an arc of 10.5 km, beyond rtmax.
    EXPECT_FALSE(sums.place(at_point(g, 10, 3, 2, 10.0f, 20.0f), beam, 1, gate));
    // Far above the top level and far below the first.
    StormObservation high = at_point(g, 10, 1, 6, 10.0f, 20.0f);
    high.height = g.z_of(g.KMAX) + 1.5f;
    EXPECT_FALSE(sums.place(high, beam, 1, gate));
    high.height = g.z_of(g.KMAX) + 0.9f;  // kG = KMAX + 2 still reaches the top level
    EXPECT_TRUE(sums.place(high, beam, 1, gate));
    EXPECT_EQ(gate.klo, g.KMAX);
    // A reflectivity-only gate and a velocity-only gate.
    ASSERT_TRUE(sums.place(at_point(g, 10, 1, 2, -888.8f, 25.0f), beam, 1, gate));
    EXPECT_FALSE(gate.velocity);
    EXPECT_TRUE(gate.reflectivity);
    ASSERT_TRUE(sums.place(at_point(g, 10, 1, 2, 10.0f, -999.9f), beam, 1, gate));
    EXPECT_TRUE(gate.velocity);
    EXPECT_FALSE(gate.reflectivity);
}

TEST(StormSums, NormalisationOfPointsWithOneKindOfObservation) {
    const AbcdSettings s = test_settings();
    const StormGrid& g = s.grid;
    StormSums sums(s.grid, s.influence, uniform_table(g.theta_of(5)));
    StormGate echo_only, velocity_only;
    const GridCosines beam = grid_cosines(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(sums.place(at_point(g, 4, 5, 2, -888.8f, 25.0f), beam, 1, echo_only));
    ASSERT_TRUE(sums.place(at_point(g, 14, 5, 5, 10.0f, -999.9f), beam, 1, velocity_only));
    const AbcdGrids grids = normalised(s, sums, {echo_only, velocity_only});
    const analysis_files::SumGrids& r = grids.sums;
    std::size_t n = r.index(4, 5, 2, 1);
    EXPECT_FLOAT_EQ(r.SUMDBZ[n], 25.0f);
    EXPECT_EQ(grids.SUMWTSAVE[n], 0.0f);
    EXPECT_EQ(r.SUM13[n], 0.0f);
    n = r.index(14, 5, 5, 1);
    EXPECT_EQ(grids.SUMWTSAVE[n], 1.0f);  // a velocity weight, yet no means
    EXPECT_EQ(r.SUMDBZ[n], -1e10f);
    for (auto* f : {&r.SUM1, &r.SUM3, &r.SUM5, &r.SUM8, &r.SUM13}) EXPECT_EQ((*f)[n], 0.0f);
    // A neighbour's offsets stay the undivided sums.
    n = r.index(15, 5, 5, 1);
    EXPECT_EQ(r.vels[0][n], grids.SUMWTSAVE[n] * -g.radius_step());
    // No observation: zeros and no reflectivity.
    n = r.index(1, 20, 1, 2);
    EXPECT_EQ(r.SUM3[n], 0.0f);
    EXPECT_EQ(r.SUMDBZ[n], -1e10f);
}

TEST(StormSums, OctantCoverNeverClearsAPointWithTheInitialDistance) {
    const AbcdSettings s = test_settings();
    const StormGrid& g = s.grid;
    StormSums sums(s.grid, s.influence, uniform_table(g.theta_of(5)));
    StormGate gate;
    ASSERT_TRUE(sums.place(at_point(g, 6, 5, 3, 10.0f, 30.0f), grid_cosines(0, 0, 0), 1, gate));
    sums.add(std::vector<StormGate>{gate});
    EXPECT_EQ(sums.clear_points_without_octant_cover(), 0);
    // With empty octants marked as such, a point above level 4 needs all eight.
    sums.clear(StormSums::kEmptyOctantDistance);
    sums.add(std::vector<StormGate>{gate});
    const float weight = sums.point(6, 5, 3, 1)[kSlotWeight];
    EXPECT_GT(sums.clear_points_without_octant_cover(), 0);
    EXPECT_EQ(sums.point(6, 5, 3, 1)[kSlotWeight], 0.0f);
    EXPECT_EQ(sums.point(6, 5, 3, 1)[kSlotSum1 + 12], 0.0f);
    EXPECT_EQ(sums.point(6, 5, 3, 1)[kSlotVelsX], 1000.0f * weight);
}

// Gates scattered over and around the grid: both beams, every kind of gate, arcs both
// sides of the leg.
std::vector<LiteralGate> random_gates(const AbcdSettings& s, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> radius(-2.0f, 45.0f), angle(-8.0f, 8.0f),
        height(-0.5f, 4.0f), bearing(0.0f, 360.0f), elev(-30.0f, 30.0f), vel(-40.0f, 40.0f),
        dbz(-40.0f, 60.0f);
    std::vector<LiteralGate> gates;
    for (int k = 0; k < n; ++k) {
        const float R = std::fabs(radius(rng)) + 0.01f;
        const float A = std::fmod(s.grid.theta_of(7) + angle(rng) + 360.0f, 360.0f);
        const float rad = A * 3.14159f / 180.0f;
        StormObservation o{R * std::cos(rad),
                           R * std::sin(rad),
                           height(rng),
                           R,
                           A,
                           k % 5 == 0 ? -888.8f : vel(rng),
                           k % 7 == 0 ? -999.9f : dbz(rng)};
        gates.push_back({o, grid_cosines(bearing(rng), elev(rng), 0.0f), 1 + k % 2});
    }
    return gates;
}

TEST(StormSums, AgreeBitForBitWithTheLiteralGateStepOnAnyThreadCount) {
    AbcdSettings s = test_settings(7.0f);
    const LegAzimuthTable table = uniform_table(s.grid.theta_of(7));
    const std::vector<LiteralGate> gates = random_gates(s, 3000, 11);
    const LiteralSums literal = literal_sums(s, table, gates);
    for (unsigned threads : {1u, 2u, 3u, 5u, 8u}) {
        // Every thread at work, however few the gates.
        StormSums sums(s.grid, s.influence, table, threads, 1);
        std::vector<StormGate> placed;
        for (const LiteralGate& lg : gates) {
            StormGate gate;
            if (sums.place(lg.obs, lg.beam, lg.beam_index, gate)) placed.push_back(gate);
        }
        ASSERT_GT(placed.size(), 1000u);
        // In three batches, as sweeps come: the same threads sum each.
        const std::span<const StormGate> all(placed);
        sums.add(all.first(400));
        sums.add(all.subspan(400, 1));
        sums.add(all.subspan(401));
        const StormGrid& g = s.grid;
        int differing = 0;
        int filled = 0;
        for (int beam = 1; beam <= 2; ++beam)
            for (int k = 1; k <= g.KMAX; ++k)
                for (int j = 1; j <= g.ITMAX; ++j)
                    for (int i = 1; i <= g.IRMAX; ++i) {
                        const std::size_t p = literal.at(g, i, j, k, beam);
                        const auto ours = sums.point(i, j, k, beam);
                        filled += ours[kSlotWeight] > 0.0f;
                        differing += std::memcmp(ours.data(), &literal.slots[p * kSlotCount],
                                                 sizeof(float) * kSlotCount) != 0;
                        for (int o = 0; o < 8; ++o)
                            differing += sums.octant_distance(i, j, k, beam, 1 + o / 4,
                                                              1 + (o / 2) % 2, 1 + o % 2) !=
                                         literal.octants[p * 8 + static_cast<std::size_t>(o)];
                    }
        EXPECT_EQ(differing, 0) << threads << " threads";
        EXPECT_GT(filled, 500);
    }
}

}  // namespace
}  // namespace eyewall::first_pass::leg
