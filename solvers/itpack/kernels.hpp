// Vector kernels shared by all methods, and the matrix kernels on the scaled form
// (unit diagonal implicit, each row holding only its stored off-diagonal entries).
// Vectors are spans of at least N values; N <= 0 makes every kernel do nothing.
// OMEGA and ISYM of the matrix kernels come from the solve state.
#pragma once

#include <cstdint>
#include <span>

#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

using Vec = std::span<double>;
using CVec = std::span<const double>;

// Level-1 kernels with the BLAS rules for increments (a negative increment walks from the
// far end).  ddot with unit increments adds the first N mod 5 products one by one, then
// five at a time, left to right.
void dcopy(std::int32_t N, CVec X, int incx, Vec Y, int incy);
double ddot(std::int32_t N, CVec X, int incx, CVec Y, int incy);
void daxpy(std::int32_t N, double a, CVec X, int incx, Vec Y, int incy);

// Two unit-increment dot products in one pass, each summed exactly as ddot sums it.
void ddot2(std::int32_t N, CVec X1, CVec Y1, CVec X2, CVec Y2, double& dot1, double& dot2);

// Unit-increment shorthands.
inline void dcopy(std::int32_t N, CVec X, Vec Y) {
    dcopy(N, X, 1, Y, 1);
}
inline double ddot(std::int32_t N, CVec X, CVec Y) {
    return ddot(N, X, 1, Y, 1);
}

void vfill(std::int32_t N, Vec V, double value);
void ivfill(std::int32_t N, std::span<std::int32_t> IV, std::int32_t value);
void vevmw(std::int32_t N, Vec V, CVec W);  // V = V - W
void vevpw(std::int32_t N, Vec V, CVec W);  // V = V + W
void wevmw(std::int32_t N, CVec V, Vec W);  // W = V - W
// X3 = C1 X1 + C2 X2 + C3 X3; with C3 exactly 0 the old X3 is not read.
void sum3(std::int32_t N, double C1, CVec X1, double C2, CVec X2, double C3, Vec X3);

// One forward SOR sweep, U updated in place; RHS is scratch (changed with symmetric
// storage).
void pfsor(const Itcom& s, const Csr& m, Vec U, Vec RHS);
// One backward SOR sweep, likewise.
void pbsor(const Itcom& s, const Csr& m, Vec U, Vec RHS);
// RHS = RHS - B U, B the stored off-diagonal part (both triangles with symmetric storage).
void pjac(const Itcom& s, const Csr& m, CVec U, Vec RHS);
// V'(-B)V.
double pvtbv(const Itcom& s, const Csr& m, CVec V);
// Numerator of the BETAB estimate; W1 and W2 are work vectors.
double pbeta(const Itcom& s, const Csr& m, CVec V, Vec W1, Vec W2);
// W = A U for the unscaled form (diagonal stored).
void pmult(const Itcom& s, const Csr& m, CVec U, Vec W);

// Sweeps and products of the other methods.
// Forward SOR sweep for SOR: U updated, R scratch as in pfsor; returns the two-norm of
// the change (the SOR step stores it in DELNORM).
double pfsor1(const Itcom& s, const Csr& m, Vec U, Vec R);
// One SSOR sweep from U: FR receives the forward-sweep changes, BR the total change.
void pssor1(const Itcom& s, const Csr& m, Vec U, Vec R, Vec FR, Vec BR);
// Red-black products (rows in red-black order, NRED red rows first).
// VR = VR - A_rb UB (red rows against black columns).
void prsred(const Itcom& s, std::int32_t NB, std::int32_t NRED, const Csr& m, CVec UB, Vec VR);
// VB = VB - A_br UR (black rows against red columns).
void prsblk(const Itcom& s, std::int32_t NB, std::int32_t NRED, const Csr& m, CVec UR, Vec VB);

}  // namespace eyewall::itpack
