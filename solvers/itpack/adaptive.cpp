/*
 * Carries the adaptive side of the iterative solvers, all through the shared Itcom state. pstop
 * decides when to halt. parcon and cg_update derive the acceleration coefficients. omeg, omgchg,
 * omgstr and ssor_new_omega re-estimate the SSOR omega. chgcon adds a column per iteration to a
 * two-row tridiagonal store and takes its largest eigenvalue, either by Brent's root search on the
 * determinant (eigvss, zbrent, determ) or by the QD iteration in eqrt1s. chgcon builds that column
 * from the GAMMA and RHO that parcon last set, so each iteration's parcon must come before its
 * chgcon; iterm and perror2 only report.
 */
#include "solvers/itpack/adaptive.hpp"

#include <algorithm>
#include <cmath>

#include "solvers/itpack/fields.hpp"

namespace eyewall::itpack {

namespace {

// (1 - r) / (1 + r) with r = sqrt|1 - x|; fabs keeps the root defined for x > 1. For x = 0.75, r =
// 0.5 and phi = 1/3; phi(0) = 0 and phi(1) = 1.
double phi(double x) {
    const double r = std::sqrt(std::fabs(1.0 - x));
    return (1.0 - r) / (1.0 + r);
}

// TRI(row, column), 1-based, two doubles per column.
double tri(CVec TRI, int row, std::int32_t col) {
    // Column-major with two rows: TRI(2, 3) is element 2*2 + 1 = 5.
    return TRI[static_cast<std::size_t>(2 * (col - 1) + (row - 1))];
}
double& tri(Vec TRI, int row, std::int32_t col) {
    return TRI[static_cast<std::size_t>(2 * (col - 1) + (row - 1))];
}

}  // namespace

// Sets HALT and STOPTEST from the size of U and the norm DNRM; settled carries over between calls
// and is reset at iteration 0.
void pstop(Itcom& s, std::int32_t N, CVec U, double DNRM, double CON, int IFLAG, bool& settled) {
    s.HALT = false;
    if (s.ITERNUM <= 0) {
        settled = false;
        s.UNORM = 1.0;
        s.STOPTEST = 1000.0;
        // A call at iteration 0 with IFLAG <= 0 only resets, leaving STOPTEST at 1000 and HALT
        // false.
        if (IFLAG <= 0) return;
    }
    // Until the norm of U settles, it is recomputed at iteration 0, at iterations 1 to 5 and at
    // every fifth iteration; after that the last value is reused.
    if (s.ITERNUM <= 0 || (!settled && (s.ITERNUM <= 5 || s.ITERNUM % 5 == 0))) {
        const double remembered = s.UNORM;
        s.UNORM = ddot(N, U, U);
        // A zero U would make tr zero and STOPTEST divide by it, so its squared norm is taken as
        // 1.
        if (s.UNORM == 0.0) s.UNORM = 1.0;
        // Settled only after iteration 5, once two successive squared norms differ by at most ZETA
        // relative to the new one.
        if (s.ITERNUM > 5 && std::fabs(s.UNORM - remembered) <= s.UNORM * s.ZETA) settled = true;
    }
    double tr = std::sqrt(s.UNORM);
    double tl = 1.0;
    if (CON != 1.0) {
        // Example: IFLAG 2, DNRM = 8e-6, CON = 0.9, UNORM = 4 gives tl = 0.004, tr = 2 * 0.19 =
        // 0.38 and STOPTEST ~ 0.0105.
        if (IFLAG == 2) {
            tl = std::sqrt(2.0 * DNRM);
            tr = tr * (1.0 - CON * CON);
        } else {
            tl = std::sqrt(DNRM);
            tr = tr * (1.0 - CON);
        }
    }
    s.STOPTEST = tl / tr;
    // Halts when tl / tr < ZETA.
    s.HALT = tl < tr * s.ZETA;
}

void parcon(Itcom& s, double DTNRM, double& C1, double& C2, double& C3, double& C4, double& GAMOLD,
            double& RHOTMP, int code) {
    // ip counts iterations since the last parameter change; at ip == 0 the recurrence restarts
    // with RHO = 1.
    const std::int32_t ip = s.ITERNUM - s.ITERCHG;
    GAMOLD = s.GAMMA;
    const double rhoold = s.RHO;
    // Example, non-SSOR: DTNRM = 0.5 and DELNORM = 1 give GAMMA = 2; at ip == 0 that makes C1 = 2,
    // C2 = 1, C3 = 0, C4 = -1.
    if (code == kSsor)
        s.GAMMA = s.DELNORM / DTNRM;
    else
        s.GAMMA = 1.0 / (1.0 - DTNRM / s.DELNORM);
    if (ip == 0)
        s.RHO = 1.0;
    else if (s.ISYM != 0)
        s.RHO = 1.0 / (1.0 - s.GAMMA * RHOTMP / s.DELSNORM);
    else
        s.RHO = 1.0 / (1.0 - s.GAMMA * s.DELNORM / (GAMOLD * s.DELSNORM * rhoold));
    // DELNORM is kept as DELSNORM for the next call's denominator.
    s.DELSNORM = s.DELNORM;
    // RHOTMP is in-out: on return it holds the RHO from before this call.
    RHOTMP = rhoold;
    C1 = s.RHO * s.GAMMA;
    C2 = s.RHO;
    C3 = 1.0 - s.RHO;
    C4 = s.RHO * (1.0 - s.GAMMA);
}

// Re-estimates CME, then OMEGA and SPECR from it; IFLAG 1 skips the two new CME candidates, which
// are then printed as zero.
void omeg(Itcom& s, double DNRM, int IFLAG) {
    double z1 = 0.0;
    double z2 = 0.0;
    if (IFLAG != 1) {
        z1 = ((1.0 - s.SPRIME) * (1.0 + s.BETAB * s.OMEGA * s.OMEGA) - s.OMEGA * (2.0 - s.OMEGA)) /
             (s.OMEGA * (s.OMEGA - 1.0 - s.SPRIME));
        z2 = s.CASEII ? std::sqrt(std::fabs(DNRM / s.BDELNORM)) : DNRM / s.BDELNORM;
        // CME only grows here: the larger of its old value, z1 and z2.
        s.CME = std::max({s.CME, z1, z2});
    }
    // Restarts the count of iterations since the change, which parcon and omgchg read.
    s.ITERCHG = s.ITERNUM + 1;
    s.DELSNORM = s.DELNORM;
    // Once CME reaches 4 BETAB, omega is fixed at its BETAB limit and adaptation stops.
    if (s.CME >= 4.0 * s.BETAB) {
        s.CME = 2.0 * std::sqrt(std::fabs(s.BETAB));
        s.OMEGA = 2.0 / (1.0 + std::sqrt(std::fabs(1.0 - 4.0 * s.BETAB)));
        s.SPECR = s.OMEGA - 1.0;
        s.ADAPT = false;
        s.PARTAD = false;
    } else {
        const double t = std::sqrt(std::fabs(1.0 - 2.0 * s.CME + 4.0 * s.BETAB));
        s.OMEGA = std::max(2.0 / (1.0 + t), 1.0);
        const double t2 = (1.0 - s.CME) / t;
        // Example: CME = 0.9, BETAB = 0.25 gives t ~ 0.447, OMEGA ~ 1.382, t2 ~ 0.224 and SPECR ~
        // 0.634.
        s.SPECR = (1.0 - t2) / (1.0 + t2);
        // With CME = 0.5 and BETAB = 0.25, t = 1 and OMEGA = 1 exactly; the formula would give
        // 1/3, but a unit omega sets SPECR to 0.
        if (std::fabs(s.OMEGA - 1.0) < s.DRELPR) s.SPECR = 0.0;
    }
    if (s.LEVEL >= 2) {
        std::ostream& out = s.os();
        const std::string pad = blanks(35);
        out << '\n'
            << blanks(30) << "PARAMETERS WERE CHANGED AT ITERATION NO." << fI(s.ITERNUM, 5) << '\n'
            << pad << "NEW ESTIMATE OF BETAB            =" << fD(s.BETAB, 15, 7) << '\n'
            << pad << "SOLUTION TO CHEBYSHEV EQN.       =" << fD(z1, 15, 7) << '\n'
            << pad << "SOLUTION TO RAYLEIGH QUOTIENT    =" << fD(z2, 15, 7) << '\n'
            << pad << "NEW ESTIMATE FOR CME             =" << fD(s.CME, 15, 7) << '\n'
            << pad << "NEW ESTIMATE FOR OMEGA           =" << fD(s.OMEGA, 15, 7) << '\n'
            << pad << "NEW ESTIMATE FOR SPECTRAL RADIUS =" << fD(s.SPECR, 15, 7) << "\n\n";
    }
}

// True when omega should be re-estimated: the observed rate falls short of the predicted one by
// the factor FF.
bool omgchg(const Itcom& s) {
    // At least three iterations must pass since the last change.
    if (s.ITERNUM - s.ITERCHG < 3) return false;
    // A zero SPECR would make the next ratio phi(0) / phi(0), which is 0/0.
    if (s.SPECR == 0.0) return true;
    if (s.SPECR >= s.SPRIME) return false;
    const double del1 = -std::log(std::fabs(phi(s.SPECR) / phi(s.SPECR / s.SPRIME)));
    const double del2 = -std::log(std::fabs(phi(s.SPRIME)));
    // Example: SPECR = 0.5 and SPRIME = 0.9 give del1 ~ 0.153 and del2 ~ 0.655, so the ratio is ~
    // 0.234, and the result is true for FF above that.
    return del1 / del2 < s.FF;
}

// Switches to omega-star computed from BETAB and returns true only when it does; adaptation is
// then off.
bool omgstr(Itcom& s) {
    if (s.BETAB >= 0.25 || !s.ADAPT) return false;
    // Example: BETAB = 0.24 gives sqrt(0.04) = 0.2 and omstar = 2 / 1.2 ~ 1.667.
    const double omstar = 2.0 / (1.0 + std::sqrt(std::fabs(1.0 - 4.0 * s.BETAB)));
    if (omstar > 1.0 && s.SPECR > 0.0) {
        const double ratio =
            std::log(std::fabs(phi(omstar - 1.0))) / std::log(std::fabs(phi(s.SPECR)));
        // The current omega is kept when its predicted rate already beats omega-star's by the
        // factor FF.
        if (ratio < s.FF) return false;
    }
    s.OMEGA = omstar;
    s.SPECR = s.OMEGA - 1.0;
    s.ADAPT = false;
    s.PARTAD = false;
    s.CME = 2.0 * std::sqrt(std::fabs(s.BETAB));
    s.RRATE = phi(1.0 - s.SPECR) * phi(1.0 - s.SPECR);
    s.GAMMA = 2.0 / (2.0 - s.SPECR);
    s.SIGMAE = s.SPECR / (2.0 - s.SPECR);
    // RHO = 1 and the new ITERCHG restart the acceleration recurrence at the next iteration.
    s.RHO = 1.0;
    s.ITERCHG = s.ITERNUM + 1;
    s.DELSNORM = s.DELNORM;
    if (s.LEVEL >= 2) {
        std::ostream& out = s.os();
        const std::string pad = blanks(35);
        out << '\n'
            << blanks(30) << "OMEGA-STAR, AN ALTERNATE ESTIMATE OF"
            << " OMEGA, WAS CHOSEN AT ITERATION" << fI(s.ITERNUM, 5) << '\n'
            << pad << "NEW ESTIMATE FOR CME             =" << fD(s.CME, 15, 7) << '\n'
            << pad << "NEW ESTIMATE FOR OMEGA           =" << fD(s.OMEGA, 15, 7) << '\n'
            << pad << "NEW ESTIMATE FOR SPECTRAL RADIUS =" << fD(s.SPECR, 15, 7) << "\n\n";
    }
    return true;
}

// One acceleration step: parcon's coefficients, then the two sum3 updates.
void cg_update(Itcom& s, std::int32_t n, CVec d, CVec w, CVec u, Vec u_old, Vec d_old, int code) {
    StepMemory& k = s.step;
    const double dtnrm = ddot(n, d, w);
    // The product with d_old is taken before d_old is handed to sum3.
    double r = s.ISYM != 0 ? ddot(n, w, d_old) : k.rhoold;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;
    parcon(s, dtnrm, c1, c2, c3, c4, k.gamold, r, code);
    // Keeps the RHO from before this step for the next call.
    k.rhoold = r;
    sum3(n, c1, d, c2, u, c3, u_old);
    sum3(n, c1, w, c4, d, c3, d_old);
}

void ssor_new_omega(Itcom& s, const Csr& m, CVec d, Vec w1, Vec w2) {
    // With BETADT, BETAB never falls below 0.25 or its old value, and can rise to pbeta over
    // BDELNORM.
    if (s.BETADT) s.BETAB = std::max({s.BETAB, 0.25, pbeta(s, m, d, w1, w2) / s.BDELNORM});
    double dnrm = 0.0;
    if (s.CASEII) {
        // w1 is zeroed before pjac fills it.
        vfill(m.N, w1, 0.0);
        pjac(s, m, d, w1);
        dnrm = ddot(m.N, w1, w1);
    } else {
        dnrm = pvtbv(s, m, d);
    }
    // IFLAG 3 makes omeg compute both CME candidates.
    omeg(s, dnrm, 3);
}

// Appends the current column to TRI and replaces the eigenvalue estimate for the method given by
// code with the largest eigenvalue of the matrix built so far.
void chgcon(Itcom& s, Vec TRI, double GAMOLD, double RHOOLD, int code) {
    double start = 0.0;
    std::int32_t ip = 0;
    switch (code) {
        case kReduced:
            // The reduced system's estimate is squared here and its root taken back at the end.
            start = s.CME * s.CME;
            ip = s.ITERNUM;
            break;
        case kSsor:
            start = s.ADAPT ? s.SPRIME : s.SPECR;
            ip = s.ITERNUM - s.ITERCHG;
            break;
        default:
            start = s.CME;
            ip = s.ITERNUM;
            break;
    }
    double end = 0.0;
    // With no iterations since the change, the estimate becomes 0 and the stored previous start is
    // cleared.
    if (ip <= 0) {
        end = 0.0;
        s.step.eigen_prev = 0.0;
    } else if (ip == 1) {
        // A 1 x 1 matrix is its own eigenvalue: GAMMA = 2 gives 0.5.
        end = 1.0 - 1.0 / s.GAMMA;
        tri(TRI, 1, 1) = end;
        tri(TRI, 2, 1) = 0.0;
    } else {
        // From the third column on, a start that has settled to within ZETA turns adaptation off
        // and leaves the estimate unchanged.
        if (ip > 2 && std::fabs(start - s.step.eigen_prev) <= s.ZETA * start) {
            s.ADAPT = false;
            s.PARTAD = false;
            return;
        }
        s.step.eigen_prev = start;
        tri(TRI, 1, ip) = 1.0 - 1.0 / s.GAMMA;
        tri(TRI, 2, ip) = (s.RHO - 1.0) / (s.RHO * RHOOLD * s.GAMMA * GAMOLD);
        int ier = 0;
        if (s.ISYM == 0) {
            end = eigvss(s, ip, TRI, start, s.ZETA, s.ITMAX, ier);
        } else {
            // Work vectors after the filled columns: D from column IP+1, E2 from column
            // IP + IP/2 + 2 (the workspace holds 4 ITMAX + 2 doubles for this store).
            const std::size_t d0 = static_cast<std::size_t>(2 * ip);
            // Example: ip = 4 puts D at elements 8 to 11 and E2 at elements 14 to 17.
            const std::size_t e0 = static_cast<std::size_t>(2 * (ip + ip / 2 + 1));
            end = eigvns(s, ip, TRI, TRI.subspan(d0, static_cast<std::size_t>(ip)),
                         TRI.subspan(e0, static_cast<std::size_t>(ip)), ier);
        }
        // On a failed eigenvalue search adaptation is turned off and the old estimate is kept.
        if (ier != 0) {
            std::ostream& out = s.os();
            if (s.LEVEL >= 2) {
                out << '\n'
                    << blanks(10) << "DIFFICULTY IN COMPUTATION OF MAXIMUM EIGENVALUE\n"
                    << blanks(15) << "OF ITERATION MATRIX\n"
                    << blanks(10)
                    << (s.ISYM == 0 ? "SUBROUTINE ZBRENT RETURNED IER ="
                                    : "SUBROUTINE EQRT1S RETURNED IER =")
                    << fI(ier, 5) << '\n';
            }
            s.ADAPT = false;
            s.PARTAD = false;
            if (s.LEVEL >= 2) {
                out << '\n'
                    << blanks(10) << "ESTIMATE OF MAXIMUM EIGENVALUE OF JACOBI   \n"
                    << blanks(15) << "MATRIX (CME) NOT ACCURATE\n"
                    << blanks(10) << "ADAPTIVE PROCEDURE TURNED OFF AT ITERATION "
                    << fI(s.ITERNUM, 5) << '\n'
                    << blanks(10) << "FINAL ESTIMATE OF MAXIMUM EIGENVALUE =" << fD(start, 15, 7)
                    << "\n\n";
            }
            return;
        }
    }
    switch (code) {
        case kReduced:
            s.CME = std::sqrt(std::fabs(end));
            break;
        case kSsor:
            if (s.ADAPT)
                s.SPRIME = end;
            else
                s.SPECR = end;
            break;
        default:
            s.CME = end;
            break;
    }
}

// Brackets the largest eigenvalue between START and 1 and returns Brent's end B.
double eigvss(Itcom& s, std::int32_t N, CVec TRI, double START, double ZETA, std::int32_t ITMAX,
              int& IER) {
    // ZETA = 1e-6 gives 6 significant digits; never fewer than 4.
    const int nsig =
        std::max(4, static_cast<int>(-std::log10(std::fabs(static_cast<float>(ZETA)))));
    // At least 50 determinant evaluations are allowed.
    std::int32_t maxfn = std::max<std::int32_t>(ITMAX, 50);
    double a = START;
    double b = 1.0;
    zbrent(s, N, TRI, 0.0, nsig, a, b, maxfn, IER);
    return b;
}

// Negating the diagonal turns the largest eigenvalue into the smallest, which eqrt1s finds first;
// it returns the negated D[0].
double eigvns(Itcom& s, std::int32_t N, CVec TRI, Vec D, Vec E2, int& IER) {
    D[0] = -tri(TRI, 1, 1);
    for (std::int32_t i = 2; i <= N; ++i) {
        D[static_cast<std::size_t>(i - 1)] = -tri(TRI, 1, i);
        // Each off-diagonal entry of TRI is a product of the two off-diagonals, so its magnitude
        // serves as the squared off-diagonal of a symmetric matrix; E2[0] is left for eqrt1s to
        // zero.
        E2[static_cast<std::size_t>(i - 1)] = std::fabs(tri(TRI, 2, i));
    }
    eqrt1s(s, D, E2, N, 1, 0, IER);
    return -D[0];
}

// Characteristic determinant by the three-term recurrence from the last row up. Example: N = 2,
// diagonal 0.5, 0.5, off-diagonal product 0.04, lambda = 0.7 gives -0.2 then 0.04 - 0.04 = 0, a
// root.
double determ(std::int32_t N, CVec TRI, double lambda) {
    double dk2 = tri(TRI, 1, N) - lambda;                               // D_N
    double dk1 = (tri(TRI, 1, N - 1) - lambda) * dk2 - tri(TRI, 2, N);  // D_(N-1)
    for (std::int32_t k = N - 2; k >= 1; --k) {
        const double dk = (tri(TRI, 1, k) - lambda) * dk1 - tri(TRI, 2, k + 1) * dk2;
        dk2 = dk1;
        dk1 = dk;
    }
    return dk1;
}

// Brent's root search on determ between A and B. On return B is the root, A is the other end of
// the bracket and MAXFN is the evaluation count.
void zbrent(Itcom& s, std::int32_t N, CVec TRI, double EPS, int nsig, double& A, double& B,
            std::int32_t& MAXFN, int& IER) {
    IER = 0;
    const double t = std::pow(10.0, -nsig);
    std::int32_t ic = 2;
    auto f = [&](double x) { return determ(N, TRI, x); };
    double fa = f(A);
    double fb = f(B);
    // Without a sign change no root is bracketed: IER 502, and two evaluations are reported.
    if (fa * fb > 0.0) {
        IER = 502;
        if (s.LEVEL >= 1)
            warning_block(s.os(), in_routine("ZBRENT  "), {"    F(A) AND F(B) HAVE SAME SIGN   "});
        MAXFN = 2;
        return;
    }
    double c = 0.0, fc = 0.0, d = 0.0, e = 0.0;
    bool new_bracket = true;
    for (;;) {
        if (new_bracket) {
            c = A;
            fc = fa;
            d = e = B - c;
        }
        // Swaps so that B always has the smaller residual.
        if (std::fabs(fc) < std::fabs(fb)) {
            A = B;
            B = c;
            c = A;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // Relative tolerance with a floor of 0.1: nsig 6 and B = 0.7 give 7e-7.
        const double tol = t * std::max(std::fabs(B), 0.1);
        const double rm = (c - B) * 0.5;
        // With EPS 0 from eigvss, only a bracket narrower than tol or an exact zero ends the
        // search.
        if (std::fabs(fb) <= EPS || std::fabs(c - B) <= tol) {
            A = c;
            MAXFN = ic;
            return;
        }
        if (ic >= MAXFN) {
            IER = 501;
            A = c;
            MAXFN = ic;
            if (s.LEVEL >= 1)
                warning_block(
                    s.os(), in_routine("ZBRENT  "),
                    {"    ALGORITHM FAILED TO CONVERGE   ", "    IN" + fI(ic, 6) + " ITERATIONS "});
            return;
        }
        bool bisect = true;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            const double sr = fb / fa;
            double p = 0.0;
            double q = 0.0;
            // Only two distinct points: a secant step; otherwise inverse quadratic interpolation
            // through A, B and c.
            if (A == c) {
                p = (c - B) * sr;
                q = 1.0 - sr;
            } else {
                q = fa / fc;
                const double r = fb / fc;
                p = sr * ((c - B) * q * (q - r) - (B - A) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (sr - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            // The interpolated step is taken only if it stays within three quarters of the way
            // toward c and is under half the step before last; otherwise bisection.
            if (2.0 * p < 3.0 * rm * q && 2.0 * p < std::fabs(e * q)) {
                e = d;
                d = p / q;
                bisect = false;
            }
        }
        if (bisect) e = d = rm;
        A = B;
        fa = fb;
        // A step is never shorter than tol / 2, taken toward c.
        const double step = std::fabs(d) > tol * 0.5 ? d : std::copysign(tol * 0.5, rm);
        B = B + step;
        fb = f(B);
        ++ic;
        // When B and c no longer bracket the root, c is reset to the previous B.
        new_bracket = !(fb * fc <= 0.0);
    }
}

namespace {

// The QD iteration of EQRT1S for the smallest eigenvalues of a symmetric tridiagonal matrix
// (diagonal D, squared off-diagonal E2), one after the other: TOT, EP, ERR and SH carry
// over from one eigenvalue to the next.
class SmallestEigenvalues {
public:
    // Works in place on D and E2; the shift, tolerance, error and pending shift start at zero.
    SmallestEigenvalues(Itcom& s, Vec D, Vec E2, std::int32_t N)
        : s_(s), Dv_(D), E2v_(E2), N_(N), drelpr_(s.DRELPR) {}

    // Zeroes the negligible off-diagonals and shifts the origin to a Gerschgorin lower bound
    // (to 0 when ISW = 1 and the bound is negative).
    void shift_origin(int ISW) {
        tot_ = D(1);
        double q = 0.0;
        for (std::int32_t i = 1; i <= N_; ++i) {
            const double p = q;
            // E2(1) is always cleared; a later E2(i) is cleared when its root is negligible
            // against the two diagonals. Example: D = (2, 3), E2(2) = 1 gives the bound min(2 - 1,
            // 3 - 1) = 1, and D becomes (1, 2).
            if (i == 1 || p <= drelpr_ * (std::fabs(D(i)) + std::fabs(D(i - 1)))) E2(i) = 0.0;
            q = i == N_ ? 0.0 : std::sqrt(std::fabs(E2(i + 1)));
            tot_ = std::min(tot_, D(i) - p - q);
        }
        // With ISW 1 a negative bound is not applied.
        if (ISW == 1 && tot_ < 0.0)
            tot_ = 0.0;
        else
            for (std::int32_t i = 1; i <= N_; ++i) D(i) -= tot_;
    }

    // The k-th smallest eigenvalue into D(k), its error bound into E2(k).  False when the
    // matrix turned out not positive definite (IER 602): the caller stops.
    bool next(std::int32_t k, int& IER) {
        double f = 0.0;
        double qp = 0.0;
        double delta = 0.0;
        std::int32_t i = N_;
        for (;;) {  // step a, repeated until this eigenvalue converges
            // tot_ accumulates the shifts and so is the eigenvalue estimate; ep_ only grows with
            // it.
            tot_ += sh_;
            delta = D(N_) - sh_;
            i = N_;
            ep_ = std::max(ep_, std::fabs(drelpr_ * tot_));
            if (delta <= ep_) {
                if (delta >= -ep_) break;
                // Failure before a sweep warns at LEVEL 1 and up; failure inside a sweep warns at
                // LEVEL 0 and up.
                return not_positive_definite(IER, 1);
            }
            double p = 1.0;
            const Sweep r = sweep(k, f, qp, delta, i, p);
            if (r == Sweep::failed) return not_positive_definite(IER, 0);
            if (r == Sweep::converged) break;
            D(k) = qp;
            // The next shift is qp / p.
            sh_ = qp / p;
            // Continues while the shift still moves TOT upward.
            if (tot_ + sh_ > tot_) continue;
            accept_stalled(k, i, delta, IER);
            break;
        }
        deflate(k, i, f, qp, delta);
        return true;
    }

private:
    enum class Sweep { done, converged, failed };

    double& D(std::int32_t i) { return Dv_[static_cast<std::size_t>(i - 1)]; }
    double& E2(std::int32_t i) { return E2v_[static_cast<std::size_t>(i - 1)]; }

    bool not_positive_definite(int& IER, int level) {
        IER = 602;
        if (s_.LEVEL >= level) {
            std::ostream& out = s_.os();
            out << "0*** W A R N I N G ************\n"
                << "     IN ITPACK ROUTINE EQRT1S  \n"
                << "     PARAMETER ISW = 1 BUT MATRIX   \n"
                << "     NOT POSITIVE DEFINITE\n";
        }
        return false;
    }

    // One QD sweep from row N down to row k with the current shift; stops early where
    // DELTA meets the tolerance (converged at row i, or below it: failed).
    Sweep sweep(std::int32_t k, double& f, double& qp, double& delta, std::int32_t& i,
                double& p) {
        // Off-diagonals below the relative precision of their neighbours are zeroed first.
        for (std::int32_t j = k + 1; j <= N_; ++j) {
            const double lim = drelpr_ * (D(j) + D(j - 1));
            if (E2(j) <= lim * lim) E2(j) = 0.0;
        }
        f = E2(N_) / delta;
        qp = delta + f;
        for (i = N_ - 1; i >= k; --i) {
            const double qq = D(i) - sh_ - f;
            const double r = qq / qp;
            // p accumulates the factor that turns qp into the next shift.
            p = p * r + 1.0;
            // The product F R is kept apart from the convergence tolerance EP: were
            // EP overwritten by it, a sweep would take DELTA <= F R for convergence
            // (returning the Gerschgorin bound or a half-converged value with code
            // 0) or never meet the test and end irregularly (601) once converged.
            const double fr = f * r;
            D(i + 1) = qp + fr;
            delta = qq - fr;
            if (delta <= ep_) return delta >= -ep_ ? Sweep::converged : Sweep::failed;
            f = E2(i) / qq;
            qp = delta + f;
            E2(i + 1) = qp * fr;
        }
        return Sweep::done;
    }

    // A shift too small to move TOT means the iterates have converged although no
    // DELTA test caught it: the converged value is accepted.  Only iterates that
    // really decrease (or a shift that is not a number) are the irregular end 601.
    void accept_stalled(std::int32_t k, std::int32_t& i, double& delta, int& IER) {
        // A shift that moves TOT down, or is not a number, ends irregularly with 601 and records k
        // in E2(1); either way the smallest remaining diagonal is taken as converged.
        if (!(tot_ + sh_ == tot_)) {
            IER = 601;
            E2(1) = k;
            if (s_.LEVEL >= 1)
                warning_block(s_.os(), in_routine("EQRT1S  "),
                              {"    SUCCESSIVE ITERATES TO THE" + fI(k, 10),
                               "    EIGENVALUE WERE NOT MONOTONE INCREASING "});
        }
        sh_ = 0.0;
        i = k;
        delta = D(k);
        // On ties the last minimum wins.
        for (std::int32_t j = k; j <= N_; ++j)
            if (D(j) <= delta) {
                i = j;
                delta = D(j);
            }
    }

    // Convergence at position i: the value moves to position k.
    void deflate(std::int32_t k, std::int32_t i, double f, double qp, double delta) {
        // The rows from k to i - 1 move down one place so that the converged value lands at
        // position k.
        if (i < N_) E2(i + 1) = E2(i) * f / qp;
        for (std::int32_t j = i - 1; j >= k; --j) {
            D(j + 1) = D(j) - sh_;
            E2(j + 1) = E2(j);
        }
        D(k) = tot_;
        err_ += std::fabs(delta);
        // The error bound is cumulative over all eigenvalues found so far.
        E2(k) = err_;
    }

    Itcom& s_;
    Vec Dv_;
    Vec E2v_;
    std::int32_t N_;
    double drelpr_;
    // Accumulated origin shift, the current eigenvalue estimate.
    double tot_ = 0.0;
    // Convergence tolerance; never shrinks.
    double ep_ = 0.0;
    // Sum of the final deltas so far.
    double err_ = 0.0;
    // Shift pending for the next step.
    double sh_ = 0.0;
};

}  // namespace

// Finds the M smallest eigenvalues in order, stopping at the first IER 602; a 601 does not stop
// the loop.
void eqrt1s(Itcom& s, Vec Dv, Vec E2v, std::int32_t N, std::int32_t M, int ISW, int& IER) {
    IER = 0;
    SmallestEigenvalues values(s, Dv, E2v, N);
    values.shift_origin(ISW);
    for (std::int32_t k = 1; k <= M; ++k)
        if (!values.next(k, IER)) return;
}

void iterm(const Itcom& s, std::int32_t N, CVec A, CVec U, Vec WK, int method) {
    // Nothing is printed below LEVEL 2; the header is written only at iteration 0.
    if (s.LEVEL < 2) return;
    std::ostream& out = s.os();
    if (s.ITERNUM == 0) {
        out << "\n\n\n\n" << blanks(15) << "INTERMEDIATE OUTPUT AFTER EACH ITERATION\n\n";
        switch (method) {
            case 1:
            case 6:
                out << " NUMBER OF" << blanks(5) << "CONVERGENCE" << blanks(7) << "CME "
                    << blanks(11) << "RHO" << blanks(12) << "GAMMA\n"
                    << " ITERATIONS" << blanks(4) << "TEST \n";
                break;
            case 2:
            case 7:
            case 5:
                out << " NUMBER OF" << blanks(4) << "CONVERGENCE" << blanks(7)
                    << "PARAMETER CHANGE TEST" << blanks(10) << "RHO"
                    << (method == 5 ? blanks(12) + "GAMMA" : std::string()) << '\n'
                    << " ITERATIONS" << blanks(3) << "TEST " << blanks(11) << "LHS(QA)" << blanks(7)
                    << "RHS(QT**FF)\n";
                break;
            case 3:
                out << " NUMBER OF" << blanks(4) << "CONVERGENCE" << blanks(6) << "CME "
                    << blanks(9) << "OMEGA" << blanks(7) << "SPECTRAL\n"
                    << " ITERATIONS" << blanks(3) << "TEST" << blanks(38) << "RADIUS\n";
                break;
            default:
                out << " NUMBER OF" << blanks(4) << "CONVERGENCE" << blanks(3) << " SPECTRAL"
                    << blanks(6) << "S-PRIME" << blanks(9) << "RHO" << blanks(10) << "GAMMA\n"
                    << " ITERATIONS" << blanks(3) << "TEST " << blanks(10) << "RADIUS\n";
                break;
        }
        out << "\n\n";
    }
    out << "    " << fI(s.ITERNUM, 5) << "   ";
    switch (method) {
        case 1:
        case 6:
            out << fD(s.STOPTEST, 15, 7) << fD(s.CME, 15, 7) << fD(s.RHO, 15, 7)
                << fD(s.GAMMA, 15, 7);
            break;
        case 2:
        case 7:
        case 5: {
            // Example: ITERNUM 4, ITERCHG 2 gives p = 2, which prints blanks, but method 7 doubles
            // it to 4, which prints QA and QT**FF.
            std::int32_t p = s.ITERNUM - s.ITERCHG;
            if (method == 7) p *= 2;
            if (p > 2)
                out << fD(s.STOPTEST, 15, 7) << fD(s.QA, 15, 7) << fD(std::pow(s.QT, s.FF), 15, 7)
                    << fD(s.RHO, 15, 7);
            else
                out << fD(s.STOPTEST, 15, 7) << blanks(30) << fD(s.RHO, 15, 7);
            if (method == 5) out << fD(s.GAMMA, 15, 7);
            break;
        }
        case 3:
            out << fD(s.STOPTEST, 14, 7) << fD(s.CME, 14, 7) << fD(s.OMEGA, 14, 7)
                << fD(s.SPECR, 14, 7);
            break;
        default:
            out << fD(s.STOPTEST, 14, 7) << fD(s.SPECR, 14, 7) << fD(s.SPRIME, 14, 7)
                << fD(s.RHO, 14, 7) << fD(s.GAMMA, 14, 7);
            break;
    }
    out << '\n';
    if (s.LEVEL >= 4) {
        out << "0  "
            << (method == 6 || method == 7 ? "ESTIMATE OF SOLUTION AT BLACK POINTS AT ITERATION "
                                           : "ESTIMATE OF SOLUTION AT ITERATION ")
            << fI(s.ITERNUM, 5) << '\n';
        // WK is overwritten with U divided by A elementwise, for N entries.
        for (std::int32_t i = 0; i < N; ++i) WK[i] = U[i] / A[i];
        print_doubles(out, CVec(WK.data(), static_cast<std::size_t>(std::max(N, 0))));
        out << "\n\n\n";
    }
}

void perror2(const Itcom& s, const Csr& m, CVec RHS, CVec U, Vec W, double& DIGIT1, double& DIGIT2,
             int IDGTS) {
    // DIGIT1 and DIGIT2 stay 0 for an empty system.
    const std::int32_t N = m.N;
    DIGIT1 = 0.0;
    DIGIT2 = 0.0;
    if (N <= 0) return;
    DIGIT1 = -std::log10(std::fabs(s.DRELPR));
    // STOPTEST = 1e-7 gives DIGIT1 = 7; without a positive STOPTEST the machine precision DRELPR
    // sets it.
    if (s.STOPTEST > 0.0) DIGIT1 = -std::log10(std::fabs(s.STOPTEST));
    const double bnrm = ddot(N, RHS, RHS);
    double temp = 0.0;
    if (bnrm != 0.0) {
        pmult(s, m, U, W);
        wevmw(N, RHS, W);
        // The squared norm of what pmult and wevmw leave in W, over the squared norm of RHS.
        temp = ddot(N, W, W) / bnrm;
    }
    if (bnrm != 0.0 && temp != 0.0)
        DIGIT2 = -std::log10(std::fabs(temp)) / 2.0;
    else
        DIGIT2 = -std::log10(std::fabs(s.DRELPR));
    if (IDGTS >= 1 && s.LEVEL >= 1) {
        std::ostream& out = s.os();
        out << '\n'
            << blanks(6) << "APPROX. NO. OF DIGITS (EST. REL. ERROR) =" << fF(DIGIT1, 5, 1)
            << "  (DIGIT1)\n"
            << blanks(3) << "APPROX. NO. OF DIGITS (EST. REL. RESIDUAL) =" << fF(DIGIT2, 5, 1)
            << "  (DIGIT2)\n";
        // IDGTS 2 or 4 prints U, and 3 or 4 prints W.
        if (IDGTS == 2 || IDGTS == 4) vout(N, U, 2, out);
        if (IDGTS == 3 || IDGTS == 4) vout(N, W, 1, out);
    }
}

}  // namespace eyewall::itpack
