// The divergence of a wind on the storm-centred grid (diver3 of the storm-centred files).
#include "analysis_files/storm/polar_divergence.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/storm/storm_grid.hpp"
#include "foundation/errors.hpp"

namespace eyewall::storm_files {
namespace {

using analysis_files::kGridMissing;

TEST(PolarDiver3, UniformRadialWindAndTheRadialStencils) {
    const StormGrid g{9, 6, 5, 1.5, 60.0, 0.5};
    const std::size_t n = g.points();
    std::vector<float> u(n, 4.0f), v(n, 0.0f), w(n, 0.0f), div(n, -7.0f);
    std::ostringstream out;
    const PolarDivergenceStats st = diver3(u, v, w, g.dims(), g.dr, g.dtheta, g.dz, div, 1, out);
    EXPECT_EQ(st.count, static_cast<std::int64_t>(n));
    for (std::int32_t i = 1; i <= 9; ++i)
        EXPECT_NEAR(div[g.index(i, 3, 2)], 4.0 / (1000.0 * i * 1.5), 1e-9) << i;
    EXPECT_NE(out.str().find(" MEAN INNER VOLUME DIVERGENCE IS "), std::string::npos);

    // u = i^5 along the radius: each stencil gives its own value, so the stencil chosen at
    // each radius shows.
    for (std::int32_t k = 1; k <= 5; ++k)
        for (std::int32_t j = 1; j <= 6; ++j)
            for (std::int32_t i = 1; i <= 9; ++i)
                u[g.index(i, j, k)] = std::pow(static_cast<float>(i), 5.0f) / 1000.0f;
    diver3(u, v, w, g.dims(), g.dr, g.dtheta, g.dz, div, 1, out);
    auto U = [&](std::int32_t i) { return std::pow(static_cast<float>(i), 5.0f) / 1000.0f; };
    struct Case {
        std::int32_t i;
        std::vector<std::int32_t> off;
        std::vector<float> c;
    };
    const std::vector<Case> cases = {
        {1, {0, 1, 2, 3, 4}, {-25.0f / 12, 4, -3, 4.0f / 3, -0.25f}},
        {2, {-1, 0, 1, 2, 3}, {-0.25f, -5.0f / 6, 1.5f, -0.5f, 1.0f / 12}},
        {5, {-2, -1, 1, 2}, {1.0f / 12, -2.0f / 3, 2.0f / 3, -1.0f / 12}},
        {8, {-3, -2, -1, 0, 1}, {-1.0f / 12, 0.5f, -1.5f, 5.0f / 6, 0.25f}},
        {9, {-4, -3, -2, -1, 0}, {0.25f, -4.0f / 3, 3, -4, 25.0f / 12}},
    };
    for (const Case& c : cases) {
        double sum = 0.0;
        for (std::size_t l = 0; l < c.off.size(); ++l) sum += c.c[l] * U(c.i + c.off[l]);
        const double expected = sum / 1500.0 + U(c.i) / (1000.0 * c.i * 1.5);
        EXPECT_NEAR(div[g.index(c.i, 2, 3)], expected, 1e-5 * std::fabs(expected)) << c.i;
    }
}

TEST(PolarDiver3, AzimuthWrapAndSkippedPoints) {
    const StormGrid g{5, 6, 5, 1.0, 60.0, 0.5};
    const std::size_t n = g.points();
    std::vector<float> u(n, 0.0f), v(n), w(n, 0.0f), div(n, -7.0f), div2(n, -7.0f);
    for (std::int32_t k = 1; k <= 5; ++k)
        for (std::int32_t j = 1; j <= 6; ++j)
            for (std::int32_t i = 1; i <= 5; ++i) v[g.index(i, j, k)] = static_cast<float>(j * j);
    std::ostringstream out;
    diver3(u, v, w, g.dims(), g.dr, g.dtheta, g.dz, div, 1, out);
    diver3(u, v, w, g.dims(), g.dr, g.dtheta, g.dz, div2, 0, out);
    // At j = 1 with the wrap: central over azimuths 5, 6, 2, 3 (v = 25, 36, 4, 9).
    const double arc = 1000.0 * 3 * 1.0 * 60.0 * 0.017453292;
    const double central = (25.0 / 12 - 36.0 * 2 / 3 + 4.0 * 2 / 3 - 9.0 / 12) / arc;
    EXPECT_NEAR(div[g.index(3, 1, 3)], central, 1e-6);
    // Without it: the forward stencil over azimuths 1 .. 5.
    const double forward = (-25.0 / 12 * 1 + 4 * 4 - 3 * 9 + 4.0 / 3 * 16 - 0.25 * 25) / arc;
    EXPECT_NEAR(div2[g.index(3, 1, 3)], forward, 1e-6);

    // A single valid radial row: fewer than five values along the azimuth and the height,
    // so every point is skipped and keeps its entry.
    std::vector<float> row(n, kGridMissing), d3(n, -7.0f);
    for (std::int32_t i = 1; i <= 5; ++i) row[g.index(i, 2, 2)] = 1.0f;
    const PolarDivergenceStats st = diver3(row, v, w, g.dims(), g.dr, g.dtheta, g.dz, d3, 1, out);
    EXPECT_EQ(st.count, 0);
    EXPECT_TRUE(std::isnan(st.mean));
    for (float x : d3) EXPECT_EQ(x, -7.0f);
}

// The expansion's calls: wrap on, a linear radial wind, too few levels, the last azimuth.
TEST(PolarDiver3, LinearRadialWindTooFewLevelsAndTheLastAzimuth) {
    const StormGrid g{7, 8, 5, 2.0, 45.0, 0.5};
    const std::size_t n = g.points();
    // u = c r with r = 1000 i dr metres: du/dr + u/r = 2c at every point, every stencil.
    const float c = 1e-4f;
    std::vector<float> u(n), v(n, 0.0f), w(n, 0.0f), div(n, -7.0f);
    for (std::int32_t k = 1; k <= 5; ++k)
        for (std::int32_t j = 1; j <= 8; ++j)
            for (std::int32_t i = 1; i <= 7; ++i)
                u[g.index(i, j, k)] = c * 1000.0f * static_cast<float>(i) * 2.0f;
    std::ostringstream out;
    const PolarDivergenceStats st = diver3(u, v, w, g.dims(), g.dr, g.dtheta, g.dz, div, 1, out);
    EXPECT_EQ(st.count, static_cast<std::int64_t>(n));
    for (float d : div) EXPECT_NEAR(d, 2.0f * c, 1e-8f);

    // At j = JMAX with the wrap: central over azimuths 6, 7, 1, 2.
    for (std::int32_t k = 1; k <= 5; ++k)
        for (std::int32_t j = 1; j <= 8; ++j)
            for (std::int32_t i = 1; i <= 7; ++i) v[g.index(i, j, k)] = static_cast<float>(j * j);
    std::fill(u.begin(), u.end(), 0.0f);
    diver3(u, v, w, g.dims(), g.dr, g.dtheta, g.dz, div, 1, out);
    const double arc = 1000.0 * 4 * 2.0 * 45.0 * 0.017453292;
    const double central = (36.0 / 12 - 49.0 * 2 / 3 + 1.0 * 2 / 3 - 4.0 / 12) / arc;
    EXPECT_NEAR(div[g.index(4, 8, 3)], central, 1e-7);

    // Three levels: no vertical stencil, so nothing is formed and every entry is kept.
    const StormGrid thin{7, 8, 3, 2.0, 45.0, 0.5};
    std::vector<float> u3(thin.points(), 1.0f), z3(thin.points(), 0.0f), d3(thin.points(), -7.0f);
    const PolarDivergenceStats none =
        diver3(u3, z3, z3, thin.dims(), thin.dr, thin.dtheta, thin.dz, d3, 1, out);
    EXPECT_EQ(none.count, 0);
    for (float d : d3) EXPECT_EQ(d, -7.0f);
}

}  // namespace
}  // namespace eyewall::storm_files
