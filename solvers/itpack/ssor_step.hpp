// The passes of the SSOR CG step with symmetric storage whose every stored entry lies right
// of the diagonal (the scaled matrix without its diagonal) and fixed parameters.  The step
// runs in three passes over the matrix, each carrying the step's vector work with it, in
// the same operations and the same order as the step's plain sequence of kernels (the dot
// products add their products one by one from the first, as ddot does):
//   1. backward sweep of x = c + u against wk = RHS - (lower part) x, writing x - u into
//      dl and clearing wk behind it;
//   2. forward sweep of dl against wk = 0, writing d - (swept dl) into dl and adding up
//      c.c, c.(that dl) and d.d;
//   3. after the stopping test, the new iterate and residual, and the next step's
//      x = c1 + u1 with its scatter into wk = RHS (set a row's reach ahead of the scatter);
//      on narrow rows x alone, pass 1 forming wk itself (below).
//
// Speed.  The sweeps chain each row to the row before it: the time of a row in passes 1
// and 2 is the latency of that chain (a multiplication and the additions after it), so
// each sweep forms its own row sums (they do not wait for the chain) and moves no vector
// it does not need; the neighbour just formed stays in a register; with OMEGA exactly 1
// the multiplication by OMEGA (which changes no bit) is left off the chain, and so is the
// subtraction of (OMEGA - 1) times the old value, a 0 of either sign, by forming the
// same result bit for bit in another grouping (ssor_step.cpp); a backward row that starts
// at the neighbour just formed adds its product to the rest of the row's first two
// products instead of to 0 (and looks for the neighbour no further along the row); the
// forward sweep's rows of two to four entries hold their columns and values in registers
// between the row's sum and its scatter.
//
// Wide rows (the ring solvers' rows hold one to three hundred entries; told where each
// row's neighbour stands, Rows::next, and given a vector of N for the forward sweep's row
// sums): there the sweeps' time goes in adding up and reading the rows, each row sum a
// chain of additions as long as the row.  The forward sweep's row sums read dl right of
// the diagonal only, and each dl(j) is final once the backward sweep has finished row j;
// so the backward sweep forms them as well.  It walks the stored half from its end, asks
// for each row's columns and values a few rows ahead of their use, and adds up a row's
// entries before the neighbour's (its head) while the row before it in the sweep adds up
// the rest (its tail, from the neighbour on, which waits for x(i+1)): each entry read once
// gives its product with x to the backward sum and its product with dl to the forward sum,
// four chains side by side (head and tail, backward and forward), every sum still
// ((0 + p0) + p1) + ... in the row's order.  The neighbour's dl(i+1), formed at the end of
// the row before, comes from a register.  The forward sweep then only scatters each row,
// without comparing each column with the neighbour's, and reads w(i+1) back after; it too
// asks for the rows a few ahead (some 5 to 10 % off its time on wide rows).  Where the
// rows' columns mostly run down one by one (the ring solvers' rows: runs of nine, some
// pieces of nine entries on average; Rows::pieces), the forward sweep and pass 3 scatter
// each run into consecutive elements, without reading JA (a third off either pass on the
// ring solvers' rows); the backward sweep still reads JA, as its sums are bound by their
// chains, not by reading.  On
// wide rows without Rows::next or the vector the sweeps go the older way: the backward
// sweep adds up each row on its own (asking for rows ahead), the forward sweep adds up
// its rows again before scattering them.
//
// Narrow rows (eight entries or fewer a row on average, a 7-point Laplacian's three;
// given the stored half by columns, Rows::lower): pass 1 forms each wk(i) itself from that
// second copy (backward_columns), a chain beside the sweep's that does not wait for it, so
// pass 3 streams its vectors without reading the matrix or wk.  On wide rows that copy
// would double the matrix's memory and lose time, and pass 3 scatters.
//
// Pass 3 has no chain and streams.  (Tried and not kept: on wide rows, forming the
// forward sweep's sums in the backward sweep without the head and tail split and without
// asking for rows ahead was slower than forming them in the forward sweep; forming two or four
// rows' sums side by side ahead of the forward sweep's chain gained nothing measurable; the
// backward sweep looking for each row's neighbour as it goes lost what the split gains; the forward
// sweep scattering the neighbour's entry first and passing w(i+1) on in a register, its scatter
// taken four entries at a time, the column indices formed in 64 bits, the backward sweep asking six
// rows ahead instead of three or for the L2 cache only: none gained measurably.  Pass 3 adding wk
// up in a window of the rows within reach and writing it out by streaming stores, to save reading
// wk's lines before writing them, lost on the 7-point Laplacian.)
#pragma once

#include <cstdint>

#include "solvers/itpack/params.hpp"

namespace eyewall::itpack::ssor_step {

struct Rows {
    const std::int32_t* ia;  // row starts from 1, N + 1 of them
    const std::int32_t* ja;  // columns from 1
    const double* a;
    std::int32_t n;
    // Optional, for wide rows (neighbours below): where in each row the entry of column
    // i + 1 stands.
    const std::int32_t* next = nullptr;
    // Optional, for narrow rows: the stored half by columns, from which pass 1 forms wk
    // itself (backward_columns) and pass 3 then leaves wk alone.
    const LowerColumns* lower = nullptr;
    // Optional, for wide rows: the rows cut into pieces of columns running down one by one
    // (pieces_of), which passes 2 and 3 then scatter without reading JA.
    const ColumnPieces* pieces = nullptr;
    explicit Rows(const Csr& m) : ia(m.IA.data()), ja(m.JA.data()), a(m.A.data()), n(m.N) {}
};

// Rows of eight entries and more on average, on which the sweeps take another course
// (ssor_step.cpp); the backward sweep's is faster still with Rows::next.
bool wide(const Rows& r);

// For each row i, the index into JA of its entry of column i + 1 (its neighbour), or the
// row's end where it has none: what Rows::next points to.
void neighbours(const Rows& r, std::int32_t* next);

// The stored half by columns (Rows::lower).
LowerColumns lower_of(const Rows& r);

// The stored half's rows cut into pieces (Rows::pieces); none (no rows) where the columns
// would not fit the code.
ColumnPieces pieces_of(const Rows& r);

// Whether scattering by pieces pays for these rows: their pieces would hold four entries or
// more on average (the ring solvers' about nine), found without making them.
bool pieces_pay(const Rows& r);

// wk = RHS, x = c + u, then wk = wk - (lower part) x: what pass 3 leaves for the next
// step, for a step that follows none (with Rows::lower, x = c + u alone).
void start(const Rows& r, const double* rhs, const double* u, const double* c, double* x,
           double* wk);

// Whether pass 1 forms pass 2's row sums when given a place for them: wide rows with
// Rows::next.
bool sums_ahead(const Rows& r);

// Pass 1.  Where sums_ahead(r) and fsum is given (N values), it also leaves there pass 2's
// row sums (each row's entries times the dl it leaves).
void backward(const Rows& r, double omega, const double* u, double* x, double* dl, double* wk,
              double* fsum = nullptr);

// Pass 1 with Rows::lower: each wk(i) = RHS(i) - (lower part) x is formed just before its
// row from the stored half read by columns (each column's entries in increasing row order,
// so wk(i) receives its subtractions in the order pass 3's scatter by rows gives them; the
// x it reads lie above row i, which the sweep has not reached).  wk is only cleared.
void backward_columns(const Rows& r, double omega, const double* rhs, const double* u, double* x,
                      double* dl, double* wk);

// Pass 2; returns c.c, c.dl and d.d (d the dl that pass 1 left).  Where sums_ahead(r), fsum
// may be the row sums pass 1 has just left, taken instead of adding up the rows again (dl
// as pass 1 left it).
void forward(const Rows& r, double omega, const double* c, double* dl, double* wk, double& cc,
             double& cdl, double& dd, const double* fsum = nullptr);

// The vectors of pass 3: x holds the backward-swept d + u of this step (so d = x - u).
struct Update {
    const double* rhs;
    const double* u;
    double* u1;
    const double* c;
    double* c1;
    double* x;
    const double* dl;
    double* wk;
    double t1, t2, t3;
};

// Pass 3.  With `update` u1 = T1 d + T2 u + T3 u1; always c1 = -T1 dl + T2 c + T3 c1 (T3
// exactly 0: the old u1 and c1 are not read).  With `prepare`, x receives the next step's
// x = c1 + u1 and wk = RHS - (lower part) x, using reach (the largest column - row); with
// Rows::lower, x alone (pass 1 forms wk).
void update(const Rows& r, const Update& v, bool update, bool prepare, std::int32_t reach);

}  // namespace eyewall::itpack::ssor_step
