#include "solvers/leg/assembly.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/fall_speed.hpp"
#include "foundation/errors.hpp"
#include "foundation/program.hpp"
#include "solvers/itpack/params.hpp"
#include "solvers/itpack/ssorcg.hpp"
#include "solvers/leg/full_variational.hpp"
#include "solvers/leg/screening.hpp"
#include "solvers/leg/tests/leg_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

using fixtures::Dir;
using fixtures::entry;
using fixtures::Products;
using test_support::ScratchDir;

const std::vector<std::string> kNames = {kAftSumFile, kForeSumFile};

// Beams of the aft and fore files: two directions each, far enough apart that both files
// together resolve u, v and w.
const std::vector<Dir> kAft = {{0.6f, -0.7f, 0.3f}, {0.5f, -0.6f, -0.4f}};
const std::vector<Dir> kFore = {{0.6f, 0.7f, 0.2f}, {-0.5f, 0.8f, -0.3f}};

// The main program's grids around one assembly.
struct Grids {
    StormGrid g;
    std::vector<float> u, v, w, uguess, vguess, wguess, divgrid, dbzmax;
    std::vector<std::int32_t> pointflag, keepflag, kt;
    std::vector<std::int16_t> pruning;
    SumGrids sums;

    explicit Grids(const StormGrid& grid) : g(grid), sums(grid.IRMAX, grid.ITMAX, grid.KMAX) {
        const std::size_t n = g.points();
        for (auto* f : {&u, &v, &w, &uguess, &vguess, &wguess, &divgrid})
            f->assign(n, kGridMissing);
        dbzmax.assign(n, 30.0f);
        pointflag.assign(n, 0);
        keepflag.assign(n, 7);
        kt.assign(g.columns(), 0);
        pruning.assign(n, 0);
    }
    AssemblyGrids view() {
        return {u, v, w, uguess, vguess, wguess, divgrid, dbzmax, pointflag, keepflag, kt, pruning};
    }
};

// Screening and assembly of the two sum files in the working directory.
LegSystem screen_and_assemble(Grids& G, AssemblySettings s, std::ostream& out) {
    ScreeningSettings sc;
    sc.levels = G.g.KMAX;
    sc.limits = s.limits;
    const Screening r = wzero(kNames, sc, G.sums, out);
    G.pointflag = r.pointflag;
    G.dbzmax = r.dbzmax;
    s.levels = G.g.KMAX;
    AssemblyGrids a = G.view();
    return sparse(G.g, kNames, s, a, G.sums, out);
}

// The solver's parameters of the leg solve (fixed OMEGA 1.3, tolerance 1e-10).
std::vector<double> solve(LegSystem& sys) {
    itpack::Iparm ip{};
    itpack::Rparm rp{};
    itpack::dfault(ip, rp);
    ip = {500, 0, 0, 6, 0, 0, 1, 0, -1, 0, 0, 0};
    rp = {static_cast<double>(1e-10f),
          0,
          0,
          0.75,
          static_cast<double>(1.3f),
          0,
          0.25,
          static_cast<double>(7.11e-13f),
          0,
          0,
          0,
          0};
    std::vector<double> U(static_cast<std::size_t>(sys.IPOS), 0.0);
    const std::int32_t NW = 6 * sys.IPOS + 2 * 500;
    std::vector<double> wk(static_cast<std::size_t>(NW));
    int ier = -1;
    std::ostringstream report;
    itpack::ssorcg(sys.matrix.csr(), sys.RHS, U, {}, NW, wk, ip, rp, ier, report,
                   itpack::CheckpointPolicy::none());
    EXPECT_EQ(ier, 0) << report.str();
    return U;
}

TEST(Sparse, RadialFitAloneIsBlockDiagonalWithTheSummedProducts) {
    ScratchDir dir;
    const StormGrid g{3, 2, 2, 1.5, 15.0, 0.5, 0.0f, 0.0f, 0.5f};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    for (std::size_t p = 0; p < g.points(); ++p) {
        const float U = 1.0f + static_cast<float>(p), V = -2.0f * static_cast<float>(p), W = 0.5f;
        fixtures::set_point(aft, p, fixtures::observed(kAft, U, V, W));
        fixtures::set_point(fore, p, fixtures::observed(kFore, U, V, W));
    }
    fixtures::set_point(fore, g.index(2, 1, 1), Products{});  // aft only: unusable
    aft.SUMDBZ[g.index(3, 2, 2)] = fore.SUMDBZ[g.index(3, 2, 2)] = kGridMissing;  // unusable
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);

    Grids G(g);
    for (std::size_t p = 0; p < g.points(); ++p)
        G.divgrid[p] = p % 3 == 0 ? kGridMissing : 0.25f * p;
    AssemblySettings s;
    s.limits = {0.75f, 7.5f, 0.25f};
    std::ostringstream out;
    LegSystem sys = screen_and_assemble(G, s, out);
    const std::vector<std::int32_t> keep = G.keepflag;

    std::int32_t usable = 0;
    for (std::int32_t f : keep) usable += f == 1 ? 1 : 0;
    ASSERT_EQ(usable, 10);
    EXPECT_EQ(sys.IPOS, 3 * usable);
    EXPECT_EQ(sys.matrix.stored(), 6 * usable);  // only the six entries of each usable point
    std::int32_t n_u = 0;
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        const float rho = assembly_density(g.z0, g.dz, k);
        const float wt = 1.0f / rho / rho;
        for (std::int32_t j = 1; j <= g.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const std::size_t p = g.index(i, j, k);
                EXPECT_EQ(G.pointflag[p], 0);  // every flag is 0 on return outside mode 0
                EXPECT_EQ(G.wguess[p], p % 3 == 0 ? kGridMissing : 0.25f * p * 1000000.0f);
                if (keep[p] != 1) {
                    EXPECT_EQ(G.u[p], kGridMissing);
                    EXPECT_EQ(sys.index2[p], 0);
                    continue;
                }
                EXPECT_EQ(G.u[p], 0.0f);
                const std::int32_t iu = sys.index2[p], iv = sys.index2[p + kBlock],
                                   iw = sys.index2[p + 2 * kBlock];
                EXPECT_EQ(iu, ++n_u);  // u unknowns first, in grid order
                EXPECT_EQ(iv, iu + sys.IPOS / 3);
                EXPECT_EQ(iw, iu + 2 * sys.IPOS / 3);
                EXPECT_EQ(sys.index1[static_cast<std::size_t>(iw - 1)],
                          static_cast<std::int32_t>(p + 2 * kBlock + 1));
                auto sum2 = [&](auto field, double level1) {
                    return level1 + static_cast<double>(wt * (aft.*field)[p]) + level1 +
                           static_cast<double>(wt * (fore.*field)[p]);
                };
                const double bottom = k == 1 ? 1.0 : 0.0;
                EXPECT_EQ(entry(sys.matrix, iu, iu), sum2(&SumGrids::SUM5, 0.0));
                EXPECT_EQ(entry(sys.matrix, iv, iv), sum2(&SumGrids::SUM3, 0.0));
                EXPECT_EQ(entry(sys.matrix, iw, iw), sum2(&SumGrids::SUM8, bottom));
                EXPECT_EQ(entry(sys.matrix, iu, iv), sum2(&SumGrids::SUM1, 0.0));
                EXPECT_EQ(entry(sys.matrix, iu, iw), sum2(&SumGrids::SUM6, 0.0));
                EXPECT_EQ(entry(sys.matrix, iv, iw), sum2(&SumGrids::SUM7, 0.0));
                EXPECT_EQ(sys.RHS[static_cast<std::size_t>(iu - 1)], sum2(&SumGrids::SUM4, 0.0));
                EXPECT_EQ(sys.RHS[static_cast<std::size_t>(iv - 1)], sum2(&SumGrids::SUM2, 0.0));
                EXPECT_EQ(sys.RHS[static_cast<std::size_t>(iw - 1)], sum2(&SumGrids::SUM9, 0.0));
            }
    }
    EXPECT_NE(out.str().find(" Reforming w vector\n"), std::string::npos);
}

TEST(Sparse, OffsetsExactlyAtTheLimitInBothFilesStillSolve) {
    // Screening accepts an offset equal to its limit; the assembly must give such a point
    // its entries too, or its rows would have no diagonal and the solve would fail.
    ScratchDir dir;
    const StormGrid g{2, 2, 2, 1.5, 15.0, 0.5, 0.0f, 0.0f, 0.0f};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    std::vector<float> U(g.points()), V(g.points()), W(g.points());
    for (std::size_t p = 0; p < g.points(); ++p) {
        U[p] = 3.0f - static_cast<float>(p);
        V[p] = 40.0f + static_cast<float>(p);
        W[p] = p < 4 ? 0.0f : 2.0f;  // level 1 is damped towards 0
        Products a = fixtures::observed(kAft, U[p], V[p], W[p]);
        Products f = fixtures::observed(kFore, U[p], V[p], W[p]);
        a.dr = f.dr = 0.75f;
        a.darc = f.darc = -7.5f;
        a.dz = f.dz = 0.25f;
        fixtures::set_point(aft, p, a);
        fixtures::set_point(fore, p, f);
    }
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);
    Grids G(g);
    AssemblySettings s;
    s.limits = {0.75f, 7.5f, 0.25f};
    std::ostringstream out;
    LegSystem sys = screen_and_assemble(G, s, out);
    ASSERT_EQ(sys.IPOS, 3 * static_cast<std::int32_t>(g.points()));
    const std::vector<double> x = solve(sys);
    const std::size_t np = g.points();
    for (std::size_t p = 0; p < np; ++p) {
        EXPECT_NEAR(x[p], U[p], 1e-4) << p;
        EXPECT_NEAR(x[np + p], V[p], 1e-4) << p;
        EXPECT_NEAR(x[2 * np + p], W[p], 1e-4) << p;
    }
}

// A matrix entry the build refuses (here: no room left for it) ends the run with the
// assembly's message after the build's own, status 1; the system is never handed on
// incomplete.
TEST(Sparse, AnEntryTheBuildRefusesStopsTheRun) {
    ScratchDir dir;
    const StormGrid g{2, 2, 2, 1.5, 15.0, 0.5, 0.0f, 0.0f, 0.0f};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    for (std::size_t p = 0; p < g.points(); ++p) {
        fixtures::set_point(aft, p, fixtures::observed(kAft, 3.0f, 40.0f, 0.0f));
        fixtures::set_point(fore, p, fixtures::observed(kFore, 3.0f, 40.0f, 0.0f));
    }
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);
    Grids G(g);
    AssemblySettings s;
    s.limits = {0.75f, 7.5f, 0.25f};
    s.NZ = 5;  // the first point's six entries do not fit
    test_support::CapturedIo io;
    const int status = guarded_run("leg_solver", io.io, [&] {
        (void)screen_and_assemble(G, s, io.io.out);
        return 0;
    });
    EXPECT_EQ(status, kExitFatal);
    const std::string out = io.out.str();
    EXPECT_NE(out.find("    NZ TOO SMALL - NO ROOM FOR NEW ENTRY\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n SPARSE: THE MATRIX BUILD REFUSED AN ENTRY (IER = 702); THE SYSTEM "
                       "WOULD BE INCOMPLETE\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Reforming w vector"), std::string::npos);  // stopped at the entry
    EXPECT_EQ(io.err.str(), "");
}

TEST(Sparse, ModeOneFallSpeedAndLargeEntries) {
    ScratchDir dir;
    const StormGrid g{1, 1, 2, 1.0, 10.0, 1.0, 5.0f, 0.0f, 1.0f};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    for (std::size_t p = 0; p < 2; ++p) {
        fixtures::set_point(aft, p, fixtures::observed(kAft, 1, 2, 3));
        fixtures::set_point(fore, p, fixtures::observed(kFore, 1, 2, 3));
    }
    aft.SUM5[1] = 2e5f;  // a large entry prints its message and is added all the same
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);
    Grids G(g);
    AssemblySettings s;
    s.IWZERO = 1;
    s.bottom_factor = 0.5f;
    s.fall_flags = {0, 1};
    s.HTBB = 4.5f;
    s.DBB = 1.0f;
    s.dbz_ice = 20.0f;
    s.dbz_water = 30.0f;
    s.limits = {1, 1, 1};
    std::ostringstream out;
    LegSystem sys = screen_and_assemble(G, s, out);
    ASSERT_EQ(sys.IPOS, 6);
    const float rho2 = assembly_density(g.z0, g.dz, 2);
    const float wt2 = 1.0f / rho2 / rho2;
    // Level 2, w diagonal: per file bottom_factor (not squared) before the six entries.
    const double w_diag = 0.5 + static_cast<double>(wt2 * aft.SUM8[1]) + 0.5 +
                          static_cast<double>(wt2 * fore.SUM8[1]);
    EXPECT_EQ(entry(sys.matrix, 6, 6), w_diag);
    // Level 1 adds the damping once per file as well.
    const float rho1 = assembly_density(g.z0, g.dz, 1);
    const float wt1 = 1.0f / rho1 / rho1;
    EXPECT_EQ(entry(sys.matrix, 5, 5), 0.5 + 0.5 + static_cast<double>(wt1 * aft.SUM8[0]) + 0.5 +
                                           0.5 + static_cast<double>(wt1 * fore.SUM8[0]));
    // The fore file removes the fall speed of its reflectivity (30 dBZ) at the level's height.
    const float vt = analysis_files::vterm_new(30.0f, 2.0f, 4.5f, 1.0f, 0, 20.0f, 30.0f);
    const float cd = fore.SUM9[1] - fore.SUM8[1] * vt * rho2 - fore.SUM8[1] * 0.0f -
                     fore.SUM7[1] * 0.0f - fore.SUM8[1] * 0.0f;
    EXPECT_EQ(sys.RHS[5], static_cast<double>(wt2 * aft.SUM9[1]) + static_cast<double>(wt2 * cd));
    EXPECT_NE(out.str().find(" POSITION 1 ERROR ,I,J,K,SM,SUM5 = "), std::string::npos);
}

TEST(Sparse, RefusesGridsBeyondItsCapacities) {
    std::ostringstream out;
    for (const StormGrid& g :
         {StormGrid{200, 100, 26}, StormGrid{10, 10, 201}, StormGrid{400, 300, 1}}) {
        Grids G(StormGrid{1, 1, 1});
        AssemblyGrids a = G.view();
        EXPECT_THROW(sparse(g, kNames, AssemblySettings{}, a, G.sums, out), InputError);
    }
}

// ---- Full variational mode --------------------------------------------------------------

TEST(SparseModeZero, FewerThanFiveLevelsPruneEveryPoint) {
    ScratchDir dir;
    const StormGrid g{6, 8, 4, 1.0, 45.0, 0.5, 2.0f, 0.0f, 0.5f};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    for (std::size_t p = 0; p < g.points(); ++p) {
        fixtures::set_point(aft, p, fixtures::observed(kAft, 1, 2, 3));
        fixtures::set_point(fore, p, fixtures::observed(kFore, 1, 2, 3));
    }
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);
    Grids G(g);
    AssemblySettings s;
    s.IWZERO = 0;
    s.FACTZ = 1.0f;
    s.limits = {1, 1, 1};
    std::ostringstream out;
    LegSystem sys = screen_and_assemble(G, s, out);
    EXPECT_EQ(sys.IPOS, 0);
    for (std::size_t p = 0; p < g.points(); ++p) EXPECT_EQ(G.u[p], kGridMissing);
}

TEST(SparseModeZero, WithoutContinuityOnlyTheLevelOneDampingRemains) {
    ScratchDir dir;
    const StormGrid g{5, 5, 6, 1.0, 72.0, 0.5, 2.0f, 0.0f, 0.5f};
    SumGrids aft = fixtures::empty_sums(g), fore = fixtures::empty_sums(g);
    for (std::size_t p = 0; p < g.columns() * 3; ++p) {  // data in levels 1 to 3
        fixtures::set_point(aft, p, fixtures::observed(kAft, 1, 2, 3));
        fixtures::set_point(fore, p, fixtures::observed(kFore, 1, 2, 3));
    }
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);
    Grids G(g);
    AssemblySettings s;
    s.IWZERO = 0;
    s.FACTZ = 0.0f;
    s.limits = {1, 1, 1};
    std::ostringstream out;
    LegSystem sys = screen_and_assemble(G, s, out);
    // The wrap lets five azimuths carry central stencils; every point keeps its unknowns.
    ASSERT_EQ(sys.IPOS, 3 * static_cast<std::int32_t>(g.points()));
    for (float a : sys.active) EXPECT_EQ(a, 0.0f);
    // The only entries: w diagonals of level 1, once per file; every RHS is 0.
    EXPECT_EQ(sys.matrix.stored(), static_cast<std::int32_t>(g.columns()));
    const std::int32_t np = static_cast<std::int32_t>(g.points());
    for (std::int32_t p = 1; p <= static_cast<std::int32_t>(g.columns()); ++p)
        EXPECT_EQ(entry(sys.matrix, 2 * np + p, 2 * np + p), 2.0);
    for (double r : sys.RHS) EXPECT_EQ(r, 0.0);
    // The top of each column is level 3; top_thickness 0 and dz 0.5 km add no level
    // (trunc(10 / 500) = 0), so levels above 3 lose their flags on return.
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        EXPECT_EQ(G.pointflag[g.index(2, 3, k)], k <= 3 ? 1 : 0) << k;
    EXPECT_EQ(G.kt[g.index(2, 3, 1)], 3);
}

TEST(SparseModeZero, ContinuityDiagnosticIsTheCylindricalDivergence) {
    // uguess = c r (r in m) and vguess constant: the horizontal divergence
    // (1/r) d(r u)/dr + (1/r) dv/dtheta is 2c at every point, edges included, since the
    // stencils are exact for linear fields and the azimuth wraps.
    ScratchDir dir;
    const StormGrid g{6, 6, 5, 2.0, 60.0, 1.0, 4.0f, 0.0f, 0.5f};
    SumGrids aft = fixtures::empty_sums(g);
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, aft);
    Grids G(g);
    AssemblySettings s;
    s.IWZERO = 0;
    s.FACTZ = 1.0f;
    s.zero_guess = false;
    s.limits = {1, 1, 1};
    const float c = 1e-4f;
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t j = 1; j <= g.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const double r = (g.rmin + (i - 1) * g.dr) * 1000.0;
                G.uguess[g.index(i, j, k)] = static_cast<float>(c * r);
                G.vguess[g.index(i, j, k)] = 7.0f;
            }
    std::ostringstream out;
    LegSystem sys = screen_and_assemble(G, s, out);
    ASSERT_EQ(sys.IPOS, 3 * static_cast<std::int32_t>(g.points()));
    for (std::size_t p = 0; p < g.points(); ++p)
        EXPECT_NEAR(G.wguess[p], 2.0 * c * 1e6, 1e-2) << p;  // divgrid x 1e6 on return
    for (float a : sys.active) EXPECT_EQ(a, 1.0f);
    // The matrix is symmetric positive semi-definite in its stored upper triangle: every
    // diagonal entry is positive.
    for (std::int32_t u = 1; u <= sys.IPOS; ++u) EXPECT_GT(entry(sys.matrix, u, u), 0.0) << u;
}

TEST(SparseModeZero, PolarStencilTypesWrapTheAzimuth) {
    const StormGrid g{5, 6, 5};
    const std::vector<float> mask(g.points(), 0.0f);
    const auto t1 = polar_types(g, mask, true, 1, 1, 3);
    EXPECT_EQ(t1.tx, 2);
    EXPECT_EQ(t1.ty, 0);
    EXPECT_EQ(t1.tz, 0);
    EXPECT_EQ(polar_types(g, mask, false, 1, 1, 3).ty, 2);
    EXPECT_EQ(polar_types(g, mask, false, 5, 2, 5).ty, 1);
}

}  // namespace
}  // namespace eyewall::leg_solver
