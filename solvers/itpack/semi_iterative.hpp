// Parameters of the Chebyshev semi-iterative methods (JSI, RSSI, SSORSI) and of adaptive
// SOR: the step constants, the Chebyshev equation, the change test and the new estimates
// of CME, SME or SPECR, the relaxation-factor table and the iteration count p*.
#pragma once

#include <cstdint>

#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// Basic-method codes: 1 Jacobi, 2 reduced system, 3 SSOR (other values act as 1).
void parsi(Itcom& s, double& c1, double& c2, double& c3, int code);
double cheby(double QA, double QT, double RRATE, std::int32_t p, double a, double b);
bool tstchg(Itcom& s, int code);
void chgsi(Itcom& s, double numerator, int code);
bool chgsme(Itcom& s, double previous_delnorm, std::int32_t& counter);
double tau(std::int32_t i);
std::int32_t ipstr(double OMEGA);

}  // namespace eyewall::itpack
