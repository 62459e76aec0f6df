/*
 * Computes the Chebyshev acceleration constants kept in Itcom and revises the eigenvalue estimates
 * they rest on. Each step calls parsi, which resets GAMMA, SIGMAE and RHO when ITERNUM equals
 * ITERCHG and otherwise advances RHO by its recurrence. tstchg compares the observed norm ratio
 * DELNORM/DELSNORM with the rate that RRATE predicts. When the observed rate is worse, chgsi
 * raises CME (or SPECR for code 3) and moves ITERCHG, so the next parsi call starts over. chgsme
 * lowers SME after repeated growth, si_update and si_restart apply the constants to vectors, and
 * tau and ipstr supply values for adaptive SOR.
 */
#include "solvers/itpack/semi_iterative.hpp"

#include <algorithm>
#include <cmath>

#include "solvers/itpack/fields.hpp"

namespace eyewall::itpack {

namespace {

// Gives (1 - r) / (1 + r) with r = sqrt(|1 - x|); for x = 0.75, r = 0.5 and the rate is 1/3. The
// fabs keeps the root defined when x rounds slightly above 1.
double rate_of(double x) {
    const double r = std::sqrt(std::fabs(1.0 - x));
    return (1.0 - r) / (1.0 + r);
}

void line(std::ostream& out, const char* label, double v) {
    out << blanks(35) << label << fD(v, 15, 7) << '\n';
}

}  // namespace

void parsi(Itcom& s, double& c1, double& c2, double& c3, int code) {
    // p counts the steps since the last parameter change.
    const std::int32_t p = s.ITERNUM - s.ITERCHG;
    if (p == 0) {
        // On the first step after a change the constants come from the current estimates, and c2 =
        // 1, c3 = 0 turn the step into u + GAMMA d. For code 2 with CME = 0.8: e = 0.64, GAMMA =
        // 2/1.36 ≈ 1.4706 and SIGMAE ≈ 0.4706.
        if (code == 2) {
            const double e = s.CME * s.CME;
            s.GAMMA = 2.0 / (2.0 - e);
            s.SIGMAE = e / (2.0 - e);
            s.RRATE = rate_of(e);
        } else if (code == 3) {
            s.GAMMA = 2.0 / (2.0 - s.SPECR);
            s.SIGMAE = s.SPECR / (2.0 - s.SPECR);
            s.RRATE = rate_of(s.SIGMAE * s.SIGMAE);
        } else {
            // CASEII makes the spectrum symmetric, so GAMMA becomes 1 and SIGMAE becomes CME.
            if (s.CASEII) s.SME = -s.CME;
            s.GAMMA = 2.0 / (2.0 - s.CME - s.SME);
            s.SIGMAE = (s.CME - s.SME) / (2.0 - s.CME - s.SME);
        }
        s.RHO = 1.0;
        c1 = s.GAMMA;
        c2 = 1.0;
        c3 = 0.0;
        return;
    }
    // RHO depends on its previous value, so parsi must run exactly once per step and in order.
    // With SIGMAE = 0.5: at p = 1, RHO = 1/0.875 ≈ 1.1429; at p = 2, RHO = 1/(1 - 0.0625·1.1429) ≈
    // 1.0769.
    if (p == 1)
        s.RHO = 1.0 / (1.0 - 0.5 * s.SIGMAE * s.SIGMAE);
    else
        s.RHO = 1.0 / (1.0 - 0.25 * s.SIGMAE * s.SIGMAE * s.RHO);
    c1 = s.RHO * s.GAMMA;
    c2 = s.RHO;
    c3 = 1.0 - s.RHO;
}

// Inverts the Chebyshev error factor: z is built from the observed ratio QA, x is its p-th root,
// and y is an estimate in normalized form that the last line maps back through a and b. With a = b
// = 0 the result is y itself.
double cheby(double QA, double QT, double RRATE, std::int32_t p, double a, double b) {
    const double z =
        0.5 * (QA + std::sqrt(std::fabs(QA * QA - QT * QT))) * (1.0 + std::pow(RRATE, p));
    const double x = std::pow(z, 1.0 / p);
    const double y = (x + RRATE / x) / (1.0 + RRATE);
    return 0.5 * (a + b + y * (2.0 - a - b));
}

bool tstchg(Itcom& s, int code) {
    std::int32_t p = s.ITERNUM - s.ITERCHG;
    // The reduced system takes two half steps per iteration, so its count doubles.
    if (code == 2) p *= 2;
    // Iteration 0 always reports a change, so chgsi sets the first estimates.
    if (s.ITERNUM == 0) return true;
    if (p <= 2) return false;
    const double rp = std::pow(s.RRATE, p);
    s.QA = std::sqrt(std::fabs(s.DELNORM / s.DELSNORM));
    s.QT = 2.0 * std::sqrt(std::fabs(rp)) / (1.0 + rp);
    // A change is needed when the iteration converges (QA < 1) but more slowly than QT^FF. For
    // RRATE = 0.5 and p = 4: rp = 0.0625 and QT = 0.5/1.0625 ≈ 0.4706.
    return s.QA < 1.0 && s.QA >= std::pow(s.QT, s.FF);
}

void chgsi(Itcom& s, double numerator, int code) {
    const std::int32_t p = s.ITERNUM - s.ITERCHG;
    std::ostream& out = s.os();
    if (code == 3) {
        // A zero SPECR is replaced by a fixed starting value.
        if (s.SPECR == 0.0) s.SPECR = 0.171572875;
        double z1 = 0.0;
        if (s.ITERNUM == 0) {
            z1 = s.SPECR;
            s.SPRIME = s.SPECR;
        } else {
            z1 = cheby(s.QA, s.QT, s.RRATE, p, s.SPECR, 0.0);
        }
        const double z2 = numerator / s.DELNORM;
        // While ADAPT is set, only SPRIME grows, and the iteration is not restarted.
        if (s.ADAPT) {
            s.SPRIME = std::max({z1, z2, s.SPRIME});
            return;
        }
        s.SPECR = std::max({z1, z2, s.SPECR});
        s.ITERCHG = s.ITERNUM + 1;
        s.DELSNORM = s.DELNORM;
        if (s.LEVEL >= 2) {
            out << '\n'
                << blanks(30) << "PARAMETERS WERE CHANGED AT ITERATION NO." << fI(s.ITERNUM, 5)
                << '\n';
            line(out, "SOLUTION TO CHEBYSHEV EQN.       =", z1);
            line(out, "SOLUTION TO RAYLEIGH QUOTIENT    =", z2);
            line(out, "NEW ESTIMATE FOR CME             =", s.CME);
            line(out, "NEW ESTIMATE FOR SPECTRAL RADIUS =", s.SPECR);
            out << '\n';
        }
        return;
    }
    const bool reduced = code == 2;
    double z1 = s.CME;
    if (s.ITERNUM != 0)
        z1 = reduced ? cheby(s.QA, s.QT, s.RRATE, 2 * p, 0.0, 0.0)
                     : cheby(s.QA, s.QT, s.RRATE, p, s.CME, s.SME);
    // For the reduced system the ratio estimates CME squared, hence the square root.
    const double z2 = reduced ? std::sqrt(std::fabs(numerator / s.DELNORM)) : numerator / s.DELNORM;
    const double old = s.CME;
    // The estimate never decreases.
    s.CME = std::max({z1, z2, old});
    // An estimate of 1 or more is rejected: the old CME is restored, adaptation stops and the
    // constants stay as they were.
    if (s.CME >= 1.0) {
        s.CME = old;
        s.ADAPT = false;
        if (s.LEVEL >= 2) {
            out << '\n'
                << blanks(10) << "ESTIMATE OF MAXIMUM EIGENVALUE OF JACOBI   \n"
                << blanks(15) << "MATRIX (CME) TOO LARGE\n"
                << blanks(10) << "ADAPTIVE PROCEDURE TURNED OFF AT ITERATION " << fI(s.ITERNUM, 5)
                << '\n'
                << blanks(10) << "FINAL ESTIMATE OF MAXIMUM EIGENVALUE =" << fD(s.CME, 15, 7)
                << "\n\n";
        }
        return;
    }
    if (reduced) {
        const double e = s.CME * s.CME;
        s.SIGMAE = e / (2.0 - e);
        s.GAMMA = 2.0 / (2.0 - e);
        s.RRATE = rate_of(e);
    } else {
        if (s.CASEII) s.SME = -s.CME;
        s.SIGMAE = (s.CME - s.SME) / (2.0 - s.CME - s.SME);
        s.GAMMA = 2.0 / (2.0 - s.CME - s.SME);
        s.RRATE = rate_of(s.SIGMAE * s.SIGMAE);
    }
    // Setting ITERCHG to ITERNUM makes the next parsi call see p = 0 and rebuild its constants.
    s.ITERCHG = s.ITERNUM;
    s.DELSNORM = s.DELNORM;
    s.RHO = 1.0;
    if (s.LEVEL >= 2) {
        out << '\n'
            << blanks(30) << "PARAMETERS WERE CHANGED AT ITERATION NO." << fI(s.ITERNUM, 5) << '\n';
        line(out, "SOLUTION TO CHEBYSHEV EQN.       =", z1);
        line(out, "SOLUTION TO RAYLEIGH QUOTIENT    =", z2);
        line(out, "NEW ESTIMATE FOR CME             =", s.CME);
        line(out, "NEW ESTIMATE FOR GAMMA           =", s.GAMMA);
        line(out, "NEW ESTIMATE FOR SPECTRAL RADIUS =", s.CME);
        out << '\n';
    }
}

// Lowers SME only when both QA and qn (the root of the latest norm ratio) exceed 1 more than two
// steps after a change. The caller's counter must pass 2 first, and it is never reset here.
bool chgsme(Itcom& s, double previous_delnorm, std::int32_t& counter) {
    const double qn = std::sqrt(s.DELNORM / previous_delnorm);
    if (!(s.QA > 1.0 && qn > 1.0 && s.ITERNUM > s.ITERCHG + 2)) return false;
    ++counter;
    if (counter <= 2) return false;
    double s1 = 0.0;
    double s2 = 0.0;
    // When SME is not below CME, s1 and s2 stay 0 and only the cap below applies.
    if (s.SME < s.CME) {
        const std::int32_t p = s.ITERNUM - s.ITERCHG;
        const double r = s.RRATE;
        const double rp = std::pow(r, p);
        double q = s.QA * (1.0 + rp) / (2.0 * std::sqrt(rp));
        const double z = std::pow(q + std::sqrt(q * q - 1.0), 1.0 / p);
        double w = (z * z + 1.0) / (2.0 * z);
        s1 = 0.5 * (s.CME + s.SME - w * (s.CME - s.SME));
        q = qn * (1.0 + rp) / ((1.0 + std::pow(r, p - 1)) * std::sqrt(r));
        w = (q * q + 1.0) / (2.0 * q);
        s2 = 0.5 * (s.CME + s.SME - w * (s.CME - s.SME));
    }
    // SME only moves down and never ends above -1; the 1.25 factor pushes the new estimates
    // further out.
    s.SME = std::min({1.25 * s1, 1.25 * s2, s.SME, -1.0});
    s.SIGMAE = (s.CME - s.SME) / (2.0 - s.CME - s.SME);
    s.GAMMA = 2.0 / (2.0 - s.CME - s.SME);
    s.RRATE =
        (1.0 - std::sqrt(1.0 - s.SIGMAE * s.SIGMAE)) / (1.0 + std::sqrt(1.0 - s.SIGMAE * s.SIGMAE));
    s.ITERCHG = s.ITERNUM;
    s.DELSNORM = s.DELNORM;
    s.RHO = 1.0;
    if (s.LEVEL >= 2) {
        std::ostream& out = s.os();
        out << '\n'
            << blanks(30) << "ESTIMATE OF SMALLEST EIGENVALUE OF JACOBI\n"
            << blanks(37) << "MATRIX (SME) CHANGED AT ITERATION " << fI(s.ITERNUM, 5) << '\n';
        line(out, "FIRST ESTIMATE OF SME            =", s1);
        line(out, "SECOND ESTIMATE OF SME           =", s2);
        line(out, "NEW ESTIMATE OF SME              =", s.SME);
        out << '\n';
    }
    return true;
}

double tau(std::int32_t i) {
    static const double table[8] = {1.5, 1.8, 1.85, 1.9, 1.94, 1.96, 1.975, 1.985};
    // Indices 1 to 8 select from the table, and any other index gets 1.992.
    if (i >= 1 && i <= 8) return table[i - 1];
    return 1.992;
}

std::int32_t ipstr(double OMEGA) {
    const double wm1 = OMEGA - 1.0;
    // Returns the smallest p ≥ 6 with p·(OMEGA-1)^(p-1) ≤ 0.5, or 940 if none is found. OMEGA =
    // 1.5 gives 6 (6·0.03125); OMEGA = 1.9 gives 44. The float round trip leaves every p in this
    // range unchanged.
    for (std::int32_t p = 6; p <= 940; ++p) {
        const double pf = static_cast<double>(static_cast<float>(p));
        if (pf * std::pow(wm1, p - 1) <= 0.5) return p;
    }
    return 940;
}

void si_update(Itcom& s, std::int32_t n, CVec d, CVec u, Vec u_old, int code) {
    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    // Each call advances RHO, so si_update must be called once per iteration.
    parsi(s, c1, c2, c3, code);
    sum3(n, c1, d, c2, u, c3, u_old);
}

void si_restart(const Itcom& s, std::int32_t n, CVec d, CVec u, Vec u_old) {
    // Uses GAMMA as it stands and does not call parsi.
    dcopy(n, u, u_old);
    daxpy(n, s.GAMMA, d, 1, u_old, 1);
}

}  // namespace eyewall::itpack
