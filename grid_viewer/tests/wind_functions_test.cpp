// The viewer's wind conversions.
#include "grid_viewer/wind_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eyewall::grid_viewer {
namespace {

// The missing-data value passed to every conversion; a failing call writes it into each of its
// outputs.
constexpr float kBad = -900.0f;

struct ToUvCase {
    float wd, ws;
    int status;
    float u, v;
};

TEST(WindFunctions, DirectionAndSpeedToComponents) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Directions give where the wind comes from: 270 at 10 m/s is u = 10, v = 0, and 0 and 360
    // both give v = -10. Directions above 360, below 0 or NaN return -1.
    for (const ToUvCase c : {ToUvCase{270, 10, 0, 10, 0}, ToUvCase{360, 10, 0, 0, -10},
                             ToUvCase{0, 10, 0, 0, -10}, ToUvCase{90, 4, 0, -4, 0},
                             ToUvCase{180, 7, 0, 0, 7}, ToUvCase{360.5f, 10, -1, kBad, kBad},
                             ToUvCase{-0.1f, 10, -1, kBad, kBad}, ToUvCase{nan, 10, -1, kBad, kBad},
                             // A missing store word (-32000 x 0.1) is an invalid direction.
                             ToUvCase{-3200.0f, 5, -1, kBad, kBad}}) {
        // The outputs start at 1, so a failing call must overwrite them with kBad, not leave them
        // as they were.
        float u = 1, v = 1;
        EXPECT_EQ(wdir2uv(c.wd, c.ws, u, v, kBad), c.status) << c.wd;
        EXPECT_NEAR(u, c.u, 1e-4) << c.wd;
        EXPECT_NEAR(v, c.v, 1e-4) << c.wd;
    }
}

struct ToWdCase {
    float u, v;
    int status;
    float wd, ws;
};

TEST(WindFunctions, ComponentsToDirectionAndSpeed) {
    // A calm (0, 0) comes back as 270 with speed 0. (3, -4) gives speed 5 and direction 323.13. A
    // u of kBad or -1000 returns -1.
    for (const ToWdCase c :
         {ToWdCase{0, -10, 0, 0, 10}, ToWdCase{-10, 0, 0, 90, 10}, ToWdCase{10, 0, 0, 270, 10},
          ToWdCase{0, 10, 0, 180, 10}, ToWdCase{0, 0, 0, 270, 0},
          ToWdCase{3, -4, 0, 323.130102f, 5}, ToWdCase{kBad, 3, -1, kBad, kBad},
          ToWdCase{-1000, 3, -1, kBad, kBad}}) {
        float wd = 1, ws = 1;
        EXPECT_EQ(uv2wd(c.u, c.v, wd, ws, kBad), c.status) << c.u << " " << c.v;
        EXPECT_NEAR(wd, c.wd, 1e-3) << c.u << " " << c.v;
        EXPECT_NEAR(ws, c.ws, 1e-5) << c.u << " " << c.v;
        // North comes back as 0, never 360.
        EXPECT_LT(wd, 360.0f);
    }
    // Round trip over the compass.
    for (float wd = 0.5f; wd < 360.0f; wd += 7.25f) {
        float u = 0, v = 0, back = 0, ws = 0;
        ASSERT_EQ(wdir2uv(wd, 12.0f, u, v, kBad), 0);
        ASSERT_EQ(uv2wd(u, v, back, ws, kBad), 0);
        EXPECT_NEAR(back, wd, 1e-3);
        EXPECT_NEAR(ws, 12.0f, 1e-5);
    }
}

struct VtVrCase {
    const char* name;
    float wd, ws;
    KmPoint point;
    CentreCorrection correction;
    int status;
    WindParts expected;
};

TEST(WindFunctions, WindAboutTheCentre) {
    const KmPoint centre{20, 30};
    // Vr is positive away from the centre, and vt positive counter-clockwise. A west wind east of
    // the centre is all vr = 10; north of it the same wind is vt = -10. On the centre, u and v
    // stay but vr and vt are 0. The correction's first field switches the 2 km shift, and its
    // fourth removes a storm u of 5.
    const VtVrCase cases[] = {
        {"west wind east of the centre", 270, 10, {25, 30}, {}, 0, {10, 0, 10, 0}},
        {"west wind north of the centre", 270, 10, {20, 35}, {}, 0, {10, 0, 0, -10}},
        {"south wind west of the centre", 180, 6, {15, 30}, {}, 0, {0, 6, 0, -6}},
        {"on the centre", 270, 10, {20, 30}, {}, 0, {10, 0, 0, 0}},
        {"shift puts the point on the centre",
         45,
         8,
         {18, 30},
         {1, 2, 0, 0, 0, 0},
         0,
         {-8 * std::sqrt(0.5f), -8 * std::sqrt(0.5f), 0, 0}},
        {"shift off leaves the centre", 270, 10, {18, 30}, {0, 2, 0, 0, 0, 0}, 0, {10, 0, -10, 0}},
        {"motion removal", 270, 10, {25, 30}, {0, 0, 0, 1, 5, 0}, 0, {5, 0, 5, 0}},
        {"missing direction",
         -3200,
         10,
         {25, 30},
         {0, 0, 0, 1, 5, 0},
         -1,
         {kBad, kBad, kBad, kBad}},
    };
    // WindParts is default-built, so a failing call must fill all four parts with kBad itself.
    for (const VtVrCase& c : cases) {
        WindParts p;
        EXPECT_EQ(wdws_to_vtvr(c.wd, c.ws, c.point, centre, c.correction, p, kBad), c.status)
            << c.name;
        EXPECT_NEAR(p.u, c.expected.u, 1e-4) << c.name;
        EXPECT_NEAR(p.v, c.expected.v, 1e-4) << c.name;
        EXPECT_NEAR(p.vr, c.expected.vr, 1e-4) << c.name;
        EXPECT_NEAR(p.vt, c.expected.vt, 1e-4) << c.name;
    }
}

TEST(WindFunctions, RotationAndItsInverse) {
    float vt = 0, vr = 0, u = 0, v = 0;
    // With an angle of 0.7 rad, vr = u cos a + v sin a and vt = v cos a - u sin a; VtVr2uv turns
    // them back into 3 and 4.
    EXPECT_EQ(uv2VtVr(3, 4, 0.7f, vt, vr), 0);
    EXPECT_NEAR(vr, 3 * std::cos(0.7f) + 4 * std::sin(0.7f), 1e-6);
    EXPECT_NEAR(vt, 4 * std::cos(0.7f) - 3 * std::sin(0.7f), 1e-6);
    EXPECT_EQ(VtVr2uv(vt, vr, 0.7f, u, v), 0);
    EXPECT_NEAR(u, 3, 1e-5);
    EXPECT_NEAR(v, 4, 1e-5);
}

TEST(WindFunctions, TwoBeamSolution) {
    // u = 6, v = -2 seen by beams at 30 and 120 degrees, elevations 10 and 20.
    const double r = 0.0174533;
    // Each beam sees (u cos t + v sin t) cos p, with azimuth t and elevation p in degrees; r turns
    // degrees into radians.
    const auto radial = [r](double t, double p) {
        return static_cast<float>((6 * std::cos(t * r) - 2 * std::sin(t * r)) * std::cos(p * r));
    };
    float u = 0, v = 0;
    EXPECT_EQ(my_erwind({radial(30, 10), radial(120, 20), 30, 120, 10, 20}, 0, kBad, u, v), 0);
    EXPECT_NEAR(u, 6, 1e-4);
    EXPECT_NEAR(v, -2, 1e-4);
    // Parallel beams: no solution.
    EXPECT_EQ(my_erwind({1, 2, 40, 40, 5, 5}, 0, kBad, u, v), -1);
    EXPECT_EQ(u, kBad);
    EXPECT_EQ(v, kBad);
    // A missing first velocity.
    u = v = 0;
    // Only the first velocity is missing, yet the call still returns -1.
    EXPECT_EQ(my_erwind({kBad, 2, 30, 120, 0, 0}, 0, kBad, u, v), -1);
    EXPECT_EQ(u, kBad);
}

}  // namespace
}  // namespace eyewall::grid_viewer
