// The rays the Cartesian sweep reader passes over, case by case.
#include "first_pass/xyz/ray_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eyewall::first_pass::xyz {
namespace {

// Checks, case by case, which ray positions `out_of_reach` skips and which heading and track pairs
// `heading_unusable` rejects; each case pairs its input with the expected skip flag.
TEST(RayScreen, RaysOutOfReach) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        RayPlace ray;
        bool skipped;
    };
    // With 20 and -70 as the reference latitude and longitude: altitudes 1000 to 15000 pass, a
    // latitude or longitude 10 degrees off passes, 10.01 or 10.1 off is skipped, and NaN in any
    // field is skipped.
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

TEST(RayScreen, HeadingAndTrackOnOneScale) {
    struct Case {
        float heading;
        float track;
        bool skipped;
    };
    // Heading and track are passed as they stand, so -10 against 352 passes while -10 against 350
    // and 370 against 10 are skipped.
    for (const Case& c :
         {Case{0.05f, 2.5f, true}, Case{-0.05f, 2.5f, true}, Case{87.5f, 90.0f, false},
          Case{90.05f, 90.0f, true}, Case{-10.0f, 350.0f, true}, Case{370.0f, 10.0f, true},
          Case{359.95f, 0.02f, true}, Case{-10.0f, 352.0f, false}}) {
        EXPECT_EQ(heading_unusable(c.heading, c.track), c.skipped) << c.heading << " " << c.track;
    }
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
