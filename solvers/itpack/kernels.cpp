/*
 * Implements the BLAS-style vector kernels and the matrix kernels over a CSR matrix whose IA and
 * JA hold 1-based positions; Rows turns them into 0-based ranges. The matrix kernels take OMEGA
 * and ISYM from the solve state. With ISYM = 0, each stored entry (i, j) also stands for (j, i):
 * the kernels either scatter its effect into row j through RHS or W, or double a quadratic form.
 * The two forward sweeps share forward_sweep. pssor1 adds a backward pass that reads R as the
 * forward sweep left it.
 */
#include "solvers/itpack/kernels.hpp"

#include <cmath>

namespace eyewall::itpack {

namespace {

std::size_t start_of(std::int32_t N, int inc) {
    // BLAS start for a negative increment is (1 - N) inc. For example, N = 4 and inc = -2 start at
    // 6 and visit 6, 4, 2, 0. A nonnegative increment starts at 0.
    return inc < 0 ? static_cast<std::size_t>(static_cast<std::int64_t>(-N + 1) * inc) : 0;
}

// Row i (0-based) of the matrix: positions [b, e) of JA and A, 0-based.
struct Rows {
    const std::int32_t* ia;
    const std::int32_t* ja;
    const double* a;
    explicit Rows(const Csr& m) : ia(m.IA.data()), ja(m.JA.data()), a(m.A.data()) {}
    // IA has N + 1 entries, so row i covers [IA(i) - 1, IA(i+1) - 1). For example, IA = {1, 3, 4}
    // gives row 0 positions 0 and 1, and row 1 position 2.
    std::int32_t b(std::int32_t i) const { return ia[i] - 1; }
    std::int32_t e(std::int32_t i) const { return ia[i + 1] - 1; }
};

}  // namespace

void dcopy(std::int32_t N, CVec X, int incx, Vec Y, int incy) {
    if (N <= 0) return;
    // The unit-increment path indexes directly. The strided path below keeps its offsets in 64
    // bits.
    if (incx == 1 && incy == 1) {
        for (std::int32_t i = 0; i < N; ++i) Y[i] = X[i];
        return;
    }
    std::int64_t ix = static_cast<std::int64_t>(start_of(N, incx));
    std::int64_t iy = static_cast<std::int64_t>(start_of(N, incy));
    for (std::int32_t i = 0; i < N; ++i, ix += incx, iy += incy)
        Y[static_cast<std::size_t>(iy)] = X[static_cast<std::size_t>(ix)];
}

double ddot(std::int32_t N, CVec X, int incx, CVec Y, int incy) {
    if (N <= 0) return 0.0;
    double sum = 0.0;
    if (incx == 1 && incy == 1) {
        const double* x = X.data();
        const double* y = Y.data();
        // Example N = 12: m = 2, so x0y0 and x1y1 are added singly, then the groups 2..6 and
        // 7..11. The fixed order makes the rounding of the sum repeatable.
        const std::int32_t m = N % 5;
        for (std::int32_t i = 0; i < m; ++i) sum = sum + x[i] * y[i];
        for (std::int32_t i = m; i < N; i += 5)
            sum = sum + x[i] * y[i] + x[i + 1] * y[i + 1] + x[i + 2] * y[i + 2] +
                  x[i + 3] * y[i + 3] + x[i + 4] * y[i + 4];
        return sum;
    }
    std::int64_t ix = static_cast<std::int64_t>(start_of(N, incx));
    std::int64_t iy = static_cast<std::int64_t>(start_of(N, incy));
    for (std::int32_t i = 0; i < N; ++i, ix += incx, iy += incy)
        sum = sum + X[static_cast<std::size_t>(ix)] * Y[static_cast<std::size_t>(iy)];
    return sum;
}

void ddot2(std::int32_t N, CVec X1, CVec Y1, CVec X2, CVec Y2, double& dot1, double& dot2) {
    double s1 = 0.0;
    double s2 = 0.0;
    // Both sums start at 0, so N <= 0 returns 0 in dot1 and dot2.
    if (N > 0) {
        const double* a = X1.data();
        const double* b = Y1.data();
        const double* c = X2.data();
        const double* d = Y2.data();
        const std::int32_t m = N % 5;
        for (std::int32_t i = 0; i < m; ++i) {
            s1 = s1 + a[i] * b[i];
            s2 = s2 + c[i] * d[i];
        }
        for (std::int32_t i = m; i < N; i += 5) {
            s1 = s1 + a[i] * b[i] + a[i + 1] * b[i + 1] + a[i + 2] * b[i + 2] +
                 a[i + 3] * b[i + 3] + a[i + 4] * b[i + 4];
            s2 = s2 + c[i] * d[i] + c[i + 1] * d[i + 1] + c[i + 2] * d[i + 2] +
                 c[i + 3] * d[i + 3] + c[i + 4] * d[i + 4];
        }
    }
    dot1 = s1;
    dot2 = s2;
}

void daxpy(std::int32_t N, double a, CVec X, int incx, Vec Y, int incy) {
    // With a = 0, Y is left untouched and X is never read.
    if (N <= 0 || a == 0.0) return;
    if (incx == 1 && incy == 1) {
        for (std::int32_t i = 0; i < N; ++i) Y[i] = Y[i] + a * X[i];
        return;
    }
    std::int64_t ix = static_cast<std::int64_t>(start_of(N, incx));
    std::int64_t iy = static_cast<std::int64_t>(start_of(N, incy));
    for (std::int32_t i = 0; i < N; ++i, ix += incx, iy += incy)
        Y[static_cast<std::size_t>(iy)] += a * X[static_cast<std::size_t>(ix)];
}

void vfill(std::int32_t N, Vec V, double value) {
    for (std::int32_t i = 0; i < N; ++i) V[i] = value;
}

void ivfill(std::int32_t N, std::span<std::int32_t> IV, std::int32_t value) {
    for (std::int32_t i = 0; i < N; ++i) IV[i] = value;
}

void vevmw(std::int32_t N, Vec V, CVec W) {
    for (std::int32_t i = 0; i < N; ++i) V[i] = V[i] - W[i];
}

void vevpw(std::int32_t N, Vec V, CVec W) {
    for (std::int32_t i = 0; i < N; ++i) V[i] = V[i] + W[i];
}

void wevmw(std::int32_t N, CVec V, Vec W) {
    for (std::int32_t i = 0; i < N; ++i) W[i] = V[i] - W[i];
}

void sum3(std::int32_t N, double C1, CVec X1, double C2, CVec X2, double C3, Vec X3) {
    if (N <= 0) return;
    const double* x1 = X1.data();
    const double* x2 = X2.data();
    double* x3 = X3.data();
    // With C3 exactly 0, X3 is written without being read, so earlier contents such as NaN cannot
    // reach the result.
    if (C3 == 0.0) {
        for (std::int32_t i = 0; i < N; ++i) x3[i] = C1 * x1[i] + C2 * x2[i];
    } else {
        for (std::int32_t i = 0; i < N; ++i) x3[i] = C1 * x1[i] + C2 * x2[i] + C3 * x3[i];
    }
}

void pfsor(const Itcom& s, const Csr& m, Vec U, Vec RHS) {
    const std::int32_t N = m.N;
    const Rows r(m);
    const double omega = s.OMEGA;
    const double omm1 = omega - 1.0;
    double* u = U.data();
    double* rhs = RHS.data();
    if (s.ISYM != 0) {
        for (std::int32_t i = 0; i < N; ++i) {
            double sum = 0.0;
            for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum += r.a[k] * u[r.ja[k] - 1];
            // The diagonal is an implicit 1, so the update is U(i) = OMEGA (RHS(i) - sum) + (1 -
            // OMEGA) U(i). Entries j < i already hold this sweep's values.
            u[i] = omega * (rhs[i] - sum) - omm1 * u[i];
        }
        return;
    }
    // The row's sum is formed apart from RHS(i), which the previous rows have just
    // changed: the chain from one row to the next is then only the update of U(i).
    for (std::int32_t i = 0; i < N; ++i) {
        const std::int32_t b = r.b(i);
        const std::int32_t e = r.e(i);
        double sum = 0.0;
        for (std::int32_t k = b; k < e; ++k) sum += r.a[k] * u[r.ja[k] - 1];
        const double ui = omega * (rhs[i] - sum) - omm1 * u[i];
        u[i] = ui;
        // Each stored entry's transposed effect of the new U(i) is subtracted from RHS(j), so a
        // later row j sees it. RHS is overwritten and must be scratch.
        for (std::int32_t k = b; k < e; ++k) rhs[r.ja[k] - 1] -= r.a[k] * ui;
    }
}

void pbsor(const Itcom& s, const Csr& m, Vec U, Vec RHS) {
    const std::int32_t N = m.N;
    const Rows r(m);
    const double omega = s.OMEGA;
    const double omm1 = omega - 1.0;
    double* u = U.data();
    double* rhs = RHS.data();
    if (s.ISYM == 0) {
        // With ISYM = 0, every transposed effect is first subtracted from RHS using U before any
        // update. The backward sweep then adds the row sums of the stored entries.
        for (std::int32_t i = 0; i < N; ++i) {
            const double ui = u[i];
            for (std::int32_t k = r.b(i); k < r.e(i); ++k) rhs[r.ja[k] - 1] -= ui * r.a[k];
        }
    }
    for (std::int32_t i = N - 1; i >= 0; --i) {
        double sum = 0.0;
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum += r.a[k] * u[r.ja[k] - 1];
        u[i] = omega * (rhs[i] - sum) - omm1 * u[i];
    }
}

void pjac(const Itcom& s, const Csr& m, CVec U, Vec RHS) {
    const std::int32_t N = m.N;
    const Rows r(m);
    const double* u = U.data();
    double* rhs = RHS.data();
    if (s.ISYM != 0) {
        // Full storage: each row subtracts its own stored entries times U.
        for (std::int32_t i = 0; i < N; ++i) {
            double sum = rhs[i];
            for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum -= r.a[k] * u[r.ja[k] - 1];
            rhs[i] = sum;
        }
        return;
    }
    for (std::int32_t i = 0; i < N; ++i) {
        // Each stored entry acts twice: on row i through U(j), and on row j through U(i). rhs[i]
        // collects the earlier rows' scatters before its own sum is written.
        const double ui = u[i];
        double sum = rhs[i];
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) {
            const std::int32_t j = r.ja[k] - 1;
            rhs[j] -= r.a[k] * ui;
            sum -= r.a[k] * u[j];
        }
        rhs[i] = sum;
    }
}

double pvtbv(const Itcom& s, const Csr& m, CVec V) {
    const std::int32_t N = m.N;
    const Rows r(m);
    double total = 0.0;
    for (std::int32_t i = 0; i < N; ++i) {
        double sum = 0.0;
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum -= r.a[k] * V[r.ja[k] - 1];
        total += V[i] * sum;
    }
    // The total is doubled because each stored entry stands for two. Example: one entry b12 = 0.5
    // and V = (1, 2) give 1 × (-1) = -1, doubled to -2, which equals -(0.5·1·2 + 0.5·2·1).
    return s.ISYM == 0 ? 2.0 * total : total;
}

double pbeta(const Itcom& s, const Csr& m, CVec V, Vec W1, Vec W2) {
    const std::int32_t N = m.N;
    const Rows r(m);
    if (N <= 0) return 0.0;
    // Full storage returns the sum of squares of the row products (BV)_i.
    if (s.ISYM == 0) {
        double total = 0.0;
        for (std::int32_t i = 0; i < N; ++i) {
            double sum = 0.0;
            for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum += r.a[k] * V[r.ja[k] - 1];
            total += sum * sum;
        }
        return total;
    }
    // W1 starts as V and is overwritten row by row. In the rows loop, entries j > i still read V,
    // while j < i read the upper sums already stored for earlier rows.
    dcopy(N, V, W1);
    {
        double sum = 0.0;
        for (std::int32_t k = r.b(0); k < r.e(0); ++k) sum -= r.a[k] * W1[r.ja[k] - 1];
        W1[0] = sum;
        W2[0] = 0.0;
    }
    for (std::int32_t i = 1; i < N - 1; ++i) {
        double upper = 0.0;
        double lower = 0.0;
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) {
            const std::int32_t j = r.ja[k] - 1;
            if (j > i)
                upper -= r.a[k] * W1[j];
            else
                lower -= r.a[k] * W1[j];
        }
        W1[i] = upper;
        W2[i] = lower;
    }
    // The last row only feeds W2. With N = 1, only row 0 runs, W2(0) = 0 and the result is 0.
    if (N > 1) {
        double sum = 0.0;
        for (std::int32_t k = r.b(N - 1); k < r.e(N - 1); ++k) sum -= r.a[k] * W1[r.ja[k] - 1];
        W2[N - 1] = sum;
    }
    return ddot(N, V, W2);
}

void pmult(const Itcom& s, const Csr& m, CVec U, Vec W) {
    const std::int32_t N = m.N;
    const Rows r(m);
    if (N <= 0) return;
    if (s.ISYM != 0) {
        for (std::int32_t i = 0; i < N; ++i) {
            double sum = 0.0;
            for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum += r.a[k] * U[r.ja[k] - 1];
            W[i] = sum;
        }
        return;
    }
    // W must start at zero, because the scatters below add into rows that have not been reached
    // yet.
    vfill(N, W, 0.0);
    for (std::int32_t i = 0; i < N; ++i) {
        const double ui = U[i];
        // W(i) is read before this row's scatter. As a result, a stored diagonal entry is counted
        // once, through sum, and not again through the scatter.
        const double start = W[i];
        double sum = 0.0;
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) {
            const std::int32_t j = r.ja[k] - 1;
            W[j] += ui * r.a[k];
            sum += r.a[k] * U[j];
        }
        W[i] = start + sum;
    }
}

namespace {

// Forward sweep shared by pfsor1 and pssor1; returns the sum of squared changes.
double forward_sweep(const Itcom& s, const Csr& m, Vec U, Vec R, double* fr, double* br) {
    const std::int32_t N = m.N;
    const Rows r(m);
    const double omega = s.OMEGA;
    const double omm1 = omega - 1.0;
    double change = 0.0;
    for (std::int32_t i = 0; i < N; ++i) {
        const std::int32_t b = r.b(i);
        const std::int32_t e = r.e(i);
        double sum = R[i];
        for (std::int32_t k = b; k < e; ++k) sum -= r.a[k] * U[r.ja[k] - 1];
        const double old = U[i];
        // Same update as pfsor, except that the sum starts from R(i) and the change from the old
        // U(i) is tracked.
        const double now = omega * sum - omm1 * old;
        if (s.ISYM == 0)
            for (std::int32_t k = b; k < e; ++k) R[r.ja[k] - 1] -= r.a[k] * now;
        // The two recording vectors are optional; pfsor1 passes null for both.
        if (br != nullptr) br[i] = old;
        if (fr != nullptr) fr[i] = now - old;
        change += (now - old) * (now - old);
        U[i] = now;
    }
    return change;
}

}  // namespace

double pfsor1(const Itcom& s, const Csr& m, Vec U, Vec R) {
    // Two-norm of the change: changes of 3 and 4 give 5.
    return std::sqrt(forward_sweep(s, m, U, R, nullptr, nullptr));
}

void pssor1(const Itcom& s, const Csr& m, Vec U, Vec R, Vec FR, Vec BR) {
    const std::int32_t N = m.N;
    if (N <= 0) return;
    // FR gets the forward changes, and BR gets U as it was before the forward sweep.
    forward_sweep(s, m, U, R, FR.data(), BR.data());
    const Rows r(m);
    const double omega = s.OMEGA;
    const double omm1 = omega - 1.0;
    for (std::int32_t i = N - 1; i >= 0; --i) {
        double sum = R[i];
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum -= r.a[k] * U[r.ja[k] - 1];
        U[i] = omega * sum - omm1 * U[i];
        // BR becomes the final U minus U before the forward sweep, which is the total change of
        // the sweep.
        BR[i] = U[i] - BR[i];
    }
}

void prsred(const Itcom&, std::int32_t /*NB*/, std::int32_t NRED, const Csr& m, CVec UB, Vec VR) {
    const Rows r(m);
    for (std::int32_t i = 0; i < NRED; ++i) {
        double sum = 0.0;
        // Black columns are numbered from NRED + 1 in 1-based JA, so JA - 1 - NRED indexes UB. For
        // example, NRED = 3 and JA = 5 read UB(1). Every entry of a red row is read as a black
        // column.
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum += r.a[k] * UB[r.ja[k] - 1 - NRED];
        VR[i] -= sum;
    }
}

void prsblk(const Itcom& s, std::int32_t NB, std::int32_t NRED, const Csr& m, CVec UR, Vec VB) {
    const Rows r(m);
    if (s.ISYM == 0) {
        // With ISYM = 0, only the red rows are walked, and each entry's transpose is applied to
        // the black row it names.
        for (std::int32_t i = 0; i < NRED; ++i)
            for (std::int32_t k = r.b(i); k < r.e(i); ++k) VB[r.ja[k] - 1 - NRED] -= r.a[k] * UR[i];
        return;
    }
    // With full storage, the black rows NRED..NRED+NB-1 are walked; their red columns index UR
    // directly, and VB is indexed from 0.
    for (std::int32_t i = NRED; i < NRED + NB; ++i) {
        double sum = 0.0;
        for (std::int32_t k = r.b(i); k < r.e(i); ++k) sum += r.a[k] * UR[r.ja[k] - 1];
        VB[i - NRED] -= sum;
    }
}

}  // namespace eyewall::itpack
