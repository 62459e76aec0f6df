/*
 * Checks the ring solver's Fourier basis against hand-worked angles. Term 1 is the constant 1,
 * term 2m is cos(m theta) and term 2m+1 is sin(m theta), with theta = (J - 1) x dtheta degrees,
 * and dfun gives each term's derivative in theta. Full-circle product sums catch swapped or
 * shifted terms. BasisTable must store exactly what fun and dfun return. A term outside 1 to 13
 * stops the run with one listing line.
 */
#include "solvers/ring/fourier_basis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::ring_solver {
namespace {

using test_support::lines_of;

TEST(FourierBasis, FirstColumnIsAngleZero) {
    std::ostringstream out;
    const std::vector<double> f = {1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    const std::vector<double> g = {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    for (std::int32_t I = 1; I <= kBasisTerms; ++I) {
        EXPECT_EQ(fun(I, 1, 7.5, out), f[static_cast<std::size_t>(I - 1)]) << "term " << I;
        // -m sin 0 is -0: equal to 0.
        EXPECT_EQ(dfun(I, 1, 7.5, out), g[static_cast<std::size_t>(I - 1)]) << "term " << I;
    }
    // Valid terms write nothing; out only receives the stop line of a bad term.
    EXPECT_EQ(out.str(), "");
}

TEST(FourierBasis, QuarterTurnAtColumnSevenOfFifteenDegrees) {
    std::ostringstream out;
    // Column 7 at 15 degrees is (7 - 1) x 15 = 90 degrees; cos 90 is only near zero in double, so
    // those checks use a tolerance while sin 90 compares exactly.
    EXPECT_NEAR(fun(2, 7, 15.0, out), 0.0, 1e-15);
    EXPECT_EQ(fun(3, 7, 15.0, out), 1.0);
    EXPECT_EQ(dfun(2, 7, 15.0, out), -1.0);
    EXPECT_NEAR(dfun(3, 7, 15.0, out), 0.0, 1e-15);
    // Wavenumber 2 at 90 degrees: cos 180 = -1, and its derivative 2 cos 180 = -2.
    EXPECT_NEAR(fun(4, 7, 15.0, out), -1.0, 1e-15);
    EXPECT_NEAR(dfun(5, 7, 15.0, out), -2.0, 1e-15);
    // Wavenumber 6 at column 3 of 10 degrees: 120 degrees.
    EXPECT_NEAR(fun(12, 3, 10.0, out), -0.5, 1e-14);
    EXPECT_NEAR(dfun(12, 3, 10.0, out), -6.0 * std::sin(2.0 * M_PI / 3.0), 1e-13);
}

TEST(FourierBasis, TermOneIsExactlyOneWithDerivativeExactlyZero) {
    std::ostringstream out;
    // J up to 100000 and a negative dtheta show that term 1 ignores the angle; the signbit check
    // demands +0, not the -0 that term 2 gives at angle 0.
    for (std::int32_t J : {1, 2, 17, 360, 100000})
        for (double dtheta : {0.1, 1.0, 15.0, 359.0, -30.0}) {
            EXPECT_EQ(fun(1, J, dtheta, out), 1.0);
            const double d = dfun(1, J, dtheta, out);
            EXPECT_EQ(d, 0.0);
            EXPECT_FALSE(std::signbit(d));
        }
}

// Over a full circle the terms are orthogonal: a cosine and sine order swapped, or a
// wavenumber off by one, gives a nonzero product sum.
TEST(FourierBasis, TermsAreOrthogonalOverAFullCircle) {
    std::ostringstream out;
    // 24 columns of 15 degrees cover exactly 360, so each cosine or sine square sums to 24 / 2 =
    // 12 and the constant term to 24.
    const std::int32_t JMAX = 24;
    const double dtheta = 15.0;
    for (std::int32_t n = 1; n <= kBasisTerms; ++n) {
        for (std::int32_t m = 1; m <= kBasisTerms; ++m) {
            double sum = 0.0;
            for (std::int32_t j = 1; j <= JMAX; ++j) sum += fun(n, j, dtheta, out) * fun(m, j, dtheta, out);
            if (n == m) {
                EXPECT_NEAR(sum, n == 1 ? JMAX : JMAX / 2.0, 1e-12) << n;
            } else {
                EXPECT_NEAR(sum, 0.0, 1e-12) << n << " x " << m;
            }
        }
    }
    // The derivatives are the terms of the partner: d/dtheta of cos m is -m sin m.
    for (std::int32_t m = 1; m <= kMaxWavenumber; ++m)
        for (std::int32_t j = 1; j <= JMAX; ++j) {
            EXPECT_NEAR(dfun(2 * m, j, dtheta, out), -m * fun(2 * m + 1, j, dtheta, out), 1e-13);
            EXPECT_NEAR(dfun(2 * m + 1, j, dtheta, out), m * fun(2 * m, j, dtheta, out), 1e-13);
        }
}

TEST(FourierBasis, TableHoldsTheFunctionsOfEveryColumn) {
    std::ostringstream out;
    // EXPECT_EQ below requires every stored value to equal fun and dfun bit for bit, for each of
    // the 5 terms on 36 columns.
    const BasisTable t(5, 36, 10.0, out);
    EXPECT_EQ(t.terms(), 5);
    EXPECT_EQ(t.JMAX(), 36);
    for (std::int32_t j = 1; j <= 36; ++j)
        for (std::int32_t n = 1; n <= 5; ++n) {
            EXPECT_EQ(t.f(n, j), fun(n, j, 10.0, out));
            EXPECT_EQ(t.g(n, j), dfun(n, j, 10.0, out));
        }
}

TEST(FourierBasis, TermOutsideOneToThirteenStopsWithItsMessage) {
    struct Case {
        std::int32_t I;
        bool derivative;
    };
    // One past the top (14), zero and a negative term, reached through both fun and dfun; dfun's
    // stop carries the same PROBLEM IN FUN text.
    for (const Case c : {Case{14, false}, Case{14, true}, Case{0, false}, Case{-3, true}}) {
        test_support::CapturedIo cap;
        // guarded_run turns the stop into the kExitFatal status, and the message lands in the
        // captured out stream.
        const int status = guarded_run("ring_solver24", cap.io, [&] {
            if (c.derivative) {
                (void)dfun(c.I, 1, 15.0, cap.io.out);
            } else {
                (void)fun(c.I, 1, 15.0, cap.io.out);
            }
            return 0;
        });
        EXPECT_EQ(status, kExitFatal) << c.I;
        EXPECT_EQ(lines_of(cap.out.str()),
                  std::vector<std::string>{fortran::list_line("PROBLEM IN FUN, I = ", c.I)});
    }
    std::ostringstream out;
    // A 15-term table reaches the same stop, so BasisTable gives no way past the 1 to 13 range.
    EXPECT_THROW(BasisTable(15, 24, 15.0, out), FatalStop);
}

}  // namespace
}  // namespace eyewall::ring_solver
