// SSOR conjugate gradients: solves A u = RHS for a sparse symmetric positive definite A
// in compressed rows by conjugate-gradient acceleration of symmetric successive
// overrelaxation, with fixed or adaptive OMEGA.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "solvers/itpack/checkpoint.hpp"
#include "solvers/itpack/kernels.hpp"
#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// Solves the system.  Reports go to out at IPARM(2)'s level; the checkpoint policy
// chooses the checkpoint file and its rhythm (this package's rule: every 200 iterations).
//
// Returns the error code, which is also stored in IER: 0 converged, 43 no convergence
// within ITMAX (a warning: U holds the last tested iterate), 41 N <= 0, 42 NW too small
// (IPARM(8) holds the need), or the code of sbelm, prbndx, permat or scal.  With
// IPARM(1) <= 0 the call returns at once and IER is left as it was.
//
// Workspace: NW >= 6N + 2 ITMAX with symmetric storage; 6N + 4 ITMAX + 2 with full
// storage (the eigenvalue routine of the full-storage adaptive path needs its two work
// vectors beside the tridiagonal store).  IWKSP: 3N entries when IPARM(9) >= 0, N when
// only IPARM(10) is set.  Throws InputError, before anything is changed, when the arrays
// are shorter than that, the matrix structure is malformed (a column index outside 1..N,
// decreasing row starts, a column twice in a row, an entry left of the diagonal with
// symmetric storage) or a matrix entry, right-hand side or start value is not finite.
// Throws IoError when a checkpoint cannot be written, after giving the matrix and the
// right-hand side back unscaled and in the caller's order (U then holds no solution).
int ssorcg(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<std::int32_t> IWKSP,
           std::int32_t NW, std::span<double> WKSP, Iparm& IPARM, Rparm& RPARM, int& IER,
           std::ostream& out, const CheckpointPolicy& checkpoint);

// One SSOR CG step: u = u(n), u1 = u(n-1) -> u(n+1), c = c(n), c1 = c(n-1) -> c(n+1).
void itsrcg(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u1, Vec c, Vec c1, Vec d, Vec dl, Vec wk,
            Vec TRI);

}  // namespace eyewall::itpack
