/*
 * Checks the PRF-mode factor of the Nyquist velocity and both wind conversions against hand-worked
 * cases, then runs a direction-to-components round trip.
 */
#include "radar_input/wind_conversions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eyewall::radar_input {
namespace {

TEST(GetNyqVel, ScalesByThePrfMode) {
    // The base is 0.25 * 0.032 * 3000 = 24, and modes 1 to 3 multiply it by 2, 3 and 4. Modes 7
    // and -1 fall back to single PRF; the latter gives 0.25 * 0.05 * 2000 = 25.
    const struct {
        std::int16_t mode;
        std::int32_t prf;
        float wavelength;
        float expected;
    } cases[] = {
        {0, 3000, 0.032f, 24.0f}, {1, 3000, 0.032f, 48.0f}, {2, 3000, 0.032f, 72.0f},
        {3, 3000, 0.032f, 96.0f}, {7, 3000, 0.032f, 24.0f}, {-1, 2000, 0.05f, 25.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(get_nyq_vel(c.mode, c.prf, c.wavelength), c.expected, 1e-4f) << c.mode;
    }
}

TEST(Wdir2uv, ConvertsDirectionAndSpeedToComponents) {
    // Components point where the wind goes, so a wind from 90 has u = -speed. The directions
    // 360.5, -0.1 and NaN lie outside 0..360, so they give flag -1 and -999 in both components.
    const struct {
        float direction, speed;
        float u, v;
        std::int32_t flag;
    } cases[] = {
        {90.0f, 10.0f, -10.0f, 0.0f, 0},   // from the east, blowing west
        {270.0f, 10.0f, 10.0f, 0.0f, 0},   // from the west
        {360.0f, 10.0f, 0.0f, -10.0f, 0},  // from the north
        {0.0f, 5.0f, 0.0f, -5.0f, 0},
        {180.0f, 4.0f, 0.0f, 4.0f, 0},
        {45.0f, 1.0f, -std::sqrt(0.5f), -std::sqrt(0.5f), 0},
        {360.5f, 10.0f, -999.0f, -999.0f, -1},
        {-0.1f, 10.0f, -999.0f, -999.0f, -1},
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, -999.0f, -999.0f, -1},
    };
    for (const auto& c : cases) {
        const WindComponents w = wdir2uv(c.direction, c.speed, -999.0f);
        EXPECT_EQ(w.flag, c.flag) << c.direction;
        EXPECT_NEAR(w.u, c.u, 1e-4f) << c.direction;
        EXPECT_NEAR(w.v, c.v, 1e-4f) << c.direction;
    }
}

TEST(Uv2wd, ConvertsComponentsToDirectionAndSpeed) {
    // For (3, 4): atan2(4, 3) is 53.13 degrees, and 360 - (53.13 + 90) = 216.87.
    const struct {
        float u, v;
        float direction, speed;
    } cases[] = {
        {0.0f, -10.0f, 0.0f, 10.0f},  // from the north
        {-10.0f, 0.0f, 90.0f, 10.0f}, {0.0f, 10.0f, 180.0f, 10.0f},
        {10.0f, 0.0f, 270.0f, 10.0f}, {3.0f, 4.0f, 216.8699f, 5.0f},
    };
    for (const auto& c : cases) {
        const WindDirection w = uv2wd(c.u, c.v, -999.0f);
        // Directions near 0 may come out as a hair below 360 or above 0.
        const float diff = std::remainder(w.direction - c.direction, 360.0f);
        EXPECT_NEAR(diff, 0.0f, 1e-3f) << c.u << "," << c.v;
        EXPECT_NEAR(w.speed, c.speed, 1e-5f);
    }
    // A u of -999 is not above the missing value, so both outputs are missing even though v is
    // valid.
    const WindDirection missing = uv2wd(-999.0f, 12.0f, -999.0f);
    EXPECT_EQ(missing.direction, -999.0f);
    EXPECT_EQ(missing.speed, -999.0f);
}

TEST(WindConversions, RoundTrip) {
    // Directions 5, 30, ..., 355 give fifteen values, none at 0 or 360 where the direction would
    // wrap.
    for (float d = 5.0f; d < 360.0f; d += 25.0f) {
        const WindComponents c = wdir2uv(d, 17.0f, -999.0f);
        const WindDirection w = uv2wd(c.u, c.v, -999.0f);
        EXPECT_NEAR(w.direction, d, 1e-3f);
        EXPECT_NEAR(w.speed, 17.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace eyewall::radar_input
