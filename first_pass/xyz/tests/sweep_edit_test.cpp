// The edits the sweep reader makes itself on a finished sweep, case by case.
#include "first_pass/xyz/sweep_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "first_pass/common/fall_speed.hpp"
#include "first_pass/xyz/sweepin_state.hpp"

namespace eyewall::first_pass::xyz {
namespace {

constexpr int kGates = 16;
constexpr int kRays = 12;

Sweep sweep_of(float v) {
    return Sweep(kGates, kRays, v);
}

int count_equal(const Sweep& s, int gates, int rays, float v) {
    int n = 0;
    for (int j = 1; j <= rays; ++j) {
        for (int i = 1; i <= gates; ++i) n += s(i, j) == v ? 1 : 0;
    }
    return n;
}

// The largest flight-level vertical wind of 30.0 m/s keeps the sweep, 30.01 blanks it; a
// ray beyond 100 m/s loses its own velocities and does not count; a mean beyond 15 m/s,
// or no ray to take a mean of, blanks the sweep.
TEST(SweepEdit, VerticalWindScreen) {
    struct Case {
        std::vector<float> vws;
        int blanked;  // gates of the 3 x 4 in use that become -888.8
        int removed;  // ... and -999.9
    };
    const Case cases[] = {
        {{30.0f, 0.0f, -10.0f}, 0, 0},      {{30.01f, 0.0f, -10.0f}, 12, 0},
        {{-30.01f, 0.0f, 0.0f}, 12, 0},     {{16.0f, 16.0f, 14.0f}, 12, 0},
        {{16.0f, -16.0f, 14.0f}, 0, 0},     {{100.5f, 2.0f, 3.0f}, 0, 4},
        {{100.5f, -101.0f, 200.0f}, 12, 0},
    };
    for (const Case& c : cases) {
        Sweep v = sweep_of(5.0f);
        vertical_wind_screen(v, c.vws, 4, 3);
        EXPECT_EQ(count_equal(v, 4, 3, kVelocityFill), c.blanked) << c.vws[0];
        EXPECT_EQ(count_equal(v, 4, 3, kEchoRemoved), c.removed) << c.vws[0];
        EXPECT_EQ(v(5, 1), 5.0f);  // gates beyond those in use stay
    }
}

// A gate of -31.95 dBZ counts as empty, one of -31.9 as filled: a solid block cut by a
// line of such gates at gate 3 loses the two-gate strip before the line, or nothing.
TEST(SweepEdit, SpeckleFilterThresholdAndNeighbours) {
    for (const float line : {-31.95f, -31.9f}) {
        Sweep v = sweep_of(5.0f);
        Sweep z = sweep_of(10.0f);
        for (int j = 1; j <= kRays; ++j) z(3, j) = line;
        std::vector<std::uint8_t> marks;
        speckle_filter(v, z, kGates, kRays, marks);
        const int removed = count_equal(v, kGates, kRays, kEchoRemoved);
        if (line == -31.9f) {
            EXPECT_EQ(removed, 0);
        } else {
            EXPECT_EQ(removed, 2 * kRays);
            EXPECT_EQ(v(1, 6), kEchoRemoved);
            EXPECT_EQ(v(2, 6), kEchoRemoved);
            EXPECT_EQ(z(2, 6), kNoEcho);
            EXPECT_EQ(v(4, 6), 5.0f);
        }
    }
    // A lone gate, and a line along one ray with nothing beside it, are speckles; a
    // square of 3 x 3 is not.
    Sweep v = sweep_of(5.0f);
    Sweep z = sweep_of(kNoEcho);
    z(3, 2) = 20.0f;
    for (int i = 6; i <= 10; ++i) z(i, 4) = 20.0f;
    for (int j = 8; j <= 10; ++j) {
        for (int i = 10; i <= 12; ++i) z(i, j) = 20.0f;
    }
    std::vector<std::uint8_t> marks;
    speckle_filter(v, z, kGates, kRays, marks);
    EXPECT_EQ(z(3, 2), kNoEcho);
    EXPECT_EQ(v(3, 2), kEchoRemoved);
    for (int i = 6; i <= 10; ++i) EXPECT_EQ(z(i, 4), kNoEcho) << i;
    EXPECT_EQ(z(11, 9), 20.0f);
    EXPECT_EQ(v(11, 9), 5.0f);
    // Gates beyond those in use count as empty.
    Sweep v2 = sweep_of(5.0f);
    Sweep z2 = sweep_of(20.0f);
    speckle_filter(v2, z2, 2, 2, marks);
    EXPECT_EQ(count_equal(v2, 2, 2, kEchoRemoved), 4);
}

// Gate 512 and beyond are never looked at: an isolated velocity there stays.
TEST(SweepEdit, IsolatedVelocitiesUpToGate511) {
    Sweep v(2048, 3, -888.8f);
    v(1, 1) = 3.0f;    // the first gate is never looked at
    v(100, 1) = 4.0f;  // isolated
    v(511, 1) = 5.0f;  // isolated, the last gate looked at
    v(513, 1) = 6.0f;  // beyond
    v(200, 1) = 7.0f;  // with a neighbour
    v(201, 1) = 8.0f;
    v(300, 1) = -800.0f;  // -800 is missing
    remove_isolated_velocities(v, 1);
    EXPECT_EQ(v(1, 1), 3.0f);
    EXPECT_EQ(v(100, 1), kVelocityRemoved);
    EXPECT_EQ(v(511, 1), kVelocityRemoved);
    EXPECT_EQ(v(513, 1), 6.0f);
    EXPECT_EQ(v(200, 1), 7.0f);
    EXPECT_EQ(v(201, 1), 8.0f);
    EXPECT_EQ(v(300, 1), -800.0f);
}

TEST(SweepEdit, AltitudeRing) {
    Sweep v = sweep_of(5.0f);
    Sweep z = sweep_of(10.0f);
    Sweep h = sweep_of(2.0f);
    std::vector<float> ranges(kGates);
    for (int i = 0; i < kGates; ++i) ranges[static_cast<std::size_t>(i)] = 1.0f * (i + 1);
    z(6, 1) = 25.0f;  // strong echo in the ring stays
    z(7, 1) = 25.0f;
    h(7, 1) = 0.5f;  // ... unless it lies at 0.5 km or lower
    std::ostringstream out;
    // Aircraft at 5 km: the ring spans the gates from 2 km (gate 3) to 8 km (gate 8).
    altitude_ring(v, z, h, ranges, 1, kGates, 2, 5.0f, out);
    EXPECT_EQ(out.str(), " IRINSIDE,IROUTSIDE =            3           8\n");
    EXPECT_EQ(v(2, 1), 5.0f);
    EXPECT_EQ(v(3, 1), kEchoRemoved);
    EXPECT_EQ(z(3, 1), kNoEcho);
    EXPECT_EQ(v(6, 1), 5.0f);
    EXPECT_EQ(v(7, 1), kEchoRemoved);
    EXPECT_EQ(v(8, 2), kEchoRemoved);
    EXPECT_EQ(v(9, 2), 5.0f);
    EXPECT_EQ(v(5, 3), 5.0f);  // rays beyond those in use stay
}

TEST(SweepEdit, FallSpeedRemovedAlongTheBeam) {
    Sweep v = sweep_of(10.0f);
    Sweep z = sweep_of(30.0f);
    Sweep h = sweep_of(2.0f);
    Sweep c = sweep_of(0.0f);
    IntSweep t(kGates, kRays, 0);
    const std::vector<float> tilt = {20.0f, 0.0001f, -20.0f};
    const std::vector<float> el = {30.0f, 10.0f, -90.0f};
    v(2, 1) = -400.0f;
    z(3, 1) = -32.0f;
    remove_fall_speed(v, z, h, tilt, el, 3, kGates, 0, c, t);
    const float fall = vterm_new(30.0f, 2.0f, 5.5f, 2.0f, 0, 99.0f, 100.0f);
    EXPECT_LT(fall, 0.0f);
    EXPECT_FLOAT_EQ(c(1, 1), 10.0f - std::sin(30.0f * 3.14159f / 180.0f) * fall);
    EXPECT_EQ(t(1, 1), tenths_of(c(1, 1)));
    EXPECT_EQ(v(1, 1), 10.0f);  // the sweep keeps the uncorrected velocity
    EXPECT_FLOAT_EQ(c(1, 3), 10.0f + fall);
    for (auto [i, j] : {std::pair{2, 1}, std::pair{3, 1}, std::pair{1, 2}, std::pair{16, 2}}) {
        EXPECT_EQ(v(i, j), kVelocityRemoved) << i << " " << j;
        EXPECT_EQ(c(i, j), kVelocityRemoved);
        EXPECT_EQ(t(i, j), -8888);
    }
    EXPECT_EQ(v(1, 4), 10.0f);  // rays beyond those in use stay
}

// Over the gates in use, the step gives what it gives over whole rays; beyond them
// nothing is written.
TEST(SweepEdit, FallSpeedOverTheGatesInUseAsOverWholeRays) {
    std::mt19937 rng(37);
    std::uniform_real_distribution<float> vel(-60.0f, 60.0f);
    std::uniform_real_distribution<float> dbz(-40.0f, 65.0f);
    std::uniform_real_distribution<float> height(0.0f, 12.0f);
    constexpr int kRays = 6;
    const std::vector<float> tilt = {20.0f, -20.0f, 0.00005f, 3.0f, -45.0f, 60.0f};
    const std::vector<float> el = {30.0f, -10.0f, 0.0f, 5.0f, -80.0f, 89.0f};
    const std::array<float, 3> tail_vel = {-888.8f, -888.88f, -999.9f};
    const std::array<float, 3> tail_dbz = {-32.0f, -888.88f, -999.9f};
    for (const int law : {0, 1}) {
        for (const int gates : {1, 40, 256, 2047}) {
            Sweep v(2048, kRays + 1), z(2048, kRays + 1), h(2048, kRays + 1);
            Sweep c(2048, kRays + 1, 7.0f);
            IntSweep t(2048, kRays + 1, 70);
            for (int j = 1; j <= kRays + 1; ++j) {
                for (int i = 1; i <= 2048; ++i) {
                    const auto tail = static_cast<std::size_t>((i + j) % 3);
                    v(i, j) = i <= gates ? vel(rng) : tail_vel[tail];
                    z(i, j) = i <= gates ? dbz(rng) : tail_dbz[(tail + 1) % 3];
                    h(i, j) = height(rng);
                }
                v(1, j) = -400.0f;  // removed by its velocity
            }
            Sweep v_whole = v, c_whole = c;
            IntSweep t_whole = t;
            remove_fall_speed(v_whole, z, h, tilt, el, kRays, 2048, law, c_whole, t_whole);
            Sweep v_part = v, c_part = c;
            IntSweep t_part = t;
            remove_fall_speed(v_part, z, h, tilt, el, kRays, gates, law, c_part, t_part);
            for (int j = 1; j <= kRays + 1; ++j) {
                for (int i = 1; i <= 2048; ++i) {
                    const bool in_use = i <= gates && j <= kRays;
                    const float want_v = in_use ? v_whole(i, j) : v(i, j);
                    const float want_c = in_use ? c_whole(i, j) : c(i, j);
                    const std::int32_t want_t = in_use ? t_whole(i, j) : t(i, j);
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(v_part(i, j)),
                              std::bit_cast<std::uint32_t>(want_v))
                        << law << " " << gates << " " << i << " " << j;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(c_part(i, j)),
                              std::bit_cast<std::uint32_t>(want_c))
                        << law << " " << gates << " " << i << " " << j;
                    ASSERT_EQ(t_part(i, j), want_t) << law << " " << gates << " " << i << " " << j;
                    // Beyond the gates in use the whole step only removes.
                    if (i > gates && j <= kRays) {
                        ASSERT_EQ(v_whole(i, j), kVelocityRemoved);
                        ASSERT_EQ(c_whole(i, j), kVelocityRemoved);
                    }
                }
            }
        }
    }
}

TEST(SweepEdit, TenthsRoundHalvesAwayFromZero) {
    EXPECT_EQ(tenths_of(0.25f), 3);
    EXPECT_EQ(tenths_of(-0.25f), -3);
    EXPECT_EQ(tenths_of(-888.8f), -8888);
    EXPECT_EQ(tenths_of(1.04f), 10);
    EXPECT_EQ(tenths_of(std::nanf("")), -8888);
}

TEST(SweepEdit, AveragedGatesForTheCaller) {
    Sweep v(2048, 2, kVelocityFill);
    Sweep z(2048, 2, kNoEcho);
    std::vector<float> ranges(2048, 1000.0f);
    for (int i = 1; i <= 40; ++i) ranges[static_cast<std::size_t>(i - 1)] = 0.15f * i;
    ranges[0] = ranges[1] = 1000.0f;  // leading gates unusable
    for (int i = 1; i <= 40; ++i) {
        v(i, 1) = static_cast<float>(i);
        z(i, 1) = i % 2 == 0 ? 30.0f : -25.0f;
    }
    v(3, 1) = kVelocityRemoved;  // missing in the first returned gate
    v(41, 1) = 99.0f;            // beyond the gates in use: not used
    std::vector<float> out(2048, -1.0f);
    const int count = average_gates(v, z, 2, 40, 8, 4, ranges, out);
    EXPECT_EQ(count, 256);
    EXPECT_FLOAT_EQ(v(1, 1), (1 + 2 + 4 + 5 + 6 + 7 + 8) / 7.0f);
    EXPECT_FLOAT_EQ(z(1, 1), 30.0f);
    EXPECT_FLOAT_EQ(v(5, 1), kVelocityFill);  // beyond the limit of 4
    EXPECT_EQ(v(6, 1), kVelocityFill);        // beyond the gates in use
    EXPECT_EQ(v(300, 1), kVelocityFill);      // beyond the returned count
    EXPECT_FLOAT_EQ(out[0], (0.45f + 0.6f + 0.75f + 0.9f + 1.05f + 1.2f) / 6.0f);
    EXPECT_FLOAT_EQ(out[4], 1000.0f);
    EXPECT_FLOAT_EQ(v(1, 2), kVelocityFill);

    // Fine grids: every gate alone, missing codes and weak echo become the fill values.
    Sweep v1(2048, 1, kVelocityFill);
    Sweep z1(2048, 1, kNoEcho);
    v1(1, 1) = kVelocityRemoved;
    v1(2, 1) = 4.0f;
    z1(1, 1) = -20.0f;
    z1(2, 1) = -19.5f;
    EXPECT_EQ(average_gates(v1, z1, 1, 10, 1, -1, ranges, {}), 2048);
    EXPECT_EQ(v1(1, 1), kVelocityFill);
    EXPECT_EQ(v1(2, 1), 4.0f);
    EXPECT_EQ(z1(1, 1), kNoEcho);
    EXPECT_EQ(z1(2, 1), -19.5f);
}

// The averaging as first written: every returned gate worked out, with or without input
// gates, then the gates from the returned count on cleared.
void average_gates_plainly(Sweep& vrswp, Sweep& refswp, int rays, int gates, int m, int limit) {
    const int dim = vrswp.gate_dim();
    m = std::clamp(m, 1, dim);
    const int count = dim / m;
    for (int j = 1; j <= rays; ++j) {
        auto v = vrswp.ray(j);
        auto z = refswp.ray(j);
        for (int i = 1; i <= count; ++i) {
            const int first = (i - 1) * m + 1;
            int last = std::min(i * m, gates);
            if (limit >= 0 && i > limit) last = first - 1;
            float vsum = 0.0f, zsum = 0.0f;
            int vn = 0, zn = 0;
            for (int k = first; k <= last; ++k) {
                const auto at = static_cast<std::size_t>(k - 1);
                if (v[at] > -888.8f) {
                    vsum += v[at];
                    ++vn;
                }
                if (z[at] > -20.0f) {
                    zsum += z[at];
                    ++zn;
                }
            }
            const auto out = static_cast<std::size_t>(i - 1);
            v[out] = vn > 0 ? vsum / static_cast<float>(vn) : kVelocityFill;
            z[out] = zn > 0 ? zsum / static_cast<float>(zn) : kNoEcho;
        }
        std::fill(v.begin() + count, v.end(), kVelocityFill);
        std::fill(z.begin() + count, z.end(), kNoEcho);
    }
}

TEST(SweepEdit, AveragedGatesAsWorkedOutPlainly) {
    std::mt19937 rng(2048);
    std::uniform_real_distribution<float> vel(-40.0f, 40.0f);
    std::uniform_real_distribution<float> dbz(-35.0f, 60.0f);
    std::uniform_int_distribution<int> missing(0, 5);
    for (const int m : {1, 2, 3, 8, 16, 2048}) {
        for (const int gates : {0, 1, 7, 399, 400, 2048}) {
            for (const int limit : {-1, 0, 5, 50, 3000}) {
                Sweep v(2048, 3), z(2048, 3);
                for (int j = 1; j <= 3; ++j) {
                    for (int i = 1; i <= 2048; ++i) {
                        v(i, j) = missing(rng) == 0 ? -999.9f : vel(rng);
                        z(i, j) = missing(rng) == 0 ? -888.88f : dbz(rng);
                    }
                }
                Sweep v_plain = v, z_plain = z;
                average_gates_plainly(v_plain, z_plain, 2, gates, m, limit);
                average_gates(v, z, 2, gates, m, limit, {}, {});
                ASSERT_EQ(std::memcmp(v.values().data(), v_plain.values().data(),
                                      v.values().size_bytes()),
                          0)
                    << m << " " << gates << " " << limit;
                ASSERT_EQ(std::memcmp(z.values().data(), z_plain.values().data(),
                                      z.values().size_bytes()),
                          0)
                    << m << " " << gates << " " << limit;
            }
        }
    }
}

// The gate spacing as the IRIS reader computes it, centimetres x 0.00001 in single
// precision: 150 m gates average 8 to one returned gate, and the run returns 50 gates.
TEST(SweepEdit, AveragingFactorAndReturnedGateCount) {
    const float spacing = 15000.0f * 0.00001f;
    EXPECT_EQ(averaging_factor(spacing), 8);
    EXPECT_EQ(run_gate_count(spacing, averaging_factor(spacing)), 50);
    EXPECT_EQ(averaging_factor(1.5f), 1);  // at least one gate
    EXPECT_EQ(averaging_factor(0.0f), 0);  // no spacing: the sweep is rejected
    EXPECT_EQ(averaging_factor(-0.15f), 0);
    EXPECT_EQ(averaging_factor(std::nanf("")), 0);
    EXPECT_EQ(averaging_factor(1e-12f), 2048);
    EXPECT_EQ(run_gate_count(1e-12f, 1), 2048);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
