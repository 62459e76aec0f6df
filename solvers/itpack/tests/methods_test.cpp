/*
 * Checks every method through the shared systems harness: AllMethods runs each entry of kMethods
 * over seeded SPD systems in both storages, and the named tests then pin single behaviours. Those
 * behaviours are report lines, error codes and the iterate on no convergence, red-black checks
 * with the caller's order restored, workspace needs, the checkpoint rhythm, and the parameter
 * routines tau, ipstr, tstchg, chgsi, cheby, chgsme and chgcon. Each run builds a System, takes
 * default_iparm and default_rparm, changes only the parameters under test, and reads IER, the
 * returned IPARM and RPARM, U and the report from the Outcome.
 */
#include "solvers/itpack/methods.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/semi_iterative.hpp"
#include "solvers/itpack/ssorcg.hpp"
#include "solvers/itpack/tests/systems.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::itpack {
namespace {

using systems::default_iparm;
using systems::default_rparm;
using systems::Outcome;
using systems::System;
using test_support::ScratchDir;

using systems::kMethods;
using systems::Method;
using systems::MethodFn;
using systems::run;

// One checker over all methods: every method solves the same seeded SPD systems, in
// symmetric and in full storage, to a relative residual within 1e-7 at ZETA 1e-10.
class AllMethods : public ::testing::TestWithParam<Method> {};

// For each storage and seed 3, 5 and 8, methods marked reduced get a Poisson grid of 6 + seed by 5
// with a right-hand side drawn from [-2, 2]; the others get a random SPD matrix of order 50 + 9
// seed. For example, seed 8 gives a 14 by 5 grid, or order 122. The returned IPARM(ITMAX) holds
// the iterations done, so asking for at least 1 rules out a start that already passed the test.
TEST_P(AllMethods, SolveSeededSpdSystems) {
    const Method& method = GetParam();
    for (bool full : {false, true}) {
        for (unsigned seed : {3u, 5u, 8u}) {
            System s;
            if (method.reduced) {
                s = systems::poisson2d(6 + seed, 5, full);
                std::mt19937 rng(seed);
                for (auto& v : s.rhs) v = std::uniform_real_distribution<double>(-2, 2)(rng);
            } else {
                s = systems::random_spd(seed, 50 + 9 * seed, full);
            }
            Iparm ip = default_iparm();
            Rparm rp = default_rparm();
            ip[ip::ITMAX] = 3000;
            rp[rp::ZETA] = 1e-10;
            // The run's checkpoint file, if one is written, appears inside this directory, as the
            // checkpoint test below reads it there.
            ScratchDir dir;
            const Outcome r = run(method, s, ip, rp);
            const std::string where = std::string(method.name) + (full ? " full" : " symmetric") +
                                      " seed " + std::to_string(seed);
            ASSERT_EQ(r.ier, 0) << where << "\n" << r.out;
            EXPECT_LT(s.relative_residual(r.u, s.rhs), 1e-7) << where;
            EXPECT_GE(r.ip[ip::ITMAX], 1) << where;
        }
    }
}

// Each instance is named after its method, so a failure names the method.
INSTANTIATE_TEST_SUITE_P(Methods, AllMethods, ::testing::ValuesIn(kMethods),
                         [](const auto& info) { return std::string(info.param.name); });

// rfind(..., 0) == 0 asks that the report start with the banner carrying the upper-case name. The
// convergence line prints the returned iteration count in a field of five, e.g. 37 as "   37".
TEST(Methods, ConvergenceLineNamesTheMethod) {
    for (const Method& method : kMethods) {
        System s = systems::poisson2d(5, 4);
        Iparm ip = default_iparm();
        ip[ip::LEVEL] = 1;
        ip[ip::ITMAX] = 500;
        const Outcome r = run(method, s, ip, default_rparm());
        ASSERT_EQ(r.ier, 0) << method.name;
        std::string upper(method.name);
        for (auto& c : upper) c = static_cast<char>(std::toupper(c));
        EXPECT_EQ(r.out.rfind("0\n\n\n BEGINNING OF ITPACK SOLUTION MODULE  " + upper + "\n", 0),
                  0u)
            << r.out;
        char line[80];
        std::snprintf(line, sizeof line, "\n %s  HAS CONVERGED IN %5d ITERATIONS\n", upper.c_str(),
                      r.ip[ip::ITMAX]);
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
}

// Two iterations on a 12 by 12 grid with fixed parameters cannot meet the default test, so every
// method must give its base code plus 3 (43 for SSORCG). The count must stay 2, and U must hold a
// moved iterate rather than the zero start.
TEST(Methods, NoConvergenceIsTheThirdCodeAndKeepsTheIterate) {
    for (const Method& method : kMethods) {
        System s = systems::poisson2d(12, 12);
        Iparm ip = default_iparm();
        ip[ip::ITMAX] = 2;
        ip[ip::IADAPT] = 0;
        default_rparm();
        ScratchDir dir;
        const Outcome r = run(method, s, ip, default_rparm());
        EXPECT_EQ(r.ier, method.ier_base + 3) << method.name;
        EXPECT_EQ(r.ip[ip::ITMAX], 2) << method.name;
        EXPECT_NE(r.u, std::vector<double>(s.n, 0.0)) << method.name;
        EXPECT_GT(r.rp[rp::ZETA], 5e-6) << "RPARM(1) carries the last stopping test";
    }
}

// With one unknown and a unit diagonal, both reduced methods must return the right-hand side
// itself and report zero iterations.
TEST(Reduced, OneUnknownGivesTheRightHandSideInZeroIterations) {
    for (MethodFn fn : {rscg, rssi}) {
        System s;
        s.n = 1;
        s.entries = {{1, 1, 1.0}};
        s.rhs = {3.5};
        s.build();
        Iparm ip = default_iparm();
        ip[ip::LEVEL] = 1;
        const Outcome r = run(Method{"r", fn, true, 0}, s, ip, default_rparm());
        EXPECT_EQ(r.ier, 0);
        EXPECT_EQ(r.u[0], 3.5);
        EXPECT_EQ(r.ip[ip::ITMAX], 0);
        EXPECT_NE(r.out.find("HAS CONVERGED IN     0 ITERATIONS"), std::string::npos);
    }
}

// NB = 10 exceeds the grid's 9 unknowns. Comparing the substring from the error block with the
// whole text also checks that nothing is printed after it.
TEST(Reduced, BlackCountBeyondNGives64And74) {
    for (auto [fn, code] :
         {std::pair<MethodFn, int>{rscg, 64}, std::pair<MethodFn, int>{rssi, 74}}) {
        System s = systems::poisson2d(3, 3);
        Iparm ip = default_iparm();
        ip[ip::LEVEL] = 1;
        ip[ip::NB] = 10;
        const Outcome r = run(Method{"r", fn, true, 0}, s, ip, default_rparm());
        EXPECT_EQ(r.ier, code);
        char text[120];
        std::snprintf(text, sizeof text,
                      "\n          ERROR DETECTED IN RED-BLACK SUBSYSTEM INDEX\n"
                      "          IER =%5d IPARM(9) =   10 (NB)\n",
                      code);
        EXPECT_EQ(r.out.substr(r.out.find("\n          ERROR DETECTED")), text) << r.out;
    }
}

// A diagonal of 2i with right-hand side 2i has solution 1 everywhere. NB = 0 is reported as a
// diagonal matrix, and the NB returned is 2.
TEST(Reduced, GivenBlackCountZeroMeansDiagonal) {
    System s;
    s.n = 4;
    for (int i = 1; i <= 4; ++i) s.entries.push_back({i, i, 2.0 * i});
    s.rhs = {2.0, 4.0, 6.0, 8.0};
    s.build();
    Iparm ip = default_iparm();
    ip[ip::LEVEL] = 2;
    ip[ip::NB] = 0;
    const Outcome r = run(Method{"rscg", rscg, true, 60}, s, ip, default_rparm());
    EXPECT_EQ(r.ier, 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.u[i], 1.0, 1e-12);
    EXPECT_NE(r.out.find("\n           IPARM(9) =     0 IMPLIES MATRIX IS DIAGONAL\n"
                         "           NB RESET TO     2\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.ip[ip::NB], 2);
}

// poisson2d numbers its grid naturally, so claiming four black unknowns must throw before any
// iteration.
TEST(Reduced, MatrixNotInRedBlackOrderIsRefused) {
    System s = systems::poisson2d(3, 3);  // natural order, IPARM(9) claims red-black
    Iparm ip = default_iparm();
    ip[ip::NB] = 4;
    EXPECT_THROW(run(Method{"rscg", rscg, true, 60}, s, ip, default_rparm()), eyewall::InputError);
}

// A stop after the red-black reordering (too little workspace, or a bad diagonal met by
// the scaling) gives the caller the matrix and right-hand side back in the order given.
TEST(Reduced, AStopAfterTheReorderingRestoresTheCallersOrder) {
    // Each row names the method, whether the diagonal is spoiled, and the IER expected.
    struct Row {
        const char* name;
        MethodFn fn;
        bool bad_diagonal;
        int ier;
    };
    // Workspace of N doubles stops both methods for lack of space (62, 72). A diagonal of -4 at
    // (6, 6) with full workspace gives 401. The matrix must come back as given in all four cases,
    // and the right-hand side only in the workspace cases.
    for (const Row& row : {Row{"rscg workspace", rscg, false, 62},
                           Row{"rssi workspace", rssi, false, 72},
                           Row{"rscg bad diagonal", rscg, true, 401},
                           Row{"rssi bad diagonal", rssi, true, 401}}) {
        SCOPED_TRACE(row.name);
        System s = systems::poisson2d(4, 4);
        if (row.bad_diagonal) {
            for (auto& e : s.entries)
                if (e.i == 6 && e.j == 6) e.v = -4.0;
            s.build();
        }
        const SparseMatrix before = s.m;
        const std::vector<double> rhs_before = s.rhs;
        Iparm ip = default_iparm();
        ip[ip::NB] = -1;  // the red-black split computed by the method
        Rparm rp = default_rparm();
        const std::int32_t nw = row.bad_diagonal ? 6 * s.n + 4 * ip[ip::ITMAX] + 2 : s.n;
        std::vector<double> wksp(static_cast<std::size_t>(nw));
        std::vector<std::int32_t> iwksp(3 * static_cast<std::size_t>(s.n));
        std::vector<double> rhs = s.rhs, u(static_cast<std::size_t>(s.n), 0.0);
        int ier = 0;
        std::ostringstream out;
        row.fn(s.m.csr(), rhs, u, iwksp, nw, wksp, ip, rp, ier, out,
               CheckpointPolicy::every_200("solution"));
        EXPECT_EQ(ier, row.ier);
        EXPECT_EQ(s.m.IA, before.IA);
        EXPECT_EQ(s.m.JA, before.JA);
        EXPECT_EQ(s.m.A, before.A);
        if (!row.bad_diagonal) {
            EXPECT_EQ(rhs, rhs_before);
        }
    }
}

// NW = 79 is one short of 5N = 80. The call must return 52 with IPARM(NWKSP) holding the need of
// 80, leave A unscaled, and leave U at its zero start.
TEST(Ssorsi, WorkspaceBelowFiveNGives52BeforeScaling) {
    System s = systems::poisson2d(4, 4);
    const auto a_before = s.m.A;
    Iparm ip = default_iparm();
    const Outcome r = run(Method{"ssorsi", ssorsi, false, 50}, s, ip, default_rparm(), 5 * 16 - 1);
    EXPECT_EQ(r.ier, 52);
    EXPECT_EQ(r.ip[ip::NWKSP], 80);
    EXPECT_EQ(s.m.A, a_before);
    EXPECT_EQ(r.u, std::vector<double>(16, 0.0));
}

// After converging, IPARM(NWKSP) reports only the workspace used: 4N plus two doubles per
// iteration, 256 + 2 ITMAX here.
TEST(Jcg, WorkspaceComesBackAsUsed) {
    System s = systems::poisson2d(8, 8);
    Iparm ip = default_iparm();
    const Outcome r = run(Method{"jcg", jcg, false, 10}, s, ip, default_rparm());
    ASSERT_EQ(r.ier, 0);
    EXPECT_EQ(r.ip[ip::NWKSP], 4 * 64 + 2 * r.ip[ip::ITMAX]);
    EXPECT_GT(r.ip[ip::ITMAX], 5);
}

// A 400-unknown chain with ZETA 1e-11 and fixed CME 0.99 meets no test within 0..ITMAX. ITMAX 199
// means 200 steps, so the file must exist only then. Its size is 12 + 24 * 400 = 9612 bytes, and
// either run ends on the no-convergence code, whose last digit is 3.
TEST(Checkpoint, SemiIterativeMethodsWriteAfterThe200thStep) {
    for (MethodFn fn : {jsi, ssorsi}) {
        for (int itmax : {198, 199}) {
            // A long chain converges slowly: no step of 0..itmax meets the test.
            System s;
            s.n = 400;
            for (int i = 1; i <= s.n; ++i) {
                s.entries.push_back({i, i, 2.0});
                if (i < s.n) {
                    s.entries.push_back({i, i + 1, -1.0});
                    s.entries.push_back({i + 1, i, -1.0});
                }
            }
            s.rhs.assign(s.n, 1.0);
            s.build();
            Iparm ip = default_iparm();
            ip[ip::ITMAX] = itmax;
            ip[ip::IADAPT] = 0;
            Rparm rp = default_rparm();
            rp[rp::ZETA] = 1e-11;
            rp[rp::CME] = 0.99;
            rp[rp::SPECR] = 0.9;
            ScratchDir dir;
            const Outcome r = run(Method{"si", fn, false, 0}, s, ip, rp);
            EXPECT_EQ(r.ier % 10, 3);
            EXPECT_EQ(std::filesystem::exists(dir / "solution"), itmax == 199) << itmax;
            if (itmax == 199) {
                EXPECT_EQ(std::filesystem::file_size(dir / "solution"), 12u + 24u * 400u);
            }
        }
    }
}

// Indices beyond the table keep its last value: tau(100) is 1.992. The loop finds the expected
// ipstr(1.9) by stepping p up from 6 until p 0.9^(p-1) <= 0.5 holds.
TEST(Parameters, TauTableAndIpstr) {
    const double want[] = {1.5, 1.8, 1.85, 1.9, 1.94, 1.96, 1.975, 1.985, 1.992};
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(tau(i), want[i - 1]) << i;
    EXPECT_EQ(tau(100), 1.992);
    EXPECT_EQ(ipstr(1.0), 6);
    EXPECT_EQ(ipstr(1.999), 940);
    // 1.5: p 0.5^(p-1) <= 0.5 first at p = 6 too; 1.9: the first p with p 0.9^(p-1) <= 0.5.
    int p = 6;
    while (p * std::pow(0.9, p - 1) > 0.5) ++p;
    EXPECT_EQ(ipstr(1.9), p);
}

// tstchg is driven by hand through ITERNUM, ITERCHG and the norms. The second argument doubles p
// for the reduced system, so the same state can pass with 2 and fail with 1.
TEST(Parameters, ChangeTestAndChebyshevEstimates) {
    std::ostringstream out;
    Itcom s(out);
    s.ITERNUM = 0;
    EXPECT_TRUE(tstchg(s, 1));
    s.ITERNUM = 5;
    s.ITERCHG = 3;
    EXPECT_FALSE(tstchg(s, 1)) << "p = 2";
    s.ITERCHG = 4;
    s.RRATE = 0.5;
    s.DELNORM = 1.0;
    s.DELSNORM = 1.0;
    EXPECT_FALSE(tstchg(s, 1)) << "p = 1";
    EXPECT_FALSE(tstchg(s, 2)) << "reduced system: p = 1 doubled is 2";
    s.ITERCHG = 3;
    s.DELNORM = 0.81;
    s.FF = 0.75;
    EXPECT_TRUE(tstchg(s, 2)) << "p = 2 doubled: QA = 0.9 against QT^FF = 0.568";
    EXPECT_NEAR(s.QA, 0.9, 1e-15);
    // Reduced-system change with an estimate of exactly 1 is too large.
    s.ITERNUM = 0;
    s.ADAPT = true;
    s.CME = 0.5;
    s.DELNORM = 1.0;
    chgsi(s, 1.0, 2);
    EXPECT_FALSE(s.ADAPT);
    EXPECT_EQ(s.CME, 0.5);
    // z = 0.3125, y = (z + 0.25 / z) / 1.25 = 0.89.
    EXPECT_NEAR(cheby(0.5, 0.5, 0.25, 1, 0.0, 0.0), 0.89, 1e-15);
}

// Starting from SME -0.5, QA 1.2 and counter 2, chgsme must report a change. It must leave SME at
// -1 or below and record ITERCHG as the current ITERNUM, 10.
TEST(Parameters, ChgsmeNeverRaisesSmeAboveMinusOne) {
    std::ostringstream out;
    Itcom s(out);
    s.ITERNUM = 10;
    s.ITERCHG = 0;
    s.QA = 1.2;
    s.CME = 0.9;
    s.SME = -0.5;
    s.RRATE = 0.3;
    s.DELNORM = 4.0;
    std::int32_t counter = 2;
    EXPECT_TRUE(chgsme(s, 1.0, counter));
    EXPECT_LE(s.SME, -1.0);
    EXPECT_EQ(s.ITERCHG, 10);
}

}  // namespace
}  // namespace eyewall::itpack

namespace eyewall::itpack {
namespace {

// Conjugate gradients on a system of order 20 with 20 distinct eigenvalues end at the
// exact solution after 20 steps: JCG meets its test at ITERNUM 20 and gives back the
// tridiagonal store it did not fill.
TEST(Jcg, ConvergingAt20Of100LeavesFourNPlus40) {
    // The tridiagonal matrix has unit diagonal and couplings drawn from (-0.499, -0.3), so each
    // row's off-diagonal sum stays below 1. Workspace of 280 is given, and the reported use is 4 *
    // 20 + 2 * 20 = 120 once the run stops at 20.
    System s;
    s.n = 20;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> coupling(-0.499, -0.3);
    for (int i = 1; i <= 20; ++i) {
        s.entries.push_back({i, i, 1.0});
        if (i < 20) {
            const double v = coupling(rng);
            s.entries.push_back({i, i + 1, v});
            s.entries.push_back({i + 1, i, v});
        }
    }
    for (int i = 0; i < 20; ++i) s.rhs.push_back(std::uniform_real_distribution<double>(1, 2)(rng));
    s.build();
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::ITMAX] = 100;
    ip[ip::IADAPT] = 0;
    rp[rp::ZETA] = 4e-12;
    const Outcome r = run(Method{"jcg", jcg, false, 10}, s, ip, rp, 4 * 20 + 200);
    ASSERT_EQ(r.ier, 0) << r.out;
    EXPECT_EQ(r.ip[ip::ITMAX], 20);
    EXPECT_EQ(r.ip[ip::NWKSP], 4 * 20 + 40);
}

}  // namespace
}  // namespace eyewall::itpack

namespace eyewall::itpack {
namespace {

// Report rows start with four spaces and the step number in a field of five. substr(12, 14) takes
// the column after it, which must read 1000 at steps 0 and 1 and change only at step 2, while
// OMEGA 1.5 comes back unchanged.
TEST(Sor, FixedOmegaIsKeptAndTheTestWaitsForTheThirdStep) {
    System s = systems::poisson2d(6, 6);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::IADAPT] = 0;
    ip[ip::LEVEL] = 2;
    ip[ip::ITMAX] = 400;
    rp[rp::OMEGA] = 1.5;
    const Outcome r = run(Method{"sor", sor, false, 30}, s, ip, rp);
    ASSERT_EQ(r.ier, 0);
    EXPECT_EQ(r.rp[rp::OMEGA], 1.5);
    const auto lines = test_support::lines_of(r.out);
    auto row = [&](int k) {
        char head[16];
        std::snprintf(head, sizeof head, "    %5d   ", k);
        for (const auto& l : lines)
            if (l.rfind(head, 0) == 0) return l.substr(12, 14);
        return std::string();
    };
    EXPECT_EQ(row(0), " 0.1000000D+04");
    EXPECT_EQ(row(1), " 0.1000000D+04");
    EXPECT_NE(row(2), " 0.1000000D+04");
}

// The full-storage eigenvalue estimate at the last column of its store: the work vectors
// of eigvns lie within the 4 ITMAX + 2 doubles the workspace gives the store (the
// sanitizer build checks the bound).
TEST(Eigenvalue, FullStorageEstimateStaysInsideItsStore) {
    // ISYM = 1 selects the full-storage path. The store is 4 ITMAX + 2 = 22 doubles, and its first
    // four pairs hold diagonal values 0.3 to 0.45 and off-diagonal values of 0.01, the first 0.
    std::ostringstream out;
    Itcom s(out);
    s.ISYM = 1;
    s.ADAPT = true;
    s.ITMAX = 5;
    s.ITERNUM = 5;
    s.ITERCHG = 0;
    s.ZETA = 1e-12;
    s.SPRIME = 0.5;
    s.GAMMA = 1.6;
    s.RHO = 1.2;
    std::vector<double> tri(4 * 5 + 2, 0.0);
    for (int k = 0; k < 4; ++k) {
        tri[2 * k] = 0.3 + 0.05 * k;
        tri[2 * k + 1] = k == 0 ? 0.0 : 0.01;
    }
    // chgcon must write 1 - 1/GAMMA = 0.375 at tri[8], the fifth diagonal slot. If adaption
    // survives, SPRIME must stay inside (0, 1).
    chgcon(s, tri, 1.5, 1.1, kSsor);
    EXPECT_EQ(tri[8], 1.0 - 1.0 / 1.6);
    EXPECT_TRUE(!s.ADAPT || (s.SPRIME > 0.0 && s.SPRIME < 1.0)) << s.SPRIME;
}

}  // namespace
}  // namespace eyewall::itpack
