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

// What the steps of one RSCG or RSSI run share.
struct ReducedRun {
    SolveArgs& a;
    Itcom& s;
    Frame& f;
    std::ostream& out;
    bool cg;
    int base;  // the method's error codes: base + 1 ..
    std::int32_t N;
    std::size_t n;

    const char* lower_name() const { return cg ? "rscg" : "rssi"; }
};

// 3a. The red-black indexing of the rows, when the caller gives none (IPARM(9) < 0):
// receives the number of black rows; 0 or the error to stop with.
int compute_split(ReducedRun& r, std::int32_t& nb) {
    const std::size_t n = r.n;
    ivfill(3 * r.N, r.a.IWKSP, 0);
    const int e = prbndx(r.a.m, nb, r.a.IWKSP.first(n), r.a.IWKSP.subspan(n, n), r.s.LEVEL, r.out);
    if (e != 0 && r.s.LEVEL >= 0)
        r.f.fatal({"    ERROR DETECTED IN SUBROUTINE  PRBNDX",
                   "    WHICH COMPUTES THE RED-BLACK INDEXING",
                   "    IER = " + fI(e, 5) + " IPARM(9) = " + fI(nb, 5) + " (NB)"});
    return e;
}

// 3b. The number of black rows checked (a diagonal matrix gets half its rows black).
int check_split(ReducedRun& r, std::int32_t given, std::int32_t& nb) {
    const Itcom& s = r.s;
    std::ostream& out = r.out;
    if (nb < 0 || nb > r.N) {
        if (s.LEVEL >= 1)
            out << '\n'
                << blanks(10) << "ERROR DETECTED IN RED-BLACK SUBSYSTEM INDEX\n"
                << blanks(10) << "IER =" << fI(r.base + 4, 5) << " IPARM(9) =" << fI(nb, 5)
                << " (NB)\n";
        return r.base + 4;
    }
    if (nb == 0 || nb == r.N) {
        const std::int32_t old = nb;
        nb = r.N / 2;
        if (s.LEVEL >= 2 && given >= 0)
            out << '\n'
                << blanks(10) << " IPARM(9) = " << fI(old, 5) << " IMPLIES MATRIX IS DIAGONAL\n"
                << blanks(10) << " NB RESET TO " << fI(nb, 5) << '\n';
    }
    return 0;
}

// 3c. The system permuted into the computed red-black order.
int permute_split(ReducedRun& r, std::int32_t nb) {
    SolveArgs& a = r.a;
    const std::size_t n = r.n;
    if (r.s.LEVEL >= 2)
        r.out << '\n' << blanks(10) << "ORDER OF BLACK SUBSYSTEM = " << fI(nb, 5) << " (NB)\n";
    const auto P = a.IWKSP.first(n);
    const int e = permat(a.m, P, a.IWKSP.subspan(2 * n, n), r.s.ISYM, r.s.LEVEL, r.out);
    if (e != 0) {
        if (r.s.LEVEL >= 0)
            r.f.fatal({"    ERROR DETECTED IN SUBROUTINE  PERMAT",
                       "    WHICH DOES THE RED-BLACK PERMUTATION", "    IER = " + fI(e, 5)});
        return e;
    }
    pervec(r.N, a.RHS, P);
    pervec(r.N, a.U, P);
    r.f.permuted = true;
    return 0;
}

// 3. Red-black split: computed here when IPARM(9) < 0, else taken as given; the number of
// black rows goes to the frame.  0 or the error to stop with.
int red_black_split(ReducedRun& r) {
    const std::int32_t given = r.a.IPARM[ip::NB];
    std::int32_t nb = given;
    if (given < 0)
        if (int e = compute_split(r, nb)) return e;
    if (int e = check_split(r, given, nb)) return e;
    r.f.nb = nb;
    if (given < 0) return permute_split(r, nb);
    return 0;
}

// 4. The reduced products index black vectors by column - NRED: every off-diagonal entry
// must join a red row to a black column or a black row to a red column.
void check_red_black_order(const ReducedRun& r, std::int32_t nb) {
    const Csr& m = r.a.m;
    const std::int32_t nred = r.N - nb;
    for (std::int32_t i = 1; i <= r.N; ++i)
        for (std::int32_t k = m.IA[i - 1]; k < m.IA[i]; ++k) {
            const std::int32_t j = m.JA[k - 1];
            if (j != i && (i <= nred) == (j <= nred))
                throw InputError(std::string(r.lower_name()) +
                                 ": matrix is not in red-black order with " + std::to_string(nb) +
                                 " black rows last (row " + std::to_string(i) + ", column " +
                                 std::to_string(j) + ")");
        }
}

// 5. Workspace, scaling and the iteration's headings; 0 or the error to stop with (the
// caller gives the matrix and right-hand side back in the order given).
int prepare_iteration(ReducedRun& r, std::int32_t nb) {
    Itcom& s = r.s;
    const std::int64_t need =
        r.cg ? std::int64_t{r.N} + 3 * std::int64_t{nb} + cg_store(s) : std::int64_t{r.N} + nb;
    if (int e = r.f.check_workspace(need, r.base + 2)) return e;
    if (int e = r.f.scale()) return e;
    if (s.LEVEL >= 3) {
        r.out << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n";
        if (r.cg && s.ADAPT)
            r.out << " CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF THE JACOBI MATRIX\n";
    }
    if (r.a.IPARM[ip::ITIME] == 0) r.f.loop_start = timer();
    return 0;
}

// 6. Iteration on the black unknowns; stopping test on the reduced pseudo-residual
// (pstop with IFLAG 2: sqrt(2 ||d_b||^2) < ZETA (1 - CME^2) ||u_b||).  The iterate
// alternates between U and the first N of WKSP.
void iterate_black(ReducedRun& r, std::int32_t nb) {
    SolveArgs& a = r.a;
    Itcom& s = r.s;
    const std::size_t n = r.n;
    const std::size_t b = static_cast<std::size_t>(nb);
    const std::int32_t nred = r.N - nb;
    const auto red = static_cast<std::size_t>(nred);
    const bool cg = r.cg;
    Vec U = a.U;
    Vec W = a.WKSP.first(n);
    Vec d = a.WKSP.subspan(n, b);
    Vec d_old = cg ? a.WKSP.subspan(n + b, b) : Vec{};
    Vec w = cg ? a.WKSP.subspan(n + 2 * b, b) : Vec{};
    Vec tri = cg ? a.WKSP.subspan(n + 3 * b) : Vec{};
    const Csr& m = a.m;
    if (cg) {
        // Red part of W = RHS_r - A_rb U_b; d_b = RHS_b - A_br W_r - U_b.
        dcopy(nred, a.RHS, W);
        prsred(s, nb, nred, m, U.subspan(red), W);
        dcopy(nb, a.RHS.subspan(red), d);
        prsblk(s, nb, nred, m, W, d);
        vevmw(nb, d, U.subspan(red));
    }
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

// 7. The last iterate into U, and the red unknowns from the black ones.
void recover_red(ReducedRun& r, std::int32_t nb) {
    SolveArgs& a = r.a;
    const std::int32_t nred = r.N - nb;
    Vec U = a.U;
    if (r.s.ITERNUM % 2 != 0) dcopy(r.N, a.WKSP.first(r.n), U);
    dcopy(nred, a.RHS, U);
    prsred(r.s, nb, nred, a.m, U.subspan(static_cast<std::size_t>(nred)), U);
}

// The frame of RSCG and RSSI, in the steps above.
int run_reduced(SolveArgs& a, int& IER, std::ostream& out, int code) {
    const bool cg = is_rscg(code);
    Itcom s(out);
    // 1. The frame's start and the common checks.
    Frame f(s, a, cg ? "RSCG" : "RSSI", code);
    if (!f.start()) return IER;
    const std::int32_t N = a.m.N;
    const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
    ReducedRun r{a, s, f, out, cg, cg ? 60 : 70, N, n};
    check_solve_args(a, r.lower_name(), 3 * n);
    f.init();
    auto stop = [&](int e) {
        IER = e;
        f.final_dump();
        return IER;
    };
    // 2. Order and elimination of the diagonal-only rows.
    if (int e = f.check_order(r.base + 1)) return stop(e);
    if (int e = f.eliminate()) return stop(e);
    if (int e = red_black_split(r)) return stop(e);
    const std::int32_t nb = f.nb;
    check_red_black_order(r, nb);
    if (int e = prepare_iteration(r, nb)) return stop(f.unpermute(e));
    if (N == 1) {
        // One unknown: the scaled system is the identity.
        a.U[0] = a.RHS[0];
        s.ITERNUM = 0;
        s.HALT = true;
    } else {
        iterate_black(r, nb);
    }
    IER = f.report_end(r.base + 3);
    if (N > 1) recover_red(r, nb);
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
