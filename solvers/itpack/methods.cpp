/*
 * Runs one iteration each of JCG, JSI, SOR and SSORSI, and hands each method to the common frame
 * through run_method as a MethodSpec plus MethodSteps (workspace need, heading text, setup, step,
 * unused-workspace report). The step routines keep their state in the shared Itcom record and in
 * its StepMemory, which lasts from one iteration to the next. pstop may set HALT, which skips the
 * update, but iterm runs on every step. JCG, JSI and SSORSI swap the current and previous iterate
 * between U and workspace segment 0 on odd iterations, while SOR works on U in place.
 */
#include "solvers/itpack/methods.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/fields.hpp"
#include "solvers/itpack/frame.hpp"
#include "solvers/itpack/semi_iterative.hpp"

namespace eyewall::itpack {

namespace {

// Heading written before the iteration; the CME line appears only with adaptive parameters.
void explain_cg(Itcom& s) {
    std::ostream& out = s.os();
    out << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n";
    if (s.ADAPT) out << " CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF THE JACOBI MATRIX\n";
}

void explain_si(Itcom& s) {
    s.os() << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// JCG

void itjcg(Itcom& s, const Csr& m, Vec u, Vec u_old, Vec d, Vec d_old, Vec w, Vec TRI) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    // Comes before the stopping test, so any change chgcon makes to CME is already there when
    // pstop reads it.
    if (s.ADAPT) chgcon(s, TRI, k.gamold, k.rhoold, kJacobi);
    // DELNORM is the squared norm of the pseudo-residual d.
    s.DELNORM = ddot(N, d, d);
    pstop(s, N, u, s.DELNORM, s.CME, 1, k.settled);
    if (!s.HALT) {
        // w starts at zero, so pjac, which subtracts the off-diagonal product from its target as
        // in the setup, leaves w = -(off-diagonal part) d.
        vfill(N, w, 0.0);
        pjac(s, m, d, w);
        cg_update(s, N, d, w, u, u_old, d_old, kJacobi);
    }
    // Runs even on the halting step.
    iterm(s, N, m.A, u, w, JCG);
}

// ---------------------------------------------------------------------------------------
// JSI

void itjsi(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u_old, Vec d) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    // StepMemory outlives a single step, so chgsme's counter is restarted at the first iteration
    // of each solve.
    if (s.ITERNUM == 0) k.counter = 0;
    // d = RHS - (off-diagonal part) u - u, the pseudo-residual, formed as in JCG's setup.
    dcopy(N, RHS, d);
    pjac(s, m, u, d);
    vevmw(N, d, u);
    // The old DELNORM is kept for chgsme before it is overwritten.
    const double previous = s.DELNORM;
    s.DELNORM = ddot(N, d, d);
    pstop(s, N, u, s.DELNORM, s.CME, 1, k.settled);
    if (!s.HALT) {
        bool done = false;
        if (s.ADAPT) {
            // chgsi may turn ADAPT off. If it does, ADAPT is tested again and the step falls
            // through to an ordinary si_update instead of a restart.
            if (tstchg(s, 1)) {
                chgsi(s, pvtbv(s, m, d), 1);
                if (s.ADAPT) {
                    si_restart(s, N, d, u, u_old);
                    done = true;
                }
            } else if (!s.CASEII && chgsme(s, previous, k.counter)) {
                k.counter = 0;
                si_restart(s, N, d, u, u_old);
                done = true;
            }
        }
        if (!done) si_update(s, N, d, u, u_old, kJacobi);
    }
    iterm(s, N, m.A, u, d, JSI);
}

// ---------------------------------------------------------------------------------------
// SOR

void itsor(Itcom& s, const Csr& m, CVec RHS, Vec U, Vec wk) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    // Only on the first iteration: OMEGA's adaptive schedule is set up and pstop gets flag 0 with
    // zero norms.
    if (s.ITERNUM == 0) {
        pstop(s, N, U, 0.0, 0.0, 0, k.settled);
        k.itsince = 0;
        k.ittest = 2;
        k.itwait = 4;
        k.change = false;
        // Adaptive SOR starts at OMEGA = 1 and aims at the caller's OMEGA. Change steps are
        // scheduled only when that target exceeds 1.
        if (s.ADAPT) {
            k.omtarget = s.OMEGA;
            s.OMEGA = 1.0;
            k.change = k.omtarget > 1.0;
        }
    }
    if (k.change) {
        // Each change step counts in ITERCHG, and tau of that count caps how far OMEGA moves
        // toward the target.
        s.ITERCHG = s.ITERCHG + 1;
        s.OMEGA = std::min(k.omtarget, tau(s.ITERCHG));
        // Iterations before the next stopping test: max(3, (OMEGA-1)/(2-OMEGA) truncated). OMEGA
        // 1.5 gives 1, so 3. The ratio grows without bound as OMEGA nears 2.
        k.ittest =
            std::max(3, static_cast<int>(static_cast<float>((s.OMEGA - 1.0) / (2.0 - s.OMEGA))));
        k.itwait = ipstr(s.OMEGA);
        k.itsince = 0;
        k.change = false;
    }
    // The previous DELNORM is kept so that SPECR can be the ratio of successive norms.
    s.DELSNORM = s.DELNORM;
    const double previous_specr = s.SPECR;
    dcopy(N, RHS, wk);
    s.DELNORM = pfsor1(s, m, U, wk);
    double h = 0.0;
    bool test = true;
    // An exact zero leaves test true with h = OMEGA - 1, so pstop can still halt.
    if (s.DELNORM == 0.0) {
        h = s.OMEGA - 1.0;
    } else {
        // At iteration 0 there is no earlier norm, so SPECR keeps its value.
        if (s.ITERNUM != 0) s.SPECR = s.DELNORM / s.DELSNORM;
        // No test until ittest iterations have passed since the last change, nor while the ratio
        // shows no contraction.
        if (k.itsince < k.ittest || s.SPECR >= 1.0) test = false;
        h = s.SPECR > s.OMEGA - 1.0 ? s.SPECR : s.OMEGA - 1.0;
    }
    if (test) {
        // DELNORM is squared here to match the squared norms the other methods pass to pstop.
        pstop(s, N, U, s.DELNORM * s.DELNORM, h, 1, k.settled);
        if (!s.HALT && s.ADAPT && k.itsince >= k.itwait) {
            bool updated = false;
            if (s.OMEGA <= 1.0) {
                // For OMEGA <= 1 the estimate is the square root of the observed ratio; SPECR 0.81
                // gives CME 0.9.
                s.CME = std::sqrt(std::fabs(s.SPECR));
                updated = true;
            } else if (h == s.SPECR && s.SPECR > std::pow(s.OMEGA - 1.0, s.FF) &&
                       s.SPECR + 5e-5 > previous_specr) {
                s.CME = (s.SPECR + s.OMEGA - 1.0) / (s.OMEGA * std::sqrt(std::fabs(s.SPECR)));
                updated = true;
            }
            // A new CME sets a new target: the optimal factor for a Jacobi matrix whose
            // largest eigenvalue is CME; the change step follows at the next iteration.
            if (updated && s.CME < 1.0) {
                // CME 0.9: sqrt(1 - 0.81) = 0.436, so target = 2 / 1.436 = 1.393. A target no
                // larger than the current OMEGA is ignored.
                const double target = 2.0 / (1.0 + std::sqrt(std::fabs(1.0 - s.CME * s.CME)));
                if (target > s.OMEGA) {
                    k.omtarget = target;
                    k.change = true;
                }
            }
        }
    }
    iterm(s, N, m.A, U, wk, SOR);
    // Counts every step, tested or not; a change step sets it back to 0.
    ++k.itsince;
}

// ---------------------------------------------------------------------------------------
// SSORSI

void itsrsi(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u_old, Vec c, Vec d, Vec t, Vec wk) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    dcopy(N, RHS, wk);
    // pssor1 sweeps a copy of u in t, so u stays as it is for si_update, which uses the d that
    // pssor1 returns.
    dcopy(N, u, t);
    pssor1(s, m, t, wk, c, d);
    si_update(s, N, d, u, u_old, kSsor);
    s.BDELNORM = ddot(N, d, d);
    pstop(s, N, u, s.BDELNORM, s.SPECR, 1, k.settled);
    // Parameters are estimated only with full or partial adaptation and only while omgstr returns
    // false.
    if (!s.HALT && (s.ADAPT || s.PARTAD) && !omgstr(s)) {
        s.DELNORM = ddot(N, c, c);
        // On the iteration of the last change, DELSNORM is set to this iteration's norm as a fresh
        // baseline.
        if (s.ITERNUM == s.ITERCHG) s.DELSNORM = s.DELNORM;
        if (s.ITERNUM != 0 && tstchg(s, 1)) {
            // t is rebuilt from d, a forward sweep over it, c and d again. Its product with c goes
            // to chgsi.
            dcopy(N, d, t);
            vfill(N, wk, 0.0);
            pfsor(s, m, t, wk);
            vevpw(N, t, c);
            vevmw(N, t, d);
            chgsi(s, ddot(N, c, t), kSsor);
            if (s.ADAPT) ssor_new_omega(s, m, d, wk, t);
        }
    }
    iterm(s, N, m.A, u, wk, SSORSI);
}

// ---------------------------------------------------------------------------------------
// The methods over the common frame.

namespace {

// Methods with no storage to hand back report zero.
std::int64_t none_unused(const Itcom&) {
    return 0;
}

int run_jcg(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy& checkpoint) {
    const Csr& m = a.m;
    // 10 is the base of JCG's error codes (IER 11..13); 20, 30 and 50 play the same part below.
    const MethodSpec spec{"JCG", "jcg", JCG, 10, true, false, false, false};
    return run_method(
        a, IER, out, spec, checkpoint,
        MethodSteps{.need = [&](const Itcom& s) { return 4 * std::int64_t{m.N} + cg_store(s); },
                    .explain = explain_cg,
                    .setup =
                        [&](Itcom& s) {
                            // d = RHS - (off-diagonal part) U - U.
                            dcopy(m.N, a.RHS, a.segment(1));
                            pjac(s, m, a.U, a.segment(1));
                            vevmw(m.N, a.segment(1), a.U);
                        },
                    .step =
                        [&](Itcom& s, bool odd) {
                            // Everything after the first four segments holds the tridiagonal data
                            // that chgcon reads.
                            Vec tri = a.WKSP.subspan(4 * a.segment(0).size());
                            Vec u = a.U, w = a.segment(0), d = a.segment(1), e = a.segment(2);
                            // On odd iterations both iterate and pseudo-residual pairs swap, so
                            // each step reads the buffers the previous step wrote.
                            if (odd) {
                                std::swap(u, w);
                                std::swap(d, e);
                            }
                            itjcg(s, m, u, w, d, e, a.segment(3), tri);
                        },
                    .nw_reduction = cg_store_unused});
}

int run_jsi(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy& checkpoint) {
    const MethodSpec spec{"JSI", "jsi", JSI, 20, true, false, false, false};
    return run_method(a, IER, out, spec, checkpoint,
                      MethodSteps{.need = [&](const Itcom&) { return 2 * std::int64_t{a.m.N}; },
                                  .explain = explain_si,
                                  .setup = [](Itcom&) {},
                                  .step =
                                      [&](Itcom& s, bool odd) {
                                          // Segment 0 alternates with U as the iterate; segment 1
                                          // holds d.
                                          Vec u = a.U, w = a.segment(0);
                                          if (odd) std::swap(u, w);
                                          itjsi(s, a.m, a.RHS, u, w, a.segment(1));
                                      },
                                  .nw_reduction = none_unused});
}

int run_sor(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy& checkpoint) {
    const MethodSpec spec{"SOR", "sor", SOR, 30, false, true, false, false};
    return run_method(
        a, IER, out, spec, checkpoint,
        MethodSteps{.need = [&](const Itcom&) { return std::int64_t{a.m.N}; },
                    .explain =
                        [](Itcom& s) {
                            std::ostream& o = s.os();
                            if (s.ADAPT)
                                o << "\n\n\n CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF THE "
                                     "JACOBI MATRIX\n";
                            o << " OMEGA IS THE RELAXATION FACTOR\n";
                        },
                    .setup = [](Itcom&) {},
                    .step = [&](Itcom& s, bool) { itsor(s, a.m, a.RHS, a.U, a.segment(0)); },
                    .nw_reduction = none_unused});
}

int run_ssorsi(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy& checkpoint) {
    const Csr& m = a.m;
    const MethodSpec spec{"SSORSI", "ssorsi", SSORSI, 50, true, true, true, true};
    return run_method(a, IER, out, spec, checkpoint,
                      MethodSteps{.need = [&](const Itcom&) { return 5 * std::int64_t{m.N}; },
                                  .explain = explain_si,
                                  .setup = [&](Itcom& s) { adaptive_ssor_setup(s, a); },
                                  .step =
                                      [&](Itcom& s, bool odd) {
                                          Vec u = a.U, w = a.segment(0);
                                          if (odd) std::swap(u, w);
                                          itsrsi(s, m, a.RHS, u, w, a.segment(1), a.segment(2),
                                                 a.segment(3), a.segment(4));
                                      },
                                  .nw_reduction = none_unused});
}

}  // namespace

// Each macro defines the public method named in methods.hpp around its runner.
EYEWALL_ITPACK_DEFINE_METHOD(jcg, run_jcg)
EYEWALL_ITPACK_DEFINE_METHOD(jsi, run_jsi)
EYEWALL_ITPACK_DEFINE_METHOD(sor, run_sor)
EYEWALL_ITPACK_DEFINE_METHOD(ssorsi, run_ssorsi)
}  // namespace eyewall::itpack
