#include "solvers/itpack/ssorcg.hpp"

#include <algorithm>

#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/fields.hpp"
#include "solvers/itpack/frame.hpp"

namespace eyewall::itpack {

namespace {

// dl = d - dl, then DELNORM = c.c and DNRM = c.dl, in one pass; each sum is added up
// exactly as ddot adds it (first N mod 5 products one by one, then five at a time).
void residual_dots(std::int32_t N, CVec d, Vec dl, CVec c, double& cc, double& cdl) {
    double s1 = 0.0;
    double s2 = 0.0;
    const std::int32_t m = N % 5;
    for (std::int32_t i = 0; i < m; ++i) {
        dl[i] = d[i] - dl[i];
        s1 = s1 + c[i] * c[i];
        s2 = s2 + c[i] * dl[i];
    }
    for (std::int32_t i = m; i < N; i += 5) {
        for (std::int32_t k = i; k < i + 5; ++k) dl[k] = d[k] - dl[k];
        s1 = s1 + c[i] * c[i] + c[i + 1] * c[i + 1] + c[i + 2] * c[i + 2] + c[i + 3] * c[i + 3] +
             c[i + 4] * c[i + 4];
        s2 = s2 + c[i] * dl[i] + c[i + 1] * dl[i + 1] + c[i + 2] * dl[i + 2] +
             c[i + 3] * dl[i + 3] + c[i + 4] * dl[i + 4];
    }
    cc = s1;
    cdl = s2;
}

}  // namespace

void itsrcg(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u1, Vec c, Vec c1, Vec d, Vec dl, Vec wk,
            Vec TRI) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    if (s.ADAPT || s.PARTAD) chgcon(s, TRI, k.gamold, k.rhoold, kSsor);

    // SSOR pseudo-residual d = (backward sweep of c + u) - u.
    for (std::int32_t i = 0; i < N; ++i) {
        wk[i] = RHS[i];
        d[i] = c[i] + u[i];
    }
    pbsor(s, m, d, wk);

    // dl = d - (forward sweep of d with zero right-hand side).
    for (std::int32_t i = 0; i < N; ++i) {
        d[i] = d[i] - u[i];
        dl[i] = d[i];
        wk[i] = 0.0;
    }
    pfsor(s, m, dl, wk);
    double dnrm = 0.0;
    residual_dots(N, d, dl, c, s.DELNORM, dnrm);
    if (s.DELNORM != 0.0) {
        if (dnrm != 0.0) {
            double t4 = 0.0;
            if (s.ISYM != 0) {
                double rhotmp = ddot(N, c, c1) - ddot(N, dl, c1);
                parcon(s, dnrm, k.t1, k.t2, k.t3, t4, k.gamold, rhotmp, kSsor);
                k.rhoold = rhotmp;
            } else {
                parcon(s, dnrm, k.t1, k.t2, k.t3, t4, k.gamold, k.rhoold, kSsor);
            }
            sum3(N, k.t1, d, k.t2, u, k.t3, u1);
        }
    }

    s.BDELNORM = ddot(N, d, d);
    pstop(s, N, u, s.BDELNORM, s.SPECR, 1, k.settled);
    bool new_residual = false;
    if (!s.HALT) {
        if (!s.ADAPT) {
            sum3(N, -k.t1, dl, k.t2, c, k.t3, c1);
        } else if (omgstr(s)) {
            new_residual = true;
        } else if (!omgchg(s)) {
            sum3(N, -k.t1, dl, k.t2, c, k.t3, c1);
        } else {
            if (s.BETADT) s.BETAB = std::max({s.BETAB, 0.25, pbeta(s, m, d, wk, c1) / s.BDELNORM});
            double dnrm = 0.0;
            if (s.CASEII) {
                vfill(N, wk, 0.0);
                pjac(s, m, d, wk);
                dnrm = ddot(N, wk, wk);
            } else {
                dnrm = pvtbv(s, m, d);
            }
            omeg(s, dnrm, 3);
            new_residual = true;
        }
    }
    if (new_residual) {
        // Forward pseudo-residual for the changed OMEGA.
        dcopy(N, RHS, wk);
        dcopy(N, u1, c1);
        pfsor(s, m, c1, wk);
        vevmw(N, c1, u1);
    }
    iterm(s, N, m.A, u, wk, SSORCG);
}

int ssorcg(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<std::int32_t> IWKSP,
           std::int32_t NW, std::span<double> WKSP, Iparm& IPARM, Rparm& RPARM, int& IER,
           std::ostream& out, const CheckpointPolicy& checkpoint) {
    SolveArgs a{m, RHS, U, IWKSP, NW, WKSP, IPARM, RPARM};
    Itcom s(out);
    Frame f(s, a, "SSORCG", SSORCG);
    if (IPARM[ip::NB] >= 0) IPARM[ip::IADAPT] = 2;
    if (!f.start()) return IER;
    const std::size_t n = static_cast<std::size_t>(std::max(m.N, 0));
    check_solve_args(a, "ssorcg", IPARM[ip::NB] >= 0 ? 3 * n : (IPARM[ip::IREMOVE] != 0 ? n : 0));
    f.init();

    auto stop = [&](int code) {
        IER = code;
        f.final_dump();
        return IER;
    };
    const std::int32_t N = m.N;
    if (int e = f.check_order(41)) return stop(e);
    if (int e = f.eliminate()) return stop(e);
    const std::int64_t itmax = s.ITMAX;
    const bool full = s.ISYM != 0;
    if (int e = f.check_workspace(6 * std::int64_t{N} + (full ? 4 * itmax + 2 : 2 * itmax), 42))
        return stop(e);
    if (int e = f.reorder()) return stop(e);
    if (int e = f.scale()) return stop(e);
    if (s.LEVEL >= 3)
        out << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n"
            << " S-PRIME IS AN INITIAL ESTIMATE FOR NEW CME\n";
    if (IPARM[ip::ITIME] == 0) f.loop_start = timer();

    Vec W1 = WKSP.subspan(0, n);
    Vec W2 = WKSP.subspan(n, n);
    Vec W3 = WKSP.subspan(2 * n, n);
    Vec W4 = WKSP.subspan(3 * n, n);
    Vec W5 = WKSP.subspan(4 * n, n);
    Vec W6 = WKSP.subspan(5 * n, n);
    Vec W7 = WKSP.subspan(6 * n, static_cast<std::size_t>(IPARM[ip::NWKSP]) - 6 * n);

    if (s.ADAPT) {
        if (s.BETADT) {
            vfill(N, W1, 1.0);
            s.BETAB = std::max({s.BETAB, 0.25, pbeta(s, m, W1, W2, W3) / N});
        }
        omeg(s, 0.0, 1);
        s.ITERCHG = 0;
    }
    // c(0) = (forward sweep of U) - U.
    dcopy(N, RHS, W1);
    dcopy(N, U, W2);
    pfsor(s, m, W2, W1);
    vevmw(N, W2, U);

    // Iteration.  Step n forms the SSOR pseudo-residual d(n) of u(n) and the next iterate
    // u(n+1) = RHO (GAMMA d(n) + u(n)) + (1 - RHO) u(n-1).  Stopping rule (pstop): stop
    // after the step n whose pseudo-residual satisfies
    //     ||d(n)|| < ZETA (1 - SPECR) ||u(n)||
    // on the scaled system (SPECR is 0 with fixed parameters, so the test reads
    // ||d|| < ZETA ||u||; ||u|| is refreshed at the first steps and every fifth until it
    // settles); the solution is then u(n).  At most ITMAX + 1 steps (n = 0..ITMAX).
    for (s.ITERNUM = 0; s.ITERNUM <= s.ITMAX; ++s.ITERNUM) {
        if (s.ITERNUM % 2 == 0)
            itsrcg(s, m, RHS, U, W1, W2, W3, W4, W5, W6, W7);
        else
            itsrcg(s, m, RHS, W1, U, W3, W2, W4, W5, W6, W7);
        if (checkpoint.due(s.ITERNUM, s.HALT)) write_checkpoint(checkpoint, N, m.A.first(n), U);
        if (s.HALT) break;
    }
    if (s.ITERNUM > s.ITMAX) s.ITERNUM = s.ITMAX;
    IER = f.report_end(43);
    if (s.ITERNUM % 2 != 0) dcopy(N, W1, U);
    IER = f.restore(IER, f.permuted);
    if (!f.undo_failed) {
        const std::int64_t unused = 2 * (itmax - s.ITERNUM);
        f.finish(full ? 2 * unused : unused, true, true);
    }
    return stop(IER);
}

}  // namespace eyewall::itpack
