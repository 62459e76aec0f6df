#include "solvers/itpack/ssorcg.hpp"

#include <algorithm>
#include <utility>

#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/fields.hpp"
#include "solvers/itpack/frame.hpp"
#include "solvers/itpack/ssor_step.hpp"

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

// Every stored entry right of the diagonal, the largest column - row and, for wide rows,
// where each row's neighbour stands and a place for the forward sweep's row sums: the
// structure the fused step (ssor_step.hpp) needs.
void examine(const Csr& m, StepMemory::SsorPipeline& p) {
    const ssor_step::Rows r(m);
    p.checked = true;
    p.upper = true;
    p.reach = 0;
    for (std::int32_t i = 0; i < m.N; ++i)
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) {
            const std::int32_t j = r.ja[k] - 1;
            if (j <= i) {
                p.upper = false;
                return;
            }
            p.reach = std::max(p.reach, j - i);
        }
    if (ssor_step::wide(r)) {
        p.next.resize(static_cast<std::size_t>(m.N));
        ssor_step::neighbours(r, p.next.data());
        p.fsum.resize(static_cast<std::size_t>(m.N));
        if (ssor_step::pieces_pay(r)) p.pieces = ssor_step::pieces_of(r);
    } else {
        p.lower = ssor_step::lower_of(r);
    }
}

// The fused step's view of the matrix: the row structure examine() found.
ssor_step::Rows rows_of(const Csr& m, const StepMemory::SsorPipeline& pipe) {
    ssor_step::Rows rows(m);
    if (!pipe.next.empty()) rows.next = pipe.next.data();
    if (!pipe.lower.start.empty()) rows.lower = &pipe.lower;
    if (!pipe.pieces.row.empty()) rows.pieces = &pipe.pieces;
    return rows;
}

// The step with fixed parameters on a matrix stored as its upper triangle, by the fused
// passes of ssor_step.hpp; a step that forms the next iterate also forms the next step's
// d and wk where the next step can use them.
void fused_step(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u1, Vec c, Vec c1, Vec d, Vec dl,
                Vec wk) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    auto& pipe = k.ssor;
    const bool ready = pipe.ready_step == s.ITERNUM && pipe.u == u.data() &&
                       pipe.c == c.data() && pipe.d == d.data() && pipe.wk == wk.data();
    pipe.ready_step = -1;
    const ssor_step::Rows rows = rows_of(m, pipe);
    if (!ready) ssor_step::start(rows, RHS.data(), u.data(), c.data(), d.data(), wk.data());
    // Wide rows: pass 1 also forms pass 2's row sums; narrow rows: pass 1 forms wk.
    double* fsum = pipe.fsum.empty() ? nullptr : pipe.fsum.data();
    if (rows.lower != nullptr)
        ssor_step::backward_columns(rows, s.OMEGA, RHS.data(), u.data(), d.data(), dl.data(),
                                    wk.data());
    else
        ssor_step::backward(rows, s.OMEGA, u.data(), d.data(), dl.data(), wk.data(), fsum);
    double dnrm = 0.0;
    double dd = 0.0;
    ssor_step::forward(rows, s.OMEGA, c.data(), dl.data(), wk.data(), s.DELNORM, dnrm, dd, fsum);
    const bool update = s.DELNORM != 0.0 && dnrm != 0.0;
    if (update) {
        double t4 = 0.0;
        parcon(s, dnrm, k.t1, k.t2, k.t3, t4, k.gamold, k.rhoold, kSsor);
    }
    s.BDELNORM = dd;
    pstop(s, N, u, s.BDELNORM, s.SPECR, 1, k.settled);
    const ssor_step::Update vectors{RHS.data(), u.data(), u1.data(), c.data(),
                                    c1.data(),  d.data(), dl.data(), wk.data(),
                                    k.t1,       k.t2,     k.t3};
    if (!s.HALT) {
        // iterm writes the estimate into wk at LEVEL 4 and more.
        const bool prepare = s.LEVEL < 4;
        ssor_step::update(rows, vectors, update, prepare, pipe.reach);
        if (prepare) {
            pipe.ready_step = s.ITERNUM + 1;
            pipe.u = u1.data();
            pipe.c = c1.data();
            pipe.d = d.data();
            pipe.wk = wk.data();
        }
    } else if (update) {
        // As in the general step, the step that meets the test has formed the next
        // iterate in u1 (a checkpoint written after the step holds it).
        ssor_step::update(rows, vectors, true, false, pipe.reach);
    }
}

// The general step's pseudo-residual: d = (backward sweep of c + u) - u and
// dl = d - (forward sweep of d with zero right-hand side), with DELNORM = c.c; gives c.dl.
double pseudo_residual(Itcom& s, const Csr& m, CVec RHS, CVec u, CVec c, Vec d, Vec dl, Vec wk) {
    const std::int32_t N = m.N;
    for (std::int32_t i = 0; i < N; ++i) {
        wk[i] = RHS[i];
        d[i] = c[i] + u[i];
    }
    pbsor(s, m, d, wk);
    for (std::int32_t i = 0; i < N; ++i) {
        d[i] = d[i] - u[i];
        dl[i] = d[i];
        wk[i] = 0.0;
    }
    pfsor(s, m, dl, wk);
    double dnrm = 0.0;
    residual_dots(N, d, dl, c, s.DELNORM, dnrm);
    return dnrm;
}

// The general step's new parameters from DELNORM and dnrm = c.dl, and the next iterate
// u1 = t1 d + t2 u + t3 u1.
void next_iterate(Itcom& s, std::int32_t N, double dnrm, CVec u, Vec u1, CVec c, CVec c1, CVec d,
                  CVec dl) {
    StepMemory& k = s.step;
    if (s.DELNORM == 0.0 || dnrm == 0.0) return;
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

// The general step's next pseudo-residual c1 = -t1 dl + t2 c + t3 c1, formed afresh from u1
// where adaptive parameters changed OMEGA (or are about to change it).
void next_residual(Itcom& s, const Csr& m, CVec RHS, CVec u1, CVec c, Vec c1, CVec d, CVec dl,
                   Vec wk) {
    const std::int32_t N = m.N;
    const StepMemory& k = s.step;
    bool new_residual = false;
    if (!s.ADAPT) {
        sum3(N, -k.t1, dl, k.t2, c, k.t3, c1);
    } else if (omgstr(s)) {
        new_residual = true;
    } else if (!omgchg(s)) {
        sum3(N, -k.t1, dl, k.t2, c, k.t3, c1);
    } else {
        ssor_new_omega(s, m, d, wk, c1);
        new_residual = true;
    }
    if (new_residual) {
        // Forward pseudo-residual for the changed OMEGA.
        dcopy(N, RHS, wk);
        dcopy(N, u1, c1);
        pfsor(s, m, c1, wk);
        vevmw(N, c1, u1);
    }
}

// The step of any storage and parameters, sweep by sweep (pbsor, pfsor).
void general_step(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u1, Vec c, Vec c1, Vec d, Vec dl,
                  Vec wk) {
    const std::int32_t N = m.N;
    const double dnrm = pseudo_residual(s, m, RHS, u, c, d, dl, wk);
    next_iterate(s, N, dnrm, u, u1, c, c1, d, dl);
    s.BDELNORM = ddot(N, d, d);
    pstop(s, N, u, s.BDELNORM, s.SPECR, 1, s.step.settled);
    if (!s.HALT) next_residual(s, m, RHS, u1, c, c1, d, dl, wk);
}

}  // namespace

void itsrcg(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u1, Vec c, Vec c1, Vec d, Vec dl, Vec wk,
            Vec TRI) {
    StepMemory& k = s.step;
    if (s.ADAPT || s.PARTAD) chgcon(s, TRI, k.gamold, k.rhoold, kSsor);
    // Fixed parameters on a matrix stored as its upper triangle take the fused step.
    const bool fixed = s.ISYM == 0 && !s.ADAPT && m.N > 0;
    if (fixed && !k.ssor.checked) examine(m, k.ssor);
    if (fixed && k.ssor.upper)
        fused_step(s, m, RHS, u, u1, c, c1, d, dl, wk);
    else
        general_step(s, m, RHS, u, u1, c, c1, d, dl, wk);
    iterm(s, m.N, m.A, u, wk, SSORCG);
}

namespace {

int run_ssorcg(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy& checkpoint) {
    const Csr& m = a.m;
    const std::size_t n = a.segment(0).size();
    // W7 (the tridiagonal store and the eigenvalue routine's vectors) is the workspace
    // after the six vectors, as far as the need worked out by the frame.
    auto tri = [&] {
        return a.WKSP.subspan(6 * n, static_cast<std::size_t>(a.IPARM[ip::NWKSP]) - 6 * n);
    };
    const MethodSpec spec{"SSORCG", "ssorcg", SSORCG, 40, true, true, true, true};
    return run_method(
        a, IER, out, spec, checkpoint,
        MethodSteps{
            .need = [&](const Itcom& s) { return 6 * std::int64_t{m.N} + cg_store(s); },
            .explain =
                [](Itcom& s) {
                    s.os() << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n"
                           << " S-PRIME IS AN INITIAL ESTIMATE FOR NEW CME\n";
                },
            .setup =
                [&](Itcom& s) {
                    adaptive_ssor_setup(s, a);
                    // c(0) = (forward sweep of U) - U.
                    dcopy(m.N, a.RHS, a.segment(0));
                    dcopy(m.N, a.U, a.segment(1));
                    pfsor(s, m, a.segment(1), a.segment(0));
                    vevmw(m.N, a.segment(1), a.U);
                },
            // Step n forms the SSOR pseudo-residual d(n) of u(n) and the next iterate
            // u(n+1) = RHO (GAMMA d(n) + u(n)) + (1 - RHO) u(n-1).  Stopping rule (pstop):
            // stop after the step n whose pseudo-residual satisfies
            //     ||d(n)|| < ZETA (1 - SPECR) ||u(n)||
            // on the scaled system (SPECR is 0 with fixed parameters, so the test reads
            // ||d|| < ZETA ||u||; ||u|| is refreshed at the first steps and every fifth until
            // it settles); the solution is then u(n).  At most ITMAX + 1 steps
            // (n = 0..ITMAX).
            .step =
                [&](Itcom& s, bool odd) {
                    Vec u = a.U, u1 = a.segment(0), c = a.segment(1), c1 = a.segment(2);
                    if (odd) {
                        std::swap(u, u1);
                        std::swap(c, c1);
                    }
                    itsrcg(s, m, a.RHS, u, u1, c, c1, a.segment(3), a.segment(4), a.segment(5),
                           tri());
                },
            .nw_reduction = cg_store_unused});
}

}  // namespace

EYEWALL_ITPACK_DEFINE_METHOD(ssorcg, run_ssorcg)

}  // namespace eyewall::itpack
