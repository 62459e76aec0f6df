/*
 * Tests the variational solve driver's solve_parameters and solvesparse. The checks cover the
 * parameter block handed to SSORCG, fatal statuses that stop the run without touching the grid,
 * the no-convergence warning that still keeps the last iterate, and where the start vector comes
 * from. Each solve uses the small Tiny system. Its matrix is given as one-based compressed rows:
 * row starts, column numbers and values.
 */
#include "solvers/variational/solve_driver.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::variational {
namespace {

using analysis_files::kGridMissing;

// A two-unknown system in a variable space of one block of 1 and three variables.
struct Tiny {
    // IA {1, 3, 4} with JA {1, 2, 2} stores row 1 at columns 1 and 2 and row 2 at column 2. With A
    // {4, 1, 3} this is the upper triangle of the symmetric matrix [[4, 1], [1, 3]].
    std::vector<std::int32_t> IA, JA;
    std::vector<double> A, RHS;
    // index1 places the two unknowns at variables 1 and 2. index2 gives variable 3 no unknown (0),
    // so the solver leaves that grid value missing.
    std::vector<std::int32_t> index1{1, 2}, index2{1, 2, 0};
    SolveSystem view() {
        const SystemSizes sizes{1, 3, 3, 2, static_cast<std::int64_t>(A.size())};
        return SolveSystem(sizes, index1, index2, itpack::Csr{2, IA, JA, A}, RHS);
    }
};

// rp[0] is the tolerance widened from float. 1e-4f therefore becomes 9.99999975e-05 rather than
// 1e-4, and 1.3f and 7.11e-13f carry the same single-precision rounding.
TEST(Solvesparse, ParametersAsTheDriverSetsThem) {
    itpack::Iparm ip{};
    itpack::Rparm rp{};
    solve_parameters(50000, 1e-4f, ip, rp);
    EXPECT_EQ(ip, (itpack::Iparm{50000, 2, 0, 6, 0, 0, 1, 0, -1, 0, 0, 0}));
    EXPECT_EQ(rp[0], static_cast<double>(1e-4f));
    EXPECT_EQ(static_cast<float>(rp[0]), 9.99999975e-05f);
    EXPECT_EQ(rp[4], static_cast<double>(1.3f));
    EXPECT_EQ(rp[7], static_cast<double>(7.11e-13f));
    EXPECT_EQ(rp[3], 0.75);
    EXPECT_EQ(rp[6], 0.25);
    // The same widening at a smaller tolerance: 1e-10f becomes about 1.0000000134e-10.
    solve_parameters(50000, 1e-10f, ip, rp);  // the leg solver's tolerance
    EXPECT_NEAR(rp[0], 1.000000013351432e-10, 1e-25);
}

// Each matrix is one SSORCG refuses. IA {1, 3, 3} leaves row 2 empty (402), and a stored -2 on the
// diagonal gives 401. The driver must print the status line, throw FatalStop and copy nothing into
// gridsol.
TEST(Solvesparse, FatalStatusesStopWithTheirLine) {
    struct Case {
        std::vector<std::int32_t> IA, JA;
        std::vector<double> A;
        int ier;
    };
    const std::vector<Case> cases = {
        {{1, 3, 3}, {1, 2}, {4.0, 1.0}, 402},           // row 2 without a diagonal
        {{1, 3, 4}, {1, 2, 2}, {4.0, 1.0, -2.0}, 401},  // a negative diagonal
    };
    for (const Case& c : cases) {
        test_support::ScratchDir dir;
        // Aggregate order is IA, JA, A, RHS.
        Tiny t{c.IA, c.JA, c.A, {1.0, 1.0}};
        std::vector<float> gridsol(3, 0.0f);
        std::vector<double> U(3, 0.0);
        std::ostringstream out;
        const std::vector<std::int32_t> pointflag{1};
        EXPECT_THROW(solvesparse(t.view(), gridsol, U, pointflag, {}, out), FatalStop) << c.ier;
        EXPECT_NE(out.str().find("SOLVESPARSE: SSORCG ENDED WITH IER = " + std::to_string(c.ier)),
                  std::string::npos)
            << out.str();
        EXPECT_EQ(gridsol[0], 0.0f);  // no solution copied back
    }
}

// ITMAX 1 stops at status 43. The warning names the limit, the one-step iterate still lands in
// gridsol, and variable 3 stays missing. With default settings the solve converges to u = (1/11,
// 7/11), because 4/11 + 7/11 = 1 and 1/11 + 21/11 = 2.
TEST(Solvesparse, NoConvergenceWarnsAndKeepsTheLastIterate) {
    test_support::ScratchDir dir;
    Tiny t{{1, 3, 4}, {1, 2, 2}, {4.0, 1.0, 3.0}, {1.0, 2.0}};
    std::vector<float> gridsol(3, 0.0f);
    std::vector<double> U(3, 0.0);
    std::ostringstream out;
    SolveSettings s;
    s.ITMAX = 1;
    const std::vector<std::int32_t> pointflag{1};
    const SolveOutcome r = solvesparse(t.view(), gridsol, U, pointflag, s, out);
    EXPECT_EQ(r.ier, 43);
    EXPECT_NE(out.str().find(" WARNING: NO CONVERGENCE WITHIN 1 ITERATIONS"), std::string::npos);
    EXPECT_NE(gridsol[0], 0.0f);
    EXPECT_EQ(gridsol[2], kGridMissing);

    // Converged with the default maximum: A u = RHS.
    std::ostringstream out2;
    const SolveOutcome r2 = solvesparse(t.view(), gridsol, U, pointflag, {}, out2);
    EXPECT_EQ(r2.ier, 0);
    EXPECT_NEAR(4.0 * gridsol[0] + gridsol[1], 1.0, 1e-4);
    EXPECT_NEAR(gridsol[0] + 3.0 * gridsol[1], 2.0, 1e-4);
}

// By default the start vector is read from gridsol, so the -1e10 at variable 1 is echoed as a
// suspicious start value. With start_flag 2, U2 is used as given and no such echo appears.
TEST(Solvesparse, StartVectorFromGridsolOrAsGiven) {
    test_support::ScratchDir dir;
    Tiny t{{1, 3, 4}, {1, 2, 2}, {4.0, 1.0, 3.0}, {1.0, 2.0}};
    std::vector<float> gridsol{-1e10f, 0.0f, 0.0f};
    std::vector<double> U(3, 0.0);
    const std::vector<std::int32_t> pointflag{1};
    std::ostringstream out;
    solvesparse(t.view(), gridsol, U, pointflag, {}, out);
    EXPECT_NE(out.str().find(" I,INDEX1(I),X(I) =            1           1  -10000000000.000000"),
              std::string::npos)
        << out.str().substr(0, 400);

    std::vector<float> g2{-1e10f, 0.0f, 0.0f};
    std::vector<double> U2{0.1, 0.1, 0.0};
    SolveSettings s;
    s.start_flag = 2;
    std::ostringstream out2;
    solvesparse(t.view(), g2, U2, pointflag, s, out2);
    EXPECT_EQ(out2.str().find("I,INDEX1(I),X(I)"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::variational
