// Parameters of the Chebyshev semi-iterative methods (JSI, RSSI, SSORSI) and of adaptive
// SOR: the step constants, the Chebyshev equation, the change test and the new estimates
// of CME, SME or SPECR, the relaxation-factor table and the iteration count p*.
#pragma once

#include <cstdint>

#include "solvers/itpack/kernels.hpp"
#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// Basic-method codes: 1 Jacobi, 2 reduced system, 3 SSOR (other values act as 1).
void parsi(Itcom& s, double& c1, double& c2, double& c3, int code);
double cheby(double QA, double QT, double RRATE, std::int32_t p, double a, double b);
bool tstchg(Itcom& s, int code);
void chgsi(Itcom& s, double numerator, int code);
bool chgsme(Itcom& s, double previous_delnorm, std::int32_t& counter);
double tau(std::int32_t i);

// The semi-iterative step on n unknowns: u_old = c1 d + c2 u + c3 u_old with parsi's
// constants for the basic method, so that u_old receives the new iterate.
void si_update(Itcom& s, std::int32_t n, CVec d, CVec u, Vec u_old, int code);
// The step right after a parameter change: u_old = u + GAMMA d.
void si_restart(const Itcom& s, std::int32_t n, CVec d, CVec u, Vec u_old);
std::int32_t ipstr(double OMEGA);

}  // namespace eyewall::itpack
