// The rays the sweep reader passes over or blanks, case by case.
#include "first_pass/xyz/ray_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eyewall::first_pass::xyz {
namespace {

TEST(RayScreen, RaysOutOfReach) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        RayPlace ray;
        bool skipped;
    };
    const Case cases[] = {
        {{100.0f, 20.0f, -70.0f, 1000.0f}, false}, {{100.0f, 20.0f, -70.0f, 15000.0f}, false},
        {{100.0f, 20.0f, -70.0f, 999.0f}, true},   {{100.0f, 20.0f, -70.0f, 15001.0f}, true},
        {{100.0f, 30.0f, -70.0f, 3000.0f}, false}, {{100.0f, 30.01f, -70.0f, 3000.0f}, true},
        {{100.0f, 20.0f, -80.0f, 3000.0f}, false}, {{100.0f, 20.0f, -59.9f, 3000.0f}, true},
        {{100.0f, nan, -70.0f, 3000.0f}, true},    {{100.0f, 20.0f, -70.0f, nan}, true},
        {{nan, 20.0f, -70.0f, 3000.0f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(out_of_reach(c.ray, 20.0f, -70.0f), c.skipped)
            << c.ray.time << " " << c.ray.latitude << " " << c.ray.longitude << " "
            << c.ray.altitude;
    }
}

// The ground track of the ground speeds against the aircraft track: only a track more
// than 2 degrees clockwise of it blanks the ray.
TEST(RayScreen, TrackAgainstTheGroundTrack) {
    auto speeds = [](float bearing, float& east, float& north) {
        east = 130.0f * std::sin(bearing * 0.017453292f);
        north = 130.0f * std::cos(bearing * 0.017453292f);
    };
    struct Case {
        float track;
        float ground;
        bool blanked;
    };
    for (const Case& c :
         {Case{92.1f, 90.0f, true}, Case{87.0f, 90.0f, false}, Case{91.9f, 90.0f, false},
          Case{1.5f, 359.0f, true}, Case{358.0f, 1.0f, false}, Case{180.0f, 180.0f, false}}) {
        float e = 0, n = 0;
        speeds(c.ground, e, n);
        EXPECT_EQ(track_off(c.track, e, n), c.blanked) << c.track << " over " << c.ground;
    }
}

TEST(RayScreen, HeadingAndTrackOnOneScale) {
    struct Case {
        float heading;
        float track;
        bool skipped;
    };
    for (const Case& c :
         {Case{0.05f, 2.5f, true}, Case{-0.05f, 2.5f, true}, Case{87.5f, 90.0f, false},
          Case{90.05f, 90.0f, true}, Case{-10.0f, 350.0f, true}, Case{370.0f, 10.0f, true},
          Case{359.95f, 0.02f, true}, Case{-10.0f, 352.0f, false}}) {
        EXPECT_EQ(heading_unusable(c.heading, c.track), c.skipped) << c.heading << " " << c.track;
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
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(late.skip(5000.0f, tend)) << k;
    EXPECT_FALSE(late.skip(999.0f, tend));
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
