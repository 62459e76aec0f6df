/*
 * Tests the accumulators that add weighted terms to an itpack sparse normal matrix: matrixsum in
 * plain and scaled forms, matrixsum0, diagtemp, diagonalsum, and the sorter they use. Each test
 * opens a matrix with sbini, adds terms, finishes it with sbend and reads entries back by row
 * through stored(). A term is a list of variable numbers with coefficients, a count and a weight,
 * and index2 maps each variable to its unknown or to 0. The tests check that repeated variables
 * merge, that only the upper triangle is stored, that a full build storage returns 702 with a
 * message, and that over-long terms throw InputError.
 */
#include "solvers/variational/normal_matrix.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::variational {
namespace {

// Value of entry (i, j) of a finished matrix, and whether it is stored.
bool stored(const itpack::SparseMatrix& m, int i, int j, double* value = nullptr) {
    // Row i occupies the 1-based slots IA[i-1] to IA[i]-1, so every index is lowered by one for
    // the vectors; the first slot whose column is j answers.
    for (int s = m.IA[i - 1]; s < m.IA[i]; ++s)
        if (m.JA[s - 1] == j) {
            if (value != nullptr) *value = m.A[s - 1];
            return true;
        }
    return false;
}

// Variable v has unknown v (variables 1..n), except those listed.
std::vector<std::int32_t> identity_index2(int n, std::initializer_list<int> without = {}) {
    std::vector<std::int32_t> index2(static_cast<std::size_t>(n));
    // u counts only the variables that are kept, so later variables move down; n = 6 without 3
    // gives 1, 2, 0, 3, 4, 5.
    int u = 0;
    for (int v = 1; v <= n; ++v) {
        bool skip = false;
        for (int w : without) skip = skip || w == v;
        index2[v - 1] = skip ? 0 : ++u;
    }
    return index2;
}

TEST(Sorter, DecreasingWithCoefficientsAlongAndEqualNumbersByFirstMaximum) {
    std::vector<std::int32_t> v = {3, 7, 7, 1, 0};
    std::vector<double> c = {0.1, 0.2, 0.3, 0.4, 0.5};
    // Sorts by decreasing variable number and carries each coefficient along; here the two 7s keep
    // their order, with 0.2 still before 0.3.
    sorter(v, c, 5);
    EXPECT_EQ(v, (std::vector<std::int32_t>{7, 7, 3, 1, 0}));
    EXPECT_EQ(c, (std::vector<double>{0.2, 0.3, 0.1, 0.4, 0.5}));

    // The exchange that brings 9 forward reverses the two equal numbers.
    v = {5, 5, 9};
    // The tiny coefficient shows that the third slot's value moved with variable 9 to the front.
    c = {1.0 / 3.0, 2.0 / 3.0, 1e-300};
    sorter(v, c, 3);
    EXPECT_EQ(v, (std::vector<std::int32_t>{9, 5, 5}));
    EXPECT_EQ(c, (std::vector<double>{1e-300, 2.0 / 3.0, 1.0 / 3.0}));

    // Only the first count slots take part.
    v = {1, 2, 3};
    c = {1, 2, 3};
    sorter(v, c, 2);
    EXPECT_EQ(v, (std::vector<std::int32_t>{2, 1, 3}));
}

TEST(Matrixsum, RepeatedVariableMergesAndOnlyTheUpperTriangleIsStored) {
    const auto index2 = identity_index2(6);
    itpack::SparseMatrix m;
    itpack::sbini(6, 20, m);
    std::ostringstream out;
    // Variable 5 listed twice (a = 1, b = 2), variable 2 once (c = 3), weight 0.5.
    std::vector<std::int32_t> v = {5, 2, 5};
    std::vector<double> c = {1.0, 3.0, 2.0};
    EXPECT_EQ(matrixsum(v, index2, c, 3, 0.5f, m, out), 0);  // repeats (700) are no fault
    itpack::sbend(m);
    double x = 0;
    ASSERT_TRUE(stored(m, 5, 5, &x));
    EXPECT_EQ(x, 0.5 * 9.0);  // w (a + b)^2
    ASSERT_TRUE(stored(m, 2, 5, &x));
    EXPECT_EQ(x, 0.5 * 3.0 * 3.0);  // w (a + b) c
    ASSERT_TRUE(stored(m, 2, 2, &x));
    EXPECT_EQ(x, 0.5 * 9.0);
    // Only entries whose row is not greater than their column are stored, so (5, 2) is absent and
    // the count is 3.
    EXPECT_FALSE(stored(m, 5, 2));
    EXPECT_EQ(m.stored(), 3);
    EXPECT_EQ(out.str(), "");
}

TEST(Matrixsum, ZeroWeightZeroCountEmptySlotsAndVariablesWithoutUnknowns) {
    // With variable 3 dropped, variables 4 to 6 become unknowns 3 to 5, which is why these
    // matrices have order 5.
    const auto index2 = identity_index2(6, {3});  // variable 3 has no unknown
    std::ostringstream out;
    {
        itpack::SparseMatrix m;
        itpack::sbini(5, 20, m);
        std::vector<std::int32_t> v = {1, 2};
        std::vector<double> c = {1.0, 0.0};
        matrixsum(v, index2, c, 2, 0.0f, m, out);  // weight 0: not even structural zeros
        matrixsum(v, index2, c, 0, 1.0f, m, out);  // count 0
        itpack::sbend(m);
        EXPECT_EQ(m.stored(), 0);
    }
    {
        itpack::SparseMatrix m;
        itpack::sbini(5, 20, m);
        // The empty slot (variable 0) and variable 3, which has no unknown, both drop out; (3, 3)
        // then gets 1 * 2 * 2 = 4.
        std::vector<std::int32_t> v = {0, 3, 4, 1};
        std::vector<double> c = {5.0, 7.0, 2.0, 0.0};
        matrixsum(v, index2, c, 4, 1.0f, m, out);
        itpack::sbend(m);
        // Variables 4 and 1 are unknowns 3 and 1; the coefficient 0 still stores entries.
        EXPECT_EQ(m.stored(), 3);
        double x = -1;
        EXPECT_TRUE(stored(m, 3, 3, &x));
        EXPECT_EQ(x, 4.0);
        EXPECT_TRUE(stored(m, 1, 3, &x));
        EXPECT_EQ(x, 0.0);
        EXPECT_TRUE(stored(m, 1, 1, &x));
        EXPECT_EQ(x, 0.0);
    }
}

TEST(Matrixsum, ScaledFormMultipliesByBothScaleFactors) {
    const auto index2 = identity_index2(3);
    const std::vector<double> norm = {2.0, 3.0, 5.0};
    itpack::SparseMatrix m;
    itpack::sbini(3, 10, m);
    std::ostringstream out;
    std::vector<std::int32_t> v = {1, 3};
    std::vector<double> c = {1.5, -0.5};
    // Each product of coefficients is also multiplied by the norm entries of its two unknowns; (1,
    // 3) is 0.25 * 1.5 * -0.5 * 2 * 5 = -0.9375.
    matrixsum(v, index2, c, 2, 0.25f, norm, m, out);
    itpack::sbend(m);
    double x = 0;
    ASSERT_TRUE(stored(m, 1, 3, &x));
    EXPECT_EQ(x, -0.5 * 1.5 * 5.0 * 2.0 * 0.25);
    ASSERT_TRUE(stored(m, 3, 3, &x));
    EXPECT_EQ(x, 0.25 * 25.0 * 0.25);
    ASSERT_TRUE(stored(m, 1, 1, &x));
    EXPECT_EQ(x, 2.25 * 4.0 * 0.25);

    // Scale factors of 1 give the plain form bit for bit.
    const std::vector<double> ones(3, 1.0);
    itpack::SparseMatrix a, b;
    itpack::sbini(3, 10, a);
    itpack::sbini(3, 10, b);
    std::vector<std::int32_t> v1 = {2, 1, 3}, v2 = v1;
    std::vector<double> c1 = {0.1, 1.0 / 3.0, 0.7}, c2 = c1;
    matrixsum(v1, index2, c1, 3, 0.3f, a, out);
    matrixsum(v2, index2, c2, 3, 0.3f, ones, b, out);
    EXPECT_EQ(a.A, b.A);
    EXPECT_EQ(a.JA, b.JA);
}

TEST(Matrixsum, FullBuildStorageLosesTheEntryWithTheMessage) {
    const auto index2 = identity_index2(3);
    itpack::SparseMatrix m;
    // Room for two entries, while the pair (1, 2) needs three: (1, 1), (1, 2) and (2, 2).
    itpack::sbini(3, 2, m);
    std::ostringstream out;
    std::vector<std::int32_t> v = {1, 2};
    std::vector<double> c = {1.0, 1.0};
    EXPECT_EQ(matrixsum(v, index2, c, 2, 1.0f, m, out), 702);
    itpack::sbend(m);
    EXPECT_EQ(m.stored(), 2);
    EXPECT_NE(out.str().find("NZ TOO SMALL - NO ROOM FOR NEW ENTRY"), std::string::npos);
}

TEST(UncalledAccumulators, Matrixsum0DiagtempAndDiagonalsum) {
    const auto index2 = identity_index2(3);
    std::ostringstream out;
    itpack::SparseMatrix m;
    itpack::sbini(3, 10, m);
    std::vector<std::int32_t> v = {1, 2};
    std::vector<double> c = {2.0, 3.0};
    matrixsum(v, index2, c, 2, 1.0f, m, out);
    // The entries stay stored with the value 0, so the count is still 3.
    matrixsum0(v, index2, c, 2, 1.0f, m, out);  // resets the touched entries
    itpack::sbend(m);
    EXPECT_EQ(m.stored(), 3);
    for (double a : m.A) EXPECT_EQ(a, 0.0);

    // Variable 2 listed twice: each squared coefficient is added twice.
    std::vector<float> diag(3, 0.0f);
    itpack::SparseMatrix d;
    itpack::sbini(3, 10, d);
    std::vector<std::int32_t> v2 = {2, 2};
    std::vector<double> c2 = {1.0, 2.0};
    // 0.5 * (4 + 4 + 1 + 1) = 5, and the call also prints its " DIAG,I,L,IN = " trace.
    diagtemp(diag, v2, index2, c2, 2, 0.5f, d, out);
    EXPECT_EQ(diag[1], 0.5f * (4.0f + 4.0f + 1.0f + 1.0f));
    EXPECT_NE(out.str().find(" DIAG,I,L,IN = "), std::string::npos);

    std::ostringstream out2;
    std::vector<float> diag2(3, 0.0f);
    diagonalsum(diag2, v2, index2, c2, 2, 0.0f, true, d, out2);  // weight 0: nothing
    EXPECT_EQ(diag2[1], 0.0f);
    EXPECT_EQ(out2.str(), "");
    diagonalsum(diag2, v2, index2, c2, 2, 1.0f, true, d, out2);
    // 10 = 2 * (1 + 4) with weight 1; the two-slot term prints four trace lines.
    EXPECT_EQ(diag2[1], 10.0f);
    EXPECT_EQ(out2.str(), " I GOT HERE\n I GOT HERE\n I GOT HERE\n I GOT HERE\n");
    itpack::sbend(d);
    // The sums went into the diag vectors; the matrix holds one entry, valued 0.
    EXPECT_EQ(d.stored(), 1);
    EXPECT_EQ(d.A[0], 0.0);
}

TEST(Matrixsum, RefusesTermsThatDoNotFitTheirLists) {
    const auto index2 = identity_index2(3);
    itpack::SparseMatrix m;
    itpack::sbini(3, 10, m);
    std::ostringstream out;
    std::vector<std::int32_t> v = {1, 9};
    std::vector<double> c = {1.0, 1.0};
    // A count of 3 is longer than the two-element lists.
    EXPECT_THROW(matrixsum(v, index2, c, 3, 1.0f, m, out), InputError);
    // Variable 9 lies outside the three-variable index2.
    EXPECT_THROW(matrixsum(v, index2, c, 2, 1.0f, m, out), InputError);  // beyond the space
}

}  // namespace
}  // namespace eyewall::variational
