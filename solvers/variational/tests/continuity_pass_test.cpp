#include "solvers/variational/continuity_pass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "solvers/variational/tests/variational_fixtures.hpp"

namespace eyewall::variational {
namespace {

using analysis_files::kGridMissing;
using fixtures::RecordingSink;
using fixtures::Space;

// A grid with its variable space and the pass's inputs and outputs.
struct PassSetup {
    Space space;
    std::vector<float> mask, udiv, vdiv, divgrid, rho, marks;
    std::vector<std::int16_t> nostencil;
    double dx = 2000.0, dy = 2000.0, dz = 500.0;

    explicit PassSetup(GridDims d)
        : space(d),
          mask(d.points(), 0.0f),
          udiv(d.points(), 0.0f),
          vdiv(d.points(), 0.0f),
          divgrid(d.points(), 0.0f),
          rho(static_cast<std::size_t>(d.KMAX), 1.0f),
          marks(static_cast<std::size_t>(space.ipos), 0.0f),
          nostencil(d.points(), 7) {}
    ContinuityGrid grid() const {
        return {space.dims, dx, dy, dz, space.nn, space.index2, mask, rho};
    }
    ContinuityOutputs outputs() { return {marks, nostencil, divgrid}; }
};

// The terms one point adds, in order.
std::vector<fixtures::RecordedTerm> point_terms(const PassSetup& s, const ContinuityFactors& f,
                                                int i, int j, int k) {
    const ContinuityGrid g = s.grid();
    const StencilTypes t = bound5(i, j, k, g.dims, g.mask);
    PointStencils st;
    const int p = static_cast<int>(g.dims.index(i, j, k)) + 1;
    valueset(p, g.nn + p, 2 * g.nn + p, g.dims, t, g.dx, g.dy, g.dz, i, j, k, st);
    RecordingSink sink;
    continuity_point_terms(g, f, i, j, k, t, st, sink);
    return sink.terms;
}

// Nonzero coefficients of a term by variable.
std::map<int, double> nonzero(const Term& t) {
    std::map<int, double> m;
    for (int s = 0; s < t.count; ++s)
        if (t.var[s] > 0 && t.coef[s] != 0.0) m[t.var[s]] += t.coef[s];
    return m;
}

TEST(ContinuityPass, LinearUdivGivesUnitDivergenceEverywhere) {
    PassSetup s({6, 6, 6});
    for (int k = 1; k <= 6; ++k)
        for (int j = 1; j <= 6; ++j)
            for (int i = 1; i <= 6; ++i)
                s.udiv[s.space.dims.index(i, j, k)] = static_cast<float>(i * s.dx);
    RecordingSink sink;
    ContinuityOutputs o = s.outputs();
    std::ostringstream out;
    continuity_smoothing_pass(s.grid(), {1.0f, 0.0f, 0.01f}, s.udiv, s.vdiv, o, sink, out);
    // The stencils are exact for linear fields; their single-precision weights leave the
    // shifted and one-sided ones (whose weights do not quite sum to zero) within a few
    // units in the last place of 1.0, and the centred one exact.
    for (int k = 1; k <= 6; ++k)
        for (int j = 1; j <= 6; ++j)
            for (int i = 1; i <= 6; ++i) {
                const float d = s.divgrid[s.space.dims.index(i, j, k)];
                if (i >= 3 && i <= 4)
                    EXPECT_EQ(d, 1.0f) << i;
                else
                    EXPECT_NEAR(d, 1.0f, 6e-7f) << i;
            }
    EXPECT_EQ(o.visited, 216);
    EXPECT_NEAR(o.div_sum, 216.0, 216 * 6e-7);
    EXPECT_NEAR(o.div_squares, 216.0, 216 * 1.2e-6);
    for (float m : s.marks) EXPECT_EQ(m, 1.0f);
    for (std::int16_t n : s.nostencil) EXPECT_EQ(n, 0);
    EXPECT_EQ(out.str().substr(0, 45), " SUMMING FOR DIV AND VR AT LEVEL            1");
    // Per point: continuity, 3 x-y, 9 second derivatives, and the x-z / y-z terms where
    // both types are centred.
    int cross = 0;
    for (int k = 1; k <= 6; ++k)
        for (int j = 1; j <= 6; ++j)
            for (int i = 1; i <= 6; ++i) {
                auto c = [](int n) { return n >= 2 && n <= 5; };
                cross += 3 * ((c(i) && c(k)) + (c(j) && c(k)));
            }
    EXPECT_EQ(sink.terms.size(), static_cast<std::size_t>(216 * 13 + cross));
}

TEST(ContinuityPass, CrossDerivativeTerms) {
    PassSetup s({6, 6, 6});
    const ContinuityFactors f{1.0f, 0.0f, 0.01f};
    const Space& sp = s.space;

    // Interior: continuity, x-y (3), x-z (3), y-z (3), second derivatives (9).
    auto t = point_terms(s, f, 3, 3, 3);
    ASSERT_EQ(t.size(), 19u);
    for (int m = 0; m < 3; ++m) {
        const auto xy = nonzero(t[1 + m].term);
        const std::map<int, double> want = {{sp.var(m, 4, 4, 3), 0.25},
                                            {sp.var(m, 2, 2, 3), 0.25},
                                            {sp.var(m, 4, 2, 3), -0.25},
                                            {sp.var(m, 2, 4, 3), -0.25}};
        EXPECT_EQ(xy, want);
        const auto xz = nonzero(t[4 + m].term);
        EXPECT_EQ(xz.at(sp.var(m, 4, 3, 4)), 0.25);
        EXPECT_EQ(xz.at(sp.var(m, 4, 3, 2)), -0.25);
        EXPECT_EQ(t[1 + m].weight, 0.02f);
        EXPECT_EQ(t[10 + m].weight, 0.01f);
    }

    // Corner column (1, 1): nine x-y entries, 9/4 on the point; no x-z or y-z term at
    // level 1 (tz = 2).
    t = point_terms(s, f, 1, 1, 1);
    ASSERT_EQ(t.size(), 13u);
    const auto xy = nonzero(t[1].term);
    EXPECT_EQ(xy.size(), 9u);
    EXPECT_EQ(xy.at(sp.var(0, 1, 1, 1)), 2.25);
    EXPECT_EQ(xy.at(sp.var(0, 3, 3, 1)), 0.25);
    EXPECT_EQ(xy.at(sp.var(0, 2, 3, 1)), -1.0);

    // First column at an interior j, k: the y-z term is there, the x-z term is not.
    t = point_terms(s, f, 1, 3, 3);
    ASSERT_EQ(t.size(), 16u);
    const auto yz = nonzero(t[4].term);
    EXPECT_EQ(yz.at(sp.var(0, 1, 4, 4)), 0.25);
    EXPECT_EQ(yz.at(sp.var(0, 1, 4, 2)), -0.25);
    // One centred type: six entries.
    EXPECT_EQ(nonzero(t[1].term).size(), 6u);
}

TEST(ContinuityPass, FourthOrderTermAndSecondDerivativeAtAnEdge) {
    PassSetup s({6, 6, 6});
    const ContinuityFactors f{0.5f, 0.0f, 0.01f};
    const Space& sp = s.space;
    auto t = point_terms(s, f, 3, 3, 3);
    const Term& c = t[0].term;
    EXPECT_EQ(t[0].weight, 0.5f);
    ASSERT_EQ(c.count, 15);
    // z slots (w), y slots (v), x slots (u); the centred middle weight is 0.
    EXPECT_EQ(c.var[0], sp.var(2, 3, 3, 5));
    EXPECT_EQ(c.coef[2], 0.0);
    EXPECT_EQ(c.var[7], sp.var(1, 3, 3, 3));
    EXPECT_EQ(c.var[14], sp.var(0, 1, 3, 3));
    EXPECT_EQ(c.coef[14], static_cast<double>(static_cast<float>(1.0 / 12.0)) * (500.0 / 2000.0));

    // Second derivative of v along x at the last column: one-sided weights on offsets
    // 0 .. -4 of the v variables.
    t = point_terms(s, f, 6, 3, 3);
    const Term& d = t[1 + 3 + 3 + 3].term;  // m = 1, direction x
    EXPECT_EQ(d.var[0], sp.var(1, 6, 3, 3));
    EXPECT_EQ(d.var[4], sp.var(1, 2, 3, 3));
    EXPECT_EQ(d.coef[0], static_cast<double>(static_cast<float>(35.0 / 12.0)));
    EXPECT_EQ(d.coef[2], 9.5);
}

TEST(ContinuityPass, SmoothingWeightFollowsTheDensity) {
    PassSetup s({5, 5, 5});
    const float rho = std::exp(-0.10437052f * 9.581f);
    s.rho.assign(5, rho);
    const auto t = point_terms(s, {1.0f, 0.0f, 0.01f}, 3, 3, 3);
    const float w1 = t.back().weight;
    EXPECT_NEAR(w1, 0.0739, 5e-5);
    EXPECT_EQ(w1, 0.01f / rho / rho);
    EXPECT_EQ(t[1].weight, 2.0f * w1);
}

TEST(ContinuityPass, InvalidPointsAreSkippedAndMarkedWithoutStencil) {
    PassSetup s({6, 6, 6});
    s.mask[s.space.dims.index(3, 3, 3)] = kGridMissing;
    RecordingSink sink;
    ContinuityOutputs o = s.outputs();
    std::ostringstream out;
    continuity_smoothing_pass(s.grid(), {1.0f, 0.0f, 0.0f}, s.udiv, s.vdiv, o, sink, out);
    const GridDims& d = s.space.dims;
    EXPECT_EQ(s.divgrid[d.index(3, 3, 3)], kGridMissing);
    EXPECT_EQ(s.nostencil[d.index(3, 3, 3)], 7);  // untouched
    EXPECT_EQ(s.marks[static_cast<std::size_t>(d.index(3, 3, 3))], 0.0f);
    // (4, 3, 3): the invalid point at -1 and a 6-point line leave no x stencil.
    EXPECT_EQ(s.nostencil[d.index(4, 3, 3)], 1);
    EXPECT_EQ(s.nostencil[d.index(1, 1, 1)], 0);
    EXPECT_EQ(o.visited, 215);
}

// The fourth-order continuity term applied to a divergence-free density-weighted wind:
// its residual (dz times the divergence in the stencils) shrinks as h^4, near the edges too.
double max_residual(int n, int which) {
    const double L = 3.0;
    const double h = L / (n - 1);
    PassSetup s({n, n, n});
    s.dx = s.dy = s.dz = h;
    const GridDims& d = s.space.dims;
    auto coord = [&](int i) { return (i - 1) * h; };
    // Field values by variable number.
    std::vector<double> x(static_cast<std::size_t>(3 * s.space.nn), 0.0);
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                const double X = coord(i), Y = coord(j), Z = coord(k);
                double u, v, w;
                if (which == 0) {  // horizontal: d(u)/dx + d(v)/dy = 0
                    u = std::sin(X) * std::cos(Y) * (1.0 + Z);
                    v = -std::cos(X) * std::sin(Y) * (1.0 + Z);
                    w = 0.0;
                } else {  // with w: d(u)/dx + d(w)/dz = 0
                    u = std::cos(X) * std::sin(Z);
                    v = std::cos(Z);
                    w = -std::sin(X) * std::cos(Z);
                }
                x[static_cast<std::size_t>(s.space.var(0, i, j, k) - 1)] = u;
                x[static_cast<std::size_t>(s.space.var(1, i, j, k) - 1)] = v;
                x[static_cast<std::size_t>(s.space.var(2, i, j, k) - 1)] = w;
            }
    double worst = 0.0;
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                const auto t = point_terms(s, {1.0f, 0.0f, 0.0f}, i, j, k);
                double r = 0.0;
                for (int l = 0; l < t[0].term.count; ++l)
                    r += t[0].term.coef[l] * x[static_cast<std::size_t>(t[0].term.var[l] - 1)];
                worst = std::max(worst, std::abs(r / h));
            }
    (void)d;
    return worst;
}

TEST(ContinuityPass, ResidualOfDivergenceFreeFieldsShrinksAtFourthOrder) {
    for (int which : {0, 1}) {
        const double e1 = max_residual(9, which);
        const double e2 = max_residual(17, which);
        const double e3 = max_residual(33, which);
        EXPECT_GT(e1 / e2, 12.0) << which << ": " << e1 << " " << e2;
        EXPECT_GT(e2 / e3, 12.0) << which << ": " << e2 << " " << e3;
        EXPECT_LT(e3, 1e-4) << which;
    }
}

}  // namespace
}  // namespace eyewall::variational
