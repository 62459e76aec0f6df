// The per-node table of the first guess gives first_guess_radial_velocity's values to the
// bit: over a guess with missing nodes, gates on the vertical through the origin, on grid
// nodes, outside the grid and beyond any int, on flat rays and on a turned grid.
#include "first_pass/common/guess_nodes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <cstdint>
#include <random>
#include <vector>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/first_guess_vr.hpp"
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

// Rays as the readers hand them: gates 0.15 km apart, so that runs of gates share a cell,
// from outside the grid through its edge cells and inside cells and out again, up and down
// through the levels, over the origin's vertical and along a row of nodes, of every length
// about a multiple of four.  Both readers' forms equal the plain per-point sums to the bit: the
// Cartesian pass's values and distances, and the storm-centred readers' values of the
// measured gates (velocities above -800, not a number included).
TEST(GuessNodes, RaysInAndOutOfTheGridGiveThePlainValuesToTheBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int values = 0;
    for (const float rot : {0.0f, 30.0f, -115.0f}) {
        FirstGuess guess;
        Case c = random_guess(7);
        c.grid.ROT = rot;
        guess.grid = c.grid;
        guess.fields = c.f;
        const GuessNodes nodes(c.grid, c.f);
        for (const auto& [x0, y0, z0, az, el] : std::vector<std::array<float, 5>>{
                 {-9.0f, -8.0f, -0.6f, 40.0f, 9.0f},   // corner to corner, climbing
                 {8.5f, 0.0f, 2.2f, 180.0f, -6.0f},    // across the origin's vertical, down
                 {-7.5f, 0.0f, 0.75f, 0.0f, 0.0f},     // level along the nodes of j 4, k 3
                 {0.75f, -9.0f, 0.4f, 90.0f, 2.5f}}) {  // north along the nodes of i 5
            for (const int n : {1, 2, 3, 4, 5, 7, 8, 9, 131, 333}) {
                const float step = 0.15f * 333.0f / static_cast<float>(n);
                const float ca = std::cos(az * 0.017453292f), sa = std::sin(az * 0.017453292f);
                std::vector<float> x, y, z, vel;
                for (int g = 0; g < n; ++g) {
                    const float s = step * static_cast<float>(g);
                    x.push_back(x0 + s * ca);
                    y.push_back(y0 + s * sa);
                    z.push_back(z0 + s * std::tan(el * 0.017453292f));
                    vel.push_back(g % 5 == 1 ? -800.0f : g % 7 == 2 ? nan : g % 11 == 3 ? -799.99f
                                                                                     : 12.0f);
                }
                const auto un = static_cast<std::size_t>(n);
                std::vector<float> want(un), want_d(un), got(un), got_d(un);
                first_guess_radial_velocity(c.grid, c.f, x, y, z, az, el, el, n, want, want_d);
                nodes.radial_velocity(x, y, z, az, el, el, n, got, got_d);
                std::vector<float> want_m(un), got_m(un);
                const GuessRay ray{x, y, z, vel, az, el};
                first_guess_radial_velocity_of_measured_gates(guess, ray, want_m);
                first_guess_radial_velocity_of_measured_gates(nodes, ray, got_m);
                for (std::size_t g = 0; g < un; ++g) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(got[g]),
                              std::bit_cast<std::uint32_t>(want[g]))
                        << "rot " << rot << " az " << az << " n " << n << " gate " << g;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(got_d[g]),
                              std::bit_cast<std::uint32_t>(want_d[g]));
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(got_m[g]),
                              std::bit_cast<std::uint32_t>(want_m[g]))
                        << "measured: rot " << rot << " az " << az << " n " << n << " gate " << g;
                    if (got[g] != -888.8f && got_m[g] != -888.8f) ++values;
                }
            }
        }
    }
    EXPECT_GT(values, 1000);  // the rays do cross the grid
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
