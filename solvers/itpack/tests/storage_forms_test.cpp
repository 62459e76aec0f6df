// The adaptive conjugate-gradient methods give the same solve whether the matrix comes in
// symmetric storage (upper triangle) or in full storage: the full-storage eigenvalue
// estimate (eqrt1s) must keep the adaptive procedure going as the symmetric one (zbrent)
// does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/tests/systems.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::itpack {
namespace {

using systems::Method;
using systems::Outcome;
using systems::System;

struct Problem {
    const char* name;
    System (*make)(bool full);
};

const Problem kProblems[] = {
    {"anisotropic 2-D",
     [](bool full) { return systems::laplacian(24, 24, 1, 1.0, 0.01, 0.0, full); }},
    {"3-D Laplacian", [](bool full) { return systems::laplacian(8, 8, 8, 1.0, 1.0, 1.0, full); }},
};

const Method kAdaptiveCg[] = {
    {"ssorcg", ssorcg, false, 40},
    {"jcg", jcg, false, 10},
    {"rscg", rscg, true, 60},
};

TEST(StorageForms, AdaptiveCgSolvesAlikeInBothForms) {
    test_support::ScratchDir dir;  // checkpoints of long runs stay out of the tree
    for (const Problem& problem : kProblems) {
        for (const Method& method : kAdaptiveCg) {
            Outcome r[2];
            double residual[2] = {0.0, 0.0};
            for (int full = 0; full < 2; ++full) {
                System s = problem.make(full != 0);
                Iparm ip = systems::default_iparm();
                Rparm rp = systems::default_rparm();
                ip[ip::ITMAX] = 2000;
                ip[ip::LEVEL] = 2;
                ip[ip::IADAPT] = 1;
                rp[rp::ZETA] = 1e-8;
                r[full] = systems::run(method, s, ip, rp);
                residual[full] = s.relative_residual(r[full].u, s.rhs);
            }
            const std::string what = std::string(method.name) + ", " + problem.name;
            ASSERT_EQ(r[0].ier, 0) << what;
            ASSERT_EQ(r[1].ier, 0) << what;
            EXPECT_LE(std::abs(r[1].ip[ip::ITMAX] - r[0].ip[ip::ITMAX]), 1)
                << what << ": symmetric " << r[0].ip[ip::ITMAX] << ", full " << r[1].ip[ip::ITMAX];
            EXPECT_LT(residual[1], 2.0 * residual[0] + 1e-12)
                << what << ": symmetric " << residual[0] << ", full " << residual[1];
            EXPECT_NEAR(r[1].rp[rp::CME], r[0].rp[rp::CME], 1e-3) << what;
            EXPECT_EQ(r[1].out.find("SUBROUTINE EQRT1S RETURNED IER"), std::string::npos)
                << what << r[1].out.substr(0, 4000);
        }
    }
}

// The 2 x 2 estimate of a tridiagonal matrix whose largest eigenvalue is found exactly:
// full storage (eqrt1s) agrees with symmetric storage (zbrent) with code 0 in both.
TEST(StorageForms, TwoByTwoEstimateConvergesWithoutIrregularEnd) {
    // T = [[0.3, x], [x, 0.6]] stored as its diagonal and the squared coupling 0.04.
    std::ostringstream out;
    Itcom s(out);
    s.LEVEL = 2;
    const std::vector<double> tri{0.3, 0.0, 0.6, 0.04};
    const double want = 0.45 + std::sqrt(0.15 * 0.15 + 0.04);
    int ier = -1;
    EXPECT_NEAR(eigvss(s, 2, tri, 0.5, 1e-10, 100, ier), want, 1e-9);
    EXPECT_EQ(ier, 0);
    std::vector<double> d(2), e2(2);
    EXPECT_NEAR(eigvns(s, 2, tri, d, e2, ier), want, 1e-14);
    EXPECT_EQ(ier, 0);

    // The reported case: diagonal 1, 1 and 0.5 in the coupling slot, whose largest
    // eigenvalue 1 + sqrt(0.5) = 1.7071068 the estimate found exactly and still ended in
    // 601.
    const std::vector<double> reported{1.0, 0.0, 1.0, 0.5};
    ier = -1;
    EXPECT_NEAR(eigvns(s, 2, reported, d, e2, ier), 1.0 + std::sqrt(0.5), 1e-14);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(out.str(), "");
}

// Regression: the tolerance of the rational QR sweep is not the product F R of the sweep.
// Taken for it, the first sweep here "converged" at the Gerschgorin bound -1.0698; the
// smallest eigenvalue of the matrix is -0.98679.
TEST(StorageForms, EqrtsFindsTheSmallestEigenvalue) {
    struct Case {
        std::vector<double> d, e2;
        double want;
    };
    const Case cases[] = {
        {{-0.38397446555179104, -0.47225831843051325, -0.82651312951877687},
         {0.0, 0.15612431013602174, 0.040958781800219356},
         -0.98679341919539},
        {{1.0, 1.0}, {0.0, 0.5}, 1.0 - std::sqrt(0.5)},
        {{-1.0, -1.0}, {0.0, 0.5}, -1.0 - std::sqrt(0.5)},
        {{0.3, 0.7}, {0.0, 0.01}, 0.5 - std::sqrt(0.05)},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Itcom s(out);
        s.LEVEL = 1;
        std::vector<double> d = c.d, e2 = c.e2;
        int ier = -1;
        eqrt1s(s, d, e2, static_cast<std::int32_t>(d.size()), 1, 0, ier);
        EXPECT_EQ(ier, 0) << c.want;
        EXPECT_NEAR(d[0], c.want, 1e-13);
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace eyewall::itpack
