#include "solvers/itpack/ssor_step.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace eyewall::itpack::ssor_step {

namespace {

// The product of row i with x: ((0 + p0) + p1) + ... in the row's order.  Where the row
// starts at the neighbour just swept, (0 + p0) + p1 is formed as p0 + (p1 + 0), which is the
// same sum bit for bit (the only pair either form changes is a pair of zeros, and both give
// +0 for it): the neighbour's product then waits for one addition less.
inline double backward_sum(const Rows& r, std::int32_t i, const double* x, double xnext) {
    const std::int32_t b = r.ia[i] - 1;
    const std::int32_t e = r.ia[i + 1] - 1;
    if (e - b >= 2 && r.ja[b] - 1 == i + 1) {
        const double rest = r.a[b + 1] * x[r.ja[b + 1] - 1] + 0.0;
        double sum = r.a[b] * xnext + rest;
        // No other entry of the row is the neighbour.
        for (std::int32_t k = b + 2; k < e; ++k) sum += r.a[k] * x[r.ja[k] - 1];
        return sum;
    }
    double sum = 0.0;
    for (std::int32_t k = b; k < e; ++k) {
        // The neighbour just swept comes from the register, not back from memory.
        const std::int32_t j = r.ja[k] - 1;
        const double xj = j == i + 1 ? xnext : x[j];
        sum += r.a[k] * xj;
    }
    return sum;
}

// How many rows ahead of the one it sweeps the backward sweep on wide rows asks for a
// row's columns and values.  The sweep walks the stored half from its end to its start,
// row after row each read from its start to its end, which the processor's own look-ahead
// follows poorly: on rows of a hundred entries and more the sweep waits for memory more
// than for its chain.
constexpr std::int32_t kRowsAhead = 3;

// Wide: rows of eight entries and more on average (asked for ahead).
template <bool Unit, bool Wide>
void backward_rows(const Rows& r, double omega, const double* u, double* x, double* dl,
                   double* wk) {
    const double omm1 = omega - 1.0;
    double xnext = 0.0;  // x(i+1), the value the previous row has just formed
    for (std::int32_t i = r.n - 1; i >= 0; --i) {
        if (Wide && i >= kRowsAhead) {
            // Sixteen columns or eight values to a cache line of 64 bytes.  (A hint to the
            // processor, which changes no value.)
            const std::int32_t b = r.ia[i - kRowsAhead] - 1;
            const std::int32_t e = r.ia[i - kRowsAhead + 1] - 1;
            for (std::int32_t k = b; k < e; k += 16) __builtin_prefetch(r.ja + k);
            for (std::int32_t k = b; k < e; k += 8) __builtin_prefetch(r.a + k);
        }
        const double m = omm1 * x[i];
        const double sum = backward_sum(r, i, x, xnext);
        double xi = 0.0;
        if constexpr (Unit) {
            // m is 0 (of either sign), and then (wk - sum) - m is (wk - m) - sum bit for
            // bit: wk - m is formed before the row's sum is known.
            xi = (wk[i] - m) - sum;
        } else {
            xi = omega * (wk[i] - sum) - m;
        }
        x[i] = xi;
        xnext = xi;
        dl[i] = xi - u[i];
        wk[i] = 0.0;
    }
}

// How many rows ahead the backward sweep on narrow rows asks for what it will read and
// write: a dozen streams run down through memory at once, more than the processor's own
// look-ahead follows (some 8 to 12 % off the sweep on the 7-point Laplacians).
constexpr std::int32_t kNarrowAhead = 64;

// backward_rows on narrow rows with wk(i) formed from the stored half by columns just
// before its row: a chain of its own, beside the sweep's.
template <bool Unit>
void backward_column_rows(const Rows& r, double omega, const double* rhs, const double* u,
                          double* x, double* dl, double* wk) {
    const double omm1 = omega - 1.0;
    const std::int32_t* cstart = r.lower->start.data();
    const std::int32_t* crow = r.lower->row.data();
    const double* ca = r.lower->a.data();
    double xnext = 0.0;  // x(i+1), the value the previous row has just formed
    for (std::int32_t i = r.n - 1; i >= 0; --i) {
        if (i >= kNarrowAhead) {
            const std::int32_t f = i - kNarrowAhead;
            __builtin_prefetch(r.a + (r.ia[f] - 1));
            __builtin_prefetch(r.ja + (r.ia[f] - 1));
            __builtin_prefetch(ca + cstart[f]);
            __builtin_prefetch(crow + cstart[f]);
            if ((f & 7) == 0) {  // eight elements to a cache line
                __builtin_prefetch(rhs + f);
                __builtin_prefetch(u + f);
                __builtin_prefetch(x + f, 1);
                __builtin_prefetch(dl + f, 1);
                __builtin_prefetch(wk + f, 1);
            }
        }
        // wk(i): the rows above subtract their x in increasing order, as pass 3's scatter
        // would.
        double w = rhs[i];
        for (std::int32_t q = cstart[i]; q < cstart[i + 1]; ++q) w -= x[crow[q]] * ca[q];
        const double m = omm1 * x[i];
        const double sum = backward_sum(r, i, x, xnext);
        double xi = 0.0;
        if constexpr (Unit)
            xi = (w - m) - sum;
        else
            xi = omega * (w - sum) - m;
        x[i] = xi;
        xnext = xi;
        dl[i] = xi - u[i];
        wk[i] = 0.0;
    }
}

// ((s + p(k)) + p(k+1)) + ... over entries [k, e) of the stored half, products with x.
inline double add_products(const Rows& r, const double* x, double s, std::int32_t k,
                           std::int32_t e) {
    for (; k < e; ++k) s += r.a[k] * x[r.ja[k] - 1];
    return s;
}

// The backward sweep on wide rows with Rows::next.  Row i waits for x(i+1) only from its
// neighbour's entry on: its head, the entries before the neighbour's, reads only values
// already final, and is added up while the row before it in the sweep (row i + 1) adds up
// its tail, the two chains side by side.  Each row's sum is still ((0 + p0) + p1) + ...
// in the row's order.
template <bool Unit>
void backward_split(const Rows& r, double omega, const double* u, double* x, double* dl,
                    double* wk) {
    const double omm1 = omega - 1.0;
    double xnext = 0.0;  // x(i+1), the value the previous row has just formed
    std::int32_t at = r.next[r.n - 1];
    double head = add_products(r, x, 0.0, r.ia[r.n - 1] - 1, at);
    for (std::int32_t i = r.n - 1; i >= 0; --i) {
        const std::int32_t e = r.ia[i + 1] - 1;
        double sum = head;
        std::int32_t k = at;
        if (k < e) {
            sum += r.a[k] * xnext;
            ++k;
        }
        // Row i - 1's head, beside row i's tail.
        std::int32_t h = 0;
        std::int32_t he = 0;
        if (i > 0) {
            h = r.ia[i - 1] - 1;
            he = r.next[i - 1];
        }
        if (i >= kRowsAhead) {
            const std::int32_t pb = r.ia[i - kRowsAhead] - 1;
            const std::int32_t pe = r.ia[i - kRowsAhead + 1] - 1;
            for (std::int32_t p = pb; p < pe; p += 16) __builtin_prefetch(r.ja + p);
            for (std::int32_t p = pb; p < pe; p += 8) __builtin_prefetch(r.a + p);
        }
        double next_head = 0.0;
        const std::int32_t both = std::min(e - k, he - h);
        for (std::int32_t t = 0; t < both; ++t) {
            sum += r.a[k + t] * x[r.ja[k + t] - 1];
            next_head += r.a[h + t] * x[r.ja[h + t] - 1];
        }
        sum = add_products(r, x, sum, k + both, e);
        next_head = add_products(r, x, next_head, h + both, he);
        const double m = omm1 * x[i];
        double xi = 0.0;
        if constexpr (Unit)
            xi = (wk[i] - m) - sum;
        else
            xi = omega * (wk[i] - sum) - m;
        x[i] = xi;
        xnext = xi;
        dl[i] = xi - u[i];
        wk[i] = 0.0;
        head = next_head;
        at = he;
    }
}

// ((s + p(k)) + p(k+1)) + ... and ((t + q(k)) + q(k+1)) + ... over entries [k, e) of the
// stored half, p the products with x and q those with v, each entry read once for both.
inline void add_products(const Rows& r, const double* x, const double* v, double& s, double& t,
                         std::int32_t k, std::int32_t e) {
    for (; k < e; ++k) {
        const double a = r.a[k];
        const std::int32_t j = r.ja[k] - 1;
        s += a * x[j];
        t += a * v[j];
    }
}

// backward_split forming, beside its own row sums, the forward sweep's: row i's sum of
// its entries times dl as this sweep leaves it.  Every dl(j) of row i (j > i) is final once
// this sweep has finished row i + 1, so each entry's product with dl is added up where the
// entry is read for its product with x: the head of row i - 1 beside it, the tail of row i
// (from its neighbour, whose dl(i+1) was formed at the end of the row before) beside it.
// The forward sums are still ((0 + q0) + q1) + ... in the row's order, q = a dl, and go
// to fsum.  Four chains side by side: the forward sums do not wait for the backward chain
// beyond the neighbour's dl.
template <bool Unit>
void backward_split_ahead(const Rows& r, double omega, const double* u, double* x, double* dl,
                          double* wk, double* fsum) {
    const double omm1 = omega - 1.0;
    double xnext = 0.0;   // x(i+1), the value the previous row has just formed
    double dlnext = 0.0;  // and dl(i+1)
    std::int32_t at = r.next[r.n - 1];
    double head = 0.0;
    double fhead = 0.0;
    add_products(r, x, dl, head, fhead, r.ia[r.n - 1] - 1, at);
    for (std::int32_t i = r.n - 1; i >= 0; --i) {
        const std::int32_t e = r.ia[i + 1] - 1;
        double sum = head;
        double fs = fhead;
        std::int32_t k = at;
        if (k < e) {
            sum += r.a[k] * xnext;
            fs += r.a[k] * dlnext;
            ++k;
        }
        // Row i - 1's head, beside row i's tail.
        std::int32_t h = 0;
        std::int32_t he = 0;
        if (i > 0) {
            h = r.ia[i - 1] - 1;
            he = r.next[i - 1];
        }
        if (i >= kRowsAhead) {
            const std::int32_t pb = r.ia[i - kRowsAhead] - 1;
            const std::int32_t pe = r.ia[i - kRowsAhead + 1] - 1;
            for (std::int32_t p = pb; p < pe; p += 16) __builtin_prefetch(r.ja + p);
            for (std::int32_t p = pb; p < pe; p += 8) __builtin_prefetch(r.a + p);
        }
        double next_head = 0.0;
        double next_fhead = 0.0;
        const std::int32_t both = std::min(e - k, he - h);
        for (std::int32_t t = 0; t < both; ++t) {
            const double ak = r.a[k + t];
            const std::int32_t jk = r.ja[k + t] - 1;
            const double ah = r.a[h + t];
            const std::int32_t jh = r.ja[h + t] - 1;
            sum += ak * x[jk];
            fs += ak * dl[jk];
            next_head += ah * x[jh];
            next_fhead += ah * dl[jh];
        }
        add_products(r, x, dl, sum, fs, k + both, e);
        add_products(r, x, dl, next_head, next_fhead, h + both, he);
        const double m = omm1 * x[i];
        double xi = 0.0;
        if constexpr (Unit)
            xi = (wk[i] - m) - sum;
        else
            xi = omega * (wk[i] - sum) - m;
        x[i] = xi;
        xnext = xi;
        dlnext = xi - u[i];
        dl[i] = dlnext;
        wk[i] = 0.0;
        fsum[i] = fs;
        head = next_head;
        fhead = next_fhead;
        at = he;
    }
}

// The forward sweep's three sums, c.c, c.dl and d.d, each added row by row from the first
// (as ddot adds them), with row i's dl left as d - (swept dl): the end of every form of the
// sweep's row.
struct ForwardSums {
    double cc = 0.0;
    double cdl = 0.0;
    double dd = 0.0;
    [[gnu::always_inline]] void row(double* v, const double* c, std::int32_t i, double old,
                                    double vi) {
        const double diff = old - vi;
        v[i] = diff;
        cc = cc + c[i] * c[i];
        cdl = cdl + c[i] * diff;
        dd = dd + old * old;
    }
    void give(double& c_c, double& c_dl, double& d_d) const {
        c_c = cc;
        c_dl = cdl;
        d_d = dd;
    }
};

// Row i's new value from w(i) (wi), its sum and its old value.
template <bool Unit>
double forward_value(double omega, double omm1, double wi, double sum, double old) {
    if constexpr (Unit) {
        // m = (OMEGA - 1) old is 0 (of either sign), and then (w - sum) - m is
        // w + (-m - sum) bit for bit: the chain from w(i) to w(i+1) is one addition
        // shorter.
        const double m = omm1 * old;
        return wi + (-m - sum);
    } else {
        return omega * (wi - sum) - omm1 * old;
    }
}

// From this many entries on, a row's scatter in the forward sweep costs more in comparing
// each column with the neighbour's than w(i+1) read back after it adds to the chain.
constexpr std::int32_t kLongRow = 16;

// Row i of the forward sweep, the row's value going to vi: its sum of the entries right of
// the diagonal (dl there is not yet changed by this sweep, so the sum does not wait for
// the rows before), then its scatter into w.  Returns w(i+1), final once this row has
// scattered into it, which goes on to the next row in a register rather than back through
// memory.  Len > 0: a row of exactly Len entries, its columns and values held in registers
// between the sum and the scatter; Len 0: any row.
template <bool Unit, int Len>
double forward_row(const Rows& r, std::int32_t i, double omega, double omm1, double* v, double* w,
                   double wi, double old, double& vi) {
    const std::int32_t b = r.ia[i] - 1;
    if constexpr (Len > 0) {
        double wnext = i + 1 < r.n ? w[i + 1] : 0.0;
        std::array<std::int32_t, Len> j{};
        std::array<double, Len> a{};
        for (int k = 0; k < Len; ++k) {
            j[k] = r.ja[b + k] - 1;
            a[k] = r.a[b + k];
        }
        double sum = 0.0;
        for (int k = 0; k < Len; ++k) sum += a[k] * v[j[k]];
        const double x = forward_value<Unit>(omega, omm1, wi, sum, old);
        vi = x;
        if (j[0] == i + 1) {
            // The usual order: the next row's column first.
            wnext = w[j[0]] - a[0] * x;
            w[j[0]] = wnext;
            for (int k = 1; k < Len; ++k) w[j[k]] = w[j[k]] - a[k] * x;
            return wnext;
        }
        for (int k = 0; k < Len; ++k) {
            const double now = w[j[k]] - a[k] * x;
            w[j[k]] = now;
            if (j[k] == i + 1) wnext = now;
        }
        return wnext;
    } else {
        const std::int32_t e = r.ia[i + 1] - 1;
        double sum = 0.0;
        for (std::int32_t k = b; k < e; ++k) sum += r.a[k] * v[r.ja[k] - 1];
        const double x = forward_value<Unit>(omega, omm1, wi, sum, old);
        vi = x;
        if (e - b >= kLongRow) {
            // No entry is compared with the neighbour: w(i+1) is read back once the row
            // has scattered (changed by it or not, it is then final).
            for (std::int32_t k = b; k < e; ++k) {
                const std::int32_t j = r.ja[k] - 1;
                w[j] = w[j] - r.a[k] * x;
            }
            return i + 1 < r.n ? w[i + 1] : 0.0;
        }
        double wnext = i + 1 < r.n ? w[i + 1] : 0.0;
        for (std::int32_t k = b; k < e; ++k) {
            const std::int32_t j = r.ja[k] - 1;
            const double now = w[j] - r.a[k] * x;
            w[j] = now;
            if (j == i + 1) wnext = now;
        }
        return wnext;
    }
}

template <bool Unit>
void forward_rows(const Rows& r, double omega, const double* c, double* v, double* w, double& cc,
                  double& cdl, double& dd) {
    const double omm1 = omega - 1.0;
    ForwardSums sums;
    double wi = r.n > 0 ? w[0] : 0.0;  // w(i) as the sweep reaches row i
    for (std::int32_t i = 0; i < r.n; ++i) {
        const double old = v[i];
        double vi = 0.0;
        switch (r.ia[i + 1] - r.ia[i]) {
            case 2:
                wi = forward_row<Unit, 2>(r, i, omega, omm1, v, w, wi, old, vi);
                break;
            case 3:
                wi = forward_row<Unit, 3>(r, i, omega, omm1, v, w, wi, old, vi);
                break;
            case 4:
                wi = forward_row<Unit, 4>(r, i, omega, omm1, v, w, wi, old, vi);
                break;
            default:
                wi = forward_row<Unit, 0>(r, i, omega, omm1, v, w, wi, old, vi);
                break;
        }
        sums.row(v, c, i, old, vi);
    }
    sums.give(cc, cdl, dd);
}

// The forward sweep with its row sums formed by backward_split_ahead: each row only
// scatters, asking for the columns and values of the row a few rows on, and w(i+1) is read
// back once the row has scattered (changed by it or not, it is then final).
template <bool Unit>
void forward_scatter(const Rows& r, double omega, const double* c, const double* fsum, double* v,
                     double* w, double& cc, double& cdl, double& dd) {
    const double omm1 = omega - 1.0;
    ForwardSums sums;
    double wi = r.n > 0 ? w[0] : 0.0;  // w(i) as the sweep reaches row i
    for (std::int32_t i = 0; i < r.n; ++i) {
        const double old = v[i];
        const double vi = forward_value<Unit>(omega, omm1, wi, fsum[i], old);
        const std::int32_t e = r.ia[i + 1] - 1;
        if (i + kRowsAhead < r.n) {
            // As the backward sweep does, in the other direction (a hint only).
            const std::int32_t pb = r.ia[i + kRowsAhead] - 1;
            const std::int32_t pe = r.ia[i + kRowsAhead + 1] - 1;
            for (std::int32_t p = pb; p < pe; p += 16) __builtin_prefetch(r.ja + p);
            for (std::int32_t p = pb; p < pe; p += 8) __builtin_prefetch(r.a + p);
        }
        for (std::int32_t k = r.ia[i] - 1; k < e; ++k) {
            const std::int32_t j = r.ja[k] - 1;
            w[j] = w[j] - r.a[k] * vi;
        }
        wi = i + 1 < r.n ? w[i + 1] : 0.0;
        sums.row(v, c, i, old, vi);
    }
    sums.give(cc, cdl, dd);
}

// w(j) = w(j) - a(k) x over the entries of a row given as pieces (ColumnPieces), a at the
// row's first entry: each piece's entries k, k + 1, ... go to columns top, top - 1, ...,
// consecutive elements of w, with no column read from JA.  The compiler takes a piece's
// elements several at a time; each receives the same subtraction of the same product as
// entry by entry (the columns within a piece differ, and pieces follow one another in the
// row's order).  (Tried and not kept: the elements changed under a mask, eight or four at
// a time, whole pieces or the 64-byte blocks that hold them: the masked reads and writes
// and the work of forming the masks cost more than the entries one at a time.)
[[gnu::always_inline]] inline void scatter_pieces(const std::int32_t* code, const std::int32_t* end,
                                                  const double* a, double* w, double x) {
    for (; code != end; ++code) {
        const std::int32_t len = (*code & (kPieceLength - 1)) + 1;
        double* top = w + (*code >> kPieceShift);
        for (std::int32_t t = 0; t < len; ++t) top[-t] = top[-t] - a[t] * x;
        a += len;
    }
}

// forward_scatter by pieces.
template <bool Unit>
[[gnu::always_inline]] inline void forward_pieces_body(const Rows& r, double omega, const double* c,
                                                       const double* fsum, double* v, double* w,
                                                       double& cc, double& cdl, double& dd) {
    const double omm1 = omega - 1.0;
    const std::int32_t* first = r.pieces->row.data();
    const std::int32_t* code = r.pieces->code.data();
    ForwardSums sums;
    double wi = r.n > 0 ? w[0] : 0.0;  // w(i) as the sweep reaches row i
    for (std::int32_t i = 0; i < r.n; ++i) {
        const double old = v[i];
        const double vi = forward_value<Unit>(omega, omm1, wi, fsum[i], old);
        if (i + kRowsAhead < r.n) {
            const std::int32_t pb = r.ia[i + kRowsAhead] - 1;
            const std::int32_t pe = r.ia[i + kRowsAhead + 1] - 1;
            for (std::int32_t p = pb; p < pe; p += 8) __builtin_prefetch(r.a + p);
            for (std::int32_t p = first[i + kRowsAhead]; p < first[i + kRowsAhead + 1]; p += 16)
                __builtin_prefetch(code + p);
        }
        scatter_pieces(code + first[i], code + first[i + 1], r.a + (r.ia[i] - 1), w, vi);
        wi = i + 1 < r.n ? w[i + 1] : 0.0;
        sums.row(v, c, i, old, vi);
    }
    sums.give(cc, cdl, dd);
}

// Pass 3's coefficients, held apart from Update: the pass's stores through its vectors
// could otherwise change them for all the compiler knows, and be read again every row.
struct Coefficients {
    double t1, t2, t3, mt1;
    explicit Coefficients(const Update& v) : t1(v.t1), t2(v.t2), t3(v.t3), mt1(-v.t1) {}
};

// Row i of pass 3: u1(i) = T1 d(i) + T2 u(i) [+ T3 u1(i)] and c1(i) = -T1 dl(i) + T2 c(i)
// [+ T3 c1(i)] stored; returns the next step's x(i) = c1(i) + u1(i).  Three: T3 is not 0.
template <bool Three>
[[gnu::always_inline]] inline double next_iterate(const Update& v, const Coefficients& t,
                                                  std::int32_t i) {
    const double di = v.x[i] - v.u[i];
    const double nu =
        Three ? t.t1 * di + t.t2 * v.u[i] + t.t3 * v.u1[i] : t.t1 * di + t.t2 * v.u[i];
    v.u1[i] = nu;
    const double nc = Three ? t.mt1 * v.dl[i] + t.t2 * v.c[i] + t.t3 * v.c1[i]
                            : t.mt1 * v.dl[i] + t.t2 * v.c[i];
    v.c1[i] = nc;
    return nc + nu;
}

// update_rows scattering by pieces.
template <bool Three, bool Ahead>
[[gnu::always_inline]] inline void update_pieces_body(const Rows& r, const Update& v,
                                                      std::int32_t from, std::int32_t to,
                                                      std::int32_t ahead) {
    const std::int32_t* first = r.pieces->row.data();
    const std::int32_t* code = r.pieces->code.data();
    const Coefficients t(v);
    for (std::int32_t i = from; i < to; ++i) {
        const double dn = next_iterate<Three>(v, t, i);
        if (Ahead) v.wk[i + ahead] = v.rhs[i + ahead];
        v.x[i] = dn;
        scatter_pieces(code + first[i], code + first[i + 1], r.a + (r.ia[i] - 1), v.wk, dn);
    }
}

// Each compiled twice: for any processor, and with AVX-512 (eight elements of a piece at a
// time, about a fifth off the pass's time on the ring solvers' rows), chosen when run.
template <bool Unit>
void forward_pieces(const Rows& r, double omega, const double* c, const double* fsum, double* v,
                    double* w, double& cc, double& cdl, double& dd) {
    forward_pieces_body<Unit>(r, omega, c, fsum, v, w, cc, cdl, dd);
}

template <bool Three, bool Ahead>
void update_pieces(const Rows& r, const Update& v, std::int32_t from, std::int32_t to,
                   std::int32_t ahead) {
    update_pieces_body<Three, Ahead>(r, v, from, to, ahead);
}

#if defined(__x86_64__)
template <bool Unit>
__attribute__((target("avx512f"))) void forward_pieces_512(const Rows& r, double omega,
                                                           const double* c, const double* fsum,
                                                           double* v, double* w, double& cc,
                                                           double& cdl, double& dd) {
    forward_pieces_body<Unit>(r, omega, c, fsum, v, w, cc, cdl, dd);
}

template <bool Three, bool Ahead>
__attribute__((target("avx512f"))) void update_pieces_512(const Rows& r, const Update& v,
                                                          std::int32_t from, std::int32_t to,
                                                          std::int32_t ahead) {
    update_pieces_body<Three, Ahead>(r, v, from, to, ahead);
}

bool has_avx512() {
    static const bool has = __builtin_cpu_supports("avx512f") != 0;
    return has;
}
#endif

// Whether passes 2 and 3 scatter r by its pieces.
bool by_pieces(const Rows& r) {
    return r.pieces != nullptr && !r.pieces->row.empty();
}

template <bool Unit>
void forward_by_pieces(const Rows& r, double omega, const double* c, const double* fsum, double* v,
                       double* w, double& cc, double& cdl, double& dd) {
#if defined(__x86_64__)
    if (has_avx512()) {
        forward_pieces_512<Unit>(r, omega, c, fsum, v, w, cc, cdl, dd);
        return;
    }
#endif
    forward_pieces<Unit>(r, omega, c, fsum, v, w, cc, cdl, dd);
}

template <bool Three, bool Ahead>
void update_by_pieces(const Rows& r, const Update& v, std::int32_t from, std::int32_t to,
                      std::int32_t ahead) {
#if defined(__x86_64__)
    if (has_avx512()) {
        update_pieces_512<Three, Ahead>(r, v, from, to, ahead);
        return;
    }
#endif
    update_pieces<Three, Ahead>(r, v, from, to, ahead);
}

// Rows [from, to) of pass 3 when the iterate is updated and the next step prepared; the
// rows before N - ahead also set wk(i + ahead).  Three: T3 is not 0.
template <bool Three, bool Ahead>
void update_rows(const Rows& r, const Update& v, std::int32_t from, std::int32_t to,
                 std::int32_t ahead) {
    const Coefficients t(v);
    for (std::int32_t i = from; i < to; ++i) {
        const double dn = next_iterate<Three>(v, t, i);
        if (Ahead) v.wk[i + ahead] = v.rhs[i + ahead];
        v.x[i] = dn;
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k)
            v.wk[r.ja[k] - 1] -= dn * r.a[k];
    }
}

// Pass 3 with the iterate updated and x prepared, wk left to pass 1 (Rows::lower).
template <bool Three>
void update_rows_only(std::int32_t n, const Update& v) {
    const Coefficients t(v);
    for (std::int32_t i = 0; i < n; ++i) v.x[i] = next_iterate<Three>(v, t, i);
}

template <bool Three>
void update_and_prepare(const Rows& r, const Update& v, std::int32_t ahead) {
    const std::int32_t split = std::max<std::int32_t>(r.n - ahead, 0);
    if (by_pieces(r)) {
        update_by_pieces<Three, true>(r, v, 0, split, ahead);
        update_by_pieces<Three, false>(r, v, split, r.n, ahead);
        return;
    }
    update_rows<Three, true>(r, v, 0, split, ahead);
    update_rows<Three, false>(r, v, split, r.n, ahead);
}

}  // namespace

LowerColumns lower_of(const Rows& r) {
    LowerColumns t;
    const auto n = static_cast<std::size_t>(r.n);
    t.start.assign(n + 1, 0);
    // The rows' entries only: the store may hold others ahead of the first row's (the
    // diagonal, where the scaling keeps it there).
    const std::int32_t nz = r.n > 0 ? r.ia[r.n] - r.ia[0] : 0;
    // Counted at start[column + 1] (columns from 1 here), then summed into starts.
    for (std::int32_t k = r.n > 0 ? r.ia[0] - 1 : 0; k < (r.n > 0 ? r.ia[r.n] - 1 : 0); ++k)
        ++t.start[static_cast<std::size_t>(r.ja[k])];
    for (std::size_t i = 0; i < n; ++i) t.start[i + 1] += t.start[i];
    t.row.resize(static_cast<std::size_t>(nz));
    t.a.resize(static_cast<std::size_t>(nz));
    std::vector<std::int32_t> at(t.start.begin(), t.start.end() - 1);
    for (std::int32_t i = 0; i < r.n; ++i)
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) {
            const auto q = static_cast<std::size_t>(at[static_cast<std::size_t>(r.ja[k] - 1)]++);
            t.row[q] = i;
            t.a[q] = r.a[k];
        }
    return t;
}

namespace {

// Calls piece(row, k, m) for each piece of rows [0, N) in order: m entries from k.
template <class Piece>
void each_piece(const Rows& r, Piece&& piece) {
    for (std::int32_t i = 0; i < r.n; ++i) {
        const std::int32_t e = r.ia[i + 1] - 1;
        for (std::int32_t k = r.ia[i] - 1; k < e;) {
            std::int32_t m = 1;
            while (m < kPieceLength && k + m < e && r.ja[k + m] == r.ja[k + m - 1] - 1) ++m;
            piece(i, k, m);
            k += m;
        }
    }
}

// The pieces of the rows, counted.
std::size_t count_pieces(const Rows& r) {
    std::size_t count = 0;
    each_piece(r, [&](std::int32_t, std::int32_t, std::int32_t) { ++count; });
    return count;
}

}  // namespace

ColumnPieces pieces_of(const Rows& r) {
    ColumnPieces p;
    // A piece's code holds its top column times kPieceLength.
    if (r.n <= 0 || r.n > (std::numeric_limits<std::int32_t>::max() >> kPieceShift)) return p;
    p.row.assign(static_cast<std::size_t>(r.n) + 1, 0);
    p.code.reserve(count_pieces(r));  // written once rather than moved as it grows
    std::int32_t row = -1;
    each_piece(r, [&](std::int32_t i, std::int32_t k, std::int32_t m) {
        for (; row < i; ++row)
            p.row[static_cast<std::size_t>(row + 1)] = static_cast<std::int32_t>(p.code.size());
        p.code.push_back(((r.ja[k] - 1) << kPieceShift) + (m - 1));
    });
    for (; row < r.n; ++row)
        p.row[static_cast<std::size_t>(row + 1)] = static_cast<std::int32_t>(p.code.size());
    return p;
}

bool pieces_pay(const Rows& r) {
    if (r.n <= 0 || r.n > (std::numeric_limits<std::int32_t>::max() >> kPieceShift)) return false;
    const std::int64_t entries = std::int64_t{r.ia[r.n]} - r.ia[0];
    return static_cast<std::int64_t>(count_pieces(r)) * 4 <= entries;
}

void start(const Rows& r, const double* rhs, const double* u, const double* c, double* x,
           double* wk) {
    if (r.lower != nullptr) {
        for (std::int32_t i = 0; i < r.n; ++i) x[i] = c[i] + u[i];
        return;
    }
    for (std::int32_t i = 0; i < r.n; ++i) {
        wk[i] = rhs[i];
        x[i] = c[i] + u[i];
    }
    for (std::int32_t i = 0; i < r.n; ++i) {
        const double xi = x[i];
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) wk[r.ja[k] - 1] -= xi * r.a[k];
    }
}

bool wide(const Rows& r) {
    return r.n > 0 && std::int64_t{r.ia[r.n]} - 1 >= std::int64_t{8} * r.n;
}

void neighbours(const Rows& r, std::int32_t* next) {
    for (std::int32_t i = 0; i < r.n; ++i) {
        const std::int32_t e = r.ia[i + 1] - 1;
        std::int32_t at = e;
        for (std::int32_t k = r.ia[i] - 1; k < e; ++k)
            if (r.ja[k] - 1 == i + 1) {
                at = k;
                break;
            }
        next[i] = at;
    }
}

bool sums_ahead(const Rows& r) {
    return r.next != nullptr && wide(r);
}

void backward(const Rows& r, double omega, const double* u, double* x, double* dl, double* wk,
              double* fsum) {
    const bool wide = ssor_step::wide(r);
    if (fsum != nullptr && sums_ahead(r)) {
        if (omega == 1.0)
            backward_split_ahead<true>(r, omega, u, x, dl, wk, fsum);
        else
            backward_split_ahead<false>(r, omega, u, x, dl, wk, fsum);
        return;
    }
    if (wide && r.next != nullptr) {
        if (omega == 1.0)
            backward_split<true>(r, omega, u, x, dl, wk);
        else
            backward_split<false>(r, omega, u, x, dl, wk);
        return;
    }
    if (omega == 1.0) {
        if (wide)
            backward_rows<true, true>(r, omega, u, x, dl, wk);
        else
            backward_rows<true, false>(r, omega, u, x, dl, wk);
    } else {
        if (wide)
            backward_rows<false, true>(r, omega, u, x, dl, wk);
        else
            backward_rows<false, false>(r, omega, u, x, dl, wk);
    }
}

void backward_columns(const Rows& r, double omega, const double* rhs, const double* u, double* x,
                      double* dl, double* wk) {
    if (omega == 1.0)
        backward_column_rows<true>(r, omega, rhs, u, x, dl, wk);
    else
        backward_column_rows<false>(r, omega, rhs, u, x, dl, wk);
}

void forward(const Rows& r, double omega, const double* c, double* dl, double* wk, double& cc,
             double& cdl, double& dd, const double* fsum) {
    if (fsum != nullptr && sums_ahead(r)) {
        if (by_pieces(r)) {
            if (omega == 1.0)
                forward_by_pieces<true>(r, omega, c, fsum, dl, wk, cc, cdl, dd);
            else
                forward_by_pieces<false>(r, omega, c, fsum, dl, wk, cc, cdl, dd);
            return;
        }
        if (omega == 1.0)
            forward_scatter<true>(r, omega, c, fsum, dl, wk, cc, cdl, dd);
        else
            forward_scatter<false>(r, omega, c, fsum, dl, wk, cc, cdl, dd);
        return;
    }
    if (omega == 1.0)
        forward_rows<true>(r, omega, c, dl, wk, cc, cdl, dd);
    else
        forward_rows<false>(r, omega, c, dl, wk, cc, cdl, dd);
}

void update(const Rows& r, const Update& v, bool update, bool prepare, std::int32_t reach) {
    const std::int32_t N = r.n;
    const std::int32_t ahead = std::max<std::int32_t>(reach, 1);
    const bool columns = r.lower != nullptr;
    if (update && prepare && columns) {
        if (v.t3 != 0.0)
            update_rows_only<true>(N, v);
        else
            update_rows_only<false>(N, v);
        return;
    }
    if (prepare && !columns)
        for (std::int32_t j = 0; j < std::min(ahead, N); ++j) v.wk[j] = v.rhs[j];
    const bool three = v.t3 != 0.0;
    if (update && prepare) {
        if (three)
            update_and_prepare<true>(r, v, ahead);
        else
            update_and_prepare<false>(r, v, ahead);
        return;
    }
    const double mt1 = -v.t1;
    for (std::int32_t i = 0; i < N; ++i) {
        double nu = v.u1[i];
        if (update) {
            const double di = v.x[i] - v.u[i];
            nu = three ? v.t1 * di + v.t2 * v.u[i] + v.t3 * nu : v.t1 * di + v.t2 * v.u[i];
            v.u1[i] = nu;
        }
        const double nc =
            three ? mt1 * v.dl[i] + v.t2 * v.c[i] + v.t3 * v.c1[i] : mt1 * v.dl[i] + v.t2 * v.c[i];
        v.c1[i] = nc;
        if (!prepare) continue;
        if (columns) {
            v.x[i] = nc + nu;
            continue;
        }
        if (i + ahead < N) v.wk[i + ahead] = v.rhs[i + ahead];
        const double dn = nc + nu;
        v.x[i] = dn;
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k)
            v.wk[r.ja[k] - 1] -= dn * r.a[k];
    }
}

}  // namespace eyewall::itpack::ssor_step
