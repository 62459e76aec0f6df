#include "solvers/ring/ring_terms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "solvers/ring/unknowns.hpp"

namespace eyewall::ring_solver {
namespace {

// The largest continuity residual, divided by DZM (the divergence, 1/s), over every point
// of a grid from 15 to 35 km at spacing dr of the field rho u = c / r (r in metres),
// v = w = 0: divergence-free, so what remains is the stencils' truncation error, and the
// rounding of their weights: they are single-precision numbers whose sum is not exactly
// 0 (about 1e-7 for the one-sided ones), so a constant u_i gives sum(w) u_i / DRM, a floor
// that grows as dr shrinks.  That part, the residual of the constant field u_i without
// its u / r term, is taken off to show the order of the stencils themselves.
double largest_divergence(double dr) {
    storm_files::StormGrid g;
    g.IRMAX = static_cast<std::int32_t>(std::lround(20.0 / dr)) + 1;
    g.ITMAX = 8;
    g.KMAX = 5;
    g.dr = dr;
    g.dtheta = 45.0;
    g.dz = 0.5;
    g.rmin = 15.0f;
    g.z0 = 1.0f;
    std::ostringstream quiet;
    const RingGeometry geo(g, 0, 1.0f, quiet);
    const SlotLayout layout(g.IRMAX, g.KMAX, 0, kRingSolver24);
    const double c = 1.0e5;  // kg m^-1 s^-1: 10 kg m^-2 s^-1 at 10 km
    std::vector<double> x(static_cast<std::size_t>(layout.slots()), 0.0);
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t i = 1; i <= g.IRMAX; ++i)
            x[static_cast<std::size_t>(layout.slot(i, k, Component::u, 1) - 1)] =
                c / (1000.0 * (15.0 + (i - 1) * dr));
    RingTerm t;
    double largest = 0.0;
    std::int32_t ix = 0;
    std::int32_t iz = 0;
    const std::int32_t k = 3;
    for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
        ix = ring_stencil(i, g.IRMAX, ix);
        iz = ring_stencil(k, g.KMAX, iz);
        for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
            continuity_term(geo, layout, i, j, k, ix, iz, t);
            double r = 0.0;
            for (std::int32_t m = 0; m < t.count(); ++m)
                r += t.coef[static_cast<std::size_t>(m)] *
                     x[static_cast<std::size_t>(t.slots[static_cast<std::size_t>(m)] - 1)];
            // The radial groups are the first five entries (NT 1).
            double weights = -geo.DZM() / static_cast<double>(geo.r(i));
            for (std::size_t m = 0; m < 5; ++m) weights += t.coef[m];
            const double ui = x[static_cast<std::size_t>(layout.slot(i, k, Component::u, 1) - 1)];
            largest = std::max(largest, std::fabs((r - weights * ui) / geo.DZM()));
        }
    }
    return largest;
}

TEST(RingContinuity, ResidualsOfADivergenceFreeFieldShrinkAtFourthOrder) {
    // Edges included: the first and last two radii use the shifted and one-sided stencils.
    const double coarse = largest_divergence(1.0);
    const double middle = largest_divergence(0.5);
    const double fine = largest_divergence(0.25);
    // The field's own terms are 4e-4 1/s (du/dr and u/r at 15 km): the residuals are far
    // below them and fall by about 2^4 = 16 per halving (orders 3.5 to 4.5 accepted: the
    // coarsest grid is not yet in the asymptotic range at the inner edge).
    EXPECT_LT(coarse, 1e-6);
    for (const auto& [a, b] : {std::pair{coarse, middle}, std::pair{middle, fine}}) {
        EXPECT_GT(a / b, std::pow(2.0, 3.5)) << a << " " << b;
        EXPECT_LT(a / b, std::pow(2.0, 4.5)) << a << " " << b;
    }
}

}  // namespace
}  // namespace eyewall::ring_solver
