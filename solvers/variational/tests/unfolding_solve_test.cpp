/*
 * Tests the unfolding solvesparse and minmax. solvesparse solves a point system with SSORCG, maps
 * the solution onto the field, then shifts each flagged observation toward it by multiples of
 * twice the Nyquist velocity, rejecting points still too far off. minmax writes the extremes of
 * three grids. Fixture builds a diagonal system diag x = 2 ref, so with the default diag of 2 the
 * solution is ref itself.
 */
#include "solvers/variational/unfolding_solve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "solvers/itpack/sparse_build.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::variational::unfolding {

using itpack::SparseMatrix;
namespace {

using test_support::ScratchDir;

// A field of g = 4 by m = 2 points; points 1..7 carry unknowns (point 8 none), the system
// is diagonal (2 x = 2 ref), so the solution is the reference ref.
struct Fixture {
    std::vector<float> obs, start;
    std::vector<std::int32_t> flag;
    std::vector<double> ref;
    SparseMatrix m;
    std::vector<double> rhs;
    std::vector<std::int32_t> index1, point_map, iwksp;
    std::vector<double> wksp;

    // Unknown i sits at point i through both index1 and point_map. Point 8 maps to 0 and so
    // receives no solution value.
    Fixture(std::vector<float> observations, std::vector<double> reference, double diag = 2.0)
        : obs(std::move(observations)), start(8, 0.0f), flag(8, 1), ref(std::move(reference)) {
        sbini(7, 7, m);
        std::ostringstream sink;
        for (int i = 1; i <= 7; ++i) {
            sbsij(m, i, i, diag, 0, 0, sink);
            rhs.push_back(2.0 * ref[i - 1]);
            index1.push_back(i);
            point_map.push_back(i);
        }
        sbend(m);
        point_map.push_back(0);
        iwksp.assign(7, 0);
        wksp.assign(6 * 7 + 2 * 1000, 0.0);
    }

    int solve(float nyquist, std::string& out, std::string& report) {
        // The field is 4 by 2 = 8 points; the arrays are borrowed, so obs is changed in place.
        ObservationField field{obs, start, flag, 4, 2};
        PointSystem system{m.csr(), rhs, index1, point_map};
        std::ostringstream o, r;
        const int ier = solvesparse(field, system, iwksp, nyquist, wksp, o, r);
        out = o.str();
        report = r.str();
        return ier;
    }
};

// With Nyquist 4, traced d = ref - obs: point 3 has d = 4.5, so v becomes 8 and d becomes -3.5.
// Point 4 has d = 30 and after three folds v = 24, d = 6, which is kept since |6| < 8. Point 5
// stays at d = 16 and is rejected. Unflagged point 6 and unknown-less point 8 get -888.8.
TEST(Solvesparse, UnfoldsAgainstTheSolutionWithStrictFoldingTests) {
    // Nyquist 4: d = +4 and -4 stay, d = 4.5 folds once, d = 30 folds three times to 6
    // (kept), d = 40 folds three times to 16 (rejected); point 6 unflagged; point 8 has no
    // unknown (reference -1e10, rejected).
    Fixture f({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
              {4.0, -4.0, 4.5, 30.0, 40.0, 1.0, 1.0});
    f.flag[5] = 0;
    std::string out, report;
    ASSERT_EQ(f.solve(4.0f, out, report), 0) << out << report;
    const std::vector<float> want{0.0f, 0.0f, 8.0f, 24.0f, -888.8f, -888.8f, 1.0f, -888.8f};
    for (int p = 0; p < 8; ++p) EXPECT_FLOAT_EQ(f.obs[p], want[p]) << "point " << p + 1;
    EXPECT_NE(out.find("CALLING SSORCG"), std::string::npos);
    EXPECT_NE(out.find("RETURNED FROM SSORCG"), std::string::npos);
    // Point 6 is unflagged, so its unknown starts at the missing value, and that start value is
    // echoed.
    EXPECT_NE(out.find("I,INDEX1(I),X(I) ="), std::string::npos) << "unflagged unknown 6";
    EXPECT_NE(report.find("SSORCG  HAS CONVERGED IN"), std::string::npos) << report;
    // Kept: d = 4, -4, -3.5, 6, 0 -> count 5, mean 0.5.
    const auto lines = test_support::lines_of(out);
    // The last output line holds the kept count, the mean and the rms difference.
    std::istringstream last(lines.back());
    int count = 0;
    float mean = 0, rms = 0;
    last >> count >> mean >> rms;
    EXPECT_EQ(count, 5);
    EXPECT_NEAR(mean, 0.5f, 1e-6);
    // Kept differences are 4, -4, -3.5, 6 and 0, so their squares sum to 80.25 over five points.
    EXPECT_NEAR(rms, std::sqrt((16.0f + 16.0f + 12.25f + 36.0f) / 5.0f), 1e-5);
}

// With Nyquist 10 nothing folds. The limit is strict, so |d| = 8 is rejected while 7.9 is kept and
// obs stays 0.
TEST(Solvesparse, RemainingDifferenceOfEightIsRejected) {
    Fixture f({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {8.0, -8.0, 7.9, 0, 0, 0, 0});
    std::string out, report;
    ASSERT_EQ(f.solve(10.0f, out, report), 0);
    EXPECT_EQ(f.obs[0], -888.8f);
    EXPECT_EQ(f.obs[1], -888.8f);
    EXPECT_EQ(f.obs[2], 0.0f);
}

// A zero diagonal makes SSORCG return 401. solvesparse returns before unfolding, so every
// observation is unchanged.
TEST(Solvesparse, SolverFailureLeavesTheObservationsAsTheyWere) {
    Fixture f({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}, {0, 0, 0, 0, 0, 0, 0}, 0.0);
    const auto before = f.obs;
    std::string out, report;
    EXPECT_EQ(f.solve(10.0f, out, report), 401);
    EXPECT_EQ(f.obs, before);
    EXPECT_NE(out.find("SSORCG FAILED, IER ="), std::string::npos);
    EXPECT_NE(report.find("     DIAGONAL ENTRY IN ROW          1 IS ZERO"), std::string::npos);
}

// Point 9 lies outside the 8-point field, so the input check throws before SSORCG runs.
TEST(Solvesparse, IndexOutsideTheFieldIsRefused) {
    Fixture f(std::vector<float>(8, 0.0f), {0, 0, 0, 0, 0, 0, 0});
    f.index1[3] = 9;
    std::string out, report;
    EXPECT_THROW(f.solve(10.0f, out, report), InputError);
}

// A 2 x 2 x 1 grid. u's leading -1e10 is skipped as missing, leaving -2 and 5. w is all missing,
// so both of its extremes stay at the missing value.
TEST(Minmax, WritesTheExtremesInTheWorkingDirectory) {
    ScratchDir dir;
    const std::vector<float> u{-1e10f, 3.0f, -2.0f, 5.0f};
    const std::vector<float> v{1.0f, 1.0f, 1.0f, 1.0f};
    const std::vector<float> w(4, -1e10f);
    minmax(u, v, w, 2, 2, 1);
    const auto lines = test_support::lines_of(test_support::read_text(dir / "minmax.txt"));
    ASSERT_EQ(lines.size(), 3u);
    std::string label1, label2;
    float lo = 0, hi = 0;
    std::istringstream l0(lines[0]);
    EXPECT_NE(lines[0].find("UMIN = "), std::string::npos);
    EXPECT_NE(lines[0].find(" AND UMAX = "), std::string::npos);
    // Each label is replaced by a blank so that the two numbers can be read with >>.
    auto numbers = [](const std::string& line, float& a, float& b) {
        std::string t = line;
        for (const char* word :
             {"UMIN =", "VMIN =", "WMIN =", "AND UMAX =", "AND VMAX =", "AND WMAX ="})
            if (auto at = t.find(word); at != std::string::npos)
                t.replace(at, std::string(word).size(), " ");
        std::istringstream in(t);
        in >> a >> b;
    };
    numbers(lines[0], lo, hi);
    EXPECT_EQ(lo, -2.0f);
    EXPECT_EQ(hi, 5.0f);
    numbers(lines[1], lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 1.0f);
    numbers(lines[2], lo, hi);
    EXPECT_EQ(lo, -1e10f);
    EXPECT_EQ(hi, -1e10f);
}

}  // namespace
}  // namespace eyewall::variational::unfolding
