#include "first_pass/leg/sweep_edits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/fortran_format.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using fortran::list_line;
using test_support::lines_of;

// A sweep of `rays` rays, 400 gates every 125 m, 10 m/s and 30 dBZ everywhere; gate
// heights rise 62.5 m a gate from `z0` km (values exact in single precision).
struct SmallSweep {
    std::unique_ptr<SweepBuffers> b = std::make_unique<SweepBuffers>();
    std::unique_ptr<Sweep> z = std::make_unique<Sweep>(kMaxBins, kMaxRays, 0.0f);
    std::vector<float> ranges = std::vector<float>(kMaxBins, 1000.0f);
    int rays;
    explicit SmallSweep(int n, float z0 = 0.0f) : rays(n) {
        for (int i = 1; i <= 400; ++i) ranges[i - 1] = 0.125f * static_cast<float>(i);
        for (int j = 1; j <= n; ++j) {
            for (int i = 1; i <= 400; ++i) {
                b->vrswp(i, j) = 10.0f;
                b->refswp(i, j) = 30.0f;
                (*z)(i, j) = z0 + 0.0625f * static_cast<float>(i);
            }
        }
    }
};

TEST(LegDownwardPart, RingOfEachBuildAtThreeKilometres) {
    std::vector<float> ranges(kMaxBins, 1000.0f);
    for (int i = 1; i <= 400; ++i) ranges[i - 1] = 0.125f * static_cast<float>(i - 1);  // from 0
    const std::vector<float> rotation = {10.0f, 95.0f, 180.0f, 265.0f, 275.0f, 100.0f};
    const DownwardPart p3 = downward_part(rotation, 6, ranges, 0, 400, 3.0f, 2.0f);
    ASSERT_TRUE(p3.found);
    EXPECT_EQ(p3.jstart, 2);
    EXPECT_EQ(p3.jend, 4);
    EXPECT_TRUE(p3.ring);
    EXPECT_EQ(p3.ring_first, 10);  // 1.125 km: the first range above 1 km
    EXPECT_EQ(p3.ring_last, 41);   // 5.0 km: the last gate before the first above 5 km
    const DownwardPart plain = downward_part(rotation, 6, ranges, 0, 400, 3.0f, 3.0f);
    EXPECT_EQ(plain.ring_first, 2);  // 0.125 km: the first range above 0
    EXPECT_EQ(plain.ring_last, 49);  // 6.0 km is not above 6
    // IBST gates are not in the ring; without a later ray beyond 270 jend is 0.
    const DownwardPart skipped = downward_part(rotation, 4, ranges, 20, 400, 3.0f, 2.0f);
    EXPECT_EQ(skipped.ring_first, 21);
    EXPECT_EQ(skipped.jend, 0);
    // A sweep without a downward ray; a ring without a gate beyond a - 2 km.
    EXPECT_FALSE(
        downward_part(std::vector<float>{10.0f, 300.0f}, 2, ranges, 0, 400, 3.0f, 2.0f).found);
    const DownwardPart high = downward_part(rotation, 6, ranges, 0, 400, 100.0f, 2.0f);
    EXPECT_FALSE(high.ring);
    EXPECT_EQ(high.ring_last, 400);
}

TEST(LegNearAircraft, WindowAtThreeKilometresAndTheRemoval) {
    // With a = 3 km the window is heights (1, 6] and ranges (4.5, 7.5]: gates 37 to 60
    // (heights 2.3 .. 3.75 km), 24 a ray.
    SmallSweep s(3);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 400; ++i) s.b->refswp(i, j) = 0.0f;  // Z = 1
    s.b->refswp(40, 2) = kNoEcho;                                 // counts, adds nothing
    std::ostringstream out;
    near_aircraft_edit(s.b->vrswp, s.b->refswp, *s.z, s.ranges, 3, 3.0f, 33, out);
    const std::vector<std::string> lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], list_line(72.0f, 71.0f, 71.0f / 72.0f));
    EXPECT_EQ(lines[1], list_line(3.0f, 4.5f, 7.5f));
    EXPECT_EQ(lines[2], list_line("REMOVE DATA INSIDE ", 33));
    // Removed: ranges up to 7.5 km (gate 60) and heights up to 6 km, all rays.
    EXPECT_EQ(s.b->vrswp(1, 1), kEchoRemoved);
    EXPECT_EQ(s.b->refswp(60, 3), kNoEcho);
    EXPECT_EQ(s.b->vrswp(61, 2), 10.0f);
    EXPECT_EQ(s.b->refswp(61, 2), 0.0f);
    // Heights above 6 km are not removed even within 7.5 km.
    SmallSweep t(1, 5.0f);
    for (int i = 1; i <= 400; ++i) t.b->refswp(i, 1) = 0.0f;
    std::ostringstream quiet;
    near_aircraft_edit(t.b->vrswp, t.b->refswp, *t.z, t.ranges, 1, 3.0f, 33, quiet);
    EXPECT_EQ(t.b->vrswp(16, 1), kEchoRemoved);  // 6.0 km high
    EXPECT_EQ(t.b->vrswp(17, 1), 10.0f);
}

TEST(LegNearAircraft, StrongEchoKeepsTheData) {
    SmallSweep s(3);  // 30 dBZ: Z = 1000
    std::ostringstream out;
    near_aircraft_edit(s.b->vrswp, s.b->refswp, *s.z, s.ranges, 3, 3.0f, 33, out);
    EXPECT_EQ(lines_of(out.str()).back(), " KEEP DATA");
    EXPECT_EQ(s.b->vrswp(1, 1), 10.0f);
}

// The mean taken over the gates whose range lies within the window (listed once for all
// rays) against the plain double loop that tests range and height at every gate: the same
// count, sum and mean, bit for bit, for ranges out of order, heights on the bounds and
// missing echo.
TEST(LegNearAircraft, MeanMatchesThePlainLoop) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> range(0.0f, 9.0f);
    std::uniform_real_distribution<float> height(0.5f, 7.0f);
    std::uniform_real_distribution<float> dbz(-40.0f, 25.0f);
    for (int trial = 0; trial < 20; ++trial) {
        const int rays = 1 + trial * 7;
        const float a = 2.0f + 0.25f * static_cast<float>(trial % 5);
        SmallSweep s(rays);
        for (int i = 1; i <= 400; ++i) s.ranges[static_cast<std::size_t>(i - 1)] = range(rng);
        float count = 0.0f;
        float sum = 0.0f;
        for (int j = 1; j <= rays; ++j) {
            for (int i = 1; i <= 400; ++i) {
                const float z = i % 9 == 0 ? 2.0f * a : height(rng);
                (*s.z)(i, j) = z;
                s.b->refswp(i, j) = i % 7 == 0 ? kNoEcho : dbz(rng);
                if (i > kNearAircraftGates) continue;
                const float r = s.ranges[static_cast<std::size_t>(i - 1)];
                if (!(z > 1.0f && z <= 2.0f * a && r > 1.5f * a && r <= 2.5f * a)) continue;
                count += 1.0f;
                if (s.b->refswp(i, j) > kNoEcho) sum += std::pow(10.0f, s.b->refswp(i, j) / 10.0f);
            }
        }
        const float mean = sum > 0.0001f && count > 0.00001f ? sum / count : 0.0f;
        std::ostringstream out;
        near_aircraft_edit(s.b->vrswp, s.b->refswp, *s.z, s.ranges, rays, a, 33, out);
        ASSERT_EQ(lines_of(out.str()).at(0), list_line(count, sum, mean)) << "trial " << trial;
    }
}

TEST(LegAltitudeRing, WeakOrLowGatesOfTheRingAreRemoved) {
    SmallSweep s(2);
    s.b->refswp(10, 1) = 19.9f;
    s.b->refswp(11, 1) = 20.0f;
    (*s.z)(12, 2) = 0.1f;
    s.b->refswp(30, 1) = 5.0f;  // outside the ring
    altitude_ring_edit(s.b->vrswp, s.b->refswp, *s.z, 10, 20, 2);
    EXPECT_EQ(s.b->vrswp(10, 1), kEchoRemoved);
    EXPECT_EQ(s.b->refswp(10, 1), kNoEcho);
    EXPECT_EQ(s.b->vrswp(11, 1), 10.0f);
    EXPECT_EQ(s.b->vrswp(12, 2), kEchoRemoved);
    EXPECT_EQ(s.b->refswp(30, 1), 5.0f);
}

TEST(LegSurfaceEdgeTrim, FringeAfterTheLastEchoOfTheDownwardRun) {
    // Rays 1-6 below 180 degrees, 7-10 above; echo at gate 100 (12.5 km, beyond a = 3 km) on
    // rays 1 to 4 growing toward ray 4, none on rays 5 and 6: groundcheck looks from ray 5
    // back at rays 4 and 3 against ray 2 and removes both.  Rays 7 to 10: echo only on ray
    // 10, so the ray before it, 9, is checked forward; fewer than three rays lie beyond it.
    SmallSweep s(10);
    const std::vector<float> rotation = {100, 110, 120, 130, 140, 150, 200, 210, 220, 230};
    const float dbz[] = {5, 5, 20, 40, kNoEcho, kNoEcho, kNoEcho, kNoEcho, kNoEcho, 30};
    for (int j = 1; j <= 10; ++j) s.b->refswp(100, j) = dbz[j - 1];
    std::ostringstream out;
    DownwardPart part = downward_part(rotation, 10, s.ranges, 0, 400, 3.0f, 2.0f);
    part.jend = 10;
    surface_edge_trim(s.b->vrswp, s.b->refswp, rotation, s.ranges, 400, 10, part, 3.0f, out);
    EXPECT_EQ(s.b->refswp(100, 4), kNoEcho);
    EXPECT_EQ(s.b->vrswp(100, 4), kVelocityFill);
    EXPECT_EQ(s.b->refswp(100, 3), kNoEcho);
    EXPECT_EQ(s.b->refswp(100, 2), 5.0f);
    EXPECT_EQ(s.b->refswp(100, 10), 30.0f);
    EXPECT_EQ(out.str(), "");
}

TEST(LegContinuity, SingleNeighboursAlongTheRayAndNoneAcrossAreRemoved) {
    SmallSweep s(5);
    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 400; ++i) {
            s.b->vrswp(i, j) = kVelocityFill;
            s.b->refswp(i, j) = kNoEcho;
        }
    // Ray 3: gates 10-12 valid (12 has one neighbour each side along, none across).
    for (int i = 10; i <= 12; ++i) s.b->vrswp(i, 3) = 5.0f;
    // A block of 3 x 3 valid gates survives.
    for (int j = 1; j <= 3; ++j)
        for (int i = 100; i <= 102; ++i) {
            s.b->vrswp(i, j) = 5.0f;
            s.b->refswp(i, j) = 20.0f;
        }
    s.b->refswp(11, 3) = 20.0f;  // a lone reflectivity
    std::vector<std::uint8_t> keep;
    continuity_test(s.b->vrswp, s.b->refswp, 400, 5, keep);
    EXPECT_EQ(s.b->vrswp(11, 3), kEchoRemoved);
    EXPECT_EQ(s.b->vrswp(10, 3), kEchoRemoved);
    EXPECT_EQ(s.b->refswp(11, 3), kNoEcho);
    for (int j = 1; j <= 3; ++j)
        for (int i = 100; i <= 102; ++i) {
            EXPECT_EQ(s.b->vrswp(i, j), 5.0f) << i << " " << j;
            EXPECT_EQ(s.b->refswp(i, j), 20.0f);
        }
    // Missing gates are left as they were.
    EXPECT_EQ(s.b->vrswp(50, 3), kVelocityFill);
}

TEST(LegCutGates, ThreeHundredGatesWithTheMissingCodesMadeOne) {
    SmallSweep s(2);
    s.b->refswp(5, 1) = -25.0f;
    s.b->refswp(6, 1) = -19.9f;
    s.b->vrswp(5, 1) = -888.88f;
    s.b->vrswp(6, 1) = kEchoRemoved;
    cut_gates(s.b->vrswp, s.b->refswp, 2);
    EXPECT_EQ(s.b->refswp(5, 1), kNoEcho);
    EXPECT_EQ(s.b->refswp(6, 1), -19.9f);
    EXPECT_EQ(s.b->vrswp(5, 1), kVelocityFill);
    EXPECT_EQ(s.b->vrswp(6, 1), kVelocityFill);
    EXPECT_EQ(s.b->vrswp(300, 2), 10.0f);
    EXPECT_EQ(s.b->vrswp(301, 2), kVelocityFill);
    EXPECT_EQ(s.b->refswp(301, 2), kNoEcho);
}

// edit_sweep over a sweep that looks down at 3 km: the near-aircraft edit is the p3
// build's alone.
TEST(LegEditSweep, OnlyTheP3BuildEditsNearTheAircraft) {
    for (const ReaderBuild* build : {&kP3Reader, &kPlainReader}) {
        SmallSweep s(6);
        std::vector<float> rotation(kMaxRays, 150.0f);
        std::vector<float> zeros(kMaxRays, 0.0f);
        for (int j = 1; j <= 6; ++j)
            for (int i = 1; i <= 400; ++i) {
                s.b->refswp(i, j) = 0.0f;
                s.b->vrrad(i, j) = 10.0f;
            }
        SweepEditInputs in;
        in.rays = 6;
        in.nbins = 400;
        in.nbinsmax = 400;
        in.altitude_km = 3.0f;
        in.vnyq = 25.0f;
        in.rotation = rotation;
        in.raw_rotation = rotation;
        in.vref = zeros;
        in.vws = zeros;
        in.ranges = s.ranges;
        in.zrsweep = s.z.get();
        SweepEditWork work;
        SweepOut out;
        std::ostringstream msg;
        edit_sweep(*build, in, *s.b, out, work, msg);
        const bool p3 = build == &kP3Reader;
        EXPECT_EQ(msg.str().find("REMOVE DATA INSIDE") != std::string::npos, p3) << msg.str();
        EXPECT_EQ(msg.str().find("KEEP DATA"), std::string::npos);
        EXPECT_EQ(out.done, 1);
        // Gate 55 (6.875 km away, 3.4 km high) lies beyond the ring of either build and
        // within the near-aircraft window.
        EXPECT_EQ(s.b->vrswp(55, 3), p3 ? kVelocityFill : 10.0f) << build->program;
        EXPECT_EQ(s.b->vrswp(100, 3), 10.0f);
        EXPECT_EQ(s.b->vrswp(301, 3), kVelocityFill);
        EXPECT_EQ(s.b->vnyq(2048, 6), 25.0f);
        EXPECT_EQ(out.gate_range[0], 0.125f);
        EXPECT_EQ(out.gate_range[299], 37.5f);
        EXPECT_EQ(out.gate_range[300], 1000.0f);
    }
}

TEST(LegEditSweep, ASweepWithoutRaysChangesNothingButTheDoneFlag) {
    SmallSweep s(0);
    SweepEditInputs in;
    in.rays = 0;
    in.ranges = s.ranges;
    in.zrsweep = s.z.get();
    SweepEditWork work;
    SweepOut out;
    std::ostringstream msg;
    edit_sweep(kP3Reader, in, *s.b, out, work, msg);
    EXPECT_EQ(out.done, 1);
    EXPECT_EQ(out.gate_range[0], 1000.0f);  // not delivered
    EXPECT_EQ(msg.str(), "");
}

}  // namespace
}  // namespace eyewall::first_pass::leg
