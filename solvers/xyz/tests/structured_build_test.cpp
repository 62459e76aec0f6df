/*
 * Checks StructuredBuild against the itpack package build. One assembly routine feeds the same
 * terms and entries to a PackageSink over an itpack matrix and to a StructuredBuild, and the
 * finished compressed rows must match the package's rows entry by entry, with nothing logged.
 * Further tests bound the class count and reserved room on a larger grid. They also check that
 * construction refuses some grids and that entries outside the planned stencil throw.
 */
#include "solvers/xyz/structured_build.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "foundation/errors.hpp"
#include "solvers/xyz/tests/xyz_fixtures.hpp"

namespace eyewall::xyz_solver {
namespace {

using fixtures::Space;
using variational::ContinuityOutputs;
using variational::PackageSink;

// One scenario: grid size, continuity factors and whether the continuity pass runs; the same Case
// drives both builds so their inputs agree.
struct Case {
    GridDims dims;
    ContinuityFactors f;
    bool continuity;
};

// The continuity pass, then observation-like terms on every point's block (one-slot
// diagonal terms and direct entries, not every point alike), into sink.
void assemble(const Space& sp, const Case& c, TermSink& sink) {
    const GridDims& d = sp.dims;
    // marks is sized sp.ipos, the row count the finished matrix must have; mask is all zeros, so
    // no point is masked.
    std::vector<float> mask(d.points(), 0.0f), udiv(d.points()), vdiv(d.points()),
        divgrid(d.points()), rho(static_cast<std::size_t>(d.KMAX)), marks(sp.ipos);
    std::vector<std::int16_t> nostencil(d.points());
    for (std::size_t p = 0; p < d.points(); ++p) {
        // Sine and cosine of the point index give fixed, mostly nonzero divergence inputs that
        // repeat exactly on both builds.
        udiv[p] = std::sin(0.37f * static_cast<float>(p));
        vdiv[p] = std::cos(0.11f * static_cast<float>(p));
    }
    // Density falls with level: k = 1 gives exp(-0.10437052 * 0.5), about 0.949, and each level
    // multiplies it by exp(-0.073).
    for (int k = 1; k <= d.KMAX; ++k) rho[k - 1] = std::exp(-0.10437052f * (0.5f + 0.7f * (k - 1)));
    const ContinuityGrid g{d, 1500.0, 2500.0, 700.0, sp.nn, sp.index2, mask, rho};
    std::ostringstream out;
    if (c.continuity) {
        ContinuityOutputs o{marks, nostencil, divgrid};
        // Runs only when the case asks for it; its log goes to a local stream that is never
        // checked.
        continuity_smoothing_pass(g, c.f, udiv, vdiv, o, sink, out);
    }
    Term t;
    // Two passes add the same entries twice, so both builds must sum duplicate positions
    // identically.
    for (int pass = 0; pass < 2; ++pass)
        for (int p = 1; p <= sp.np; ++p) {
            const int u = sp.index2[p - 1], v = sp.index2[sp.nn + p - 1],
                      w = sp.index2[2 * sp.nn + p - 1];
            // The shift by pass varies which points get the one-slot term: p = 3 skips it in pass
            // 0, and p = 2 skips it in pass 1.
            if ((p + pass) % 3 != 0) {
                t.clear();
                t.add(p, 1.0);
                sink.add_term(t, 0.03f * static_cast<float>(p % 7));
            }
            t.clear();
            // Variable 2 * nn + p, the third block's variable for point p, always gets a term.
            t.add(2 * sp.nn + p, 1.0);
            sink.add_term(t, 0.25f);
            // Points with p % 5 == 1 (1, 6, 11, ...) get no direct entries, so blocks differ
            // between points.
            if (p % 5 != 1) {
                sink.add_entry(u, u, 0.5 * p);
                sink.add_entry(v, v, 0.25);
                sink.add_entry(w, w, 1.0 / p);
                sink.add_entry(u, v, -0.1);
                sink.add_entry(u, w, 0.2);
                sink.add_entry(v, w, 0.3);
            }
        }
}

TEST(StructuredBuild, SameRowsAsThePackageBuildBitForBit) {
    const std::vector<Case> cases = {
        {{5, 5, 5}, {1.0f, 0.0f, 0.01f}, true},
        {{6, 7, 8}, {0.7f, 0.0f, 0.01f}, true},
        {{14, 9, 8}, {1.0f, 0.0f, 0.01f}, true},
        {{9, 5, 6}, {1.0f, 0.0f, 0.0f}, true},   // no smoothing
        {{7, 8, 6}, {0.0f, 0.5f, 0.01f}, true},  // second order only: block entries added
        {{6, 6, 5}, {0.0f, 0.0f, 0.0f}, false},  // observation terms alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dims.IMAX) + "x" + std::to_string(c.dims.JMAX) + "x" +
                     std::to_string(c.dims.KMAX) + " FACTZ " + std::to_string(c.f.FACTZ));
        const Space sp(c.dims);
        itpack::SparseMatrix pkg;
        // Reserves 250 slots per point for the package matrix, which has sp.ipos rows.
        itpack::sbini(sp.ipos, 250 * sp.np, pkg);
        std::ostringstream out;
        PackageSink package(pkg, sp.index2, out);
        assemble(sp, c, package);
        // Closes the package matrix so its IA, JA and A can be compared.
        itpack::sbend(pkg);

        // The same mask and density as inside assemble, so StructuredBuild plans for the grid that
        // the terms use.
        std::vector<float> mask(c.dims.points(), 0.0f), rho(static_cast<std::size_t>(c.dims.KMAX));
        for (int k = 1; k <= c.dims.KMAX; ++k)
            rho[k - 1] = std::exp(-0.10437052f * (0.5f + 0.7f * (k - 1)));
        const ContinuityGrid g{c.dims, 1500.0, 2500.0, 700.0, sp.nn, sp.index2, mask, rho};
        // The continuity flag must match the case, since the plan covers the continuity stencil
        // only when that pass runs.
        StructuredBuild sb(g, c.f, c.continuity);
        assemble(sp, c, sb);
        CompressedRows rows = sb.finish();
        ASSERT_EQ(rows.N, sp.ipos);
        // Equal stored counts are checked first, so the entrywise comparison walks arrays of equal
        // length.
        ASSERT_EQ(rows.stored(), pkg.stored());
        EXPECT_EQ(rows.JA.size(), static_cast<std::size_t>(rows.stored()));
        fixtures::expect_same_rows(sp.ipos, rows.IA.span(), rows.JA.span(), rows.A.span(), pkg.IA,
                                   pkg.JA, pkg.A);
        // An empty log means the package sink reported nothing while taking these terms.
        EXPECT_EQ(out.str(), "");
    }
}

TEST(StructuredBuild, ClassesStayFewOnALargeGrid) {
    const Space sp({16, 15, 14});
    std::vector<float> mask(sp.dims.points(), 0.0f), rho(14, 1.0f);
    const ContinuityGrid g{sp.dims, 2000.0, 2000.0, 500.0, sp.nn, sp.index2, mask, rho};
    StructuredBuild sb(g, {1.0f, 0.0f, 0.01f}, true);
    // 3 * 13^3 = 6591 classes on a 16 x 15 x 14 grid.
    EXPECT_EQ(sb.classes(), 3 * 13 * 13 * 13);
    // Interior rows: 69 (u), 44 (v), 19 (w) entries.
    EXPECT_LT(sb.room(), 132 * 3360);
    // 3360 is 16 * 15 * 14 points; the bound of 132 per point is the interior total 69 + 44 + 19,
    // so boundary rows must reserve less.
    EXPECT_GT(sb.room(), 110 * 3360);
}

TEST(StructuredBuild, RefusesWhatItCannotPlanAndEntriesOutsideThePlan) {
    std::vector<float> rho(8, 1.0f);
    {
        const Space sp({4, 6, 6});
        std::vector<float> mask(sp.dims.points(), 0.0f);
        const ContinuityGrid g{sp.dims, 1.0, 1.0, 1.0, sp.nn, sp.index2, mask, rho};
        // A grid only 4 points wide in i is refused at construction.
        EXPECT_THROW(StructuredBuild(g, {1.0f, 0.0f, 0.0f}, true), InputError);
    }
    const Space sp({6, 6, 6});
    std::vector<float> mask(sp.dims.points(), 0.0f);
    // A single point whose mask holds -1e10 makes construction fail; clearing it on the next lines
    // lets the same grid build.
    mask[5] = -1e10f;
    ContinuityGrid g{sp.dims, 1.0, 1.0, 1.0, sp.nn, sp.index2, mask, rho};
    EXPECT_THROW(StructuredBuild(g, {1.0f, 0.0f, 0.0f}, true), InputError);
    mask[5] = 0.0f;
    StructuredBuild sb(g, {1.0f, 0.0f, 0.0f}, true);
    // Unknown 1 (u at (1,1,1)) with u at (6,6,6): far outside any stencil.
    EXPECT_THROW(sb.add_entry(1, 216, 1.0), std::logic_error);
    // Unknown numbers 2 and 1 in this order also throw logic_error.
    EXPECT_THROW(sb.add_entry(2, 1, 1.0), std::logic_error);
}

}  // namespace
}  // namespace eyewall::xyz_solver
