#include "first_pass/common/ground.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::first_pass {
namespace {

constexpr float kDegToRad = 0.017453292f;

// A ray of 20 gates every 30 m from 3.3 km, 3000 m up, level flight, tilt 0, rotation
// 150: the beam is 60 degrees below the horizon.  The lobe edges (beam width 2.7) meet
// the surface at 3.397 and 3.539 km and the axis at 3.464 km, so the near edge is gate
// 4, the far edge gate 8 (ng2 = 5) and the axis gate 6.
struct SlantRay {
    std::vector<float> dbz = std::vector<float>(20, -32.0f);
    std::vector<float> ranges;
    GroundRay ray;
    SlantRay() {
        for (int g = 0; g < 20; ++g) ranges.push_back(3.3f + 0.03f * static_cast<float>(g));
        ray.ray_dbz = dbz;
        ray.ranges_ta = ranges;
        ray.angle1 = 0.0f;
        ray.angle2 = 150.0f;
        ray.ralt = 3000.0f;
        ray.nbins = 20;
    }
    void echo(int first, int last, float value) {
        for (int g = first; g <= last; ++g) dbz[static_cast<std::size_t>(g - 1)] = value;
    }
    GroundResult find(int floor = 0) { return find_ground(ray, kDegToRad, 2.7f, floor); }
};

TEST(FindGround, FindsTheWindowOfLargestSummedReflectivity) {
    SlantRay s;
    s.echo(3, 8, 40.0f);  // the window from gate 3 covers gates 3..8
    const GroundResult r = s.find();
    EXPECT_EQ(r.ng2, 5);
    EXPECT_EQ(r.ibeg, 3);
    EXPECT_FLOAT_EQ(r.score, 240.0f);
    // Centre gate 3 + 2.5 truncated = 5, at 3.42 km.
    EXPECT_FLOAT_EQ(r.window_range, 1000.0f * s.ranges[4]);
    EXPECT_NEAR(r.surface_range, 3464.1f, 0.1f);
}

TEST(FindGround, NeverStartsAWindowAtEightyDbz) {
    SlantRay s;
    s.echo(3, 8, 40.0f);
    s.echo(3, 3, 85.0f);  // the best sum starts at gate 3, which is 85 dBZ
    EXPECT_EQ(s.find().ibeg, 2);
}

TEST(FindGround, KeepsTheEarlierOfEqualSums) {
    SlantRay s;
    s.echo(2, 2, 30.0f);
    s.echo(15, 15, 30.0f);
    EXPECT_EQ(s.find().ibeg, 1);  // windows from gates 1 and 2 both hold gate 2
}

TEST(FindGround, IgnoresGatesAtOrBelowTheFloor) {
    SlantRay s;
    s.echo(1, 4, 60.0f);
    s.echo(12, 12, 10.0f);
    const GroundResult r = s.find(4);
    EXPECT_EQ(r.ibeg, 7);  // the first window that holds gate 12
    EXPECT_FLOAT_EQ(r.score, 10.0f);
}

TEST(FindGround, ARayWithoutEchoStillGetsAWindow) {
    SlantRay s;
    const GroundResult r = s.find();
    EXPECT_FLOAT_EQ(r.score, 0.0f);
    EXPECT_EQ(r.ibeg, 1);
}

TEST(FindGround, StraightDownFromThreeKilometres) {
    SlantRay s;
    s.ray.angle2 = 180.0f;
    EXPECT_FLOAT_EQ(s.find().surface_range, 3000.0f);
}

TEST(FindGround, AnUpwardBeamHasNoSurface) {
    SlantRay s;
    s.ray.angle2 = 10.0f;
    const GroundResult r = s.find();
    EXPECT_EQ(r.ibeg, -1);
    EXPECT_FLOAT_EQ(r.score, -1.0f);
}

TEST(FindGround, ReadsTheCurrentRayOfTheRayRecords) {
    SlantRay s;
    s.echo(3, 8, 40.0f);
    radar_input::rayheader ray;
    radar_input::tapeheader tape;
    std::copy(s.dbz.begin(), s.dbz.end(), ray.ray_dbz.begin());
    std::copy(s.ranges.begin(), s.ranges.end(), tape.ranges_ta.begin());
    ray.angle2 = 150.0f;
    ray.ralt = 3000.0f;
    tape.nbins = 20;
    const GroundResult r = find_ground(ray, tape, kDegToRad, 2.7f, 0);
    EXPECT_EQ(r.ibeg, 3);
    EXPECT_EQ(r.ng2, 5);
    tape.nbins = 2049;
    EXPECT_THROW(find_ground(ray, tape, kDegToRad, 2.7f, 0), InputError);
}

TEST(FindGround, RefusesAGateCountBeyondTheRay) {
    SlantRay s;
    s.ray.nbins = 21;
    EXPECT_THROW(s.find(), InputError);
}

// ---------------------------------------------------------------- across rays

// Gate 3 of a 10-ray sweep; reflectivities per ray given, velocities 5 where there is
// echo and -888.8 elsewhere.
struct Column {
    Sweep vel{4, 10, -888.8f};
    Sweep dbz{4, 10, -32.0f};
    std::ostringstream out;
    explicit Column(const std::vector<float>& z, const std::vector<float>& v = {}) {
        for (int j = 1; j <= static_cast<int>(z.size()); ++j) {
            dbz(3, j) = z[static_cast<std::size_t>(j - 1)];
            vel(3, j) = v.empty() ? (dbz(3, j) > -32.0f ? 5.0f : -888.8f)
                                  : v[static_cast<std::size_t>(j - 1)];
        }
    }
    std::vector<bool> removed() const {
        std::vector<bool> r;
        for (int j = 1; j <= 10; ++j) r.push_back(dbz(3, j) == -32.0f && vel(3, j) == -888.8f);
        return r;
    }
};

TEST(Svgroundcheck, RemovesThreeRaysBehindAStepOfMoreThanFiveDb) {
    //           ray:  1    2    3    4    5    6    7    8    9   10
    Column c({20, 20, 20, 14, 20, 25, -32, 20, 20, 20});
    svgroundcheck(c.vel, c.dbz, 10, 3, 7, 1, c.out);
    // Ray 6 (25) exceeds ray 4 (14) by more than 5: rays 6, 5, 4 go.
    EXPECT_THAT(c.removed(), ::testing::ElementsAre(false, false, false, true, true, true, true,
                                                    false, false, false));
    Column d({20, 20, 20, 20, 20, 20, -32, 20, 20, 20});
    svgroundcheck(d.vel, d.dbz, 10, 3, 7, 2, d.out);  // rays 8..10 level: nothing
    EXPECT_THAT(d.removed(), ::testing::ElementsAre(false, false, false, false, false, false, true,
                                                    false, false, false));
}

TEST(Groundcheck, NearTheStartRemovesBackToRayOne) {
    Column c({20, 20, 20, -32, 20, 20, 20, 20, 20, 20});
    groundcheck(c.vel, c.dbz, 10, 3, 4, 1, c.out);
    EXPECT_THAT(c.removed(), ::testing::ElementsAre(true, true, true, true, false, false, false,
                                                    false, false, false));
}

TEST(Groundcheck, NearTheEndRemovesToTheLastRay) {
    Column c({20, 20, 20, 20, 20, 20, 20, -32, 20, 20});
    groundcheck(c.vel, c.dbz, 10, 3, 8, 2, c.out);
    EXPECT_THAT(c.removed(), ::testing::ElementsAre(false, false, false, false, false, false, false,
                                                    true, true, true));
}

TEST(Groundcheck, RemovesEchoUpToAGapInTheVelocities) {
    // Looking back from ray 8: ray 7 has echo, ray 6 has a velocity of -888.8 (at or
    // below -32): ray 7 goes.
    Column c({20, 20, 20, 20, 20, 20, 20, -32, 20, 20}, {5, 5, 5, 5, 5, -888.8f, 5, -888.8f, 5, 5});
    groundcheck(c.vel, c.dbz, 10, 3, 8, 1, c.out);
    EXPECT_THAT(c.removed(), ::testing::ElementsAre(false, false, false, false, false, false, true,
                                                    true, false, false));
}

TEST(Groundcheck, RemovesFromAStepOfMoreThanFiveDbToTheStartRay) {
    // Looking forward from ray 3: ray 5 (30) exceeds ray 6 (20) by 10: rays 3..5 go.
    Column c({20, 20, -32, 20, 30, 20, 20, 20, 20, 20});
    groundcheck(c.vel, c.dbz, 10, 3, 3, 2, c.out);
    EXPECT_THAT(c.removed(), ::testing::ElementsAre(false, false, true, true, true, false, false,
                                                    false, false, false));
}

TEST(Groundcheck, StopsOnABadDirectionOrAnEchoAtTheStart) {
    for (auto* check : {&groundcheck, &svgroundcheck}) {
        Column c({20, 20, -32, 20, 20, 20, 20, 20, 20, 20});
        EXPECT_THROW(check(c.vel, c.dbz, 10, 3, 3, 3, c.out), FatalStop);
        EXPECT_THAT(c.out.str(), ::testing::HasSubstr("PROBLEM WITH ICHECK IN GROUNDCHECK"));
        Column d({20, 20, 20, 20, 20, 20, 20, 20, 20, 20});
        EXPECT_THROW(check(d.vel, d.dbz, 10, 3, 2, 1, d.out), FatalStop);
        const auto text = d.out.str();
        EXPECT_THAT(text, ::testing::HasSubstr("SWEEP(I,JSTART) GT -999."));
        EXPECT_THAT(text, ::testing::HasSubstr("ICHECK,I,JSTART,SWEEP,SWEEPZ = "));
        EXPECT_THROW(check(d.vel, d.dbz, 10, 5, 2, 1, d.out), InputError);  // no gate 5
    }
}

}  // namespace
}  // namespace eyewall::first_pass
