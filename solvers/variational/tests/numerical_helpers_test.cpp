#include "solvers/variational/numerical_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::variational {
namespace {

TEST(VectorHelpers, DotMoveAndPivot) {
    const std::vector<double> x{1, 2, 3, 4}, y{10, 20, 30, 40};
    EXPECT_EQ(dvdot(x, 1, y, 1, 0), 0.0);
    EXPECT_EQ(dvdot(x, 1, y, 1, -3), 0.0);
    EXPECT_EQ(dvdot(x, 2, y, 3, 2), 2 * 30 + 3 * 40.0);
    EXPECT_THROW(dvdot(x, 3, y, 1, 3), InputError);
    std::vector<double> z(4, 0.0);
    dvmov(x, z, 3);
    EXPECT_EQ(z, (std::vector<double>{1, 2, 3, 0}));
    dvpiv(0.5, x, y, z, 4);
    EXPECT_EQ(z, (std::vector<double>{10.5, 21, 31.5, 42}));
}

TEST(Rmassq, RainIceAndTheBlends) {
    const float rain30 = 0.00133f * std::pow(1000.0f, 0.6905f);
    const float ice30 = std::pow(1000.0f / 259.0f, 0.729927f);
    // Below the band: rain, whatever the reflectivity limits.
    EXPECT_NEAR(rmassq(30.0f, 1.0f, 4.5f, 5.5f, 10.0f, 40.0f, 1.0f), 0.1568f, 5e-5f);
    EXPECT_EQ(rmassq(30.0f, 4.5f, 4.5f, 5.5f, 10.0f, 40.0f, 1.0f), rain30);
    // At and above the top: the reflectivity's mass.
    EXPECT_EQ(rmassq(30.0f, 5.5f, 4.5f, 5.5f, 30.0f, 40.0f, 1.0f), ice30);
    EXPECT_EQ(rmassq(30.0f, 7.0f, 4.5f, 5.5f, 10.0f, 29.0f, 1.0f), rain30);
    const float at_rain = rmassq(30.0f, 7.0f, 4.5f, 5.5f, 10.0f, 30.0f, 1.0f);
    EXPECT_NEAR(at_rain, rain30, 1e-6f);  // t = 1 of the blend
    const float half = rmassq(25.0f, 7.0f, 4.5f, 5.5f, 20.0f, 30.0f, 2.0f);
    const float z25 = std::pow(10.0f, 2.5f);
    EXPECT_NEAR(half,
                0.5f * (0.5f * 0.00133f * std::pow(z25, 0.6905f) +
                        0.5f * std::pow(z25 / 259.0f, 0.729927f)),
                1e-6f);
}

TEST(Vterm, BandEdgesAndAboveTheBandIce) {
    const float e3 = std::exp(0.45f * 0.10437052f * 3.0f);
    const float rain = -2.6f * std::pow(100.0f, 0.107f) * e3;
    const float ice = -0.817f * std::pow(100.0f, 0.063f) * e3;
    // Band from 2.5 to 3.5 km; heights at its edges lie in the band formula.
    EXPECT_NEAR(vterm(20.0f, 3.0f, 3.5f, 1.0f, 0), rain, 1e-6f);  // z = zb
    EXPECT_NEAR(vterm(20.0f, 3.0f, 2.5f, 1.0f, 0), ice, 1e-6f);   // z = zt
    EXPECT_EQ(vterm(20.0f, 3.0f, 5.5f, 1.0f, 0), rain);
    EXPECT_EQ(vterm(20.0f, 3.0f, 1.0f, 1.0f, 0), ice);  // above the band: ice at any dBZ
    EXPECT_NEAR(vterm(20.0f, 3.0f, 3.0f, 1.0f, 0), 0.5f * (rain + ice), 1e-6f);
    const float base =
        0.14034f * std::pow(100.0f, 0.095238f) + 7.331f / std::pow(100.0f, 0.010022f);
    EXPECT_EQ(vterm(20.0f, 3.0f, 5.5f, 1.0f, 1), -5.5011e9f / std::pow(base, 10.5f) * e3);
    // A band of no depth: rain below, ice from it up (no 0/0).
    EXPECT_EQ(vterm(20.0f, 3.0f, 3.0f, 0.0f, 0), ice);
    EXPECT_EQ(vterm(20.0f, 2.9f, 3.0f, 0.0f, 0),
              -2.6f * std::pow(100.0f, 0.107f) * std::exp(0.45f * 0.10437052f * 2.9f));
}

TEST(Diffoblong, EmptyRangesOutsideTheGrid) {
    analysis_files::GridSpec g;
    g.IMAX = 20;
    g.JMAX = 10;
    g.KMAX = 8;
    g.SX = 2.0f;
    g.SY = 2.0f;
    g.SZ = 0.5f;
    g.XZ = 10.0f;
    g.YZ = 4.0f;
    g.ZZ = 0.5f;
    const float east = 20 * 2.0f - 10.0f + 10.0f;  // 10 km beyond the east edge
    auto b = diffoblong(east, 3.0f, 1.5f, 1.0f, 1.0f, 0.3f, g);
    EXPECT_EQ(b.ilo, 21);
    EXPECT_EQ(b.ihi, 20);
    EXPECT_EQ(b.jlo, 3);  // (3 - 1 + 4) / 2 + 0.5 = 3.5
    EXPECT_EQ(b.jhi, 4);
    EXPECT_EQ(b.klo, 2);
    EXPECT_EQ(b.khi, 3);
    b = diffoblong(-30.0f, -30.0f, -5.0f, 1.0f, 1.0f, 0.3f, g);  // west, south, below
    EXPECT_EQ(b.ilo, 1);
    EXPECT_EQ(b.ihi, 0);
    EXPECT_EQ(b.jhi, 0);
    EXPECT_EQ(b.khi, 0);
    // A quarter turn: 6 km north in the earth frame is 6 km along -x of a grid turned 90.
    g.ROT = 90.0f;
    b = diffoblong(0.0f, 6.0f, 1.5f, 0.1f, 0.1f, 0.1f, g);
    EXPECT_EQ(b.ilo, static_cast<std::int32_t>((-6.0f - 0.1f + 10.0f) / 2.0f + 0.5f));
}

}  // namespace
}  // namespace eyewall::variational
