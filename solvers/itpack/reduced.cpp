// RSCG and RSSI: Jacobi iteration on the red-black reduced system (the black unknowns
// alone), accelerated by conjugate gradients or Chebyshev semi-iteration.  The system is
// in red-black order with NRED = N - NB red rows first; red rows couple only to black
// columns and black rows only to red ones.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/fields.hpp"
#include "solvers/itpack/frame.hpp"
#include "solvers/itpack/methods.hpp"
#include "solvers/itpack/semi_iterative.hpp"
#include "solvers/itpack/transform.hpp"

namespace eyewall::itpack {

namespace {

bool is_rscg(int code) {
    return code == RSCG;
}

// The frame of RSCG and RSSI.
int run_reduced(SolveArgs& a, int& IER, std::ostream& out, int code) {
    const bool cg = is_rscg(code);
    const char* name = cg ? "RSCG" : "RSSI";
    const int base = cg ? 60 : 70;
    Itcom s(out);
    Frame f(s, a, name, code);
    if (!f.start()) return IER;
    const std::int32_t N = a.m.N;
    const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
    check_solve_args(a, cg ? "rscg" : "rssi", 3 * n);
    f.init();
    auto stop = [&](int e) {
        IER = e;
        f.final_dump();
        return IER;
    };
    if (int e = f.check_order(base + 1)) return stop(e);
    if (int e = f.eliminate()) return stop(e);

    // Red-black split: computed here when IPARM(9) < 0, else taken as given.
    const std::int32_t given = a.IPARM[ip::NB];
    std::int32_t nb = given;
    auto P = a.IWKSP.first(n);
    auto IP = a.IWKSP.subspan(n, n);
    if (given < 0) {
        ivfill(3 * N, a.IWKSP, 0);
        const int e = prbndx(a.m, nb, P, IP, s.LEVEL, out);
        if (e != 0) {
            if (s.LEVEL >= 0)
                f.fatal({"    ERROR DETECTED IN SUBROUTINE  PRBNDX",
                         "    WHICH COMPUTES THE RED-BLACK INDEXING",
                         "    IER = " + fI(e, 5) + " IPARM(9) = " + fI(nb, 5) + " (NB)"});
            return stop(e);
        }
    }
    if (nb < 0 || nb > N) {
        if (s.LEVEL >= 1)
            out << '\n'
                << blanks(10) << "ERROR DETECTED IN RED-BLACK SUBSYSTEM INDEX\n"
                << blanks(10) << "IER =" << fI(base + 4, 5) << " IPARM(9) =" << fI(nb, 5)
                << " (NB)\n";
        return stop(base + 4);
    }
    if (nb == 0 || nb == N) {
        const std::int32_t old = nb;
        nb = N / 2;
        if (s.LEVEL >= 2 && given >= 0)
            out << '\n'
                << blanks(10) << " IPARM(9) = " << fI(old, 5) << " IMPLIES MATRIX IS DIAGONAL\n"
                << blanks(10) << " NB RESET TO " << fI(nb, 5) << '\n';
    }
    f.nb = nb;
    if (given < 0) {
        if (s.LEVEL >= 2)
            out << '\n' << blanks(10) << "ORDER OF BLACK SUBSYSTEM = " << fI(nb, 5) << " (NB)\n";
        const int e = permat(a.m, P, a.IWKSP.subspan(2 * n, n), s.ISYM, s.LEVEL, out);
        if (e != 0) {
            if (s.LEVEL >= 0)
                f.fatal({"    ERROR DETECTED IN SUBROUTINE  PERMAT",
                         "    WHICH DOES THE RED-BLACK PERMUTATION", "    IER = " + fI(e, 5)});
            return stop(e);
        }
        pervec(N, a.RHS, P);
        pervec(N, a.U, P);
        f.permuted = true;
    }
    const std::int32_t nred = N - nb;
    // The reduced products index black vectors by column - NRED: every off-diagonal entry
    // must join a red row to a black column or a black row to a red column.
    for (std::int32_t i = 1; i <= N; ++i)
        for (std::int32_t k = a.m.IA[i - 1]; k < a.m.IA[i]; ++k) {
            const std::int32_t j = a.m.JA[k - 1];
            if (j != i && (i <= nred) == (j <= nred))
                throw InputError(std::string(cg ? "rscg" : "rssi") +
                                 ": matrix is not in red-black order with " + std::to_string(nb) +
                                 " black rows last (row " + std::to_string(i) + ", column " +
                                 std::to_string(j) + ")");
        }
    const std::size_t b = static_cast<std::size_t>(nb);
    const std::size_t r = static_cast<std::size_t>(nred);
    const std::int64_t need =
        cg ? std::int64_t{N} + 3 * std::int64_t{nb} + cg_store(s) : std::int64_t{N} + nb;
    // A stop here gives the caller the matrix and right-hand side back in the order given.
    if (int e = f.check_workspace(need, base + 2)) return stop(f.unpermute(e));
    if (int e = f.scale()) return stop(f.unpermute(e));
    if (s.LEVEL >= 3) {
        out << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n";
        if (cg && s.ADAPT)
            out << " CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF THE JACOBI MATRIX\n";
    }
    if (a.IPARM[ip::ITIME] == 0) f.loop_start = timer();

    Vec U = a.U;
    Vec W = a.WKSP.first(n);
    Vec d = a.WKSP.subspan(n, b);
    if (N == 1) {
        // One unknown: the scaled system is the identity.
        U[0] = a.RHS[0];
        s.ITERNUM = 0;
        s.HALT = true;
    } else {
        Vec d_old = cg ? a.WKSP.subspan(n + b, b) : Vec{};
        Vec w = cg ? a.WKSP.subspan(n + 2 * b, b) : Vec{};
        Vec tri = cg ? a.WKSP.subspan(n + 3 * b) : Vec{};
        const Csr& m = a.m;
        if (cg) {
            // Red part of W = RHS_r - A_rb U_b; d_b = RHS_b - A_br W_r - U_b.
            dcopy(nred, a.RHS, W);
            prsred(s, nb, nred, m, U.subspan(r), W);
            dcopy(nb, a.RHS.subspan(r), d);
            prsblk(s, nb, nred, m, W, d);
            vevmw(nb, d, U.subspan(r));
        }
        // Iteration on the black unknowns; stopping test on the reduced pseudo-residual
        // (pstop with IFLAG 2: sqrt(2 ||d_b||^2) < ZETA (1 - CME^2) ||u_b||).
        for (s.ITERNUM = 0; s.ITERNUM <= s.ITMAX; ++s.ITERNUM) {
            const bool odd = s.ITERNUM % 2 != 0;
            Vec u = odd ? W : U;
            Vec u_old = odd ? U : W;
            if (cg)
                itrscg(s, m, nb, u, u_old, odd ? d_old : d, odd ? d : d_old, w, tri);
            else
                itrssi(s, m, nb, a.RHS, u, u_old, d);
            if (s.HALT) break;
        }
        if (s.ITERNUM > s.ITMAX) s.ITERNUM = s.ITMAX;
    }
    IER = f.report_end(base + 3);
    if (N > 1) {
        if (s.ITERNUM % 2 != 0) dcopy(N, W, U);
        // The red unknowns from the black ones.
        dcopy(nred, a.RHS, U);
        prsred(s, nb, nred, a.m, U.subspan(r), U);
    }
    IER = f.restore(IER, f.permuted);
    if (!f.undo_failed) f.finish(cg ? cg_store_unused(s) : 0, false, false);
    return stop(IER);
}

}  // namespace

void itrscg(Itcom& s, const Csr& m, std::int32_t NB, Vec u, Vec u_old, Vec d, Vec d_old, Vec w,
            Vec TRI) {
    const std::int32_t nred = m.N - NB;
    const std::size_t r = static_cast<std::size_t>(nred);
    StepMemory& k = s.step;
    Vec ub = u.subspan(r);
    Vec uob = u_old.subspan(r);
    if (s.ADAPT) chgcon(s, TRI, k.gamold, k.rhoold, kReduced);
    s.DELNORM = ddot(NB, d, d);
    pstop(s, NB, ub, s.DELNORM, s.CME, 2, k.settled);
    if (!s.HALT) {
        vfill(nred, u_old, 0.0);
        prsred(s, NB, nred, m, d, u_old);
        vfill(NB, w, 0.0);
        prsblk(s, NB, nred, m, u_old, w);
        cg_update(s, NB, d, w, ub, uob, d_old, kReduced);
    }
    iterm(s, NB, m.A.subspan(r), ub, w, RSCG);
}

void itrssi(Itcom& s, const Csr& m, std::int32_t NB, CVec RHS, Vec u, Vec u_old, Vec d) {
    const std::int32_t nred = m.N - NB;
    const std::size_t r = static_cast<std::size_t>(nred);
    StepMemory& k = s.step;
    Vec ub = u.subspan(r);
    Vec uob = u_old.subspan(r);
    dcopy(nred, RHS, u);
    prsred(s, NB, nred, m, ub, u);
    dcopy(NB, RHS.subspan(r), d);
    prsblk(s, NB, nred, m, u, d);
    vevmw(NB, d, ub);
    s.DELNORM = ddot(NB, d, d);
    pstop(s, NB, ub, s.DELNORM, s.CME, 2, k.settled);
    if (!s.HALT) {
        bool done = false;
        if (s.ADAPT && tstchg(s, 2)) {
            vfill(nred, u_old, 0.0);
            prsred(s, NB, nred, m, d, u_old);
            chgsi(s, ddot(nred, u_old, u_old), 2);
            if (s.ADAPT) {
                si_restart(s, NB, d, ub, uob);
                done = true;
            }
        }
        if (!done) si_update(s, NB, d, ub, uob, kReduced);
    }
    iterm(s, NB, m.A.subspan(r), ub, d, RSSI);
}

namespace {

int run_rscg(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy&) {
    return run_reduced(a, IER, out, RSCG);
}

int run_rssi(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy&) {
    return run_reduced(a, IER, out, RSSI);
}

}  // namespace

EYEWALL_ITPACK_DEFINE_METHOD(rscg, run_rscg)
EYEWALL_ITPACK_DEFINE_METHOD(rssi, run_rssi)

}  // namespace eyewall::itpack
