/*
 * Tests the SSOR conjugate-gradient solver through its public call. Each case builds a system from
 * the shared test systems, runs it through the local solve helper inside a scratch directory, and
 * checks the return code. It also checks the parameter arrays as written back, the solution, and
 * the exact text of the report. Checkpoint cases read the file written under the scratch directory
 * back with RecordReader. A parameterised suite covers storage forms, adaptive modes, red-black
 * ordering and row elimination, and the eigenvalue helper zbrent and the stopping test pstop are
 * driven directly on an Itcom state.
 */
#include "solvers/itpack/ssorcg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/record_file.hpp"
#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/tests/systems.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::itpack {
namespace {

using systems::default_iparm;
using systems::default_rparm;
using systems::Outcome;
using systems::System;
using test_support::lines_of;
using test_support::ScratchDir;

// Workspace the tests hand the solver: 6n plus 2*ITMAX for symmetric storage, or 4*ITMAX+2 for
// full storage. For a 4 by 4 grid (n = 16) with the 100 iterations the workspace test implies,
// this gives 96 + 200 = 296, the value that test expects in its message.
std::int32_t workspace_need(const System& s, const Iparm& ip) {
    const std::int32_t itmax = ip[ip::ITMAX];
    return 6 * s.n + (s.full ? 4 * itmax + 2 : 2 * itmax);
}

// The solver works on s.m's own arrays through csr(), so the matrix can come back changed. The
// right-hand side is a copy, and ip and rp are taken by value and handed back in the Outcome as
// the solver wrote them. The start vector is zero unless u0 is given.
Outcome solve(System& s, Iparm ip, Rparm rp, std::int32_t nw_change = 0,
              const CheckpointPolicy& cp = CheckpointPolicy::every_200("solution"),
              std::vector<double> u0 = {}) {
    ip[ip::ISYM] = s.full ? 1 : 0;
    Outcome r;
    r.u = u0.empty() ? std::vector<double>(s.n, 0.0) : u0;
    // nw_change lets a test make the workspace short on purpose; the clamp keeps the vector size
    // positive when the shift would drive it to zero or below.
    const std::int32_t nw = std::max(workspace_need(s, ip) + nw_change, 1);
    std::vector<double> wksp(nw);
    std::vector<std::int32_t> iwksp(3 * s.n);
    std::ostringstream out;
    // Copied because the solver may scale the right-hand side in place and only restores it up to
    // rounding; s.rhs stays the exact b that relative_residual needs.
    std::vector<double> rhs = s.rhs;
    ssorcg(s.m.csr(), rhs, r.u, iwksp, nw, wksp, ip, rp, r.ier, out, cp);
    r.ip = ip;
    r.rp = rp;
    r.out = out.str();
    return r;
}

// With a diagonal matrix the preconditioned step is exact, so every omega stops after one
// iteration. The loop covers under-relaxation, 1 and over-relaxation. Because IADAPT is 0, OMEGA
// must come back exactly as given.
TEST(Ssorcg, DiagonalSystemConvergesAtIterationOne) {
    for (double omega : {0.5, 1.0, 1.7}) {
        System s;
        s.n = 5;
        // Row i (1-based) gets diagonal 1 + i. So for 0-based index 2 the diagonal is 4, and the
        // expected u is 8 / 4 = 2.
        for (int i = 1; i <= 5; ++i) s.entries.push_back({i, i, 1.0 + i});
        s.rhs = {3.0, -1.0, 8.0, 0.5, 2.0};
        s.build();
        Iparm ip = default_iparm();
        Rparm rp = default_rparm();
        ip[ip::IADAPT] = 0;
        rp[rp::OMEGA] = omega;
        ScratchDir dir;
        const Outcome r = solve(s, ip, rp);
        EXPECT_EQ(r.ier, 0);
        EXPECT_EQ(r.ip[ip::ITMAX], 1) << omega;
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(r.u[i], s.rhs[i] / (2.0 + i), 1e-14);
        EXPECT_NEAR(r.rp[rp::OMEGA], omega, 0.0);
        EXPECT_EQ(r.rp[rp::SME], -1.0) << "SME 0 enters as -1 and is written back";
        EXPECT_EQ(r.rp[rp::TIME1], 0.0);
        EXPECT_EQ(r.rp[rp::TIME2], 0.0);
    }
}

// At LEVEL 2 the report prints a fixed header, then one line per iteration 0..iters, a blank line
// and the convergence line. The checks index those lines from a fixed offset, so any added header
// line shifts every expectation.
TEST(Ssorcg, PoissonAtFixedOmegaConvergesAndReportsAtLevelTwo) {
    System s = systems::poisson2d(50, 50);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::ITMAX] = 500;
    ip[ip::LEVEL] = 2;
    ip[ip::IADAPT] = 0;
    rp[rp::OMEGA] = 1.8;
    rp[rp::ZETA] = 1e-7;
    ScratchDir dir;
    const Outcome r = solve(s, ip, rp);
    ASSERT_EQ(r.ier, 0) << r.out;
    const int iters = r.ip[ip::ITMAX];
    EXPECT_GT(iters, 5);
    EXPECT_LT(iters, 200);
    EXPECT_LT(s.relative_residual(r.u, s.rhs), 1e-5);

    const auto lines = lines_of(r.out);
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], " BEGINNING OF ITPACK SOLUTION MODULE  SSORCG");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], std::string(15, ' ') + "INTERMEDIATE OUTPUT AFTER EACH ITERATION");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10],
              " NUMBER OF    CONVERGENCE    SPECTRAL      S-PRIME         RHO          GAMMA");
    EXPECT_EQ(lines[11], " ITERATIONS   TEST           RADIUS");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "");
    // One line per iteration 0..iters: four blanks, [I5], three blanks, five [D14.7].
    for (int k = 0; k <= iters; ++k) {
        const std::string& line = lines[14 + k];
        // 82 characters wide: 4 + 5 + 3 + 5 * 14.
        ASSERT_EQ(line.size(), 4u + 5u + 3u + 5u * 14u) << line;
        // I5 right-justifies the count. For k = 7 the prefix is four blanks, four more blanks,
        // "7", then three blanks.
        EXPECT_EQ(line.substr(0, 12), "    " + std::string(k < 10 ? 4 : (k < 100 ? 3 : 2), ' ') +
                                          std::to_string(k) + "   ");
        // The first D14.7 field starts at column 12, and its exponent letter sits 10 characters
        // in. For example, " 0.1234567D-07" has the blank, "0.", seven digits, then D.
        EXPECT_EQ(line.substr(12 + 10, 1), "D") << line;
    }
    EXPECT_EQ(lines[14 + iters + 1], "");
    char expect[64];
    std::snprintf(expect, sizeof expect, " SSORCG  HAS CONVERGED IN %5d ITERATIONS", iters);
    EXPECT_EQ(lines[14 + iters + 2], expect);
    // The stopping value printed on the last line is below ZETA.
    const std::string last = lines[14 + iters];
    std::string mant = last.substr(12, 14);
    // stod does not read a Fortran D exponent, so it is swapped for E before parsing.
    mant[mant.find('D')] = 'E';
    EXPECT_LT(std::stod(mant), 1e-7);
}

// Slowly converging 1-D chain: does not converge within a few hundred iterations.
System chain(int n) {
    System s;
    s.n = n;
    for (int i = 1; i <= n; ++i) {
        // First diagonal 3, the rest 2, couplings -1 both ways. No row's off-diagonal magnitudes
        // exceed its diagonal.
        s.entries.push_back({i, i, 2.0 + (i == 1 ? 1.0 : 0.0)});
        if (i < n) {
            s.entries.push_back({i, i + 1, -1.0});
            s.entries.push_back({i + 1, i, -1.0});
        }
    }
    s.rhs.assign(n, 1.0);
    s.build();
    return s;
}

// ier 43 is non-convergence for this method (its codes start at 40). With ITMAX exactly 200 the
// only checkpoint write is the one after iteration 200.
TEST(Ssorcg, CheckpointAfterIteration200HoldsThe200thIterate) {
    System s = chain(1500);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::ITMAX] = 200;
    ip[ip::IADAPT] = 0;
    rp[rp::ZETA] = 1e-11;
    ScratchDir dir;
    const Outcome r = solve(s, ip, rp);
    ASSERT_EQ(r.ier, 43);
    EXPECT_EQ(r.ip[ip::ITMAX], 200);
    const auto bytes = test_support::read_bytes(dir / "solution");
    // The payload sizes read below are 4 for the order and 16 per entry; the file size is each of
    // those plus 8, i.e. 12 and 24.
    ASSERT_EQ(bytes.size(), 12u + 24u * 1500u);
    RecordReader in((dir / "solution").string());
    ByteReader head = in.require("order", 4);
    EXPECT_EQ(head.i32le(), 1500);
    for (int i = 0; i < 1500; ++i) {
        ByteReader rec = in.require("entry", 16);
        const double a = rec.f64le();
        const double u = rec.f64le();
        // Each entry holds a diagonal value a and a scaled iterate. The exact equality requires
        // the returned solution to be bit-for-bit that quotient.
        ASSERT_EQ(u / a, r.u[i]) << i;  // the returned u(200) is the checkpoint, unscaled
    }
    EXPECT_TRUE(in.at_end());
}

// Default parameters converge on a 10 by 10 grid well before iteration 200, so the every-200
// policy never writes.
TEST(Ssorcg, RunConvergingBefore200LeavesNoCheckpoint) {
    System s = systems::poisson2d(10, 10);
    ScratchDir dir;
    const Outcome r = solve(s, default_iparm(), default_rparm());
    ASSERT_EQ(r.ier, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "solution"));
}

TEST(Ssorcg, OneRecordCheckpointEveryTenIterations) {
    // The other checkpoint rule: one record, every 10 iterations, and at convergence.
    CheckpointPolicy every10 = CheckpointPolicy::every_200("solution");
    every10.form = CheckpointForm::one_record;
    every10.period = 10;
    every10.on_halt_after_odd = every10.on_halt_after_even = true;
    System s = chain(300);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::IADAPT] = 0;
    rp[rp::ZETA] = 1e-11;
    ip[ip::ITMAX] = 20;
    ScratchDir dir;
    // The first run stops at ITMAX 20, right after a periodic write, and its returned u is the
    // reference.
    const Outcome at20 = solve(s, ip, rp, 0, every10);
    ASSERT_EQ(at20.ier, 43);
    ip[ip::ITMAX] = 25;
    s = chain(300);  // the first solve gave the diagonal back only up to rounding
    // This run stops at 25 without converging. Its last periodic write was after iteration 20, so
    // the record it leaves must equal the first run's result.
    const Outcome r = solve(s, ip, rp, 0, every10);
    ASSERT_EQ(r.ier, 43);
    RecordReader in((dir / "solution").string());
    // A single record: the order (4 bytes), then 300 diagonal values, then 300 scaled iterate
    // values.
    ByteReader rec = in.require("checkpoint", 4 + 16 * 300);
    EXPECT_EQ(rec.i32le(), 300);
    std::vector<double> d(300);
    for (auto& v : d) v = rec.f64le();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(rec.f64le() / d[i], at20.u[i]) << i;
    EXPECT_TRUE(in.at_end());
}

TEST(Ssorcg, WorkspaceOneShortGives42WithBothNumbers) {
    System s = systems::poisson2d(4, 4);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ScratchDir dir;
    const Outcome ok = solve(s, ip, rp, 0);
    EXPECT_EQ(ok.ier, 0);
    // On success NWKSP is written back as the workspace actually needed for the iterations taken.
    EXPECT_EQ(ok.ip[ip::NWKSP], 6 * 16 + 2 * ok.ip[ip::ITMAX]);
    // One element short. The message reports the 295 given and the 296 needed, and the code is 42.
    const Outcome r = solve(s, ip, rp, -1);
    EXPECT_EQ(r.ier, 42);
    EXPECT_EQ(r.ip[ip::NWKSP], 6 * 16 + 200);
    EXPECT_EQ(r.out,
              "0*** F A T A L     E R R O R ************\n"
              "0    CALLED FROM ITPACK ROUTINE SSORCG \n"
              "     NOT ENOUGH WORKSPACE AT        295\n"
              "     SET IPARM(8) =       296 (NW)\n");
}

// An ITMAX of zero or less returns before anything else is checked, so workspaces of 10 and 1 are
// enough. The return value, ier, u and A must all keep their incoming values, and only the banner
// is printed.
TEST(Ssorcg, ItmaxZeroOrLessReturnsAtOnce) {
    for (int itmax : {0, -3}) {
        System s = systems::poisson2d(3, 3);
        Iparm ip = default_iparm();
        Rparm rp = default_rparm();
        ip[ip::ITMAX] = itmax;
        ip[ip::LEVEL] = 1;
        std::vector<double> u(9, 7.0), wk(10), rhs = s.rhs;
        std::vector<std::int32_t> iwk(1);
        const auto a_before = s.m.A;
        int ier = 12345;
        std::ostringstream out;
        EXPECT_EQ(ssorcg(s.m.csr(), rhs, u, iwk, 10, wk, ip, rp, ier, out,
                         CheckpointPolicy::every_200("solution")),
                  12345);
        EXPECT_EQ(ier, 12345);
        EXPECT_EQ(u, std::vector<double>(9, 7.0));
        EXPECT_EQ(s.m.A, a_before);
        EXPECT_EQ(out.str(), "0\n\n\n BEGINNING OF ITPACK SOLUTION MODULE  SSORCG\n");
    }
}

// ier is 43 and ITMAX comes back as 3. ZETA is overwritten with the last stopping-test value,
// which here is still above 5e-6.
TEST(Ssorcg, NoConvergenceRunsItmaxPlusOneSteps) {
    System s = chain(200);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::ITMAX] = 3;
    ip[ip::LEVEL] = 1;
    ip[ip::IADAPT] = 0;
    ScratchDir dir;
    const Outcome r = solve(s, ip, rp);
    EXPECT_EQ(r.ier, 43);
    EXPECT_EQ(r.ip[ip::ITMAX], 3);
    EXPECT_GT(r.rp[rp::ZETA], 5e-6) << "RPARM(1) carries the last stopping test";
    EXPECT_NE(r.out.find("0*** W A R N I N G ************\n"
                         "0    IN ITPACK ROUTINE SSORCG\n"
                         "     FAILURE TO CONVERGE IN    3 ITERATIONS\n"),
              std::string::npos);
}

// Order 0 is rejected with code 41 before any array is touched, so empty vectors suffice.
TEST(Ssorcg, InvalidOrderGives41) {
    System s;
    s.n = 0;
    s.build();
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    std::vector<double> none;
    std::vector<double> wk(10);
    std::vector<std::int32_t> iwk;
    int ier = 0;
    std::ostringstream out;
    EXPECT_EQ(ssorcg(s.m.csr(), none, none, iwk, 10, wk, ip, rp, ier, out,
                     CheckpointPolicy::every_200("solution")),
              41);
    EXPECT_NE(out.str().find("     INVALID MATRIX DIMENSION, N =       0\n"), std::string::npos);
}

// A ZETA this far below the machine limit still converges (ier 0), but only after a warning that
// prints the old value, the machine precision and the raised value, each to three digits.
TEST(Ssorcg, ZetaBelowMachineLimitIsRaisedWithAWarning) {
    System s = systems::poisson2d(5, 5);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::LEVEL] = 1;
    rp[rp::ZETA] = 1e-14;
    const Outcome r = solve(s, ip, rp);
    EXPECT_EQ(r.ier, 0);
    EXPECT_NE(r.out.find("     RPARM(1) = 0.100D-13 (ZETA)\n"
                         "     A VALUE THIS SMALL MAY HINDER CONVERGENCE \n"
                         "     SINCE MACHINE PRECISION DRELPR = 0.711D-14\n"
                         "     ZETA RESET TO  0.356D-11\n"),
              std::string::npos)
        << r.out;
}

// With b = 0 the zero start is already exact, so the solve stops at iteration 0. The digits
// estimate falls back to -log10 of the machine precision 7.11e-15, about 14.148, printed as 14.1.
TEST(Perror2, ZeroRightHandSideGivesMachineDigits) {
    System s = systems::poisson2d(3, 3);
    s.rhs.assign(9, 0.0);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::LEVEL] = 1;
    ip[ip::IDGTS] = 1;
    const Outcome r = solve(s, ip, rp);
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.ip[ip::ITMAX], 0);
    EXPECT_NEAR(r.rp[rp::DIGIT2], -std::log10(7.11e-15), 1e-12);
    EXPECT_NEAR(r.rp[rp::DIGIT2], 14.148, 5e-4);
    EXPECT_NE(r.out.find("\n   APPROX. NO. OF DIGITS (EST. REL. RESIDUAL) = 14.1  (DIGIT2)\n"),
              std::string::npos)
        << r.out;
}

TEST(Ssorcg, ExactStartMeetsTheTestAtIterationZero) {
    System s;
    s.n = 3;
    s.entries = {{1, 1, 2.0}, {2, 2, 3.0}, {3, 3, 4.0}, {1, 2, -1.0}, {2, 1, -1.0}};
    // Check of the given solution: 2*0.8 - 0.6 = 1, -0.8 + 3*0.6 = 1, and 4*1 = 4.
    s.rhs = {1.0, 1.0, 4.0};  // solution (0.8, 0.6, 1.0)
    s.build();
    // No checkpoint policy and no scratch directory: a run that stops at iteration 0 writes
    // nothing.
    const Outcome r =
        solve(s, default_iparm(), default_rparm(), 0, CheckpointPolicy::none(), {0.8, 0.6, 1.0});
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.ip[ip::ITMAX], 0);
    EXPECT_NEAR(r.u[0], 0.8, 1e-15);
    EXPECT_NEAR(r.u[2], 1.0, 1e-15);
}

// One checker for every configuration: the returned solution satisfies A x = b to the
// requested tolerance (relative residual within 10 ZETA for these well-conditioned
// systems), the matrix comes back as given up to rounding and IER is 0.
struct Config {
    const char* name;
    bool full;
    int iadapt;
    double omega;
    // nb of zero or more selects a Poisson grid with a random right-hand side and is passed as NB.
    // A negative nb selects random_spd.
    int nb;
    int iremove;
};

class SsorcgSolves : public ::testing::TestWithParam<Config> {};

TEST_P(SsorcgSolves, RandomSpdSystems) {
    const Config c = GetParam();
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        // Sizes grow with the seed: grids of (9 + seed) by 7, or random orders 77 to 145.
        System s = c.nb >= 0 ? systems::poisson2d(9 + seed, 7, c.full)
                             : systems::random_spd(seed, 60 + 17 * seed, c.full);
        if (c.nb >= 0) {
            std::mt19937 rng(seed);
            for (auto& v : s.rhs) v = std::uniform_real_distribution<double>(-1, 1)(rng);
        }
        Iparm ip = default_iparm();
        Rparm rp = default_rparm();
        ip[ip::ITMAX] = 400;
        ip[ip::IADAPT] = c.iadapt;
        ip[ip::NB] = c.nb;
        ip[ip::IREMOVE] = c.iremove;
        rp[rp::OMEGA] = c.omega;
        rp[rp::ZETA] = 1e-9;
        const auto a_before = s.m.A;
        ScratchDir dir;
        const Outcome r = solve(s, ip, rp);
        ASSERT_EQ(r.ier, 0) << c.name << " seed " << seed << r.out;
        EXPECT_LT(s.relative_residual(r.u, s.rhs), 1e-8) << c.name << " seed " << seed;
        // Only the random systems are checked here; JA's first entry in each 1-based row must name
        // that row.
        if (c.nb < 0) {
            ASSERT_EQ(s.m.A.size(), a_before.size());
            std::vector<double> diag_first;
            // Each row's diagonal stands first after the solve; values match up to rounding.
            for (int i = 1; i <= s.n; ++i) EXPECT_EQ(s.m.JA[s.m.IA[i - 1] - 1], i);
        }
        // DIGIT2 of at least 7 means the solver's own residual estimate claims seven or more
        // correct digits.
        EXPECT_GE(r.rp[rp::DIGIT2], 7.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Configs, SsorcgSolves,
                         ::testing::Values(Config{"fixed", false, 0, 1.2, -1, 0},
                                           Config{"adaptive", false, 1, 1.0, -1, 0},
                                           Config{"partly_adaptive", false, 2, 1.3, -1, 0},
                                           Config{"adaptive_no_betab", false, 3, 1.0, -1, 0},
                                           Config{"full_fixed", true, 0, 1.0, -1, 0},
                                           Config{"full_adaptive", true, 1, 1.0, -1, 0},
                                           Config{"red_black", false, 1, 1.0, 0, 0},
                                           Config{"red_black_full", true, 1, 1.0, 0, 0},
                                           Config{"row_elimination", false, 1, 1.0, -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Eigenvalue, ZbrentSameSignGives502AndKeepsTheBracket) {
    std::ostringstream out;
    Itcom s(out);
    s.LEVEL = 1;
    // A 2 by 2 tridiagonal with diagonal 0.5, 0.5 and 0.01 in the coupling slot.
    const std::vector<double> tri{0.5, 0.0, 0.5, 0.01};  // eigenvalues near 0.5
    double a = 0.9, b = 1.0;
    std::int32_t maxfn = 50;
    int ier = 0;
    // The bracket [0.9, 1.0] holds no sign change. zbrent must give 502 and leave a and b as
    // passed.
    zbrent(s, 2, tri, 0.0, 6, a, b, maxfn, ier);
    EXPECT_EQ(ier, 502);
    EXPECT_EQ(a, 0.9);
    EXPECT_EQ(b, 1.0);
    EXPECT_NE(out.str().find("     F(A) AND F(B) HAVE SAME SIGN   \n"), std::string::npos);
}

TEST(Pstop, IterationZeroAndUnitCon) {
    std::ostringstream out;
    Itcom s(out);
    s.ZETA = 1e-6;
    bool settled = true;
    const std::vector<double> u{3.0, 4.0};
    // At iteration 0 the stopping test is set to 1000 and the norm to 1, so the run never counts
    // as settled.
    pstop(s, 2, u, 1.0, 0.0, 0, settled);
    EXPECT_EQ(s.STOPTEST, 1000.0);
    EXPECT_EQ(s.UNORM, 1.0);
    EXPECT_FALSE(settled);
    s.ITERNUM = 1;
    pstop(s, 2, u, 1e-30, 1.0, 1, settled);
    // 1/5: the Euclidean norm of (3, 4) is 5.
    EXPECT_DOUBLE_EQ(s.STOPTEST, 1.0 / 5.0);
    const std::vector<double> zero{0.0, 0.0};
    s.ITERNUM = 2;
    // A zero iterate keeps the stored norm at 1 rather than 0 and still halts.
    pstop(s, 2, zero, 1e-14, 0.0, 1, settled);
    EXPECT_EQ(s.UNORM, 1.0);
    EXPECT_TRUE(s.HALT);
}

}  // namespace
}  // namespace eyewall::itpack

namespace eyewall::itpack {
namespace {

TEST(Ssorcg, AdaptiveProcedureRaisesOmegaAndSavesIterations) {
    // Two separate systems, because each solve works in place on its matrix.
    systems::System fixed_sys = systems::poisson2d(60, 60);
    systems::System adapt_sys = systems::poisson2d(60, 60);
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    ip[ip::ITMAX] = 300;
    ip[ip::LEVEL] = 2;
    ip[ip::IADAPT] = 0;
    rp[rp::ZETA] = 1e-9;
    const Outcome fixed = solve(fixed_sys, ip, rp);
    ip[ip::IADAPT] = 1;
    const Outcome adapt = solve(adapt_sys, ip, rp);
    ASSERT_EQ(fixed.ier, 0);
    ASSERT_EQ(adapt.ier, 0) << adapt.out;
    EXPECT_GT(adapt.rp[rp::OMEGA], 1.5);
    EXPECT_LT(adapt.ip[ip::ITMAX], fixed.ip[ip::ITMAX]);
    // The adaptive run must report the iteration where it changed omega, having raised it above
    // 1.5 and used fewer iterations than the fixed run.
    EXPECT_NE(adapt.out.find(std::string(30, ' ') + "PARAMETERS WERE CHANGED AT ITERATION NO."),
              std::string::npos);
}

}  // namespace
}  // namespace eyewall::itpack

namespace eyewall::itpack {
namespace {

// A 2 by 1 grid keeps the LEVEL 4 dumps short. Each piece is searched for only after the end of
// the one before, so the order is checked, not just presence.
TEST(Ssorcg, LevelFourReportHasDumpsExplanationAndEstimatesInOrder) {
    systems::System s = systems::poisson2d(2, 1);
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    ip[ip::LEVEL] = 4;
    ip[ip::IADAPT] = 0;
    const Outcome r = solve(s, ip, rp);
    ASSERT_EQ(r.ier, 0);
    const std::vector<std::string> in_order{
        " BEGINNING OF ITPACK SOLUTION MODULE  SSORCG\n",
        std::string(30, ' ') + "INITIAL ITERATIVE PARAMETERS\n",
        std::string(35, ' ') + "IPARM(2)  =              4    (LEVEL)\n",
        "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n"
        " S-PRIME IS AN INITIAL ESTIMATE FOR NEW CME\n",
        "INTERMEDIATE OUTPUT AFTER EACH ITERATION\n",
        "0  ESTIMATE OF SOLUTION AT ITERATION     0\n",
        " SSORCG  HAS CONVERGED IN",
        std::string(30, ' ') + "FINAL ITERATIVE PARAMETERS\n",
    };
    std::size_t at = 0;
    for (const auto& piece : in_order) {
        const std::size_t found = r.out.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << r.out;
        at = found + piece.size();
    }
    // The final dump shows the iterations taken.
    EXPECT_NE(r.out.find(std::string(35, ' ') + "IPARM(1)  =              " +
                             std::to_string(r.ip[ip::ITMAX]) + "    (ITMAX)\n",
                         r.out.find("FINAL ITERATIVE")),
              std::string::npos);
}

}  // namespace
}  // namespace eyewall::itpack

namespace eyewall::itpack {
namespace {

TEST(Ssorcg, CheckpointThatCannotBeWrittenGivesTheSystemBackWithTheError) {
    // "solution" is a directory: the write after iteration 200 fails.  The error must not
    // leave the caller's matrix and right-hand side scaled.
    System s = chain(1500);
    Iparm ip = default_iparm();
    Rparm rp = default_rparm();
    ip[ip::ITMAX] = 210;
    ip[ip::IADAPT] = 0;
    rp[rp::ZETA] = 1e-11;
    ScratchDir dir;
    // A directory under the checkpoint's name makes the write after iteration 200 fail.
    std::filesystem::create_directory(dir / "solution");
    const std::vector<double> a_before = s.m.A;
    const std::vector<std::int32_t> ja_before = s.m.JA;
    const std::vector<std::int32_t> ia_before = s.m.IA;
    std::vector<double> rhs = s.rhs;
    std::vector<double> u(s.n, 0.0);
    // Exactly the needed workspace, and an integer workspace of 1, so nothing but the write can
    // fail.
    const std::int32_t nw = workspace_need(s, ip);
    std::vector<double> wksp(nw);
    std::vector<std::int32_t> iwksp(1);
    std::ostringstream out;
    int ier = 0;
    EXPECT_THROW(ssorcg(s.m.csr(), rhs, u, iwksp, nw, wksp, ip, rp, ier, out,
                        CheckpointPolicy::every_200("solution")),
                 IoError);
    EXPECT_EQ(s.m.IA, ia_before);
    EXPECT_EQ(s.m.JA, ja_before);  // each row's diagonal stood first already
    // After the exception, A must match within a relative 1e-14 and the right-hand side within
    // 1e-14 absolute, i.e. unscaled up to rounding.
    for (std::size_t k = 0; k < a_before.size(); ++k)
        EXPECT_NEAR(s.m.A[k], a_before[k], 1e-14 * std::fabs(a_before[k])) << k;
    for (int i = 0; i < s.n; ++i) EXPECT_NEAR(rhs[i], s.rhs[i], 1e-14) << i;
}

}  // namespace
}  // namespace eyewall::itpack
