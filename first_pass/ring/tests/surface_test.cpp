#include "first_pass/ring/surface.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::first_pass::ring {
namespace {

constexpr float kDegToRad = 0.017453292f;

// A ray pointing straight down (rotation 180, no tilt, pitch or roll) from 3000 m, gates
// 0.15 km apart from 0.15 km (gate 20 at 3.0 km), no echo.
struct DownRay {
    std::vector<float> dbz = std::vector<float>(2048, -32.0f);
    std::vector<float> ranges = std::vector<float>(2048, 0.0f);
    GroundRay ray;
    DownRay() {
        for (int g = 0; g < 400; ++g) ranges[static_cast<std::size_t>(g)] = 0.15f * (g + 1);
        ray.ray_dbz = dbz;
        ray.ranges_ta = ranges;
        ray.angle2 = 180.0f;
        ray.ralt = 3000.0f;
    }
};

// The footprint of a vertical beam is one gate; the window search covers Nr - 10 ..
// Nr + 9 (windows of two gates, k .. k + 1).
TEST(RingFindGround, AVerticalBeamSearchesTenGatesEitherSide) {
    DownRay d;
    std::ostringstream out;
    RingGround g = find_ground(d.ray, kDegToRad, 1.6f, 4, out);
    EXPECT_FLOAT_EQ(g.rs_th, 3000.0f);
    EXPECT_EQ(g.ng2, 1);
    EXPECT_EQ(g.ibeg, 10);  // no echo: every window sums 0 and the first one is kept
    EXPECT_FLOAT_EQ(g.dbz_max, 0.0f);
    EXPECT_EQ(out.str(), "");
    // Echo at gate 30 is reached by the last window (29, 30); at gate 31 it is not.
    d.dbz[29] = 40.0f;
    g = find_ground(d.ray, kDegToRad, 1.6f, 4, out);
    EXPECT_EQ(g.ibeg, 29);
    EXPECT_FLOAT_EQ(g.dbz_max, 40.0f);
    d.dbz[29] = -32.0f;
    d.dbz[30] = 40.0f;
    g = find_ground(d.ray, kDegToRad, 1.6f, 4, out);
    EXPECT_EQ(g.ibeg, 10);
    // Gates up to ibst1 do not count.
    d.dbz[30] = -32.0f;
    d.dbz[11] = 40.0f;
    EXPECT_EQ(find_ground(d.ray, kDegToRad, 1.6f, 12, out).ibeg, 10);
    EXPECT_EQ(find_ground(d.ray, kDegToRad, 1.6f, 11, out).ibeg, 11);
    // Only negative echo: every window sums -1 or less and none is taken.
    std::fill(d.dbz.begin(), d.dbz.end(), -5.0f);
    EXPECT_EQ(find_ground(d.ray, kDegToRad, 1.6f, 4, out).ibeg, -1);
    EXPECT_EQ(out.str(), "");
}

TEST(RingFindGround, NoGateBeforeTheFootprintIsAFailure) {
    DownRay d;
    std::fill(d.ranges.begin(), d.ranges.end(), 0.0f);
    for (int g = 0; g < 100; ++g) d.ranges[static_cast<std::size_t>(g)] = 3.5f + 0.15f * g;
    std::ostringstream out;
    const RingGround g = find_ground(d.ray, kDegToRad, 1.6f, 4, out);
    EXPECT_EQ(g.ibeg, -1);
    EXPECT_TRUE(out.str().starts_with("  find_ground failure!\n")) << out.str();
    EXPECT_NE(out.str().find(" find_gs in, iout, Nr: "), std::string::npos);
    // An upward beam reaches no surface either.
    DownRay up;
    up.ray.angle2 = 0.0f;
    std::ostringstream out2;
    EXPECT_EQ(find_ground(up.ray, kDegToRad, 1.6f, 4, out2).ibeg, -1);
    EXPECT_NE(out2.str().find("find_ground failure!"), std::string::npos);
}

TEST(RingFindGround, ShortReflectivityArraysAreRefused) {
    DownRay d;
    std::vector<float> short_dbz(100, 0.0f);
    d.ray.ray_dbz = short_dbz;
    std::ostringstream out;
    EXPECT_THROW((void)find_ground(d.ray, kDegToRad, 1.6f, 4, out), InputError);
}

TEST(RingGroundcheck, ClearsTheTwoEchoRaysThatStandOut) {
    std::ostringstream out;
    auto sweep = [] {
        Sweep v(2048, 800, 5.0f), z(2048, 800, -32.0f);
        return std::pair{v, z};
    };
    {
        auto [v, z] = sweep();
        z(7, 4) = 35.0f;
        z(7, 3) = 20.0f;
        z(7, 2) = 24.0f;
        ring::groundcheck(v, z, 100, 7, 5, 1, out);  // 35 - 24 = 11 > 10
        EXPECT_FLOAT_EQ(z(7, 4), -32.0f);
        EXPECT_FLOAT_EQ(z(7, 3), -32.0f);
        EXPECT_FLOAT_EQ(v(7, 4), -888.8f);
        EXPECT_FLOAT_EQ(v(7, 3), -888.8f);
        EXPECT_FLOAT_EQ(z(7, 2), 24.0f);
        EXPECT_FLOAT_EQ(v(7, 2), 5.0f);
    }
    {
        auto [v, z] = sweep();
        z(7, 4) = 34.0f;  // exactly 10 dB: kept
        z(7, 3) = 20.0f;
        z(7, 2) = 24.0f;
        ring::groundcheck(v, z, 100, 7, 5, 1, out);
        EXPECT_FLOAT_EQ(z(7, 4), 34.0f);
    }
    {
        auto [v, z] = sweep();
        z(7, 3) = 35.0f;
        z(7, 2) = 20.0f;
        z(7, 1) = 20.0f;
        ring::groundcheck(v, z, 100, 7, 4, 1, out);  // j = 4: too near the start
        EXPECT_FLOAT_EQ(z(7, 3), 35.0f);
    }
    {
        auto [v, z] = sweep();
        z(7, 98) = 35.0f;
        z(7, 99) = 20.0f;
        z(7, 100) = 20.0f;
        ring::groundcheck(v, z, 100, 7, 97, 2, out);  // 100 - 97 < 4
        EXPECT_FLOAT_EQ(z(7, 98), 35.0f);
        ring::groundcheck(v, z, 101, 7, 97, 2, out);
        EXPECT_FLOAT_EQ(z(7, 98), -32.0f);
        EXPECT_FLOAT_EQ(z(7, 99), -32.0f);
    }
    {
        auto [v, z] = sweep();
        z(7, 5) = 10.0f;
        std::ostringstream stop;
        EXPECT_THROW(ring::groundcheck(v, z, 100, 7, 5, 1, stop), FatalStop);
        EXPECT_EQ(stop.str(),
                  " SWEEPZ(I,JSTART) GT -32.\n I,JSTART,SWEEP,SWEEPZ =            7           5"
                  "   5.00000000       10.0000000    \n");
        EXPECT_THROW(ring::groundcheck(v, z, 100, 7, 6, 3, stop), FatalStop);
    }
}

}  // namespace
}  // namespace eyewall::first_pass::ring
