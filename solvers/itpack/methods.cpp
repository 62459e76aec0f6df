#include "solvers/itpack/methods.hpp"

#include <algorithm>
#include <cmath>

#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/fields.hpp"
#include "solvers/itpack/frame.hpp"
#include "solvers/itpack/semi_iterative.hpp"

namespace eyewall::itpack {

namespace {

void explain_cg(Itcom& s) {
    std::ostream& out = s.os();
    out << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n";
    if (s.ADAPT) out << " CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF THE JACOBI MATRIX\n";
}

void explain_si(Itcom& s) {
    s.os() << "\n\n\n IN THE FOLLOWING, RHO AND GAMMA ARE ACCELERATION PARAMETERS\n";
}

std::int64_t cg_tail(const Itcom& s, std::int64_t itmax) {
    return s.ISYM != 0 ? 4 * itmax + 2 : 2 * itmax;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// JCG

void itjcg(Itcom& s, const Csr& m, Vec u, Vec u_old, Vec d, Vec d_old, Vec w, Vec TRI) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    if (s.ADAPT) chgcon(s, TRI, k.gamold, k.rhoold, kJacobi);
    s.DELNORM = ddot(N, d, d);
    pstop(s, N, u, s.DELNORM, s.CME, 1, k.settled);
    if (!s.HALT) {
        vfill(N, w, 0.0);
        pjac(s, m, d, w);
        const double dtnrm = ddot(N, d, w);
        double r = s.ISYM != 0 ? ddot(N, w, d_old) : k.rhoold;
        double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;
        parcon(s, dtnrm, c1, c2, c3, c4, k.gamold, r, kJacobi);
        k.rhoold = r;
        sum3(N, c1, d, c2, u, c3, u_old);
        sum3(N, c1, w, c4, d, c3, d_old);
    }
    iterm(s, N, m.A, u, w, JCG);
}

int jcg(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<std::int32_t> IWKSP,
        std::int32_t NW, std::span<double> WKSP, Iparm& IPARM, Rparm& RPARM, int& IER,
        std::ostream& out, const CheckpointPolicy& checkpoint) {
    SolveArgs a{m, RHS, U, IWKSP, NW, WKSP, IPARM, RPARM};
    const std::size_t n = static_cast<std::size_t>(std::max(m.N, 0));
    auto seg = [&](int k) { return WKSP.subspan(k * n, n); };
    return run_method(
        a, IER, out, MethodSpec{"JCG", "jcg", JCG, 10, true, false, false, false}, checkpoint,
        MethodSteps{
            .need = [&](const Itcom& s) { return 4 * std::int64_t{m.N} + cg_tail(s, s.ITMAX); },
            .explain = explain_cg,
            .setup =
                [&](Itcom& s) {
                    dcopy(m.N, RHS, seg(1));
                    pjac(s, m, U, seg(1));
                    vevmw(m.N, seg(1), U);
                },
            .step =
                [&](Itcom& s, bool odd) {
                    Vec tri = WKSP.subspan(4 * n);
                    if (!odd)
                        itjcg(s, m, U, seg(0), seg(1), seg(2), seg(3), tri);
                    else
                        itjcg(s, m, seg(0), U, seg(2), seg(1), seg(3), tri);
                },
            .nw_reduction =
                [&](const Itcom& s) {
                    const std::int64_t unused = 2 * (std::int64_t{s.ITMAX} - s.ITERNUM);
                    return s.ISYM != 0 ? 2 * unused : unused;
                }});
}

// ---------------------------------------------------------------------------------------
// JSI

void itjsi(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u_old, Vec d) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    if (s.ITERNUM == 0) k.counter = 0;
    dcopy(N, RHS, d);
    pjac(s, m, u, d);
    vevmw(N, d, u);
    const double previous = s.DELNORM;
    s.DELNORM = ddot(N, d, d);
    pstop(s, N, u, s.DELNORM, s.CME, 1, k.settled);
    if (!s.HALT) {
        bool done = false;
        if (s.ADAPT) {
            if (tstchg(s, 1)) {
                chgsi(s, pvtbv(s, m, d), 1);
                if (s.ADAPT) {
                    dcopy(N, u, u_old);
                    daxpy(N, s.GAMMA, d, 1, u_old, 1);
                    done = true;
                }
            } else if (!s.CASEII && chgsme(s, previous, k.counter)) {
                k.counter = 0;
                dcopy(N, u, u_old);
                daxpy(N, s.GAMMA, d, 1, u_old, 1);
                done = true;
            }
        }
        if (!done) {
            double c1 = 0.0, c2 = 0.0, c3 = 0.0;
            parsi(s, c1, c2, c3, 1);
            sum3(N, c1, d, c2, u, c3, u_old);
        }
    }
    iterm(s, N, m.A, u, d, JSI);
}

int jsi(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<std::int32_t> IWKSP,
        std::int32_t NW, std::span<double> WKSP, Iparm& IPARM, Rparm& RPARM, int& IER,
        std::ostream& out, const CheckpointPolicy& checkpoint) {
    SolveArgs a{m, RHS, U, IWKSP, NW, WKSP, IPARM, RPARM};
    const std::size_t n = static_cast<std::size_t>(std::max(m.N, 0));
    auto seg = [&](int k) { return WKSP.subspan(k * n, n); };
    return run_method(a, IER, out, MethodSpec{"JSI", "jsi", JSI, 20, true, false, false, false},
                      checkpoint,
                      MethodSteps{.need = [&](const Itcom&) { return 2 * std::int64_t{m.N}; },
                                  .explain = explain_si,
                                  .setup = [](Itcom&) {},
                                  .step =
                                      [&](Itcom& s, bool odd) {
                                          if (!odd)
                                              itjsi(s, m, RHS, U, seg(0), seg(1));
                                          else
                                              itjsi(s, m, RHS, seg(0), U, seg(1));
                                      },
                                  .nw_reduction = [](const Itcom&) { return std::int64_t{0}; }});
}

// ---------------------------------------------------------------------------------------
// SOR

void itsor(Itcom& s, const Csr& m, CVec RHS, Vec U, Vec wk) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    if (s.ITERNUM == 0) {
        pstop(s, N, U, 0.0, 0.0, 0, k.settled);
        k.itsince = 0;
        k.ittest = 2;
        k.itwait = 4;
        k.change = false;
        if (s.ADAPT) {
            k.omtarget = s.OMEGA;
            s.OMEGA = 1.0;
            k.change = k.omtarget > 1.0;
        }
    }
    if (k.change) {
        s.ITERCHG = s.ITERCHG + 1;
        s.OMEGA = std::min(k.omtarget, tau(s.ITERCHG));
        k.ittest =
            std::max(3, static_cast<int>(static_cast<float>((s.OMEGA - 1.0) / (2.0 - s.OMEGA))));
        k.itwait = ipstr(s.OMEGA);
        k.itsince = 0;
        k.change = false;
    }
    s.DELSNORM = s.DELNORM;
    const double previous_specr = s.SPECR;
    dcopy(N, RHS, wk);
    s.DELNORM = pfsor1(s, m, U, wk);
    double h = 0.0;
    bool test = true;
    if (s.DELNORM == 0.0) {
        h = s.OMEGA - 1.0;
    } else {
        if (s.ITERNUM != 0) s.SPECR = s.DELNORM / s.DELSNORM;
        if (k.itsince < k.ittest || s.SPECR >= 1.0) test = false;
        h = s.SPECR > s.OMEGA - 1.0 ? s.SPECR : s.OMEGA - 1.0;
    }
    if (test) {
        pstop(s, N, U, s.DELNORM * s.DELNORM, h, 1, k.settled);
        if (!s.HALT && s.ADAPT && k.itsince >= k.itwait) {
            bool updated = false;
            if (s.OMEGA <= 1.0) {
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
                const double target = 2.0 / (1.0 + std::sqrt(std::fabs(1.0 - s.CME * s.CME)));
                if (target > s.OMEGA) {
                    k.omtarget = target;
                    k.change = true;
                }
            }
        }
    }
    iterm(s, N, m.A, U, wk, SOR);
    ++k.itsince;
}

int sor(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<std::int32_t> IWKSP,
        std::int32_t NW, std::span<double> WKSP, Iparm& IPARM, Rparm& RPARM, int& IER,
        std::ostream& out, const CheckpointPolicy& checkpoint) {
    SolveArgs a{m, RHS, U, IWKSP, NW, WKSP, IPARM, RPARM};
    const std::size_t n = static_cast<std::size_t>(std::max(m.N, 0));
    return run_method(
        a, IER, out, MethodSpec{"SOR", "sor", SOR, 30, false, true, false, false}, checkpoint,
        MethodSteps{.need = [&](const Itcom&) { return std::int64_t{m.N}; },
                    .explain =
                        [](Itcom& s) {
                            std::ostream& o = s.os();
                            if (s.ADAPT)
                                o << "\n\n\n CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF THE "
                                     "JACOBI MATRIX\n";
                            o << " OMEGA IS THE RELAXATION FACTOR\n";
                        },
                    .setup = [](Itcom&) {},
                    .step = [&](Itcom& s, bool) { itsor(s, m, RHS, U, WKSP.first(n)); },
                    .nw_reduction = [](const Itcom&) { return std::int64_t{0}; }});
}

// ---------------------------------------------------------------------------------------
// SSORSI

void itsrsi(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u_old, Vec c, Vec d, Vec t, Vec wk) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    dcopy(N, RHS, wk);
    dcopy(N, u, t);
    pssor1(s, m, t, wk, c, d);
    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    parsi(s, c1, c2, c3, kSsor);
    sum3(N, c1, d, c2, u, c3, u_old);
    s.BDELNORM = ddot(N, d, d);
    pstop(s, N, u, s.BDELNORM, s.SPECR, 1, k.settled);
    if (!s.HALT && (s.ADAPT || s.PARTAD) && !omgstr(s)) {
        s.DELNORM = ddot(N, c, c);
        if (s.ITERNUM == s.ITERCHG) s.DELSNORM = s.DELNORM;
        if (s.ITERNUM != 0 && tstchg(s, 1)) {
            dcopy(N, d, t);
            vfill(N, wk, 0.0);
            pfsor(s, m, t, wk);
            vevpw(N, t, c);
            vevmw(N, t, d);
            chgsi(s, ddot(N, c, t), kSsor);
            if (s.ADAPT) {
                if (s.BETADT)
                    s.BETAB = std::max({pbeta(s, m, d, wk, t) / s.BDELNORM, 0.25, s.BETAB});
                double value = 0.0;
                if (s.CASEII) {
                    vfill(N, wk, 0.0);
                    pjac(s, m, d, wk);
                    value = ddot(N, wk, wk);
                } else {
                    value = pvtbv(s, m, d);
                }
                omeg(s, value, 3);
            }
        }
    }
    iterm(s, N, m.A, u, wk, SSORSI);
}

int ssorsi(const Csr& m, std::span<double> RHS, std::span<double> U, std::span<std::int32_t> IWKSP,
           std::int32_t NW, std::span<double> WKSP, Iparm& IPARM, Rparm& RPARM, int& IER,
           std::ostream& out, const CheckpointPolicy& checkpoint) {
    SolveArgs a{m, RHS, U, IWKSP, NW, WKSP, IPARM, RPARM};
    const std::size_t n = static_cast<std::size_t>(std::max(m.N, 0));
    auto seg = [&](int k) { return WKSP.subspan(k * n, n); };
    return run_method(
        a, IER, out, MethodSpec{"SSORSI", "ssorsi", SSORSI, 50, true, true, true, true}, checkpoint,
        MethodSteps{.need = [&](const Itcom&) { return 5 * std::int64_t{m.N}; },
                    .explain = explain_si,
                    .setup =
                        [&](Itcom& s) {
                            if (s.ADAPT) {
                                if (s.BETADT) {
                                    vfill(m.N, seg(0), 1.0);
                                    s.BETAB = std::max(
                                        {pbeta(s, m, seg(0), seg(1), seg(2)) / m.N, 0.25, s.BETAB});
                                }
                                omeg(s, 0.0, 1);
                                s.ITERCHG = 0;
                            }
                        },
                    .step =
                        [&](Itcom& s, bool odd) {
                            if (!odd)
                                itsrsi(s, m, RHS, U, seg(0), seg(1), seg(2), seg(3), seg(4));
                            else
                                itsrsi(s, m, RHS, seg(0), U, seg(1), seg(2), seg(3), seg(4));
                        },
                    .nw_reduction = [](const Itcom&) { return std::int64_t{0}; }});
}

}  // namespace eyewall::itpack
