/*
 * Checks vterm_new, the fall speed for a reflectivity and a height, against hand values. A
 * parameterized table covers the rain-law flag, the density factor, the ice-rain blend set by the
 * two reflectivity limits above the melting band, and the linear change across the band. A sweep
 * checks that speeds stay negative and grow in size with reflectivity.
 */
#include "first_pass/common/fall_speed.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace eyewall::first_pass {
namespace {

// Hand values: rain -2.6 Z^0.107, ice -0.817 Z^0.063, density factor exp(0.45 * 0.10437052 z).
constexpr double kRain10 = -2.6 * 1.2794;    // 10 dBZ: 10^0.107 = 1.27938
constexpr double kIce10 = -0.817 * 1.15611;  // 10 dBZ: 10^0.063 = 1.15611

// One vterm_new call: reflectivity in dBZ, height z and band centre htbb in km, band depth dbb,
// the rain-law flag, then the all-ice and all-rain limits; expected is compared within tolerance.
struct FallCase {
    const char* name;
    float dbz, z, htbb, dbb;
    int flag;
    float dbz_ice, dbz_rain;
    double expected;
    double tolerance;
};

class VtermNew : public ::testing::TestWithParam<FallCase> {};

TEST_P(VtermNew, GivesTheLawsValue) {
    const FallCase& c = GetParam();
    EXPECT_NEAR(vterm_new(c.dbz, c.z, c.htbb, c.dbb, c.flag, c.dbz_ice, c.dbz_rain), c.expected,
                c.tolerance)
        << c.name;
}

// About 1.151, so the 3 km case expects roughly -2.6 * 1.151 = -2.99 m/s.
const double kRho3 = std::exp(0.45 * 0.10437052 * 3.0);

// With the band centre at -10 km a 0 km gate lies above it, so only the limits decide: 10 dBZ
// between 0 and 20 sits half way and gives the mean of the two laws.
INSTANTIATE_TEST_SUITE_P(
    Cases, VtermNew,
    ::testing::Values(
        // The sweep reader's settings: band at 5.5 km, 2 km deep, limits 99 and 100 dBZ.
        FallCase{"0 dBZ at 0 km, first rain law", 0, 0, 5.5f, 2, 0, 99, 100, -2.6, 1e-5},
        FallCase{"0 dBZ at 0 km, second rain law", 0, 0, 5.5f, 2, 1, 99, 100, -3.713, 2e-3},
        FallCase{"flag -1 is the first law", 0, 0, 5.5f, 2, -1, 99, 100, -2.6, 1e-5},
        FallCase{"10 dBZ below the band is rain", 10, 0, 5.5f, 2, 0, 99, 100, kRain10, 1e-3},
        FallCase{"density factor at 3 km", 0, 3, 5.5f, 2, 0, 99, 100, -2.6 * kRho3, 1e-4},
        // Above the band the reflectivity blend decides.
        FallCase{"above the band, below all-ice dBZ", 10, 8, 5.5f, 2, 0, 99, 100,
                 kIce10* std::exp(0.45 * 0.10437052 * 8.0), 1e-3},
        FallCase{"D equal to D_ice is pure ice", 10, 0.f, -10.f, 2, 0, 10, 30, kIce10, 1e-3},
        FallCase{"D equal to D_rain is pure rain", 10, 0.f, -10.f, 2, 0, -10, 10, kRain10, 1e-3},
        FallCase{"half way between the limits", 10, 0.f, -10.f, 2, 0, 0, 20,
                 0.5 * kRain10 + 0.5 * kIce10, 1e-3},
        FallCase{"above D_rain is rain", 10, 0.f, -10.f, 2, 0, -20, 5, kRain10, 1e-3},
        // Melting band from 4.5 to 6.5 km: rain at the bottom, blend at the top, linear
        // between.  With all-ice limits the blend is ice.
        FallCase{"band bottom gives rain", 10, 4.5f, 5.5f, 2, 0, 99, 100,
                 kRain10* std::exp(0.45 * 0.10437052 * 4.5), 1e-3},
        FallCase{"band top gives the blend", 10, 6.5f, 5.5f, 2, 0, 99, 100,
                 kIce10* std::exp(0.45 * 0.10437052 * 6.5), 1e-3},
        FallCase{"band centre is the mean", 10, 5.5f, 5.5f, 2, 0, 99, 100,
                 0.5 * (kRain10 + kIce10) * std::exp(0.45 * 0.10437052 * 5.5), 1e-3},
        FallCase{"a band of no depth gives the blend at its height", 10, 5.5f, 5.5f, 0, 0, 99, 100,
                 kIce10* std::exp(0.45 * 0.10437052 * 5.5), 1e-3}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// At 1 km the gate lies below the 4.5 to 6.5 km band, so the rain law holds. Starting from 0, each
// speed must be below the one before, and the first must be below zero.
TEST(VtermNew, IsNegativeAndGrowsWithReflectivity) {
    float previous = 0.0f;
    for (float dbz = -10.0f; dbz <= 60.0f; dbz += 5.0f) {
        const float v = vterm_new(dbz, 1.0f, 5.5f, 2.0f, 0, 99.0f, 100.0f);
        EXPECT_LT(v, previous) << dbz;
        previous = v;
    }
}

}  // namespace
}  // namespace eyewall::first_pass
