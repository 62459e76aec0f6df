#include "solvers/xyz/defrecklexyz.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/wind_planes.hpp"
#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using analysis_files::kGridMissing;
using test_support::lines_of;

// A grid of one or more levels, density-weighted winds and work grids.
struct Field {
    std::int32_t IMAX, JMAX, KMAX;
    float z0 = 0.0f, dz = 1.0f;  // rho = 1 on level 1
    std::vector<float> u, v, w, up, vp, wp;

    Field(std::int32_t imax, std::int32_t jmax, std::int32_t kmax, float u0, float v0, float w0)
        : IMAX(imax), JMAX(jmax), KMAX(kmax) {
        const std::size_t n = static_cast<std::size_t>(imax * jmax * kmax);
        u.assign(n, u0);
        v.assign(n, v0);
        w.assign(n, w0);
        up.assign(n, 0.0f);
        vp.assign(n, 0.0f);
        wp.assign(n, 0.0f);
    }
    std::size_t at(std::int32_t i, std::int32_t j, std::int32_t k = 1) const {
        return static_cast<std::size_t>((i - 1) + IMAX * ((j - 1) + JMAX * (k - 1)));
    }
    // Runs the despeckling; returns the "NX = " values printed, pass by pass.
    std::vector<std::vector<std::int32_t>> run() {
        std::ostringstream out;
        defrecklexyz(IMAX, JMAX, KMAX, {u, v, w}, {up, vp, wp}, z0, dz, out);
        std::vector<std::vector<std::int32_t>> passes;
        for (const std::string& line : lines_of(out.str())) {
            if (line.rfind(" VTEST,IMAXB,JMAXB,KMAXB = ", 0) == 0) passes.emplace_back();
            if (line.rfind(" NX = ", 0) == 0) passes.back().push_back(std::stoi(line.substr(6)));
        }
        return passes;
    }
    bool removed(std::size_t p) const {
        return u[p] == kGridMissing && v[p] == kGridMissing && w[p] == kGridMissing;
    }
};

using Passes = std::vector<std::vector<std::int32_t>>;

TEST(Defrecklexyz, PrintsItsProgress) {
    Field f(3, 2, 1, 5.0f, 5.0f, 0.0f);
    std::ostringstream out;
    defrecklexyz(3, 2, 1, {f.u, f.v, f.w}, {f.up, f.vp, f.wp}, 0.0f, 1.0f, out);
    EXPECT_EQ(out.str(),
              " DEFRECKLEXYZ ENTERED,VNYQ =    0.00000000    \n"
              " VTEST,IMAXB,JMAXB,KMAXB =    16.0000000               3           2           1\n"
              " NX =            1\n"
              " VTEST,IMAXB,JMAXB,KMAXB =    8.00000000               3           2           1\n"
              " NX =            1\n");
}

// A 30 m/s spike in a uniform 10 m/s level goes in all three components, in every
// component it is spiked in; its neighbours stay.
TEST(Defrecklexyz, RemovesASpikeAndKeepsItsNeighbours) {
    for (int component = 0; component < 2; ++component) {
        Field f(7, 7, 2, 10.0f, 10.0f, 1.0f);
        f.dz = 2.0f;
        const float rho2 = analysis_files::level_density(f.z0, f.dz, 2);
        for (std::int32_t j = 1; j <= 7; ++j) {
            for (std::int32_t i = 1; i <= 7; ++i) {
                f.u[f.at(i, j, 2)] = 10.0f * rho2;
                f.v[f.at(i, j, 2)] = 10.0f * rho2;
            }
        }
        const std::size_t spike = f.at(4, 3, 2);
        (component == 0 ? f.u : f.v)[spike] = 30.0f * rho2;
        EXPECT_EQ(f.run(), (Passes{{1, 1}, {1}})) << "component " << component;
        for (std::size_t p = 0; p < f.u.size(); ++p) {
            EXPECT_EQ(f.removed(p), p == spike) << "point " << p << ", component " << component;
            if (p != spike) {
                EXPECT_FLOAT_EQ(f.up[p], 10.0f) << p;
            }
        }
        EXPECT_EQ(f.up[spike], kGridMissing);
        EXPECT_EQ(f.wp[spike], kGridMissing);
    }
}

// The vertical wind never decides a removal.
TEST(Defrecklexyz, VerticalWindDoesNotDecide) {
    Field f(5, 5, 1, 10.0f, 10.0f, 1.0f);
    f.w[f.at(3, 3)] = 500.0f;
    EXPECT_EQ(f.run(), (Passes{{1}, {1}}));
    EXPECT_EQ(f.w[f.at(3, 3)], 500.0f);
}

// Mean differences at the thresholds are kept; a little more is removed.
TEST(Defrecklexyz, ThresholdsAreStrict) {
    struct Case {
        float centre;
        Passes passes;
        bool removed;
    };
    // Neighbours at 26; the centre's mean difference is 26 - centre.
    for (const Case& c : {Case{10.0f, {{1}, {1, 1}}, true},   // 16: kept by the first pass
                          Case{9.5f, {{1, 1}, {1}}, true},    // 16.5
                          Case{18.0f, {{1}, {1}}, false}}) {  // 8: kept by both
        Field f(5, 5, 1, 26.0f, 26.0f, 0.0f);
        f.u[f.at(3, 3)] = c.centre;
        EXPECT_EQ(f.run(), c.passes) << c.centre;
        EXPECT_EQ(f.removed(f.at(3, 3)), c.removed) << c.centre;
        EXPECT_EQ(f.u[f.at(1, 1)], 26.0f);
    }
}

TEST(Defrecklexyz, IsolatedPointIsKept) {
    Field f(5, 5, 1, kGridMissing, kGridMissing, kGridMissing);
    f.u[f.at(5, 5)] = 80.0f;
    f.v[f.at(5, 5)] = -80.0f;
    f.w[f.at(5, 5)] = 3.0f;
    EXPECT_EQ(f.run(), (Passes{{1}, {1}}));
    EXPECT_EQ(f.u[f.at(5, 5)], 80.0f);
    EXPECT_EQ(f.up[f.at(5, 5)], 80.0f);
}

// Every test of a sweep sees the field as the sweep began: B (27 beside A = 100) passes
// while A still counts as its neighbour and goes in the next sweep, once A is gone.
TEST(Defrecklexyz, SweepTestsTheFieldAsItBegan) {
    Field f(7, 7, 1, 10.0f, 10.0f, 0.0f);
    f.u[f.at(4, 4)] = 100.0f;
    f.u[f.at(5, 4)] = 27.0f;
    EXPECT_EQ(f.run(), (Passes{{1, 1, 1}, {1}}));
    EXPECT_TRUE(f.removed(f.at(4, 4)));
    EXPECT_TRUE(f.removed(f.at(5, 4)));
    EXPECT_EQ(f.u[f.at(6, 4)], 10.0f);
}

TEST(Defrecklexyz, RefusesGridsOfTheWrongSize) {
    Field f(3, 3, 1, 1.0f, 1.0f, 1.0f);
    std::ostringstream out;
    EXPECT_THROW(defrecklexyz(3, 4, 1, {f.u, f.v, f.w}, {f.up, f.vp, f.wp}, 0.0f, 1.0f, out),
                 InputError);
    EXPECT_THROW(defrecklexyz(3, 3, 0, {f.u, f.v, f.w}, {f.up, f.vp, f.wp}, 0.0f, 1.0f, out),
                 InputError);
}

}  // namespace
}  // namespace eyewall::xyz_solver
