/*
 * Tests the transforms on compressed sparse rows: diagonal scaling and its inverse (scal, unscal),
 * red-black ordering (prbndx), and permutation of matrices and vectors (permat, pervec). It also
 * covers the key sort qsrt with carried data, the segment search bisrch, and row elimination
 * sbelm. Matrices sit in a local 1-based struct whose csr() passes its own arrays, so each
 * transform's effect is read back from the struct. Error cases check both the code and the exact
 * fatal-message text.
 */
#include "solvers/itpack/transform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

namespace eyewall::itpack {
namespace {

// Row i (1-based) occupies ja and a positions ia[i-1] through ia[i]-1, so ia has n + 1 entries.
struct Matrix {
    std::int32_t n;
    std::vector<std::int32_t> ia, ja;
    std::vector<double> a;
    Csr csr() { return Csr{n, ia, ja, a}; }
};

// Symmetric tridiagonal of order n, upper storage, diagonal first in each row.
Matrix tridiagonal(int n) {
    // ia starts at 1 and gets size + 1 after each row. For n = 2 it grows {1} to {1, 3} to {1, 3,
    // 4}.
    Matrix m{n, {1}, {}, {}};
    for (int i = 1; i <= n; ++i) {
        m.ja.push_back(i);
        m.a.push_back(4.0 + i);
        if (i < n) {
            m.ja.push_back(i + 1);
            m.a.push_back(-1.0 - 0.1 * i);
        }
        m.ia.push_back(static_cast<std::int32_t>(m.ja.size()) + 1);
    }
    return m;
}

TEST(Scal, OneByOneSystem) {
    Matrix m{1, {1, 2}, {1}, {4.0}};
    std::vector<double> rhs{8.0}, u{3.0}, d{0.0};
    std::ostringstream out;
    // While scaled, the row start moves from 1 to 2. The value 4 becomes 2 = sqrt(4), b becomes 8
    // / 2 = 4 and u becomes 3 * 2 = 6. unscal restores every array.
    ASSERT_EQ(scal(m.csr(), rhs, u, d, 0, out), 0);
    EXPECT_EQ(m.a[0], 2.0);
    EXPECT_EQ(rhs[0], 4.0);
    EXPECT_EQ(u[0], 6.0);
    EXPECT_EQ(m.ia, (std::vector<std::int32_t>{2, 2}));
    unscal(m.csr(), rhs, u, d);
    EXPECT_EQ(m.ia, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(m.a[0], 4.0);
    EXPECT_EQ(rhs[0], 8.0);
    EXPECT_EQ(u[0], 3.0);
}

TEST(Scal, DiagonalInTheMiddleComesBackFirst) {
    // Row 1: (1,3) (1,1) (1,2); row 2: (2,2); row 3: (3,3) (3,2).  Full storage.
    Matrix m{3, {1, 4, 5, 7}, {3, 1, 2, 2, 3, 2}, {-1.0, 4.0, -2.0, 9.0, 16.0, -3.0}};
    std::vector<double> rhs{1.0, 2.0, 3.0}, u{0.5, 0.25, 2.0}, d(3);
    std::ostringstream out;
    ASSERT_EQ(scal(m.csr(), rhs, u, d, 0, out), 0);
    // Scaling gathers the three diagonal square roots (2, 3, 4) into the first n slots and moves
    // the row starts behind them.
    EXPECT_EQ(m.ia, (std::vector<std::int32_t>{4, 6, 6, 7}));
    EXPECT_EQ((std::vector<double>{m.a[0], m.a[1], m.a[2]}), (std::vector<double>{2.0, 3.0, 4.0}));
    EXPECT_EQ(m.ja[3], 3);
    // Off-diagonals are divided by both diagonal square roots: entry (1,3) gives -1 / (2*4), (1,2)
    // gives -2 / (2*3), and (3,2) gives -3 / (4*3).
    EXPECT_DOUBLE_EQ(m.a[3], -1.0 / 8.0);
    EXPECT_EQ(m.ja[4], 2);
    EXPECT_DOUBLE_EQ(m.a[4], -2.0 / 6.0);
    EXPECT_EQ(m.ja[5], 2);
    EXPECT_DOUBLE_EQ(m.a[5], -3.0 / 12.0);
    unscal(m.csr(), rhs, u, d);
    EXPECT_EQ(m.ia, (std::vector<std::int32_t>{1, 4, 5, 7}));
    // unscal puts each row's diagonal first. Row 1 comes back as columns 1, 3, 2 rather than its
    // incoming 3, 1, 2.
    EXPECT_EQ(m.ja, (std::vector<std::int32_t>{1, 3, 2, 2, 3, 2}));
    const std::vector<double> want{4.0, -1.0, -2.0, 9.0, 16.0, -3.0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(m.a[k], want[k], 1e-14);
    EXPECT_NEAR(u[2], 2.0, 1e-15);
}

TEST(Scal, BadDiagonalsGiveTheirCodesAndMessages) {
    struct Case {
        double diag;
        bool present;
        int ier;
        const char* detail;
    };
    for (const Case c : {Case{0.0, true, 401, "     DIAGONAL ENTRY IN ROW          2 IS ZERO\n"},
                         Case{-1.0, true, 401, "     DIAGONAL ENTRY IN ROW          2 NEGATIVE\n"},
                         Case{1.0, false, 402, "     NO DIAGONAL ENTRY IN ROW         2\n"}}) {
        // Row 2's last slot holds the diagonal value when present; otherwise its column is 1 and
        // row 2 has no diagonal.
        Matrix m{2, {1, 3, 4}, {1, 2, c.present ? 2 : 1}, {1.0, 0.1, c.diag}};
        std::vector<double> rhs{1.0, 1.0}, u{0.0, 0.0}, d(2);
        std::ostringstream out;
        EXPECT_EQ(scal(m.csr(), rhs, u, d, 0, out), c.ier);
        EXPECT_EQ(out.str(), std::string("0*** F A T A L     E R R O R ************\n"
                                         "0    IN ITPACK ROUTINE SCAL    \n") +
                                 c.detail);
        std::ostringstream quiet;
        Matrix m2{2, {1, 3, 4}, {1, 2, c.present ? 2 : 1}, {1.0, 0.1, c.diag}};
        // A level of -1 returns the same code but prints nothing.
        EXPECT_EQ(scal(m2.csr(), rhs, u, d, -1, quiet), c.ier);
        EXPECT_TRUE(quiet.str().empty());
    }
}

TEST(RedBlack, TridiagonalOfOrderFourAndTheTriangle) {
    Matrix t = tridiagonal(4);
    std::vector<std::int32_t> p(4), ip(4);
    std::int32_t nb = -5;
    std::ostringstream out;
    ASSERT_EQ(prbndx(t.csr(), nb, p, ip, 0, out), 0);
    // Nodes 1 and 3 take positions 1 and 2, and nodes 4 and 2 take 3 and 4. ip is the inverse map
    // and nb = 2.
    EXPECT_EQ(p, (std::vector<std::int32_t>{1, 4, 2, 3}));
    EXPECT_EQ(ip, (std::vector<std::int32_t>{1, 3, 4, 2}));
    EXPECT_EQ(nb, 2);

    // A triangle (3-cycle) cannot be two-coloured, so the result is 201 and nb is left as passed.
    Matrix tri{3, {1, 4, 6, 7}, {1, 2, 3, 2, 3, 3}, {4, 1, 1, 4, 1, 4}};
    nb = -5;
    EXPECT_EQ(prbndx(tri.csr(), nb, p, ip, 0, out), 201);
    EXPECT_EQ(nb, -5);
    EXPECT_EQ(out.str(),
              "0*** F A T A L     E R R O R ************\n"
              "0    IN ITPACK ROUTINE PRBNDX  \n"
              "     RED-BLACK INDEXING NOT POSSIBLE\n");
}

TEST(RedBlack, TwoTreesThatMeetLaterAreMerged) {
    // Symmetric storage of the path 1-3-2 (edges (1,3), (2,3)): node 2's row sees only
    // node 3, which the first tree already coloured.  Full storage of a 5-cycle is not
    // two-colourable.
    Matrix path{3, {1, 3, 5, 6}, {1, 3, 2, 3, 3}, {4, 1, 4, 1, 4}};
    std::vector<std::int32_t> p(3), ip(3);
    std::int32_t nb = 0;
    std::ostringstream out;
    // Node 3 is coloured opposite to both 1 and 2, so nb is 1 and it already sits last.
    ASSERT_EQ(prbndx(path.csr(), nb, p, ip, 0, out), 0);
    EXPECT_EQ(nb, 1);
    EXPECT_EQ(p, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(RedBlack, PermatThenInverseGivesTheMatrixBackSorted) {
    Matrix t = tridiagonal(7);
    const Matrix original = t;
    std::vector<std::int32_t> p(7), ip(7), work(7);
    std::int32_t nb = 0;
    std::ostringstream out;
    ASSERT_EQ(prbndx(t.csr(), nb, p, ip, 0, out), 0);
    ASSERT_EQ(permat(t.csr(), p, work, 0, 0, out), 0);
    // Every permuted entry (r, c) has r <= c, red rows couple only to black columns.
    const int nred = 7 - nb;
    for (int r = 1; r <= 7; ++r)
        for (int k = t.ia[r - 1]; k < t.ia[r]; ++k) {
            const int c = t.ja[k - 1];
            EXPECT_LE(r, c);
            if (c != r) {
                EXPECT_NE(r <= nred, c <= nred);
            }
            if (k > t.ia[r - 1]) {
                EXPECT_LT(t.ja[k - 2], c);
            }
        }
    // Permuting by the inverse must give back ia, ja and a bit for bit.
    ASSERT_EQ(permat(t.csr(), ip, work, 0, 0, out), 0);
    EXPECT_EQ(t.ia, original.ia);
    EXPECT_EQ(t.ja, original.ja);
    EXPECT_EQ(t.a, original.a);
}

TEST(RedBlack, PermatReportsAnEmptyRow) {
    // Row 2 is empty (ia[1] == ia[2]), giving 301.
    Matrix m{2, {1, 2, 2}, {1}, {1.0}};
    std::vector<std::int32_t> p{1, 2}, work(2);
    std::ostringstream out;
    EXPECT_EQ(permat(m.csr(), p, work, 0, 0, out), 301);
    EXPECT_NE(out.str().find("     NO ENTRY IN ROW          2 OF ORIGINAL MATRIX \n"),
              std::string::npos);
}

TEST(Pervec, PermutationThenInverseRoundTrips) {
    std::mt19937 rng(7);
    for (int n : {1, 2, 9, 50}) {
        std::vector<std::int32_t> p(n);
        std::iota(p.begin(), p.end(), 1);
        std::shuffle(p.begin(), p.end(), rng);
        std::vector<std::int32_t> ip(n);
        for (int i = 0; i < n; ++i) ip[p[i] - 1] = i + 1;
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i) v[i] = 10.0 * i;
        const auto v0 = v;
        const auto p0 = p;
        pervec(n, v, p);
        // pervec moves v[i] to 1-based position p[i] and leaves p as given.
        for (int i = 0; i < n; ++i) EXPECT_EQ(v[p[i] - 1], v0[i]);
        EXPECT_EQ(p, p0);
        pervec(n, v, ip);
        EXPECT_EQ(v, v0);
    }
}

TEST(Qsrt, SortsKeysAndCarriesData) {
    std::mt19937 rng(11);
    for (int l : {10, 9, 2, 33, 500}) {
        std::vector<std::int32_t> key(l);
        std::iota(key.begin(), key.end(), 100);
        std::shuffle(key.begin(), key.end(), rng);
        std::vector<double> data(key.begin(), key.end());
        int ier = -3;
        qsrt(l, key, data, ier);
        EXPECT_EQ(ier, 0);
        EXPECT_TRUE(std::is_sorted(key.begin(), key.end())) << l;
        // data starts equal to key, so after sorting each data value must still equal its key.
        for (int i = 0; i < l; ++i) EXPECT_EQ(data[i], key[i]);
    }
    std::vector<std::int32_t> reversed{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    std::vector<double> d(10);
    int ier = -3;
    qsrt(10, reversed, d, ier);
    EXPECT_EQ(reversed, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ier = -3;
    // A length of 1 leaves ier untouched; a length of 0 sets it to 1.
    qsrt(1, reversed, d, ier);
    EXPECT_EQ(ier, -3);
    qsrt(0, reversed, d, ier);
    EXPECT_EQ(ier, 1);
}

TEST(Bisrch, FindsTheSegment) {
    const std::vector<std::int32_t> k{1, 3, 3, 7, 10};
    EXPECT_EQ(bisrch(5, k, 1), 1);
    EXPECT_EQ(bisrch(5, k, 2), 1);
    // With equal keys the last one is chosen. A value of 9 falls in the segment from 7 (position
    // 4) up to 10.
    EXPECT_EQ(bisrch(5, k, 3), 3);
    EXPECT_EQ(bisrch(5, k, 9), 4);
    EXPECT_EQ(bisrch(2, k, 2), 1);
}

TEST(Sbelm, NegligibleRowBecomesIdentity) {
    // Row 2 couples to row 3 by 1e-20 beside a diagonal of 2: eliminated; rows 1 and 3
    // couple to row 4 by 1 and stay.
    Matrix m{4, {1, 3, 5, 7, 8}, {1, 4, 2, 3, 3, 4, 4}, {4.0, 1.0, 2.0, 1e-20, 5.0, 1.0, 6.0}};
    std::vector<double> rhs{1.0, 6.0, 2.0, 3.0}, rw(4);
    std::vector<std::int32_t> iw(4);
    std::ostringstream out;
    ASSERT_EQ(sbelm(m.csr(), rhs, iw, rw, 1e-10, 0, 0, out), 0);
    // Row 2 is marked with its own index. Its coupling becomes 0, its diagonal 1 and its
    // right-hand side 6 / 2 = 3.
    EXPECT_EQ(iw, (std::vector<std::int32_t>{0, 2, 0, 0}));
    EXPECT_EQ(m.a, (std::vector<double>{4.0, 1.0, 1.0, 0.0, 5.0, 1.0, 6.0}));
    EXPECT_EQ(rhs[1], 3.0);
    EXPECT_EQ(rhs[0], 1.0);
    // Row 3 stores nothing for row 2; the symmetric coupling 1e-20 times row 2's solved value 3 is
    // taken off row 3's right-hand side.
    EXPECT_DOUBLE_EQ(rhs[2], 2.0 - 1e-20 * 3.0);
    EXPECT_TRUE(out.str().empty());

    Matrix bad{1, {1, 2}, {1}, {-2.0}};
    std::vector<double> r1{1.0}, w1(1);
    std::vector<std::int32_t> i1(1);
    // A non-positive diagonal gives 101, with the value in D format.
    EXPECT_EQ(sbelm(bad.csr(), r1, i1, w1, 1e-10, 0, 0, out), 101);
    EXPECT_NE(out.str().find("     DIAGONAL ELEMENT         1 NOT POSITIVE  \n"
                             "     CURRENT VALUE = -0.20000000D+01\n"),
              std::string::npos);
}

}  // namespace
}  // namespace eyewall::itpack
