#include "first_pass/common/unfold.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/speckle_filter.hpp"
#include "foundation/errors.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass {
namespace {

constexpr float kRemoved = -888.88f;

// ---------------------------------------------------------------- along one ray

TEST(Nint, RoundsHalvesAwayFromZero) {
    const std::pair<float, int> cases[] = {{0.6f, 1},   {0.5f, 1},  {-0.5f, -1},  {2.5f, 3},
                                           {-2.5f, -3}, {0.49f, 0}, {1.0e10f, 0}, {NAN, 0}};
    for (const auto& [x, n] : cases) EXPECT_EQ(nint(x), n) << x;
}

TEST(AlongRay, WithoutANyquistVelocityNothingIsShifted) {
    const std::vector<float> in{30.0f, -999.0f, -30.0f};
    std::vector<float> out(3), good;
    unfld1(100.0f, 0.0f, 3, 0, in, out, 3, good);
    EXPECT_THAT(out, ::testing::ElementsAre(30.0f, kRemoved, -30.0f));
    float reference = 100.0f;
    unfldnew(reference, 0.0f, 3, 0, 3, in, out, 3, good);
    EXPECT_THAT(out, ::testing::ElementsAre(30.0f, kRemoved, -30.0f));
}

TEST(Unfld1, FollowsTheRunningMeanFromTheReference) {
    // Reference 20, V 12.8, M 3: k starts at nint(20 / 25.6) = 1.
    const std::vector<float> in{-5.0f, -6.0f, -5.0f};
    std::vector<float> out(3, 0.0f);
    std::vector<float> good;
    unfld1(20.0f, 12.8f, 3, 0, in, out, 3, good);
    EXPECT_NEAR(out[0], 20.6f, 1e-4f);
    EXPECT_NEAR(out[1], 19.6f, 1e-4f);
    EXPECT_NEAR(out[2], 20.6f, 1e-4f);
}

TEST(Unfld1, MarksSkippedAndMissingGatesAndLeavesGatesBeyondN) {
    // Gates 1..2 skipped; gate 4 missing (below -800); -800 itself is a velocity; gate 6
    // lies beyond n.
    const std::vector<float> in{1.0f, 2.0f, 3.0f, -800.01f, -800.0f, 7.0f};
    std::vector<float> out(6, 55.0f);
    std::vector<float> good;
    unfld1(0.0f, 1000.0f, 1, 2, in, out, 5, good);
    EXPECT_THAT(out, ::testing::ElementsAre(kRemoved, kRemoved, 3.0f, kRemoved, -800.0f, 55.0f));
}

TEST(Unfld1, FollowsAFoldAlongTheRay) {
    // V = 10, reference 0: the true values 8, 12, 16 arrive folded as 8, -8, -4.
    const std::vector<float> in{8.0f, -8.0f, -4.0f};
    std::vector<float> out(3);
    std::vector<float> good;
    unfld1(0.0f, 10.0f, 1, 0, in, out, 3, good);
    EXPECT_THAT(out, ::testing::ElementsAre(8.0f, 12.0f, 16.0f));
}

TEST(Unfld1, RefusesANegativeMeanLengthAndShortArrays) {
    std::vector<float> in(3, 0.0f), out(3), good;
    EXPECT_THROW(unfld1(0.0f, 10.0f, -1, 0, in, out, 3, good), InputError);
    EXPECT_THROW(unfld1(0.0f, 10.0f, 1, 0, in, out, 4, good), InputError);
}

// A ray of 30 gates of 5 m/s with missing gates from `gap_first` to 24 and a first
// guess of 25 m/s at gate 25 (V 10, M 3, reference 5).
struct Restart {
    int gap_first;
    bool restarts;
};

class UnfldnewRestart : public ::testing::TestWithParam<Restart> {};

TEST_P(UnfldnewRestart, RestartsFromTheGuessAfterMGaps) {
    std::vector<float> in(30, 5.0f);
    for (int g = GetParam().gap_first; g <= 24; ++g) in[static_cast<std::size_t>(g - 1)] = -888.8f;
    std::vector<float> out(30, -888.8f);
    out[24] = 25.0f;
    float reference = 5.0f;
    std::vector<float> good;
    unfldnew(reference, 10.0f, 3, 0, 30, in, out, 30, good);
    if (GetParam().restarts) {
        EXPECT_FLOAT_EQ(out[24], 25.0f);  // nint(25 / 20) = 1 fold
        EXPECT_FLOAT_EQ(reference, 25.0f);
        EXPECT_FLOAT_EQ(out[29], 25.0f);
    } else {
        EXPECT_FLOAT_EQ(out[24], 5.0f);
        EXPECT_FLOAT_EQ(reference, 5.0f);
    }
    EXPECT_FLOAT_EQ(out[GetParam().gap_first - 1], kRemoved);
}

INSTANTIATE_TEST_SUITE_P(Gaps, UnfldnewRestart,
                         ::testing::Values(Restart{22, true}, Restart{23, false}));

TEST(Unfldnew, NoRestartBeforeGate21WithoutAnUnfoldedGate) {
    // Gates 1..5 missing, gate 6 good with a guess of 25: nothing unfolded yet and
    // gate 6 is not beyond 20, so the reference 5 holds.
    std::vector<float> in(8, 5.0f);
    for (int g = 0; g < 5; ++g) in[static_cast<std::size_t>(g)] = -999.9f;
    std::vector<float> out(8, 25.0f);
    float reference = 5.0f;
    std::vector<float> good;
    unfldnew(reference, 10.0f, 3, 0, 8, in, out, 8, good);
    EXPECT_FLOAT_EQ(out[5], 5.0f);
    EXPECT_FLOAT_EQ(reference, 5.0f);
}

TEST(Unfldnew, WithoutAnUnfoldedGateRestartsOnlyBeyondGate20) {
    // The first good gate of the ray follows a long gap: it restarts from its guess of
    // 25 (one fold of 20 added to 5) at gate 21, not at gate 20.
    for (const int first_good : {20, 21}) {
        std::vector<float> in(24, -888.8f);
        for (int g = first_good; g <= 24; ++g) in[static_cast<std::size_t>(g - 1)] = 5.0f;
        std::vector<float> out(24, 25.0f);
        float reference = 5.0f;
        std::vector<float> good;
        unfldnew(reference, 10.0f, 3, 0, 24, in, out, 24, good);
        const float expected = first_good > 20 ? 25.0f : 5.0f;
        EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(first_good - 1)], expected) << first_good;
        EXPECT_FLOAT_EQ(reference, expected) << first_good;
    }
}

TEST(Unfldnew, SkipsLeadingGatesAndKeepsGatesBeyondTheLast) {
    // Skip 2 gates, count 3, last gate 4: gates 3..4 processed, 5..6 keep their guess.
    const std::vector<float> in{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    std::vector<float> out{9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    float reference = 3.0f;
    std::vector<float> good;
    unfldnew(reference, 50.0f, 1, 2, 3, in, out, 4, good);
    EXPECT_THAT(out, ::testing::ElementsAre(-888.8f, -888.8f, 3.0f, 4.0f, 9.0f, 9.0f));
}

TEST(AlongRay, Unfld1StepsTheFoldUpToFourTimesAndUnfldnewThree) {
    // Reference 100 with V 5 and M 1: k = nint(100 / 10) = 10 and S = 100.  A gate of 40
    // gives t = 140; unfld1 steps k down to 6 (100), unfldnew only to 7 (110).
    const std::vector<float> in{40.0f};
    std::vector<float> good;
    std::vector<float> out1{0.0f};
    unfld1(100.0f, 5.0f, 1, 0, in, out1, 1, good);
    EXPECT_FLOAT_EQ(out1[0], 100.0f);
    std::vector<float> out2{0.0f};
    float reference = 100.0f;
    unfldnew(reference, 5.0f, 1, 0, 1, in, out2, 1, good);
    EXPECT_FLOAT_EQ(out2[0], 110.0f);
}

// ---------------------------------------------------------------- across the sweep

struct SmallSweep {
    static constexpr int kGates = 16;
    static constexpr int kRays = 6;
    Sweep vel{kGates, kRays, -888.8f};
    Sweep guess{kGates, kRays, 0.0f};
    IntSweep marks{kGates, kRays};
    IntSweep ends{kGates, kRays};
    SweepWork work{kGates, kRays};
    std::vector<float> ranges;
    std::vector<float> angles;
    std::ostringstream out;

    SmallSweep() {
        for (int g = 1; g <= kGates; ++g) ranges.push_back(0.25f * static_cast<float>(g));
    }
    void run(int nbins, int rays, float allowed, int iguess = 1) {
        if (angles.empty()) {
            for (int j = 0; j < rays; ++j) angles.push_back(static_cast<float>(j));
        }
        aziunfldg(vel, marks, ends, nbins, ranges, 12.8f, rays, guess, iguess, angles, allowed, out,
                  work);
    }
    void set(int ray, int first, int last, float v) {
        for (int g = first; g <= last; ++g) vel(g, ray) = v;
    }
};

TEST(Aziunfldg, ShiftsASegmentByTwiceTheNyquistVelocity) {
    SmallSweep s;
    s.set(1, 1, 10, 0.0f);
    s.set(2, 1, 10, 15.36f);  // mean difference 1.2 V: nint(0.6) = 1 fold
    s.set(3, 1, 10, 12.8f);   // mean difference exactly V: left
    s.run(12, 3, 20.0f);
    for (int g = 1; g <= 10; ++g) {
        EXPECT_NEAR(s.vel(g, 2), 15.36f - 25.6f, 1e-4f) << g;
        EXPECT_FLOAT_EQ(s.vel(g, 3), 12.8f) << g;
        EXPECT_FLOAT_EQ(s.vel(g, 1), 0.0f) << g;
    }
    EXPECT_THAT(s.out.str(), ::testing::HasSubstr("difference on right side is"));
    EXPECT_THAT(s.out.str(), ::testing::HasSubstr("second difference on left side is"));
}

TEST(Aziunfldg, RemovesARayThatStillDisagreesAsAWhole) {
    SmallSweep s;
    s.set(1, 1, 10, 0.0f);
    s.set(2, 1, 10, 8.5f);  // below V, so no shift; 8.5 > D = 8
    s.set(3, 1, 10, 0.5f);
    s.run(12, 3, 8.0f);
    for (int g = 1; g <= 12; ++g) EXPECT_FLOAT_EQ(s.vel(g, 2), kRemoved) << g;
    EXPECT_FLOAT_EQ(s.vel(5, 1), 0.0f);
    EXPECT_FLOAT_EQ(s.vel(5, 3), 0.5f);
}

TEST(Aziunfldg, SegmentsBreakAtHalfNyquistJumpsAndRangeGaps) {
    SmallSweep s;
    // Gates 1..3 at 0; gate 4 jumps by exactly V/2 = 6.4 (new segment); gate 5 close to
    // gate 4; gate 6 beyond a range gap of exactly 0.9 km (same segment); gate 7 beyond
    // a gap of 1.0 km (new segment).
    s.set(1, 1, 3, 0.0f);
    s.vel(4, 1) = 6.4f;
    s.vel(5, 1) = 6.0f;
    s.vel(6, 1) = 6.0f;
    s.vel(7, 1) = 6.0f;
    s.ranges = {0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 1.4f, 2.4f, 2.5f,
                2.6f,  2.7f, 2.8f,  2.9f, 3.0f, 3.1f, 3.2f, 3.3f};
    s.run(8, 1, 100.0f);
    EXPECT_THAT(s.marks.ray(1).first(8), ::testing::ElementsAre(-1, 0, 1, -1, 0, 1, 1, 0));
    EXPECT_THAT(s.ends.ray(1).first(9), ::testing::ElementsAre(3, 3, 3, 6, 6, 6, 7, -1, -1));
}

// A ray's segments found again with fewer gates in use: what the longer ray left beyond
// them is cleared (marks 0, ends -1), whatever the buffers held.
TEST(FindSegments, GatesBeyondThoseInUseAreClearedWhateverTheyHeld) {
    Sweep vel(16, 2, 3.0f);
    IntSweep marks(16, 2, 7);
    IntSweep ends(16, 2, 7);
    const std::vector<float> ranges(16, 0.25f);
    for (const int nbins : {16, 5, 0, 9}) {
        find_segments(vel, marks, ends, 2, nbins, ranges, 12.8f, 0.9f);
        for (int g = 1; g <= 16; ++g) {
            const bool in_use = g <= nbins;
            EXPECT_EQ(marks(g, 2), !in_use ? 0 : g == 1 ? -1 : g == nbins ? 1 : 0) << g;
            EXPECT_EQ(ends(g, 2), in_use ? nbins : -1) << "gate " << g << " of " << nbins;
        }
        EXPECT_EQ(ends(3, 1), 7);  // another ray is not touched
    }
}

// The segments of gates in use alone: within them the marks and ends of find_segments, on
// rays of several kinds of data, and beyond them whatever the buffers held.
TEST(FindSegments, InUseFormEqualsTheWholeRayFormWithinTheGatesInUseAndLeavesTheRest) {
    const std::vector<float> ranges = {0.25f, 0.5f, 0.75f, 1.0f, 2.5f, 2.75f, 3.0f, 3.25f,
                                       3.5f,  3.75f, 4.0f, 4.25f, 4.5f, 4.75f, 5.0f, 5.25f};
    const std::vector<std::vector<float>> rays = {
        std::vector<float>(16, 3.0f),
        {1, -900, 2, 9, 9, -800, 9, 1, 1, 1, -888.8f, 2, 2, 8, 8, 8},
        std::vector<float>(16, -900.0f)};
    for (const auto& values : rays) {
        Sweep vel(16, 2, -900.0f);
        for (int g = 1; g <= 16; ++g) vel(g, 2) = values[static_cast<std::size_t>(g - 1)];
        for (const int nbins : {16, 15, 5, 1, 0}) {
            IntSweep marks(16, 2, 7), ends(16, 2, 7), whole_marks(16, 2, 7), whole_ends(16, 2, 7);
            find_segments_in_use(vel, marks, ends, 2, nbins, ranges, 12.8f, 0.9f);
            find_segments(vel, whole_marks, whole_ends, 2, nbins, ranges, 12.8f, 0.9f);
            for (int g = 1; g <= 16; ++g) {
                const bool in_use = g <= nbins;
                EXPECT_EQ(marks(g, 2), in_use ? whole_marks(g, 2) : 7) << g << " of " << nbins;
                EXPECT_EQ(ends(g, 2), in_use ? whole_ends(g, 2) : 7) << g << " of " << nbins;
                EXPECT_EQ(marks(g, 1), 7);  // another ray is not touched
                EXPECT_EQ(ends(g, 1), 7);
            }
        }
    }
}

// The sums of velocity minus guess and the search for the next valid gate, four gates at a
// time, against the plain gate-by-gate forms, to the bit: over rays of sparse and of dense
// data (missing at -800 exactly, -888.8, not a number, infinite), every stretch of gates
// about a multiple of four, and sums that start from another ray's.
TEST(GatePairs, SumsAndTheNextValidGateEqualThePlainGateByGateForms) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto plain_sum = [](const std::vector<float>& a, const std::vector<float>& b, int first,
                              int last, GatePairSum d) {
        for (int g = first; g <= last; ++g) {
            const float x = a[static_cast<std::size_t>(g - 1)];
            const float y = b[static_cast<std::size_t>(g - 1)];
            const bool pair = x > -800.0f && y > -800.0f;
            d.sum += pair ? x - y : 0.0f;
            d.pairs += pair ? 1 : 0;
        }
        return d;
    };
    const auto same = [](const GatePairSum& p, const GatePairSum& q) {
        return std::bit_cast<std::uint32_t>(p.sum) == std::bit_cast<std::uint32_t>(q.sum) &&
               p.pairs == q.pairs;
    };
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> value(-40.0f, 40.0f), u(0.0f, 1.0f);
        const float present = seed % 2 == 0 ? 0.15f : 0.9f;  // sparse or dense
        const std::array<float, 5> missing = {-800.0f, -888.8f, nan, -inf, -1.0e10f};
        std::vector<float> a(2048), b(2048);
        for (std::size_t g = 0; g < a.size(); ++g) {
            a[g] = u(rng) < present ? value(rng) : missing[g % missing.size()];
            b[g] = u(rng) < 0.95f ? value(rng) : missing[(g + 2) % missing.size()];
        }
        if (seed == 5) a[100] = inf;  // a valid infinite velocity makes the sum infinite
        for (const auto& [first, last] : std::vector<std::array<int, 2>>{
                 {1, 2048}, {1, 0}, {5, 5}, {7, 9}, {3, 10}, {2, 13}, {1000, 1047}, {2045, 2048}}) {
            const GatePairSum start{seed % 3 == 0 ? 17.25f : 0.0f, seed % 3 == 0 ? 4 : 0};
            GatePairSum d = start, e{-3.5f, 1};
            add_gate_pairs(a, b, first, last, d);
            EXPECT_TRUE(same(d, plain_sum(a, b, first, last, start)))
                << "seed " << seed << " gates " << first << ".." << last;
            d = start;
            add_gate_pairs(a, b, first, last, d, e);
            EXPECT_TRUE(same(d, plain_sum(a, b, first, last, start)));
            EXPECT_TRUE(same(e, plain_sum(a, b, first, last, GatePairSum{-3.5f, 1})));
            int want = last + 1;
            for (int g = last; g >= first; --g) {
                if (a[static_cast<std::size_t>(g - 1)] > -800.0f) want = g;
            }
            EXPECT_EQ(next_valid_gate(a, first, last), want)
                << "seed " << seed << " gates " << first << ".." << last;
        }
    }
}

// The Nyquist velocity of every gate, rewritten where a bit differs (-0 and +0 included).
TEST(SetGateNyquist, EveryGateOfTheRaysInUseHoldsItBitForBit) {
    Sweep q(6, 3, -0.0f);
    q(4, 2) = 12.8f;
    set_gate_nyquist(q, 2, 0.0f);
    for (int j = 1; j <= 2; ++j) {
        for (int g = 1; g <= 6; ++g) EXPECT_FALSE(std::signbit(q(g, j))) << g << " " << j;
    }
    EXPECT_TRUE(std::signbit(q(1, 3)));  // beyond the rays in use
    set_gate_nyquist(q, 3, 12.8f);
    for (int j = 1; j <= 3; ++j) {
        for (int g = 1; g <= 6; ++g) EXPECT_EQ(q(g, j), 12.8f);
    }
}

TEST(Aziunfldg, FinalScreeningRemovesGatesWithoutAGuessOrTooFarFromIt) {
    SmallSweep s;
    s.set(1, 1, 10, 1.0f);
    s.set(2, 1, 10, 1.0f);
    s.guess(3, 1) = -888.8f;  // valid velocity, missing guess
    s.vel(4, 2) = 10.0f;      // 9 m/s from the guess with D = 8 (below V: no shift)
    s.vel(11, 1) = -800.0f;   // -800 counts as missing here and stays
    s.run(12, 2, 8.0f);
    EXPECT_FLOAT_EQ(s.vel(3, 1), kRemoved);
    EXPECT_FLOAT_EQ(s.vel(4, 2), kRemoved);
    EXPECT_FLOAT_EQ(s.vel(11, 1), -800.0f);
    EXPECT_FLOAT_EQ(s.vel(5, 1), 1.0f);
}

TEST(Aziunfldg, FoldsTheRightBlockAsAWholeWhenItsMeanIsBeyondV) {
    // Each ray is one segment at a gate count of 2: gate 2 is never corrected by the
    // segment pass (it scans up to nbins - 1), and gate 1 alone starts a segment only
    // when valid.  With only gate 2 valid, the block check folds it.
    SmallSweep s;
    for (int j = 1; j <= 3; ++j) s.vel(2, j) = 20.0f;
    s.run(2, 3, 30.0f);
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(s.vel(2, j), 20.0f - 25.6f, 1e-4f) << j;
    EXPECT_THAT(s.out.str(), ::testing::HasSubstr("difference on right side is"));
}

// The sweep's halves by ray angle.  Each ray holds one valid gate, gate 2 of 2, which
// the segment pass never reaches (it scans up to nbins - 1): only the block checks can
// fold it.  Against a guess of 0, a block whose mean lies beyond V (12.8) is folded by
// 25.6 as a whole, so the values that come out show which rays formed each block.
struct BlockCase {
    const char* name;
    std::vector<float> angles;  // as recorded
    std::vector<float> values;  // gate 2 of each ray
    std::vector<float> expected;
};

class AziunfldgBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(AziunfldgBlocks, FoldsEachHalfOfTheSweepAsABlock) {
    const BlockCase& c = GetParam();
    const int rays = static_cast<int>(c.angles.size());
    Sweep vel(4, rays, -888.8f), guess(4, rays, 0.0f);
    IntSweep marks(4, rays), ends(4, rays);
    SweepWork work(4, rays);
    const std::vector<float> ranges{0.25f, 0.5f, 0.75f, 1.0f};
    for (int j = 1; j <= rays; ++j) vel(2, j) = c.values[static_cast<std::size_t>(j - 1)];
    std::ostringstream out;
    aziunfldg(vel, marks, ends, 2, ranges, 12.8f, rays, guess, 1, c.angles, 30.0f, out, work);
    for (int j = 1; j <= rays; ++j) {
        EXPECT_NEAR(vel(2, j), c.expected[static_cast<std::size_t>(j - 1)], 1e-4f) << "ray " << j;
    }
    EXPECT_THAT(out.str(), ::testing::HasSubstr("difference on right side is"));
    EXPECT_THAT(out.str(), ::testing::HasSubstr("difference on left side is"));
}

INSTANTIATE_TEST_SUITE_P(
    Halves, AziunfldgBlocks,
    ::testing::Values(
        // The right block ends before the first ray between 180 and 320 degrees from ray
        // 1; the left block runs back from the last ray to the first ray between 40 and
        // 180 degrees.
        BlockCase{"even_halves",
                  {0, 50, 100, 150, 200, 250, 300, 350},
                  {20, 20, 20, 20, -20, -20, -20, -20},
                  {-5.6f, -5.6f, -5.6f, -5.6f, 5.6f, 5.6f, 5.6f, 5.6f}},
        // Angles recorded across north are made to increase: 10 after 250 is 270 from
        // the first ray, which ends the right block.
        BlockCase{"across_north",
                  {100, 150, 250, 10, 60},
                  {20, 20, 20, -20, -20},
                  {-5.6f, -5.6f, -5.6f, 5.6f, 5.6f}},
        // From 320 degrees on the right block goes on: its mean over all four rays is
        // 15, so all four fold; the left block (rays 3 and 4) is then within V.
        BlockCase{"right_block_past_320",
                  {0, 100, 330, 350},
                  {10, 10, 20, 20},
                  {-15.6f, -15.6f, -5.6f, -5.6f}},
        // The left block reaches back to ray 1 through rays within 40 degrees of it:
        // after the right block (rays 1, 2) has folded to -5.6, the four rays together
        // have a mean of -14.8 and fold back up.
        BlockCase{"left_block_to_ray_one",
                  {0, 20, 200, 250},
                  {20, 20, -24, -24},
                  {20.0f, 20.0f, 1.6f, 1.6f}},
        // A sweep of more than a turn: 60 after 80 (from a first ray at 300) is still
        // below the angle before it after one turn is added, so a second turn is added
        // (480 degrees) and ray 3 forms a left block of its own.
        BlockCase{"second_turn", {300, 80, 60}, {0, 0, 20}, {0.0f, 0.0f, -5.6f}}),
    [](const auto& info) { return info.param.name; });

TEST(Aziunfldg, NoLeftBlockWhenTheLastRayLiesBetween40And180Degrees) {
    SmallSweep s;
    for (int j = 1; j <= 3; ++j) s.vel(2, j) = 20.0f;
    s.angles = {0.0f, 20.0f, 60.0f};
    s.run(2, 3, 30.0f);
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(s.vel(2, j), -5.6f, 1e-4f) << j;
    EXPECT_THAT(s.out.str(), ::testing::Not(::testing::HasSubstr("left side")));
}

TEST(Aziunfldg, WithoutAFirstGuessABlockReturnsToItsFoldOnEntry) {
    // First-guess flag 0: after the block fold (-25.6) the block is compared with its
    // copy on entry, whose mean change of -25.6 lies below -V, so +25.6 is added back:
    // "right change = " and "left change = ".
    for (const int iguess : {0, 1}) {
        SmallSweep s;
        for (int j = 1; j <= 3; ++j) s.vel(2, j) = 20.0f;
        s.run(2, 3, 30.0f, iguess);
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(s.vel(2, j), iguess == 0 ? 20.0f : -5.6f, 1e-4f) << iguess << " " << j;
        }
        if (iguess == 0) {
            EXPECT_THAT(s.out.str(), ::testing::HasSubstr("right change = "));
        } else {
            EXPECT_THAT(s.out.str(), ::testing::Not(::testing::HasSubstr("change = ")));
        }
    }
}

TEST(Aziunfldg, RefusesBuffersOfOtherExtents) {
    SmallSweep s;
    Sweep other(8, 6);
    std::vector<float> angles(3, 0.0f);
    std::ostringstream out;
    EXPECT_THROW(aziunfldg(s.vel, s.marks, s.ends, 10, s.ranges, 12.8f, 3, other, 1, angles, 8.0f,
                           out, s.work),
                 InputError);
    EXPECT_THROW(aziunfldg(s.vel, s.marks, s.ends, 17, s.ranges, 12.8f, 3, s.guess, 1, angles, 8.0f,
                           out, s.work),
                 InputError);
}

// ---------------------------------------------------------------- a folded sweep

// A tail-radar sweep through a vortex: rays in the plane across the track, rotation 0
// pointing up, gates every 150 m.  The observed velocity is the true radial velocity
// plus noise, folded at V; the first guess is the truth off by a smooth error of up to
// a few m/s.
struct FoldedSweep {
    static constexpr int kGates = 600;
    static constexpr int kRays = 360;
    static constexpr float kV = 12.8f;
    Sweep truth{kGates, kRays, -888.8f};
    Sweep folded{kGates, kRays, -888.8f};
    Sweep guess{kGates, kRays, -888.8f};
    std::vector<float> ranges;
    std::vector<float> angles;
    std::vector<float> vref;

    FoldedSweep() {
        std::mt19937 rng(20240917);
        std::normal_distribution<float> noise(0.0f, 0.6f);
        for (int g = 1; g <= kGates; ++g) ranges.push_back(0.15f * static_cast<float>(g));
        for (int j = 1; j <= kRays; ++j) {
            // Recorded with decreasing rotation, ordered already.
            const float rot = static_cast<float>(j - 1) * (360.0f / kRays);
            angles.push_back(rot);
            const double th = rot * 3.14159265 / 180.0;
            for (int g = 1; g <= kGates; ++g) {
                const double r = ranges[static_cast<std::size_t>(g - 1)];
                const double x = r * std::sin(th);
                const double z = 3.0 + r * std::cos(th);
                if (z < 0.2 || z > 15.0) continue;
                // Vortex centred 30 km to the east, 10 km ahead of the aircraft.
                const double dx = x - 30.0;
                const double dy = -10.0;
                const double rr = std::sqrt(dx * dx + dy * dy);
                const double vt = rr < 20.0 ? 55.0 * rr / 20.0 : 55.0 * 20.0 / rr;
                const double u = -vt * dy / rr + 4.0;  // plus a steering flow
                const double w = 0.0;
                const double vr = u * std::sin(th) + w * std::cos(th);
                const float t = static_cast<float>(vr) + noise(rng);
                truth(g, j) = t;
                float f = std::fmod(t + kV, 2.0f * kV);
                if (f < 0.0f) f += 2.0f * kV;
                folded(g, j) = f - kV;
                guess(g, j) = static_cast<float>(0.92 * vr + 1.5 * std::sin(3.0 * th));
            }
            vref.push_back(guess(1, j));
        }
    }
};

TEST(SweepUnfolding, RecoversTheTruthOfAFoldedSweepAgainstTheFirstGuess) {
    FoldedSweep s;
    constexpr int n = FoldedSweep::kGates;
    constexpr int rays = FoldedSweep::kRays;
    Sweep vel = s.folded;
    int off_after_along_ray = 0;
    // Along each ray, as the sweep reader does: reference VREF, the guess per gate.
    std::vector<float> good;
    for (int j = 1; j <= rays; ++j) {
        std::vector<float> in(vel.ray(j).begin(), vel.ray(j).end());
        std::vector<float> ref(s.guess.ray(j).begin(), s.guess.ray(j).end());
        // Every seventh ray starts from a reference one fold off, which leaves the whole
        // ray off by 2V for the across-ray pass to put right.
        float vref = s.vref[static_cast<std::size_t>(j - 1)] + (j % 7 == 0 ? 25.6f : 0.0f);
        unfldnew(vref, FoldedSweep::kV, 10, 0, n, in, ref, n, good);
        std::copy(ref.begin(), ref.end(), vel.ray(j).begin());
        for (int g = 1; g <= n; ++g) {
            if (s.truth(g, j) > -800.0f && std::fabs(vel(g, j) - s.truth(g, j)) > 1.0f) {
                ++off_after_along_ray;
            }
        }
    }
    ASSERT_GT(off_after_along_ray, 3000);
    IntSweep marks(n, rays), ends(n, rays);
    SweepWork work(n, rays);
    std::ostringstream out;
    aziunfldg(vel, marks, ends, n, s.ranges, FoldedSweep::kV, rays, s.guess, 1, s.angles, 8.0f, out,
              work);

    int valid = 0;
    int recovered = 0;
    for (int j = 1; j <= rays; ++j) {
        for (int g = 1; g <= n; ++g) {
            if (s.truth(g, j) <= -800.0f) continue;
            ++valid;
            if (std::fabs(vel(g, j) - s.truth(g, j)) < 0.01f) ++recovered;
        }
    }
    ASSERT_GT(valid, 40000);
    EXPECT_GE(static_cast<double>(recovered) / valid, 0.99)
        << recovered << " of " << valid << " gates recovered";
}

// ---------------------------------------------------------------- a sample-flight sweep

// One sweep of the synthetic flight, folded at 12.8 m/s, edited as the sweep reader
// edits it: despeckling, the along-ray unfolding from the flight-level wind with the
// first guess as per-gate reference, then the across-ray unfolding against the first
// guess that readwind reads from the flight's "first_guess_fourier_xy.w" (the rays are
// taken from the flight's plan: its IRIS files are not written).  A gate
// counts when it holds data above the sea echo, is not an isolated speckle and lies
// within the first guess's grid (the unfolding removes gates without a guess); it is
// recovered when it ends at the observed velocity plus the multiple of 2V that lies
// nearest to the true radial velocity.
TEST(SweepUnfolding, RecoversTheTruthOfASampleFlightSweep) {
    namespace ts = test_support;
    ts::SampleFlightOptions options;
    options.nyquist = 12.8;
    options.seed = 11;
    const ts::SampleFlight f = ts::plan_sample_flight(options);
    ts::ScratchDir dir;
    ts::write_sample_first_guess(dir.path() / kFirstGuessFile, f);
    std::ostringstream out;
    const FallSpeedLimits limits{99.0f, 100.0f, 5.5f, 2.0f};  // the sweep reader's values
    const FirstGuess guess =
        readwind(kFirstGuessFile, f.grid.imax, f.grid.jmax, f.grid.kmax, limits, out);

    for (const int sweep : {2, 5}) {
        std::vector<const ts::FlightRay*> rays;
        for (const auto& r : f.rays) {
            if (r.sweep == sweep && !r.empty) rays.push_back(&r);
        }
        std::sort(rays.begin(), rays.end(),
                  [](const auto* a, const auto* b) { return a->rotation < b->rotation; });
        const int n = f.gates;
        const int nrays = static_cast<int>(rays.size());
        ASSERT_GT(nrays, 200);
        const float v_nyq = static_cast<float>(f.nyquist);

        Sweep vel(n, nrays, -888.8f), vrrad(n, nrays, -888.8f), expected(n, nrays, -888.8f);
        Sweep counted(n, nrays, 0.0f);
        std::vector<float> ranges, angles, vref;
        for (int g = 1; g <= n; ++g) ranges.push_back(static_cast<float>(g * f.gate_km));
        for (int j = 1; j <= nrays; ++j) {
            const ts::FlightRay& ray = *rays[static_cast<std::size_t>(j - 1)];
            const ts::AircraftState& ac = ray.aircraft;
            const ts::Beam b =
                ts::beam_direction(ac.heading, ac.pitch, ac.roll, ray.rotation, ray.tilt);
            const double own = ac.ve * b.east + ac.vn * b.north + ac.vu * b.up;
            angles.push_back(static_cast<float>(ray.rotation));
            const double wd = ray.wind_dir * 3.14159265 / 180.0;
            vref.push_back(static_cast<float>(-ray.wind_speed * std::sin(wd) * b.east -
                                              ray.wind_speed * std::cos(wd) * b.north));
            std::vector<float> x(static_cast<std::size_t>(n)), y(x), z(x), dist(x);
            for (int g = 1; g <= n; ++g) {
                const auto k = static_cast<std::size_t>(g - 1);
                const double range = ranges[k];
                double gz = 0.0;
                const double truth = ts::true_radial_velocity(f, ray, range, &gz) + own;
                x[k] = static_cast<float>(ac.x + range * b.east);
                y[k] = static_cast<float>(ac.y + range * b.north);
                z[k] = static_cast<float>(gz);
                if (ray.vel[k] == 0) continue;
                // Velocity as recorded, corrected for the aircraft's motion.
                const double obs = (static_cast<double>(ray.vel[k]) - 32768.0) / 100.0 + own;
                vel(g, j) = static_cast<float>(obs);
                const double folds = std::round((truth - obs) / (2.0 * f.nyquist));
                expected(g, j) = static_cast<float>(obs + 2.0 * f.nyquist * folds);
                const bool speckle =
                    (g == 1 || ray.dbz[k - 1] == 0) && (g == n || ray.dbz[k + 1] == 0);
                if (gz > 0.4 && !speckle) counted(g, j) = 1.0f;
            }
            const double az = std::atan2(b.north, b.east) * 180.0 / 3.14159265;
            const double el = std::asin(b.up) * 180.0 / 3.14159265;
            first_guess_radial_velocity(guess.grid, guess.fields, x, y, z, static_cast<float>(az),
                                        static_cast<float>(el), static_cast<float>(ray.tilt), n,
                                        vrrad.ray(j), dist);
        }

        Sweep work(n, nrays);
        SweepWork scratch(n, nrays);
        defreckle(n, nrays, angles, vel, work, v_nyq, out, scratch);
        std::vector<float> good;
        for (int j = 1; j <= nrays; ++j) {
            std::vector<float> in(vel.ray(j).begin(), vel.ray(j).end());
            std::vector<float> ref(vrrad.ray(j).begin(), vrrad.ray(j).end());
            float reference = vref[static_cast<std::size_t>(j - 1)];
            unfldnew(reference, v_nyq, 10, 4, n, in, ref, n, good);
            std::copy(ref.begin(), ref.end(), vel.ray(j).begin());
        }
        IntSweep marks(n, nrays), ends(n, nrays);
        aziunfldg(vel, marks, ends, n, ranges, v_nyq, nrays, vrrad, 1, angles, 8.0f, out, scratch);

        int valid = 0;
        int recovered = 0;
        for (int j = 1; j <= nrays; ++j) {
            for (int g = 5; g <= n; ++g) {
                // Gates without a first guess (outside its grid) are removed by design.
                if (counted(g, j) == 0.0f || vrrad(g, j) < -800.0f) continue;
                ++valid;
                if (std::fabs(vel(g, j) - expected(g, j)) < 0.011f) ++recovered;
            }
        }
        ASSERT_GT(valid, 8000) << "sweep " << sweep;
        EXPECT_GE(static_cast<double>(recovered) / valid, 0.99)
            << "sweep " << sweep << ": " << recovered << " of " << valid << " gates recovered";
    }
}

}  // namespace
}  // namespace eyewall::first_pass
