// Stopping test, conjugate-gradient parameters, the adaptive choice of the SSOR
// parameters, the largest-eigenvalue estimate of the conjugate-gradient tridiagonal
// matrix, the per-iteration report and the accuracy estimate.  All read and write the
// solve state.
#pragma once

#include <cstdint>
#include <span>

#include "solvers/itpack/kernels.hpp"
#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// Basic-method codes of the conjugate-gradient routines.
enum BasicMethod : int { kJacobi = 1, kReduced = 2, kSsor = 3 };

// Stopping test.  IFLAG 0: zeroth SOR iteration; 1: other methods; 2: reduced system.
void pstop(Itcom& s, std::int32_t N, CVec U, double DNRM, double CON, int IFLAG, bool& settled);
// Conjugate-gradient parameters of one step.
void parcon(Itcom& s, double DTNRM, double& C1, double& C2, double& C3, double& C4, double& GAMOLD,
            double& RHOTMP, int code);
// The conjugate-gradient step of the Jacobi methods on n unknowns with pseudo-residual d
// and w the Jacobi matrix applied to d: parcon's constants from d.w (and, with full
// storage, w.d_old), then the new iterate into u_old and the new pseudo-residual into
// d_old.
void cg_update(Itcom& s, std::int32_t n, CVec d, CVec w, CVec u, Vec u_old, Vec d_old, int code);
// New OMEGA and SPECR (IFLAG 1: from CME and BETAB only; else CME is updated from DNRM).
void omeg(Itcom& s, double DNRM, int IFLAG);
bool omgchg(const Itcom& s);
bool omgstr(Itcom& s);
// The change of OMEGA of the adaptive SSOR methods after a step with pseudo-residual d:
// BETAB re-estimated when BETADT (pbeta with the work vectors w1, w2), then omeg with
// d'(-B)d, or with CASEII the squared norm of B d formed in w1.
void ssor_new_omega(Itcom& s, const Csr& m, CVec d, Vec w1, Vec w2);
// Updates the eigenvalue estimate from the tridiagonal store TRI (2 doubles a column).
void chgcon(Itcom& s, Vec TRI, double GAMOLD, double RHOOLD, int code);

double eigvss(Itcom& s, std::int32_t N, CVec TRI, double START, double ZETA, std::int32_t ITMAX,
              int& IER);
// D and E2 are work vectors of N doubles each.
double eigvns(Itcom& s, std::int32_t N, CVec TRI, Vec D, Vec E2, int& IER);
void eqrt1s(Itcom& s, Vec D, Vec E2, std::int32_t N, std::int32_t M, int ISW, int& IER);
void zbrent(Itcom& s, std::int32_t N, CVec TRI, double EPS, int nsig, double& A, double& B,
            std::int32_t& MAXFN, int& IER);
double determ(std::int32_t N, CVec TRI, double lambda);

// The line printed after each iteration (LEVEL >= 2); WK is a work vector of N doubles and
// A(1..N) the scale factors.
void iterm(const Itcom& s, std::int32_t N, CVec A, CVec U, Vec WK, int method);
// Accuracy estimate on the restored system; W receives the residual RHS - A U.
void perror2(const Itcom& s, const Csr& m, CVec RHS, CVec U, Vec W, double& DIGIT1, double& DIGIT2,
             int IDGTS);

}  // namespace eyewall::itpack
