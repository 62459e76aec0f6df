// The package's other solution methods for a sparse symmetric positive definite system in
// compressed rows, each accelerating a basic iteration of the diagonally scaled system:
//
//   jcg     Jacobi, conjugate gradients                       IER 11 / 12 / 13
//   jsi     Jacobi, Chebyshev semi-iteration                  IER 21 / 22 / 23
//   sor     successive overrelaxation, adaptive OMEGA         IER 31 / 32 / 33
//   ssorsi  symmetric SOR, Chebyshev semi-iteration           IER 51 / 52 / 53
//   rscg    Jacobi on the red-black reduced system, CG        IER 61 / 62 / 63 / 64
//   rssi    Jacobi on the red-black reduced system, Chebyshev IER 71 / 72 / 73 / 74
//
// (N <= 0 / NW too small / no convergence, a warning / bad NB.)  They share ssorcg's
// arguments, parameters, reports and return convention (the code is returned and stored
// in IER; ITMAX <= 0 returns at once leaving IER as it was), and refuse the same bad input
// with InputError before anything is changed.  JSI and SSORSI write the
// checkpoint of the policy given (this package's rule: every 200 iterations, to the file the
// caller names); the others write none.
//
// Workspace NW: JCG 4N + 2 ITMAX (4N + 4 ITMAX + 2 with full storage); JSI 2N; SOR N;
// SSORSI 5N; RSCG N + 3 NB + 2 ITMAX (N + 3 NB + 4 ITMAX + 2 with full storage); RSSI
// N + NB.  IWKSP: 3N.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "solvers/itpack/checkpoint.hpp"
#include "solvers/itpack/kernels.hpp"
#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// The arguments every solution method takes, as ssorcg (ssorcg.hpp) spells them out.
#define EYEWALL_ITPACK_METHOD_ARGS                                                           \
    const Csr &m, std::span<double> RHS, std::span<double> U, std::span<std::int32_t> IWKSP, \
        std::int32_t NW, std::span<double> WKSP, Iparm &IPARM, Rparm &RPARM, int &IER,       \
        std::ostream &out, const CheckpointPolicy &checkpoint

int jcg(EYEWALL_ITPACK_METHOD_ARGS = CheckpointPolicy::none());
int jsi(EYEWALL_ITPACK_METHOD_ARGS);
int sor(EYEWALL_ITPACK_METHOD_ARGS = CheckpointPolicy::none());
int ssorsi(EYEWALL_ITPACK_METHOD_ARGS);
int rscg(EYEWALL_ITPACK_METHOD_ARGS = CheckpointPolicy::none());
int rssi(EYEWALL_ITPACK_METHOD_ARGS = CheckpointPolicy::none());

// Step routines, one iteration each (u current, u_old receives the new iterate).
void itjcg(Itcom& s, const Csr& m, Vec u, Vec u_old, Vec d, Vec d_old, Vec w, Vec TRI);
void itjsi(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u_old, Vec d);
void itsor(Itcom& s, const Csr& m, CVec RHS, Vec U, Vec wk);
void itsrsi(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u_old, Vec c, Vec d, Vec t, Vec wk);
void itrscg(Itcom& s, const Csr& m, std::int32_t NB, Vec u, Vec u_old, Vec d, Vec d_old, Vec w,
            Vec TRI);
void itrssi(Itcom& s, const Csr& m, std::int32_t NB, CVec RHS, Vec u, Vec u_old, Vec d);

}  // namespace eyewall::itpack
