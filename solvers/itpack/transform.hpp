// Transformations of a system in compressed rows before and after the iteration:
// `scal`/`unscal` (unit diagonal, scale factors kept in the first N slots of A),
// `sbelm` (rows with negligible off-diagonal entries become identity rows),
// `prbndx`/`permat`/`pervec` (red-black ordering and its undoing), and the helpers
// `qsrt` and `bisrch`.  All error blocks print when LEVEL is 0 or more.
//
// Scaled form (between scal and unscal): A(1..N) hold D(i) = sqrt|a_ii|; row i's
// off-diagonal entries occupy IA(i)..IA(i+1)-1, IA(i) having grown by N - i + 1, each
// holding a_ij / (D(i) D(j)); the unit diagonal is implicit.  RHS(i) holds rhs_i / D(i)
// and U(i) holds u_i D(i).
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// Returns IER: 0, 401 (diagonal entry negative or zero) or 402 (no diagonal entry).
int scal(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<double> D, int LEVEL,
         std::ostream& out);
void unscal(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<double> D);

// Returns IER: 0, 101 (diagonal not positive) or 102 (no diagonal entry).
int sbelm(const Csr& m, std::span<double> RHS, std::span<std::int32_t> IW, std::span<double> RW,
          double TOL, int ISYM, int LEVEL, std::ostream& out);

// Red-black indexing.  Returns IER: 0 or 201; NBLACK set on success.
int prbndx(const Csr& m, std::int32_t& NBLACK, std::span<std::int32_t> P,
           std::span<std::int32_t> IP, int LEVEL, std::ostream& out);
// Permutes rows and columns in place (rows come back sorted by column).
// Returns IER: 0, 301, 302 or 303.
int permat(const Csr& m, std::span<const std::int32_t> P, std::span<std::int32_t> NEWIA, int ISYM,
           int LEVEL, std::ostream& out);
// V(P(i)) receives the old V(i), in place; P is restored on return.
void pervec(std::int32_t N, std::span<double> V, std::span<std::int32_t> P);

// Sorts KEY(1..L) increasingly, DATA moving with it.  IER: unchanged for L = 1, 1 for
// L <= 0 or a full partition stack, else 0.
void qsrt(std::int32_t L, std::span<std::int32_t> KEY, std::span<double> DATA, int& IER);
// Index J (1-based) with K(J) <= L < K(J+1), for K(1..N) nondecreasing.
std::int32_t bisrch(std::int32_t N, std::span<const std::int32_t> K, std::int32_t L);

// Checks that a matrix in compressed rows is well formed (IA(1) = 1, IA nondecreasing
// within the arrays, every column in 1..N); throws InputError naming the fault.
void check_csr(const Csr& m, const char* method);

// Checks, before a method touches anything, that the system can be iterated on: every
// stored value, right-hand side and start value finite; no row holding a column twice;
// with symmetric storage (ISYM 0) no entry left of the diagonal.  Throws InputError
// naming the method, the row and the column.  The matrix must be well formed (check_csr).
void check_system(const Csr& m, int ISYM, std::span<const double> RHS, std::span<const double> U,
                  const char* method);

}  // namespace eyewall::itpack
