#include "first_pass/common/speckle_filter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/common/sweep_screens.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass {
namespace {

constexpr float kRemoved = -888.88f;

TEST(SweepArray, HoldsAtMost2048GatesBy800Rays) {
    EXPECT_NO_THROW(Sweep(2048, 800));
    EXPECT_THROW(Sweep(2049, 10), InputError);
    EXPECT_THROW(IntSweep(10, 801), InputError);
    EXPECT_THROW(Sweep(0, 10), InputError);
    Sweep s(3, 2, 1.0f);
    s(3, 2) = 7.0f;
    EXPECT_EQ(s.ray(2)[2], 7.0f);
    EXPECT_EQ(s.values()[5], 7.0f);
}

// ---------------------------------------------------------------- azimuth ordering

struct OrderCase {
    const char* name;
    std::vector<float> keys;
    std::vector<int> new_order;  // old ray numbers, new ray 1 first
};

class AzimuthOrder : public ::testing::TestWithParam<OrderCase> {};

std::vector<KeyPair> pairs_of(const std::vector<float>& keys) {
    std::vector<KeyPair> p;
    for (float k : keys) p.push_back({k, -20.0f});
    return p;
}

TEST_P(AzimuthOrder, AllFourRoutinesReorderAlike) {
    const OrderCase& c = GetParam();
    const int n = static_cast<int>(c.keys.size());
    const auto keys = pairs_of(c.keys);
    SweepWork work(4, 8);

    std::vector<float> reals;
    std::vector<std::int32_t> ints;
    Sweep sweep(4, 8, -1.0f);
    IntSweep isweep(4, 8, -1);
    for (int j = 1; j <= n; ++j) {
        reals.push_back(static_cast<float>(j));
        ints.push_back(j);
        for (int g = 1; g <= 4; ++g) {
            sweep(g, j) = static_cast<float>(10 * j + g);
            isweep(g, j) = 10 * j + g;
        }
    }
    azisort(n, keys, reals, work);
    iazisort(n, keys, ints, work);
    azisort2(n, keys, sweep, work);
    iazisort2(n, keys, isweep, work);
    for (int k = 1; k <= n; ++k) {
        const int old = c.new_order[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(reals[static_cast<std::size_t>(k - 1)], static_cast<float>(old)) << c.name;
        EXPECT_EQ(ints[static_cast<std::size_t>(k - 1)], old) << c.name;
        for (int g = 1; g <= 4; ++g) {
            EXPECT_EQ(sweep(g, k), static_cast<float>(10 * old + g)) << c.name;
            EXPECT_EQ(isweep(g, k), 10 * old + g) << c.name;
        }
    }
    // Rays beyond n are left alone.
    EXPECT_EQ(sweep(1, 8), -1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AzimuthOrder,
    ::testing::Values(
        // 30, 20, 10, 350, 340 -> 10, 20, 30, 340, 350.
        OrderCase{"decreasing keys", {30, 20, 10, 350, 340}, {3, 2, 1, 5, 4}},
        // 10, 20, 30 -> 10, 30, 20.
        OrderCase{"increasing keys", {10, 20, 30}, {1, 3, 2}},
        OrderCase{"equal smallest keys: the earlier first", {20, 10, 10, 30}, {2, 1, 4, 3}},
        OrderCase{"smallest key last", {30, 20, 10}, {3, 2, 1}}, OrderCase{"one ray", {42}, {1}},
        OrderCase{"no key below 361: order kept", {361, 400}, {1, 2}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Sorting only the gates in front of a tail that every ray shares gives the whole sort's
// bytes, whatever the keys (rotations recorded both ways, repeated, unordered).
TEST(AzimuthOrder, GatesInUseSortLikeWholeRays) {
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    constexpr int kGates = 64;
    constexpr int kRays = 40;
    for (const int gates : {0, 1, 17, 63, 64}) {
        for (const int n : {1, 2, 7, 39}) {
            std::vector<KeyPair> keys;
            for (int j = 0; j < n; ++j) keys.push_back({angle(rng), 1.0f});
            if (n > 3) keys[2] = keys[1];  // equal keys
            Sweep whole(kGates, kRays, -888.8f);
            for (int j = 1; j <= kRays; ++j) {
                for (int g = 1; g <= gates; ++g) whole(g, j) = value(rng);
            }
            whole(kGates, kRays) = 5.0f;  // beyond the rays sorted: left alone
            Sweep part = whole;
            SweepWork work(kGates, kRays);
            azisort2(n, keys, whole, work);
            azisort2(n, keys, part, work, gates);
            ASSERT_EQ(std::memcmp(whole.values().data(), part.values().data(),
                                  whole.values().size_bytes()),
                      0)
                << gates << " gates, " << n << " rays";
        }
    }
}

TEST(AzimuthOrder, RefusesMoreRaysThanTheKeysOrTheSweepHold) {
    SweepWork work(4, 4);
    Sweep sweep(4, 4);
    const auto keys = pairs_of({1, 2, 3});
    std::vector<float> list(3);
    EXPECT_THROW(azisort(4, keys, list, work), InputError);
    EXPECT_THROW(azisort2(5, pairs_of({1, 2, 3, 4, 5}), sweep, work), InputError);
}

// ---------------------------------------------------------------- repeated neighbour test

// The filters as first written: mark_discontinuous over the whole field, then the marks
// removed, pass after pass.
int remove_pass_by_pass(Sweep& field, int gates, int rays, int passes) {
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(field.gate_dim()) *
                                    static_cast<std::size_t>(field.ray_dim()));
    int removed = 0;
    for (int p = 0; p < passes; ++p) {
        mark_discontinuous(gates, rays, field.gate_dim(), marks,
                           [&](int i, int j) { return field(i, j) > -800.0f; });
        for (int j = 1; j <= rays; ++j) {
            for (int i = 1; i <= gates; ++i) {
                const std::size_t k = static_cast<std::size_t>(j - 1) *
                                          static_cast<std::size_t>(field.gate_dim()) +
                                      static_cast<std::size_t>(i - 1);
                if (marks[k] != 0) {
                    field(i, j) = -999.9f;
                    ++removed;
                }
            }
        }
    }
    return removed;
}

struct NeighbourCase {
    const char* name;
    int gate_dim, ray_dim;  // the buffer
    int gates, rays;        // in use
    float fill;             // share of filled gates
    float nan_share;        // of the gates left empty, the share that is not a number
    int passes;
    unsigned seed;
};

class RepeatedNeighbourTest : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(RepeatedNeighbourTest, RemovesWhatThePassesOneByOneRemove) {
    const NeighbourCase& c = GetParam();
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Sweep field(c.gate_dim, c.ray_dim, -888.8f);
    for (int j = 1; j <= c.ray_dim; ++j) {
        for (int i = 1; i <= c.gate_dim; ++i) {
            // Filled gates come in clumps along the ray, so that some survive.
            const bool filled = unit(rng) < c.fill || (i > 1 && field(i - 1, j) > 0.0f &&
                                                       unit(rng) < 0.5f * c.fill);
            if (filled) {
                field(i, j) = 1.0f + unit(rng);
            } else if (unit(rng) < c.nan_share) {
                field(i, j) = std::nanf("");
            } else {
                field(i, j) = unit(rng) < 0.5f ? -888.8f : -800.0f;
            }
        }
    }
    Sweep expected = field;
    const int removed = remove_pass_by_pass(expected, c.gates, c.rays, c.passes);
    std::vector<std::uint8_t> work(3, 9);  // stale contents of another size
    int calls = 0;
    remove_discontinuous(
        field, c.gates, c.rays, c.passes, [](float v) { return v > -800.0f; },
        [&](int i, int j) {
            ASSERT_GE(i, 1);
            ASSERT_LE(i, c.gates);
            ASSERT_GE(j, 1);
            ASSERT_LE(j, c.rays);
            field(i, j) = -999.9f;
            ++calls;
        },
        work);
    EXPECT_EQ(calls, removed);
    for (int j = 1; j <= c.ray_dim; ++j) {
        for (int i = 1; i <= c.gate_dim; ++i) {
            const float a = field(i, j);
            const float b = expected(i, j);
            ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b)))
                << c.name << ": gate " << i << " ray " << j << ": " << a << " against " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RepeatedNeighbourTest,
    ::testing::Values(NeighbourCase{"sparse", 60, 40, 60, 40, 0.35f, 0.0f, 3, 1},
                      NeighbourCase{"dense", 60, 40, 60, 40, 0.7f, 0.0f, 3, 2},
                      NeighbourCase{"half_full", 80, 50, 80, 50, 0.5f, 0.1f, 3, 3},
                      NeighbourCase{"counts_below_the_extents", 90, 60, 71, 43, 0.55f, 0.1f, 3,
                                    4},
                      NeighbourCase{"one_pass", 50, 30, 50, 30, 0.5f, 0.0f, 1, 5},
                      NeighbourCase{"many_passes", 50, 30, 50, 30, 0.6f, 0.0f, 8, 6},
                      NeighbourCase{"one_gate", 1, 20, 1, 20, 0.9f, 0.0f, 3, 7},
                      NeighbourCase{"one_ray", 40, 1, 40, 1, 0.9f, 0.0f, 3, 8},
                      NeighbourCase{"two_by_two", 2, 2, 2, 2, 1.0f, 0.0f, 3, 9},
                      NeighbourCase{"three_by_three", 3, 3, 3, 3, 1.0f, 0.0f, 3, 10},
                      NeighbourCase{"full", 30, 20, 30, 20, 1.0f, 0.0f, 3, 11},
                      NeighbourCase{"empty", 30, 20, 30, 20, 0.0f, 0.5f, 3, 12},
                      NeighbourCase{"no_gates_in_use", 30, 20, 0, 20, 0.5f, 0.0f, 3, 13},
                      NeighbourCase{"sweep_size", 420, 250, 400, 240, 0.6f, 0.02f, 3, 14}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- defreckle

// Gates removed (counted) by each pass, per threshold 20, 10, 5.
using PassLog = std::array<std::vector<int>, 3>;

// The rule as written: every gate examined in every pass.
PassLog defreckle_by_the_rule(int nbins, int rays, const std::vector<float>& angles, Sweep& vel,
                              float v) {
    Sweep work = vel;
    PassLog log;
    std::size_t level = 0;
    for (float threshold : {20.0f, 10.0f, 5.0f}) {
        int removed;
        do {
            removed = 0;
            for (int t = 1; t <= rays; ++t) {
                for (int i = 1; i <= nbins; ++i) {
                    const float o = vel(i, t);
                    if (!(o > -799.9f)) continue;  // missing, or not a number
                    float sum = 0.0f;
                    int count = 0;
                    for (int r = std::max(t - 3, 1); r <= std::min(t + 3, vel.ray_dim()); ++r) {
                        if (!(std::fabs(angles[static_cast<std::size_t>(r - 1)] -
                                        angles[static_cast<std::size_t>(t - 1)]) < 4.0f)) {
                            continue;
                        }
                        for (int g = std::max(i - 3, 1); g <= std::min(i + 3, vel.gate_dim());
                             ++g) {
                            if (g == i && r == t) continue;
                            const float b = vel(g, r);
                            if (!(b > -799.9f)) continue;
                            const float d = b - o;
                            const float f = d < -v ? b + 2 * v : (d > v ? b - 2 * v : b);
                            sum += f - o;
                            ++count;
                        }
                    }
                    if (count == 0) {
                        work(i, t) = kRemoved;
                    } else if (std::fabs(sum / static_cast<float>(count)) > threshold) {
                        work(i, t) = kRemoved;
                        ++removed;
                    }
                }
            }
            for (int t = 1; t <= rays; ++t) {
                for (int i = 1; i <= nbins; ++i) vel(i, t) = work(i, t);
            }
            log[level].push_back(removed);
        } while (removed > 0);
        ++level;
    }
    return log;
}

// Gates removed by the passes after the first at each threshold: the removals that only
// a repeated pass finds.
std::array<int, 3> repeat_removals(const PassLog& log) {
    std::array<int, 3> r{};
    for (std::size_t l = 0; l < 3; ++l) {
        for (std::size_t p = 1; p < log[l].size(); ++p) r[l] += log[l][p];
    }
    return r;
}

struct Field {
    Sweep vel;
    Sweep work;
    std::vector<float> angles;
    SweepWork scratch;
    std::ostringstream out;
    Field(int gates, int rays, float fill)
        : vel(gates, rays, fill), work(gates, rays), scratch(gates, rays) {
        for (int j = 0; j < rays; ++j) angles.push_back(static_cast<float>(j));
    }
    void run(int nbins, int rays, float v) {
        defreckle(nbins, rays, angles, vel, work, v, out, scratch);
    }
};

TEST(Defreckle, RemovesALoneGate) {
    Field f(20, 20, -888.8f);
    f.vel(10, 10) = 5.0f;
    f.vel(2, 2) = 1.0f;  // a pair of neighbours stays
    f.vel(3, 2) = 1.5f;
    f.run(20, 20, 12.8f);
    EXPECT_FLOAT_EQ(f.vel(10, 10), kRemoved);
    EXPECT_FLOAT_EQ(f.vel(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(f.vel(3, 2), 1.5f);
    EXPECT_THAT(f.out.str(), ::testing::HasSubstr("IMAXBINS,JMAXRAYS,NBINS,VNYQ = "));
}

TEST(Defreckle, KeepsAGateAmongFoldedNeighboursAtTheNyquistEdge) {
    // 12 m/s among -12 m/s: folded differences of 1.6 m/s with V 12.8.  Without the fold
    // (V 30) the difference of 24 m/s removes it.
    for (const float v : {12.8f, 30.0f}) {
        Field f(12, 12, -12.0f);
        f.vel(6, 6) = 12.0f;
        f.run(12, 12, v);
        if (v == 12.8f) {
            EXPECT_FLOAT_EQ(f.vel(6, 6), 12.0f);
        } else {
            EXPECT_FLOAT_EQ(f.vel(6, 6), kRemoved);
        }
        EXPECT_FLOAT_EQ(f.vel(5, 6), -12.0f);
    }
}

TEST(Defreckle, SeesNeighboursOnlyOnRaysLessThanFourDegreesAway) {
    // A gate alone on its ray with good neighbours on the rays beside it: kept when those
    // rays are 3.9 degrees away, removed (no neighbour) when 4 degrees away.
    for (const float step : {3.9f, 4.0f}) {
        Field f(12, 3, -888.8f);
        f.angles = {0.0f, step, 2 * step};
        for (int g = 1; g <= 12; ++g) {
            f.vel(g, 1) = 3.0f;
            f.vel(g, 3) = 3.0f;
        }
        f.vel(6, 2) = 3.0f;
        f.run(12, 3, 12.8f);
        if (step < 4.0f) {
            EXPECT_FLOAT_EQ(f.vel(6, 2), 3.0f);
        } else {
            EXPECT_FLOAT_EQ(f.vel(6, 2), kRemoved);
        }
    }
}

TEST(Defreckle, ThresholdsComeDownToFiveMetresPerSecond) {
    Field f(12, 12, 0.0f);
    f.vel(4, 4) = 5.5f;  // mean difference -5.5: removed at 5 m/s
    f.vel(9, 9) = 4.5f;  // kept
    f.run(12, 12, 12.8f);
    EXPECT_FLOAT_EQ(f.vel(4, 4), kRemoved);
    EXPECT_FLOAT_EQ(f.vel(9, 9), 4.5f);
}

TEST(Defreckle, NeighboursBeyondTheCountsTakePartButAreNotCopiedBack) {
    // Gates in use 4, rays 4; the gate (4, 4) has valid neighbours only beyond the counts.
    Field f(8, 8, -888.8f);
    for (int j = 1; j <= 8; ++j) {
        for (int g = 5; g <= 8; ++g) f.vel(g, j) = 2.0f;
    }
    f.vel(4, 4) = 2.5f;
    f.vel(7, 7) = 40.0f;  // a speckle beyond the counts: never examined
    f.run(4, 4, 12.8f);
    EXPECT_FLOAT_EQ(f.vel(4, 4), 2.5f);
    EXPECT_FLOAT_EQ(f.vel(7, 7), 40.0f);
    EXPECT_FLOAT_EQ(f.vel(1, 1), -888.8f);  // missing stays as it was
}

TEST(Defreckle, RemovesWhatTheRuleRemovesOnASpeckledSweep) {
    // A smooth folded field with speckles and holes; the result must equal the rule
    // applied gate by gate in every pass.
    constexpr int kGates = 300;
    constexpr int kRays = 120;
    constexpr float kV = 12.8f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Field f(kGates, kRays, -888.8f);
    for (int j = 1; j <= kRays; ++j) {
        f.angles[static_cast<std::size_t>(j - 1)] = 3.0f * static_cast<float>(j);
        for (int g = 1; g <= 280; ++g) {
            float v =
                30.0f * std::sin(0.01f * static_cast<float>(g) + 0.05f * static_cast<float>(j));
            v = std::fmod(v + 3.0f * kV, 2.0f * kV) - kV;
            const float p = unit(rng);
            if (p < 0.03f) {
                v = -888.8f;
            } else if (p < 0.06f) {
                v = 25.0f * (unit(rng) - 0.5f) + v;  // speckle
            }
            f.vel(g, j) = v;
        }
    }
    Sweep expected = f.vel;
    const PassLog log = defreckle_by_the_rule(290, kRays - 2, f.angles, expected, kV);
    EXPECT_GT(repeat_removals(log)[2], 0);  // a repeated pass at 5 m/s removes gates
    f.run(290, kRays - 2, kV);
    int removed = 0;
    for (int j = 1; j <= kRays; ++j) {
        for (int g = 1; g <= kGates; ++g) {
            ASSERT_EQ(f.vel(g, j), expected(g, j)) << "gate " << g << " ray " << j;
            if (f.vel(g, j) == kRemoved) ++removed;
        }
    }
    EXPECT_GT(removed, 500);
}

// A removal at the last threshold that uncovers another within three gates and three
// rays: gate A (9.5 m/s in a field of 0) goes in the first pass at 5 m/s; gate B
// (5.1 m/s) keeps a mean difference of -4.90 while A is there and of -5.1 once A is
// gone, so only a second pass at 5 m/s removes it.
struct Cascade {
    int dg, dr;  // B's offset from A, in gates and rays
};

class DefreckleCascade : public ::testing::TestWithParam<Cascade> {};

TEST_P(DefreckleCascade, ASecondPassRemovesWhatTheFirstUncovered) {
    const Cascade c = GetParam();
    Field f(20, 16, 0.0f);  // rays 1 degree apart: all rays within three are neighbours
    const int ga = 10, ra = 8, gb = ga + c.dg, rb = ra + c.dr;
    f.vel(ga, ra) = 9.5f;
    f.vel(gb, rb) = 5.1f;
    Sweep expected = f.vel;
    const PassLog log = defreckle_by_the_rule(20, 16, f.angles, expected, 12.8f);
    EXPECT_EQ(log[2], (std::vector<int>{1, 1, 0}));  // A, then B, then nothing
    f.run(20, 16, 12.8f);
    for (int j = 1; j <= 16; ++j) {
        for (int g = 1; g <= 20; ++g) {
            const bool gone = (g == ga && j == ra) || (g == gb && j == rb);
            ASSERT_EQ(f.vel(g, j), gone ? kRemoved : expected(g, j))
                << "gate " << g << " ray " << j;
            ASSERT_EQ(expected(g, j), gone ? kRemoved : 0.0f) << "gate " << g << " ray " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, DefreckleCascade,
                         ::testing::Values(Cascade{3, 0}, Cascade{-3, 0}, Cascade{0, 3},
                                           Cascade{0, -3}, Cascade{3, 3}, Cascade{-3, 3},
                                           Cascade{2, -3}, Cascade{1, 1}),
                         [](const auto& info) {
                             return "gates" + std::to_string(info.param.dg + 3) + "_rays" +
                                    std::to_string(info.param.dr + 3);
                         });

// Sweeps on which the despeckling removes in repeated passes, against the rule applied
// to every gate in every pass.  Rays lie `step` degrees apart with a jump of 5 degrees
// every `jump_every` rays (rays across a jump are not neighbours); speckles come in
// blobs of one to three gates whose offsets fall off (so one removal uncovers the next);
// the field is folded at V unless `fold` is false.
struct SpeckledSweep {
    const char* name;
    float v;
    bool fold;
    float step;
    int jump_every;
    float blob_rate;
    float blob_size;  // offset of a blob's first gate, m/s
    unsigned seed;
    std::array<bool, 3> repeats;  // thresholds 20, 10, 5 at which a repeated pass must remove
};

class DefreckleSweep : public ::testing::TestWithParam<SpeckledSweep> {};

TEST_P(DefreckleSweep, RemovesWhatTheRuleRemovesInEveryPass) {
    const SpeckledSweep& c = GetParam();
    constexpr int kGates = 260;
    constexpr int kRays = 90;
    constexpr int kInUse = 240;
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Field f(kGates, kRays, -888.8f);
    for (int j = 1; j <= kRays; ++j) {
        f.angles[static_cast<std::size_t>(j - 1)] =
            c.step * static_cast<float>(j) + 5.0f * static_cast<float>(j / c.jump_every);
        int blob = 0;
        float offset = 0.0f;
        for (int g = 1; g <= 250; ++g) {
            float v =
                30.0f * std::sin(0.02f * static_cast<float>(g) + 0.07f * static_cast<float>(j));
            if (unit(rng) < 0.03f) {
                f.vel(g, j) = -888.8f;
                blob = 0;
                continue;
            }
            if (blob == 0 && unit(rng) < c.blob_rate) {
                blob = 1 + static_cast<int>(3.0f * unit(rng)) % 3;
                offset =
                    (unit(rng) < 0.5f ? -1.0f : 1.0f) * c.blob_size * (0.6f + 0.4f * unit(rng));
            }
            if (blob > 0) {
                v += offset;
                offset *= 0.55f;
                --blob;
            }
            if (c.fold) {
                v = std::fmod(v + 5.0f * c.v, 2.0f * c.v) - c.v;
            }
            f.vel(g, j) = v;
        }
    }
    Sweep expected = f.vel;
    const PassLog log = defreckle_by_the_rule(kInUse, kRays - 3, f.angles, expected, c.v);
    const auto repeated = repeat_removals(log);
    for (std::size_t l = 0; l < 3; ++l) {
        if (c.repeats[l]) {
            EXPECT_GT(repeated[l], 0) << "threshold " << l << ": the sweep does not exercise a "
                                      << "repeated pass";
        }
    }
    f.run(kInUse, kRays - 3, c.v);
    int removed = 0;
    for (int j = 1; j <= kRays; ++j) {
        for (int g = 1; g <= kGates; ++g) {
            ASSERT_EQ(f.vel(g, j), expected(g, j)) << "gate " << g << " ray " << j;
            if (f.vel(g, j) == kRemoved) ++removed;
        }
    }
    EXPECT_GT(removed, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, DefreckleSweep,
    ::testing::Values(
        SpeckledSweep{
            "folded_dense_rays", 12.8f, true, 0.9f, 30, 0.05f, 22.0f, 11, {false, false, true}},
        SpeckledSweep{
            "folded_sparse_rays", 12.8f, true, 1.9f, 25, 0.05f, 22.0f, 12, {false, false, true}},
        SpeckledSweep{
            "unfolded_wide_nyquist", 60.0f, false, 0.9f, 30, 0.05f, 90.0f, 13, {true, false, true}},
        SpeckledSweep{"unfolded_middle_blobs",
                      60.0f,
                      false,
                      0.9f,
                      30,
                      0.06f,
                      40.0f,
                      14,
                      {false, true, true}}),
    [](const auto& info) { return info.param.name; });

// Sweeps of odd values against the rule: data up to the last gate of the buffer (the
// neighbours of the last gates lie at its end), gates in use up to the gate dimension or
// short of it, missing codes, not-a-number and infinite velocities, signed zeros and
// differences of exactly V, on sweeps of a few gates and rays as well as of a few hundred.
struct OddSweep {
    const char* name;
    int gate_dim, ray_dim, nbins, rays;
    float v;
    float odd_share;  // share of gates given one of the odd values
    unsigned seed;
};

class DefreckleOddValues : public ::testing::TestWithParam<OddSweep> {};

TEST_P(DefreckleOddValues, RemovesWhatTheRuleRemoves) {
    const OddSweep& c = GetParam();
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float odd[] = {std::nanf(""),  -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity(), 0.0f, -0.0f, c.v, -c.v,
                         -799.9f, -799.89f, -888.8f, 2.0f * c.v, 1.0e30f};
    Field f(c.gate_dim, c.ray_dim, -888.8f);
    for (int j = 1; j <= c.ray_dim; ++j) {
        f.angles[static_cast<std::size_t>(j - 1)] = 1.3f * static_cast<float>(j);
        for (int g = 1; g <= c.gate_dim; ++g) {
            float v = 8.0f * std::sin(0.05f * static_cast<float>(g + 3 * j));
            if (unit(rng) < c.odd_share) {
                v = odd[static_cast<std::size_t>(unit(rng) * 11.99f)];
            } else if (unit(rng) < 0.08f) {
                v += (unit(rng) < 0.5f ? -1.0f : 1.0f) * (4.0f + 20.0f * unit(rng));
            }
            f.vel(g, j) = v;
        }
    }
    Sweep expected = f.vel;
    defreckle_by_the_rule(c.nbins, c.rays, f.angles, expected, c.v);
    f.run(c.nbins, c.rays, c.v);
    int removed = 0;
    for (int j = 1; j <= c.ray_dim; ++j) {
        for (int g = 1; g <= c.gate_dim; ++g) {
            const float a = f.vel(g, j);
            const float b = expected(g, j);
            ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)))
                << c.name << ": gate " << g << " ray " << j << ": " << a << " against " << b;
            if (a == kRemoved) ++removed;
        }
    }
    EXPECT_GT(removed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, DefreckleOddValues,
    ::testing::Values(OddSweep{"whole_buffer", 97, 40, 97, 37, 12.8f, 0.05f, 21},
                      OddSweep{"gates_short_of_the_buffer", 101, 40, 90, 40, 12.8f, 0.05f, 22},
                      OddSweep{"many_odd_values", 64, 30, 64, 27, 12.8f, 0.3f, 23},
                      OddSweep{"few_gates", 9, 12, 9, 12, 12.8f, 0.1f, 24},
                      OddSweep{"one_block_and_a_gate", 12, 8, 12, 8, 12.8f, 0.1f, 25},
                      OddSweep{"small_nyquist", 120, 30, 117, 30, 2.5f, 0.05f, 26},
                      OddSweep{"sweep_size", 420, 250, 400, 240, 25.6f, 0.02f, 27}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Defreckle, RefusesCountsBeyondTheBuffersAndTooFewAngles) {
    Field f(8, 8, 0.0f);
    EXPECT_THROW(f.run(9, 4, 12.8f), InputError);
    EXPECT_THROW(f.run(4, 9, 12.8f), InputError);
    f.angles.resize(5);
    EXPECT_THROW(f.run(4, 4, 12.8f), InputError);  // rays 1..7 are looked at
}

}  // namespace
}  // namespace eyewall::first_pass
