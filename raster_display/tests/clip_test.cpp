#include "raster_display/clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eyewall::raster_display {
namespace {

const ClipBox kBox{0.0f, 0.0f, 10.0f, 5.0f};

TEST(Inside, OutcodesOfTheNineRegionsEdgesAndNaN) {
    struct Case {
        float x, y;
        std::int32_t code;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {5, 2, 0},   {-1, 2, 1},       {11, 2, 2},  {5, -1, 4},  {5, 6, 8},
        {-1, -1, 5}, {11, -1, 6},      {-1, 6, 9},  {11, 6, 10}, {10, 5, 0},
        {0, 0, 0},   {10.0001f, 5, 2}, {nan, 2, 0}, {5, nan, 0}, {nan, 9, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(inside(c.x, c.y, kBox), c.code) << c.x << "," << c.y;
}

struct ClipCase {
    const char* name;
    float x1, y1, x2, y2;
    std::int32_t visible, status;
    float ex1, ey1, ex2, ey2;  // ends afterwards
};

class Wclip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Wclip, ClipsOrRejectsAsCohenSutherland) {
    const ClipCase& c = GetParam();
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    const ClipResult r = wclip(x1, y1, x2, y2, kBox);
    EXPECT_EQ(r.visible, c.visible);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NEAR(x1, c.ex1, 1e-5f);
    EXPECT_NEAR(y1, c.ey1, 1e-5f);
    EXPECT_NEAR(x2, c.ex2, 1e-5f);
    EXPECT_NEAR(y2, c.ey2, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wclip,
    ::testing::Values(
        ClipCase{"both_inside", 1, 1, 9, 4, 1, 0, 1, 1, 9, 4},
        ClipCase{"both_left", -3, 1, -1, 4, 0, -1, -3, 1, -1, 4},
        ClipCase{"both_above", 1, 6, 9, 7, 0, -1, 1, 6, 9, 7},
        ClipCase{"inside_to_right", 5, 2, 15, 2, 1, 1, 5, 2, 10, 2},
        ClipCase{"left_to_inside", -5, 0, 5, 5, 1, 1, 0, 2.5f, 5, 5},
        ClipCase{"through_both_sides", -5, 2, 15, 2, 1, 1, 0, 2, 10, 2},
        // A vertical segment inside the x range crossing the top: only the y edge is used.
        ClipCase{"vertical_through_top", 3, 1, 3, 9, 1, 1, 3, 1, 3, 5},
        ClipCase{"vertical_both_right", 12, -3, 12, 9, 0, -1, 12, -3, 12, 9},
        ClipCase{"horizontal_through_right", 3, 4, 30, 4, 1, 1, 3, 4, 10, 4},
        // A diagonal through the top-right corner itself: clipped to that one point.
        ClipCase{"touches_corner", 8, 7, 12, 3, 1, 1, 10, 5, 10, 5},
        // A diagonal passing outside that corner: the first end goes back and forth
        // between the extended top and right edges through the four passes; nothing
        // visible, the second end untouched.
        ClipCase{"misses_corner", 9, 8, 14, 4, 0, 1, 10, 7.2f, 14, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eyewall::raster_display
