#include "first_pass/leg/first_guess_vr.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::first_pass::leg {
namespace {

constexpr float kRad = 3.14159f / 180.0f;

// A 21 x 21 x 3 guess grid, 2 km apart, centred on the storm (grid point (11, 11) lies
// on the centre), levels at 0.5, 1.5 and 2.5 km.
FirstGuess guess_grid() {
    FirstGuess g;
    g.grid = analysis_files::GridSpec{21, 21, 3, 2.0f, 2.0f, 1.0f, 21.0f, 21.0f, 0.5f, 0.0f};
    g.fields.imax = 21;
    g.fields.jmax = 21;
    g.fields.kmax = 3;
    const std::size_t n = g.grid.points();
    g.fields.u.assign(n, 0.0f);
    g.fields.v.assign(n, 0.0f);
    g.fields.w.assign(n, 0.0f);
    return g;
}

// A Rankine vortex: 40 m/s at 8 km, counter-clockwise, no radial or vertical wind.
FirstGuess vortex() {
    FirstGuess g = guess_grid();
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 21; ++j)
            for (int i = 1; i <= 21; ++i) {
                const float x = g.grid.x_of(i);
                const float y = g.grid.y_of(j);
                const float r = std::sqrt(x * x + y * y);
                if (r == 0.0f) continue;
                const float vt = r < 8.0f ? 40.0f * r / 8.0f : 40.0f * 8.0f / r;
                const std::size_t p = g.fields.index(i, j, k);
                g.fields.u[p] = -vt * y / r;
                g.fields.v[p] = vt * x / r;
            }
    return g;
}

// Gates every 0.7 km along a horizontal beam through the centre at 1.2 km height.
struct Beam {
    std::vector<float> x, y, z, vel;
    std::vector<float> vr;
    GuessRay ray;
    Beam(float azimuth, float first, float step, int n) {
        for (int g = 0; g < n; ++g) {
            const float s = first + step * static_cast<float>(g);
            x.push_back(s * std::cos(azimuth * kRad));
            y.push_back(s * std::sin(azimuth * kRad));
            z.push_back(1.2f);
            vel.push_back(10.0f);
        }
        vr.assign(static_cast<std::size_t>(n), 0.0f);
        ray = GuessRay{x, y, z, vel, azimuth, 0.0f};
    }
    void run(const FirstGuess& g) { first_guess_radial_velocity_of_measured_gates(g, ray, vr); }
};

TEST(LegFirstGuessVr, APureVortexSeenThroughItsCentreGivesZeroEverywhere) {
    const FirstGuess g = vortex();
    for (float azimuth : {0.0f, 30.0f, 117.0f, 250.0f}) {
        Beam b(azimuth, -17.85f, 0.7f, 52);
        b.run(g);
        for (std::size_t n = 0; n < b.vr.size(); ++n) {
            EXPECT_NEAR(b.vr[n], 0.0f, 1e-4f) << "azimuth " << azimuth << " gate " << n + 1;
        }
    }
}

TEST(LegFirstGuessVr, ACrossBeamSeesTheSwirl) {
    // A beam 5 km north of the centre, pointing east: the vortex blows west there.
    const FirstGuess g = vortex();
    Beam b(0.0f, -3.0f, 1.0f, 7);
    for (float& y : b.y) y = 5.0f;
    b.run(g);
    // At the gate straight north of the centre (x = 0), about -25 m/s.
    EXPECT_NEAR(b.vr[3], -25.0f, 1.5f);
    for (float v : b.vr) EXPECT_LT(v, -15.0f);
}

TEST(LegFirstGuessVr, AGateOnTheCentreNeverDividesByZero) {
    const FirstGuess g = vortex();
    Beam b(30.0f, 0.0f, 1.0f, 1);  // the gate at the centre, on grid point (11, 11, 2)
    b.z[0] = 1.5f;
    b.run(g);
    ASSERT_TRUE(std::isfinite(b.vr[0]));
    // The centre point (calm) takes weight 1e6 against the others' 1/d.
    EXPECT_NEAR(b.vr[0], 0.0f, 1e-3f);
}

TEST(LegFirstGuessVr, MissingVelocityOutsideTheGridAndMissingGuess) {
    FirstGuess g = vortex();
    Beam b(0.0f, 4.0f, 10.0f, 5);  // gates at 4, 14, 24, 34, 44 km east
    b.vel[0] = -800.0f;            // no velocity: no value although the guess covers it
    b.vel[1] = -799.9f;
    b.run(g);
    EXPECT_EQ(b.vr[0], -888.8f);
    EXPECT_NE(b.vr[1], -888.8f);
    EXPECT_EQ(b.vr[2], -888.8f);  // beyond the grid's 21 km
    EXPECT_EQ(b.vr[4], -888.8f);
    // Every point around the second gate missing in the guess.
    for (int k = 1; k <= 3; ++k)
        for (int j = 10; j <= 12; ++j)
            for (int i = 17; i <= 19; ++i) g.fields.u[g.fields.index(i, j, k)] = -1e10f;
    b.run(g);
    EXPECT_EQ(b.vr[1], -888.8f);
    // Below the lowest level: the cell's lower points lie outside, the upper ones count.
    Beam low(0.0f, 6.0f, 1.0f, 1);
    low.z[0] = 0.2f;
    low.run(vortex());
    EXPECT_NE(low.vr[0], -888.8f);
}

TEST(LegFirstGuessVr, AGateOnAGridPointTakesThatPointsValue) {
    // Outflow of 10 m/s and 1 m/s upward at grid point (15, 11, 2): x = 8 km, y = 0,
    // height 1.5 km; everything else calm.  A beam 30 degrees up along the x axis.
    FirstGuess g = guess_grid();
    const std::size_t p = g.fields.index(15, 11, 2);
    g.fields.u[p] = 10.0f;
    g.fields.w[p] = 1.0f;
    Beam b(0.0f, 8.0f, 1.0f, 1);
    b.z[0] = 1.5f;
    b.ray.elevation = 30.0f;
    b.run(g);
    const float expect = 10.0f * std::cos(30.0f * kRad) + std::sin(30.0f * kRad);
    EXPECT_NEAR(b.vr[0], expect, 1e-4f);
}

TEST(LegFirstGuessVr, AgreesWithTheCartesianPassWhereBothGiveAValue) {
    // An off-centre beam through a vortex with inflow and updraft.
    FirstGuess g = vortex();
    for (std::size_t p = 0; p < g.fields.u.size(); ++p) {
        g.fields.u[p] += 0.1f * static_cast<float>(p % 7);
        g.fields.w[p] = 0.05f * static_cast<float>(p % 11);
    }
    Beam b(75.0f, -15.0f, 0.9f, 30);
    for (float& x : b.x) x += 3.0f;
    b.ray.elevation = -12.0f;
    for (std::size_t n = 0; n < b.z.size(); ++n) b.z[n] = 2.4f - 0.05f * static_cast<float>(n);
    b.run(g);
    std::vector<float> cartesian(30), distance(30);
    first_pass::first_guess_radial_velocity(g.grid, g.fields, b.x, b.y, b.z, 75.0f, -12.0f, 20.0f,
                                            30, cartesian, distance);
    for (std::size_t n = 0; n < 30; ++n) EXPECT_NEAR(b.vr[n], cartesian[n], 1e-4f) << n;
}

// A guess that is not axisymmetric (a uniform flow with a divergent part) on a grid turned
// 30 degrees clockwise: its u, v lie along the grid's axes, the gates are placed east and
// north of the storm centre.  Each measured gate's first-guess radial velocity is the
// truth's at the gate, within what moving the wind from the points to the gate costs; a
// lookup at the earth position would take the wind of a point 0.52 r away.
TEST(LegFirstGuessVr, ARotatedGridIsLookedUpInItsOwnFrame) {
    FirstGuess g = guess_grid();
    g.grid.ROT = 30.0f;
    const float c = std::cos(30.0f * kRad), s = std::sin(30.0f * kRad);
    auto truth = [](float x, float y) {  // earth frame, km -> m/s
        return std::array<float, 2>{8.0f + 0.3f * x, 2.0f + 0.2f * y};
    };
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 21; ++j)
            for (int i = 1; i <= 21; ++i) {
                const float xg = g.grid.x_of(i), yg = g.grid.y_of(j);
                const auto e = truth(xg * c + yg * s, -xg * s + yg * c);
                const std::size_t p = g.fields.index(i, j, k);
                g.fields.u[p] = e[0] * c - e[1] * s;
                g.fields.v[p] = e[0] * s + e[1] * c;
            }
    for (const float azimuth : {0.0f, 70.0f, 200.0f, 305.0f}) {
        Beam b(azimuth, -14.0f, 1.3f, 22);
        for (float& y : b.y) y += 3.0f;
        b.run(g);
        for (std::size_t n = 0; n < b.vr.size(); ++n) {
            // Near the centre, turning the wind about it from a point to the gate costs more.
            if (std::hypot(b.x[n], b.y[n]) < 6.0f) continue;
            const auto e = truth(b.x[n], b.y[n]);
            const float expected =
                e[0] * std::cos(azimuth * kRad) + e[1] * std::sin(azimuth * kRad);
            EXPECT_NEAR(b.vr[n], expected, 0.6f) << "azimuth " << azimuth << ", gate " << n;
        }
    }
}

TEST(LegFirstGuessVr, RefusesShortArraysAndFieldsThatDoNotFillTheirGrid) {
    FirstGuess g = vortex();
    Beam b(0.0f, 1.0f, 1.0f, 3);
    std::vector<float> longer(4);
    EXPECT_THROW(first_guess_radial_velocity_of_measured_gates(g, b.ray, longer), InputError);
    g.fields.w.resize(10);
    EXPECT_THROW(b.run(g), InputError);
}

// The terms per grid node give the values of the guess itself to the bit: over a vortex
// with missing points, gates without velocity, on the centre's vertical and off the grid.
TEST(FirstGuessRadialVelocity, FromTheNodeTableEqualsTheGuessToTheBit) {
    FirstGuess g = vortex();
    for (std::size_t p = 0; p < g.fields.u.size(); p += 7) g.fields.u[p] = -1.0e10f;
    for (std::size_t p = 0; p < g.fields.w.size(); ++p)
        g.fields.w[p] = 0.01f * static_cast<float>(p % 13);
    const GuessNodes nodes(g.grid, g.fields);
    for (const float azimuth : {0.0f, 33.3f, 135.0f, 270.0f}) {
        Beam b(azimuth, -30.0f, 0.37f, 170);
        b.x.push_back(0.0f);
        b.y.push_back(0.0f);
        b.z.push_back(1.0f);
        b.vel.push_back(5.0f);
        for (std::size_t k = 0; k < b.vel.size(); k += 9) b.vel[k] = -900.0f;
        b.ray = GuessRay{b.x, b.y, b.z, b.vel, azimuth, 3.5f};
        std::vector<float> want(b.x.size()), got(b.x.size());
        // The eight points summed one by one, i outermost, k innermost.
        for (std::size_t q = 0; q < want.size(); ++q) {
            want[q] = -888.8f;
            const auto cell = guess_cell(g.grid, b.x[q], b.y[q], b.z[q]);
            if (b.vel[q] <= -800.0f || !cell) continue;
            const float r = std::sqrt(b.x[q] * b.x[q] + b.y[q] * b.y[q]);
            const BeamCosines beam = beam_cosines(azimuth, 3.5f);
            float sum = 0.0f, weights = 0.0f;
            for (int i = cell->i0; i <= cell->i0 + 1; ++i)
                for (int j = cell->j0; j <= cell->j0 + 1; ++j)
                    for (int k = cell->k0; k <= cell->k0 + 1; ++k) {
                        const GuessSample s = guess_point_sample(g.grid, g.fields, i, j, k, b.x[q],
                                                                 b.y[q], b.z[q], r, beam);
                        if (!s.used) continue;
                        sum += s.weight * s.vr;
                        weights += s.weight;
                    }
            if (weights > 0.0f) want[q] = sum / weights;
        }
        first_guess_radial_velocity_of_measured_gates(nodes, b.ray, got);
        for (std::size_t k = 0; k < want.size(); ++k) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k]))
                << "azimuth " << azimuth << " gate " << k;
        }
    }
}

// On a grid turned 30 degrees the node table and the guess itself still agree to the bit,
// and both agree with the Cartesian pass, which turns gate and beam into the grid's frame.
TEST(FirstGuessRadialVelocity, ATurnedGridGivesTheSameValuesByEveryPath) {
    FirstGuess g = vortex();
    g.grid.ROT = 30.0f;
    for (std::size_t p = 0; p < g.fields.u.size(); ++p) g.fields.u[p] += 4.0f;
    const GuessNodes nodes(g.grid, g.fields);
    for (const float azimuth : {10.0f, 100.0f, 225.0f}) {
        Beam b(azimuth, -15.0f, 0.9f, 30);
        for (float& x : b.x) x += 2.0f;
        b.ray = GuessRay{b.x, b.y, b.z, b.vel, azimuth, 0.0f};
        b.run(g);
        std::vector<float> from_nodes(30), cartesian(30), distance(30);
        first_guess_radial_velocity_of_measured_gates(nodes, b.ray, from_nodes);
        first_pass::first_guess_radial_velocity(g.grid, g.fields, b.x, b.y, b.z, azimuth, 0.0f,
                                                20.0f, 30, cartesian, distance);
        for (std::size_t n = 0; n < 30; ++n) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(from_nodes[n]),
                      std::bit_cast<std::uint32_t>(b.vr[n]))
                << "azimuth " << azimuth << " gate " << n;
            EXPECT_NEAR(b.vr[n], cartesian[n], 1e-4f) << "azimuth " << azimuth << " gate " << n;
        }
    }
}

}  // namespace
}  // namespace eyewall::first_pass::leg
