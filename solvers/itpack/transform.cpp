/*
 * Checks, scales, trims and reorders a linear system held in 1-based compressed rows, in place,
 * around an iterative solve. check_csr validates the index arrays and check_system then validates
 * the values. scal and unscal must be used as a pair, because unscal reads the scale factors and
 * shifted row starts that scal leaves in A and IA. sbelm turns rows dominated by their diagonal
 * into identity rows. prbndx computes a red-black permutation P, which permat applies to the
 * matrix (using bisrch and qsrt) and pervec applies to vectors. Routine failures print a fatal
 * block when LEVEL >= 0 and return a code; the checks throw InputError.
 */
#include "solvers/itpack/transform.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "solvers/itpack/fields.hpp"

namespace eyewall::itpack {

namespace {

// 1-based access to a span.
template <class T>
T& at(std::span<T> s, std::int64_t i) {
    // Index i maps to s[i - 1], so callers pass i >= 1 and keep the 1-based numbering of IA, JA
    // and the vectors everywhere else; operator[] does no bounds check.
    return s[static_cast<std::size_t>(i - 1)];
}

}  // namespace

// Validates only the index structure, in an order where each step makes the next one's reads fit
// the arrays: length of IA, its start, its monotonicity, then the stored entries.
void check_csr(const Csr& m, const char* method) {
    const std::int32_t N = m.N;
    const std::string who = std::string(method) + ": ";
    // N = 0 is still checked and passes with IA = {1} and no entries.
    if (N < 0) return;  // the methods report N <= 0 themselves
    if (m.IA.size() < static_cast<std::size_t>(N) + 1)
        throw InputError(who + "row-start array shorter than N + 1");
    if (m.IA[0] != 1) throw InputError(who + "row-start array does not begin at 1");
    for (std::int32_t i = 0; i < N; ++i)
        if (m.IA[static_cast<std::size_t>(i) + 1] < m.IA[static_cast<std::size_t>(i)])
            throw InputError(who + "row starts decrease at row " + std::to_string(i + 1));
    // Example: IA = {1, 3, 4} with N = 2 gives nz = 3. Because IA starts at 1 and never decreases,
    // nz is never negative, so the size_t casts below are exact.
    const std::int64_t nz = m.IA[static_cast<std::size_t>(N)] - 1;
    if (static_cast<std::size_t>(nz) > m.JA.size() || static_cast<std::size_t>(nz) > m.A.size())
        throw InputError(who + "matrix arrays shorter than the stored entries");
    // Only the first nz column indexes are checked; slots past IA(N+1) - 1 are never read by the
    // routines.
    for (std::int64_t k = 0; k < nz; ++k) {
        const std::int32_t j = m.JA[static_cast<std::size_t>(k)];
        if (j < 1 || j > N)
            throw InputError(who + "column index " + std::to_string(j) + " outside 1.." +
                             std::to_string(N));
    }
}

namespace {

std::string value_text(double v) {
    return std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf");
}

std::string entry_text(std::int32_t i, std::int32_t j) {
    return "(" + std::to_string(i) + ", " + std::to_string(j) + ")";
}

}  // namespace

// Walks rows through IA and JA without bounds checks, so it relies on check_csr having passed.
void check_system(const Csr& m, int ISYM, std::span<const double> RHS, std::span<const double> U,
                  const char* method) {
    const std::int32_t N = m.N;
    if (N <= 0) return;  // the methods report N <= 0 themselves
    const std::string who = std::string(method) + ": ";
    // last_row[j] = the latest row found holding column j.
    std::vector<std::int32_t> last_row(static_cast<std::size_t>(N) + 1, 0);
    for (std::int32_t i = 1; i <= N; ++i) {
        for (std::int32_t k = at(m.IA, i); k < at(m.IA, i + 1); ++k) {
            const std::int32_t j = at(m.JA, k);
            const double a = at(m.A, k);
            if (!std::isfinite(a))
                throw InputError(who + "matrix entry " + entry_text(i, j) + " is " + value_text(a));
            if (ISYM == 0 && j < i)
                throw InputError(who + "row " + std::to_string(i) + " holds column " +
                                 std::to_string(j) +
                                 " left of the diagonal, but symmetric storage (IPARM(5) = 0) "
                                 "keeps only the upper triangle");
            std::int32_t& seen = last_row[static_cast<std::size_t>(j)];
            if (seen == i)
                throw InputError(who + "row " + std::to_string(i) + " holds column " +
                                 std::to_string(j) + " twice");
            seen = i;
        }
    }
    for (std::int32_t i = 1; i <= N; ++i) {
        if (!std::isfinite(RHS[static_cast<std::size_t>(i - 1)]))
            throw InputError(who + "right-hand side entry " + std::to_string(i) + " is " +
                             value_text(RHS[static_cast<std::size_t>(i - 1)]));
        if (!std::isfinite(U[static_cast<std::size_t>(i - 1)]))
            throw InputError(who + "start value " + std::to_string(i) + " is " +
                             value_text(U[static_cast<std::size_t>(i - 1)]));
    }
}

// A first pass checks every diagonal and fills D, RHS and U. A second pass compacts out the
// diagonals, and a third divides each off-diagonal by D(i) D(j). An error return from the first
// pass leaves the rows before the failing one already scaled in RHS, U and D.
int scal(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<double> D, int LEVEL,
         std::ostream& out) {
    const std::int32_t N = m.N;
    auto IA = m.IA;
    auto JA = m.JA;
    auto A = m.A;
    for (std::int32_t ii = 1; ii <= N; ++ii) {
        std::int32_t found = 0;
        for (std::int32_t k = at(IA, ii); k < at(IA, ii + 1); ++k)
            if (at(JA, k) == ii) {
                found = k;
                break;
            }
        if (found == 0) {
            if (LEVEL >= 0)
                fatal_block(out, in_routine("SCAL    "),
                            {"    NO DIAGONAL ENTRY IN ROW" + fI(ii, 10)});
            return 402;
        }
        const double a = at(A, found);
        if (a <= 0.0) {
            if (LEVEL >= 0)
                fatal_block(out, in_routine("SCAL    "),
                            {"    DIAGONAL ENTRY IN ROW " + fI(ii, 10) +
                             (a < 0.0 ? " NEGATIVE" : " IS ZERO")});
            return 401;
        }
        // a is known positive here, so di = sqrt(a_ii); for example a_ii = 4 gives di = 2, RHS(i)
        // halved and U(i) doubled.
        const double di = std::sqrt(std::fabs(a));
        at(RHS, ii) /= di;
        at(U, ii) *= di;
        at(D, ii) = di;
    }
    // Drop the diagonals: walking backwards from the last row, every entry moves up by
    // N - ii + 1 slots before its row's diagonal and by N - ii after it.
    for (std::int32_t ii = N; ii >= 1; --ii) {
        const std::int32_t first = at(IA, ii);
        const std::int32_t last = at(IA, ii + 1) - 1;
        std::int32_t diag = 0;
        for (std::int32_t k = first; k <= last; ++k)
            if (at(JA, k) == ii) {
                diag = k;
                break;
            }
        for (std::int32_t k = last; k >= first; --k) {
            if (k == diag) continue;
            const std::int32_t shift = k < diag ? N - ii + 1 : N - ii;
            at(JA, k + shift) = at(JA, k);
            at(A, k + shift) = at(A, k);
        }
    }
    // IA(N+1) stays nz + 1, since N diagonals left and N factor slots were added. Every new row
    // start is at least N + 1, so A(1..N) no longer overlaps any row.
    for (std::int32_t ii = 1; ii <= N; ++ii) at(IA, ii) += N - ii + 1;
    for (std::int32_t ii = 1; ii <= N; ++ii) {
        const double di = at(D, ii);
        for (std::int32_t k = at(IA, ii); k < at(IA, ii + 1); ++k)
            at(A, k) = at(A, k) / (di * at(D, at(JA, k)));
        at(A, ii) = di;
    }
    return 0;
}

// Reads the factors back from A(1..N) into D before the loop below overwrites A(1) and onward. It
// then restores a_ij = a'_ij D(i) D(j) and moves each row down by N - i slots behind a rebuilt
// diagonal a_ii = D(i)^2. Each row comes back with its diagonal first, whatever position the
// diagonal had before scal.
void unscal(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<double> D) {
    const std::int32_t N = m.N;
    auto IA = m.IA;
    auto JA = m.JA;
    auto A = m.A;
    for (std::int32_t i = 1; i <= N; ++i) {
        const double di = at(A, i);
        at(U, i) /= di;
        at(RHS, i) *= di;
        at(D, i) = di;
    }
    for (std::int32_t i = 1; i <= N; ++i)
        for (std::int32_t k = at(IA, i); k < at(IA, i + 1); ++k)
            at(A, k) = at(A, k) * at(D, i) * at(D, at(JA, k));
    // Ascending order is required: destinations lie below sources, and IA(i+1) still holds the
    // shifted start when row i reads it, because it is rewritten only on the next iteration.
    for (std::int32_t i = 1; i <= N; ++i) {
        const std::int32_t inew = at(IA, i) - (N - i + 1);
        const std::int32_t first = at(IA, i);
        const std::int32_t last = at(IA, i + 1) - 1;
        at(A, inew) = at(D, i) * at(D, i);
        at(JA, inew) = i;
        // For the last row the shift N - i is 0, so its entries already sit where they belong.
        if (i < N)
            for (std::int32_t k = first; k <= last; ++k) {
                at(A, inew + 1 + (k - first)) = at(A, k);
                at(JA, inew + 1 + (k - first)) = at(JA, k);
            }
        at(IA, i) = inew;
    }
}

namespace {

// Shared by rows with no diagonal and rows with no entries at all; both return 102.
int sbelm_no_diagonal(std::int32_t ii, int LEVEL, std::ostream& out) {
    if (LEVEL >= 0)
        fatal_block(out, in_routine("SBELM   "), {"    NO DIAGONAL ENTRY IN ROW  " + fI(ii, 10)});
    return 102;
}

// RW(i): the largest off-diagonal magnitude of row i (and of column i unless symmetric).
// Returns the first row without entries, or 0.
std::int32_t sbelm_off_diagonal_max(const Csr& m, std::span<double> RW, int ISYM) {
    // RW must be zeroed by the caller. With ISYM 0 only the upper triangle is stored, so a stored
    // a_ij also stands for a_ji and counts toward column j's maximum too.
    const std::int32_t N = m.N;
    auto IA = m.IA;
    auto JA = m.JA;
    auto A = m.A;
    for (std::int32_t ii = 1; ii <= N; ++ii) {
        if (at(IA, ii) >= at(IA, ii + 1)) return ii;
        for (std::int32_t k = at(IA, ii); k < at(IA, ii + 1); ++k) {
            const std::int32_t j = at(JA, k);
            if (j == ii) continue;
            const double a = std::fabs(at(A, k));
            at(RW, ii) = std::max(at(RW, ii), a);
            if (ISYM == 0) at(RW, j) = std::max(at(RW, j), a);
        }
    }
    return 0;
}

// Marks (in IW) the rows whose diagonal dominates by more than 1/TOL and scales them to a
// unit diagonal.  Returns an error code, or -1 when no row was marked.
int sbelm_mark_rows(const Csr& m, std::span<double> RHS, std::span<std::int32_t> IW,
                    std::span<double> RW, double TOL, int LEVEL, std::ostream& out) {
    // Rows are tested in order and an error stops the walk, leaving earlier marked rows already
    // scaled.
    const std::int32_t N = m.N;
    auto IA = m.IA;
    auto JA = m.JA;
    auto A = m.A;
    bool any = false;
    for (std::int32_t ii = 1; ii <= N; ++ii) {
        std::int32_t diag = 0;
        for (std::int32_t k = at(IA, ii); k < at(IA, ii + 1); ++k)
            if (at(JA, k) == ii) {
                diag = k;
                break;
            }
        if (diag == 0) return sbelm_no_diagonal(ii, LEVEL, out);
        const double di = at(A, diag);
        if (!(di > 0.0)) {
            if (LEVEL >= 0)
                fatal_block(out, in_routine("SBELM   "),
                            {"    DIAGONAL ELEMENT" + fI(ii, 10) + " NOT POSITIVE  ",
                             "    CURRENT VALUE = " + fD(di, 15, 8)});
            return 101;
        }
        const double rw = at(RW, ii);
        // A row is marked when off-diagonal max / diagonal <= TOL, for example rw = 1, di = 2000,
        // TOL = 1e-3 gives 5e-4. A row with no off-diagonal compares 1 / di instead.
        const bool mark = rw != 0.0 ? rw / di <= TOL : 1.0 / di <= TOL;
        if (mark) {
            any = true;
            // Any nonzero IW entry is a mark. RW(ii) keeps the diagonal and RHS(ii) becomes the
            // fixed value of u_ii for the identity row.
            at(IW, ii) = ii;
            at(RW, ii) = di;
            at(A, diag) = 1.0;
            at(RHS, ii) /= di;
        }
    }
    return any ? 0 : -1;
}

// Moves the couplings with the marked rows to the right-hand side.
void sbelm_eliminate(const Csr& m, std::span<double> RHS, std::span<const std::int32_t> IW,
                     int ISYM) {
    // Needs the marked rows' RHS already divided by their diagonal, as sbelm_mark_rows leaves it.
    // Zeroed couplings stay stored in the arrays.
    const std::int32_t N = m.N;
    auto IA = m.IA;
    auto JA = m.JA;
    auto A = m.A;
    for (std::int32_t ii = 1; ii <= N; ++ii) {
        for (std::int32_t k = at(IA, ii); k < at(IA, ii + 1); ++k) {
            const std::int32_t j = at(JA, k);
            if (j == ii) continue;
            if (at(IW, ii) != 0) {
                // In symmetric storage the stored a_ij of a marked row i is also a_ji of an
                // unmarked row j. Its contribution a_ji u_i therefore moves to row j's right-hand
                // side.
                if (ISYM == 0 && at(IW, j) == 0) at(RHS, j) -= at(A, k) * at(RHS, ii);
                at(A, k) = 0.0;
            } else if (at(IW, j) != 0) {
                at(RHS, ii) -= at(A, k) * at(RHS, j);
                at(A, k) = 0.0;
            }
        }
    }
}

}  // namespace

int sbelm(const Csr& m, std::span<double> RHS, std::span<std::int32_t> IW, std::span<double> RW,
          double TOL, int ISYM, int LEVEL, std::ostream& out) {
    const std::int32_t N = m.N;
    // IW and RW are cleared here because both the maximum search and the marks depend on starting
    // from zeros.
    if (N < 1) return 0;
    for (std::int32_t i = 1; i <= N; ++i) {
        at(IW, i) = 0;
        at(RW, i) = 0.0;
    }
    if (const std::int32_t empty = sbelm_off_diagonal_max(m, RW, ISYM); empty != 0)
        return sbelm_no_diagonal(empty, LEVEL, out);
    const int marked = sbelm_mark_rows(m, RHS, IW, RW, TOL, LEVEL, out);
    // -1 (nothing marked) is success with no elimination needed; a positive code is a diagonal
    // error.
    if (marked != 0) return marked < 0 ? 0 : marked;
    sbelm_eliminate(m, RHS, IW, ISYM);
    return 0;
}

namespace {

// The first row from `from` on that has no label yet, or 0.
std::int32_t prbndx_next_unlabelled(std::span<const std::int32_t> P, std::int32_t N,
                                    std::int32_t from) {
    for (std::int32_t i = from; i <= N; ++i)
        if (at(P, i) == 0) return i;
    return std::int32_t{0};
}

// Relabels the tree with the larger of two labels by the smaller one (colours flipped when
// asked).
void prbndx_merge(std::span<std::int32_t> P, std::int32_t N, std::int32_t a, std::int32_t b,
                  bool flip) {
    // Labels are signed: the sign is the colour and the magnitude names the tree, equal to the row
    // it started from. Each row's label magnitude never exceeds its own index, because a tree only
    // takes rows that were unlabelled when it started, which are all rows at or after its start.
    // The scan can therefore begin at oldtyp.
    const std::int32_t newtyp = std::min(std::abs(a), std::abs(b));
    const std::int32_t oldtyp = std::max(std::abs(a), std::abs(b));
    for (std::int32_t l = oldtyp; l <= N; ++l) {
        const std::int32_t p = at(P, l);
        if (std::abs(p) != oldtyp) continue;
        // With flip the relabelled tree's colours are reversed, so the two merged trees agree on
        // the colours across the coupling just found.
        const std::int32_t sign = (p > 0) != flip ? 1 : -1;
        at(P, l) = sign * newtyp;
    }
}

// Colours the connected part from row `first` (already labelled) breadth first, with IP as
// the queue.  Returns 201 when two neighbours would need the same colour, else 0.
int prbndx_colour_tree(const Csr& m, std::int32_t first, std::span<std::int32_t> P,
                       std::span<std::int32_t> IP, int LEVEL, std::ostream& out) {
    const std::int32_t N = m.N;
    auto IA = m.IA;
    auto JA = m.JA;
    // IP serves as a FIFO queue. Rows are labelled when enqueued, so each row enters once and tail
    // never exceeds N.
    std::int32_t head = 1;
    std::int32_t tail = 1;
    at(IP, 1) = first;
    while (head <= tail) {
        const std::int32_t k = at(IP, head++);
        std::int32_t curtyp = at(P, k);
        std::int32_t nxttyp = -curtyp;
        for (std::int32_t e = at(IA, k); e < at(IA, k + 1); ++e) {
            const std::int32_t j = at(JA, e);
            if (j == k) continue;
            const std::int32_t jtyp = at(P, j);
            // j already holds the opposite colour in the same tree, so this coupling is
            // consistent.
            if (jtyp == nxttyp) continue;
            if (jtyp == 0) {
                at(IP, ++tail) = j;
                at(P, j) = nxttyp;
                continue;
            }
            // Same label and same colour: k and j are coupled, so no two-colouring exists.
            if (jtyp == curtyp) {
                if (LEVEL >= 0)
                    fatal_block(out, in_routine("PRBNDX  "),
                                {"    RED-BLACK INDEXING NOT POSSIBLE"});
                return 201;
            }
            // Another tree touches this one: merge the two labels.
            prbndx_merge(P, N, jtyp, nxttyp, (jtyp > 0) != (nxttyp > 0));
            // k's own tree may have been the one relabelled or flipped, so its colour is read
            // again.
            curtyp = at(P, k);
            nxttyp = -curtyp;
        }
    }
    return 0;
}

}  // namespace

int prbndx(const Csr& m, std::int32_t& NBLACK, std::span<std::int32_t> P,
           std::span<std::int32_t> IP, int LEVEL, std::ostream& out) {
    const std::int32_t N = m.N;
    auto IA = m.IA;
    // P and IP are cleared here because 0 marks an unlabelled row and the loop stops when none is
    // left.
    for (std::int32_t i = 1; i <= N; ++i) at(P, i) = at(IP, i) = 0;
    if (N <= 0) {
        NBLACK = 0;
        return 0;
    }
    std::int32_t first = 1;
    while (first != 0) {
        at(P, first) = first;
        // A row holding at most one stored entry keeps its own positive label and is not walked.
        if (at(IA, first + 1) - at(IA, first) > 1) {
            if (const int e = prbndx_colour_tree(m, first, P, IP, LEVEL, out); e != 0) return e;
        }
        first = prbndx_next_unlabelled(P, N, first + 1);
    }
    std::int32_t front = 0;
    std::int32_t back = N + 1;
    for (std::int32_t i = 1; i <= N; ++i) {
        // Positive (red) rows take positions 1, 2, ... in row order; negative (black) rows take N,
        // N - 1, ... in row order. Example N = 4 with signs + - + - gives P = {1, 4, 2, 3}, IP =
        // {1, 3, 4, 2} and NBLACK = 2. IP ends as the inverse of P.
        const std::int32_t pos = at(P, i) >= 0 ? ++front : --back;
        at(P, i) = pos;
        at(IP, pos) = i;
    }
    NBLACK = N - front;
    return 0;
}

std::int32_t bisrch(std::int32_t N, std::span<const std::int32_t> K, std::int32_t L) {
    // The loop keeps K(jleft) <= L < K(jright), assuming K(1) <= L < K(N). Example: K = {1, 3, 5,
    // 7}, N = 4, L = 4 goes j = 2 (3 <= 4, jleft = 2), then j = 3 (5 > 4, jright = 3), and returns
    // 2.
    if (N == 2) return 1;
    std::int32_t jleft = 1;
    std::int32_t jright = N;
    std::int32_t j = (N + 1) / 2;
    while (jright - jleft > 1) {
        if (L >= at(K, j))
            jleft = j;
        else
            jright = j;
        j = (jleft + jright) / 2;
    }
    return jleft;
}

int permat(const Csr& m, std::span<const std::int32_t> P, std::span<std::int32_t> NEWIA, int ISYM,
           int LEVEL, std::ostream& out) {
    const std::int32_t N = m.N;
    auto IA = m.IA;
    auto JA = m.JA;
    auto A = m.A;
    if (N <= 0) return 0;
    // A stored (i, j) goes to (P(i), P(j)). With symmetric storage the pair is swapped so the
    // entry stays in the upper triangle.
    auto target = [&](std::int32_t i, std::int32_t j, std::int32_t& r, std::int32_t& c) {
        r = at(P, i);
        c = at(P, j);
        if (ISYM == 0 && r > c) std::swap(r, c);
    };
    for (std::int32_t r = 1; r <= N; ++r) at(NEWIA, r) = 0;
    for (std::int32_t i = 1; i <= N; ++i) {
        if (at(IA, i) >= at(IA, i + 1)) {
            if (LEVEL >= 0)
                fatal_block(out, in_routine("PERMAT  "),
                            {"    NO ENTRY IN ROW " + fI(i, 10) + " OF ORIGINAL MATRIX "});
            return 301;
        }
        for (std::int32_t k = at(IA, i); k < at(IA, i + 1); ++k) {
            std::int32_t r = 0;
            std::int32_t c = 0;
            target(i, at(JA, k), r, c);
            ++at(NEWIA, r);
            // Columns are at least 1, so a negative column marks an entry that has not reached its
            // new slot yet.
            at(JA, k) = -at(JA, k);
        }
    }
    std::int32_t start = 1;
    for (std::int32_t r = 1; r <= N; ++r) {
        const std::int32_t count = at(NEWIA, r);
        at(NEWIA, r) = start;
        start += count;
    }
    const std::int32_t nz = at(IA, N + 1) - 1;
    const std::span<const std::int32_t> ia_const(IA.data(), IA.size());
    for (std::int32_t k = 1; k <= nz; ++k) {
        if (at(JA, k) >= 0) continue;
        // Follow the cycle from slot k; slot k is left empty (column 0) until the entry
        // that belongs there arrives.
        std::int32_t row = bisrch(N + 1, ia_const, k);
        std::int32_t col = -at(JA, k);
        double val = at(A, k);
        at(JA, k) = 0;
        for (;;) {
            std::int32_t r = 0;
            std::int32_t c = 0;
            target(row, col, r, c);
            const std::int32_t pos = at(NEWIA, r)++;
            const std::int32_t jd = at(JA, pos);
            const double vd = at(A, pos);
            at(JA, pos) = c;
            at(A, pos) = val;
            // Every placed entry has a positive column and every slot is filled once. The only
            // nonnegative column met here is therefore the 0 left in slot k, which closes the
            // cycle.
            if (jd >= 0) break;
            row = bisrch(N + 1, ia_const, pos);
            col = -jd;
            val = vd;
        }
    }
    at(IA, 1) = 1;
    for (std::int32_t r = 1; r <= N; ++r) at(IA, r + 1) = at(NEWIA, r);
    for (std::int32_t r = 1; r <= N; ++r) {
        const std::int32_t first = at(IA, r);
        const std::int32_t len = at(IA, r + 1) - first;
        if (len <= 0) {
            if (LEVEL >= 0)
                fatal_block(out, in_routine("PRBNDX  "),
                            {"    NO ENTRY IN ROW " + fI(r, 10) + " OF PERMUTED MATRIX "});
            return 302;
        }
        if (len == 1) continue;
        int ier = 0;
        // Each row is sorted by column, with its values moving along.
        qsrt(len, JA.subspan(static_cast<std::size_t>(first - 1)),
             A.subspan(static_cast<std::size_t>(first - 1)), ier);
        if (ier != 0) {
            if (LEVEL >= 0)
                fatal_block(out, in_routine("QSRT   "),
                            {"    ERROR IN SORTING PERMUTED ROW " + fI(r, 12),
                             "    CALLED FROM ITPACK ROUTINE PRBNDX   "});
            return 303;
        }
    }
    return 0;
}

void pervec(std::int32_t N, std::span<double> V, std::span<std::int32_t> P) {
    // Cycle-following permutation. Each visited P entry is negated, so a cycle is walked once and
    // stops on meeting its start. The loop needs P to hold a permutation of 1..N with every entry
    // positive on entry. Example: P = {2, 3, 1}, V = {a, b, c} gives V = {c, a, b}.
    for (std::int32_t i = 1; i <= N; ++i) {
        if (at(P, i) < 0) continue;
        double carry = at(V, i);
        std::int32_t next = at(P, i);
        at(P, i) = -next;
        while (true) {
            const double displaced = at(V, next);
            at(V, next) = carry;
            carry = displaced;
            const std::int32_t after = at(P, next);
            if (after < 0) break;
            at(P, next) = -after;
            next = after;
        }
    }
    for (std::int32_t i = 1; i <= N; ++i) at(P, i) = -at(P, i);
}

namespace {

void qsrt_swap(std::span<std::int32_t> KEY, std::span<double> DATA, std::int32_t a,
               std::int32_t b) {
    std::swap(at(KEY, a), at(KEY, b));
    std::swap(at(DATA, a), at(DATA, b));
}

// Median-of-three partition of KEY(lft..rght); returns the pivot's final position.
std::int32_t qsrt_partition(std::span<std::int32_t> KEY, std::span<double> DATA,
                            std::int32_t lft, std::int32_t rght) {
    // The middle key moves to lft, and the three swaps order KEY(lft+1) <= KEY(lft) <= KEY(rght).
    // The outer two act as sentinels that stop both scans inside the segment, so segments must
    // hold more than three keys; callers pass only segments longer than nine.
    qsrt_swap(KEY, DATA, (lft + rght) / 2, lft);
    if (at(KEY, lft + 1) > at(KEY, rght)) qsrt_swap(KEY, DATA, lft + 1, rght);
    if (at(KEY, lft) > at(KEY, rght)) qsrt_swap(KEY, DATA, lft, rght);
    if (at(KEY, lft + 1) > at(KEY, lft)) qsrt_swap(KEY, DATA, lft + 1, lft);
    const std::int32_t pivot = at(KEY, lft);
    std::int32_t i = lft + 1;
    std::int32_t j = rght;
    for (;;) {
        do ++i;
        while (at(KEY, i) < pivot);
        do --j;
        while (at(KEY, j) > pivot);
        if (i >= j) break;
        qsrt_swap(KEY, DATA, i, j);
    }
    // Afterwards KEY(lft..j-1) <= pivot <= KEY(j+1..rght).
    qsrt_swap(KEY, DATA, lft, j);
    return j;
}

// Quicksort down to segments of at most nine keys (left for the insertion pass).
// Returns false when the segment stack overflows.
bool qsrt_segments(std::int32_t L, std::span<std::int32_t> KEY, std::span<double> DATA) {
    std::int32_t stack[30];
    std::int32_t top = 0;
    std::int32_t lft = 1;
    std::int32_t rght = L;
    for (;;) {
        const std::int32_t j = qsrt_partition(KEY, DATA, lft, rght);
        const std::int32_t left_len = j - lft;
        const std::int32_t right_len = rght - j;
        // The larger side is pushed and the smaller side is continued, which keeps the stack
        // shallow. top is always even, so the check before a push of two bounds keeps the pair
        // inside the 30 slots.
        if (left_len > 9 && right_len > 9) {
            if (top >= 30) return false;
            if (left_len > right_len) {
                stack[top++] = lft;
                stack[top++] = j - 1;
                lft = j + 1;
            } else {
                stack[top++] = j + 1;
                stack[top++] = rght;
                rght = j - 1;
            }
        } else if (left_len > 9) {
            rght = j - 1;
        } else if (right_len > 9) {
            lft = j + 1;
        } else {
            if (top == 0) return true;
            rght = stack[--top];
            lft = stack[--top];
        }
    }
}

// Straight insertion from the end, with the largest of the last nine keys as sentinel.
void qsrt_insertion(std::int32_t L, std::span<std::int32_t> KEY, std::span<double> DATA) {
    // Sentinel: the largest of the last nine keys goes to position L.
    std::int32_t big = L;
    // After partitioning, every key in one segment is at most every key of later segments, so the
    // overall largest key lies within the last nine positions. When L <= 9 the range is the whole
    // array. With it at L, the shifting loop below always stops by L.
    for (std::int32_t k = std::max(1, L - 8); k < L; ++k)
        if (at(KEY, k) > at(KEY, big)) big = k;
    if (big != L) qsrt_swap(KEY, DATA, big, L);
    for (std::int32_t i = L - 1; i >= 1; --i) {
        if (at(KEY, i) <= at(KEY, i + 1)) continue;
        const std::int32_t k = at(KEY, i);
        const double d = at(DATA, i);
        std::int32_t j = i + 1;
        while (at(KEY, j) < k) {
            at(KEY, j - 1) = at(KEY, j);
            at(DATA, j - 1) = at(DATA, j);
            ++j;
        }
        at(KEY, j - 1) = k;
        at(DATA, j - 1) = d;
    }
}

}  // namespace

void qsrt(std::int32_t L, std::span<std::int32_t> KEY, std::span<double> DATA, int& IER) {
    // L = 1 returns before IER is touched, so IER keeps whatever value the caller had.
    if (L == 1) return;
    if (L <= 0) {
        IER = 1;
        return;
    }
    IER = 0;
    // Up to nine keys go straight to the insertion pass.
    if (L > 9 && !qsrt_segments(L, KEY, DATA)) {
        IER = 1;
        return;
    }
    qsrt_insertion(L, KEY, DATA);
}

}  // namespace eyewall::itpack
