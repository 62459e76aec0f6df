// The ray tests both sweep readers make, case by case.
#include "first_pass/common/ray_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace eyewall::first_pass {
namespace {

// The ground track of the ground speeds against the aircraft track: only a track more
// than the limit clockwise of it blanks the ray.
TEST(RayScreen, TrackAgainstTheGroundTrack) {
    auto speeds = [](float bearing, float& east, float& north) {
        east = 130.0f * std::sin(bearing * 0.017453292f);
        north = 130.0f * std::cos(bearing * 0.017453292f);
    };
    struct Case {
        float track;
        float ground;
        float limit;
        bool blanked;
    };
    for (const Case& c : {Case{92.1f, 90.0f, 2.0f, true}, Case{87.0f, 90.0f, 2.0f, false},
                          Case{91.9f, 90.0f, 2.0f, false}, Case{1.5f, 359.0f, 2.0f, true},
                          Case{358.0f, 1.0f, 2.0f, false}, Case{180.0f, 180.0f, 2.0f, false},
                          Case{91.5f, 90.0f, 1.0f, true}, Case{85.0f, 90.0f, 1.0f, false},
                          Case{90.9f, 90.0f, 1.0f, false}, Case{0.6f, 359.5f, 1.0f, true}}) {
        float e = 0, n = 0;
        speeds(c.ground, e, n);
        EXPECT_EQ(track_off(c.track, e, n, c.limit), c.blanked)
            << c.track << " over " << c.ground << " limit " << c.limit;
    }
}

TEST(RayScreen, RaysLongAfterTheWindowAreSkippedAHundredInARow) {
    LateRays late;
    const float tend = 1000.0f;
    EXPECT_FALSE(late.skip(2000.0f, tend));  // 1000 s after the end is accepted
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(late.skip(2001.0f, tend)) << k;
    EXPECT_FALSE(late.skip(2001.0f, tend));  // the 101st is accepted
    EXPECT_TRUE(late.skip(2001.0f, tend));   // and the count starts again
    EXPECT_FALSE(late.skip(1500.0f, tend));  // a ray within 1000 s resets it
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(late.skip(2500.0f, tend)) << k;  // 1500 s after
    EXPECT_FALSE(late.skip(2500.0f, tend));
    // Rays before the end neither count nor reset.
    EXPECT_TRUE(late.skip(2500.0f, tend));
    EXPECT_FALSE(late.skip(999.0f, tend));
    for (int k = 1; k < 100; ++k) EXPECT_TRUE(late.skip(5000.0f, tend)) << k;
    EXPECT_FALSE(late.skip(5000.0f, tend));
}

TEST(RayScreen, DifferencesBroughtIntoHalfATurn) {
    EXPECT_EQ(wrap180(190.0f), -170.0f);
    EXPECT_EQ(wrap180(-190.0f), 170.0f);
    EXPECT_EQ(wrap180(180.0f), 180.0f);
    EXPECT_EQ(wrap180(725.0f), 5.0f);
}

}  // namespace
}  // namespace eyewall::first_pass
