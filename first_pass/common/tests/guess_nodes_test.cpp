// The per-node table of the first guess gives first_guess_radial_velocity's values to the
// bit: over a guess with missing nodes, gates on the vertical through the origin, on grid
// nodes, outside the grid and beyond any int, on flat rays and on a turned grid.
#include "first_pass/common/guess_nodes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "first_pass/common/first_guess.hpp"
#include "foundation/errors.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::first_pass;

struct Case {
    analysis_files::GridSpec grid;
    GuessFields f;
};

Case random_guess(std::uint32_t seed) {
    Case c{{9, 7, 4, 1.5f, 2.0f, 0.5f, 6.0f, 7.0f, 0.25f, 0.0f}, {}};
    c.f.imax = 9;
    c.f.jmax = 7;
    c.f.kmax = 4;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> wind(-40.0f, 40.0f);
    const std::size_t n = 9 * 7 * 4;
    for (std::size_t p = 0; p < n; ++p) {
        c.f.u.push_back(p % 11 == 3 ? -1.0e10f : wind(rng));
        c.f.v.push_back(wind(rng));
        c.f.w.push_back(wind(rng) / 10.0f);
    }
    return c;
}

TEST(GuessNodes, GiveTheRadialVelocitiesOfTheGuessToTheBit) {
    // Seed 3 on a grid turned 30 degrees: the turn into the grid's frame is the same too.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        Case c = random_guess(seed);
        if (seed == 3u) c.grid.ROT = 30.0f;
        const GuessNodes nodes(c.grid, c.f);
        std::mt19937 rng(seed + 100);
        std::uniform_real_distribution<float> pos(-9.0f, 9.0f), height(-0.5f, 2.5f);
        std::vector<float> x, y, z;
        for (int g = 0; g < 400; ++g) {
            x.push_back(pos(rng));
            y.push_back(pos(rng));
            z.push_back(height(rng));
        }
        // The origin's vertical, a grid node (i 5, j 4, k 2), far outside, beyond an int.
        const float node_x = 4.0f * 1.5f - 6.0f + 0.75f, node_y = 3.0f * 2.0f - 7.0f + 1.0f;
        for (const auto& [gx, gy, gz] : std::vector<std::array<float, 3>>{{0.0f, 0.0f, 0.7f},
                                                                          {node_x, node_y, 0.75f},
                                                                          {0.75f, 1.0f, 0.4f},
                                                                          {500.0f, -300.0f, 1.0f},
                                                                          {4.0e9f, 0.0f, 1.0f}}) {
            x.push_back(gx);
            y.push_back(gy);
            z.push_back(gz);
        }
        const int n = static_cast<int>(x.size());
        for (const float tilt : {12.5f, 0.0005f, -20.0f}) {
            std::vector<float> want(x.size()), want_d(x.size()), got(x.size()), got_d(x.size());
            first_guess_radial_velocity(c.grid, c.f, x, y, z, 37.0f, 8.0f, tilt, n, want, want_d);
            nodes.radial_velocity(x, y, z, 37.0f, 8.0f, tilt, n, got, got_d);
            for (std::size_t g = 0; g < x.size(); ++g) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[g]),
                          std::bit_cast<std::uint32_t>(want[g]))
                    << "seed " << seed << " tilt " << tilt << " gate " << g;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got_d[g]),
                          std::bit_cast<std::uint32_t>(want_d[g]));
            }
        }
    }
}

TEST(GuessNodes, RefuseAGuessOfAnotherSizeAndRaysThatDoNotFit) {
    Case c = random_guess(1);
    c.f.kmax = 3;
    EXPECT_THROW(GuessNodes(c.grid, c.f), InputError);
    const Case good = random_guess(1);
    const GuessNodes nodes(good.grid, good.f);
    std::vector<float> a(3), out(3), d(2);
    EXPECT_THROW(nodes.radial_velocity(a, a, a, 0.0f, 1.0f, 1.0f, 3, out, d), InputError);
    EXPECT_THROW(nodes.radial_velocity(a, a, a, 0.0f, 1.0f, 1.0f, -1, out, out), InputError);
}

}  // namespace
