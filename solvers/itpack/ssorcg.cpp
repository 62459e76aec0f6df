#include "solvers/itpack/ssorcg.hpp"

#include <algorithm>
#include <array>
#include <utility>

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

// The fused step.  With symmetric storage and fixed parameters the step's work runs in
// three passes over the matrix, each carrying the vector work of the step with it, in
// the same operations and the same order as the step below (the dot products add their
// products one by one from the first, as ddot does):
//   1. backward sweep of d = c + u against wk = RHS - (lower part) d, writing d - u
//      into dl and clearing wk behind it, and forming each row's sum for pass 2;
//   2. forward sweep of dl against wk = 0, writing d - (swept dl) into dl and adding up
//      c.c, c.(that dl) and d.d; it only scatters, its sums came from pass 1;
//   3. after the stopping test, the new iterate and residual, and the next step's
//      d = c + u, with its scatter into wk = RHS (set a row's reach ahead of the scatter).
// The sweeps chain each row to the previous one, so the vector work of passes 1 and 2
// costs little beside them.  Pass 1 keeps the sums of pass 2 in the pipeline's
// ahead_sums (a vector of N).

struct RowView {
    const std::int32_t* ia;
    const std::int32_t* ja;
    const double* a;
    explicit RowView(const Csr& m) : ia(m.IA.data()), ja(m.JA.data()), a(m.A.data()) {}
};

// Every stored entry right of the diagonal, and the largest column - row.
void examine(const Csr& m, StepMemory::SsorPipeline& p) {
    const RowView r(m);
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
}

// wk = RHS, d = c + u, then wk = wk - (lower part) d: the start of the backward sweep.
void start_backward(const Csr& m, CVec RHS, CVec u, CVec c, Vec d, Vec wk) {
    const RowView r(m);
    const std::int32_t N = m.N;
    for (std::int32_t i = 0; i < N; ++i) {
        wk[i] = RHS[i];
        d[i] = c[i] + u[i];
    }
    for (std::int32_t i = 0; i < N; ++i) {
        const double ui = d[i];
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) wk[r.ja[k] - 1] -= ui * r.a[k];
    }
}

// Pass 1.  Each row also forms the sum of pass 2, a(i,j) dl(j) over its columns in their
// order: pass 2 reads dl only right of the diagonal, where it is final once the backward
// sweep has passed, so the matrix is read once for both sums.
//
// A row's products are formed first, walking its entries from the last to the first, and
// then added up from the first, each sum in the row's order as before: the products are
// the same numbers, and the sweep reads the matrix from its end to its start throughout,
// where reading each row upwards while the rows go down runs several times slower.
constexpr std::int32_t kRowBlock = 256;  // products formed at a time (longer rows in blocks)

void backward_pass(const Itcom& s, const Csr& m, CVec u, Vec d, Vec dl, Vec wk, double* fsum) {
    const RowView r(m);
    const double omega = s.OMEGA;
    const double omm1 = omega - 1.0;
    double* x = d.data();
    double* v = dl.data();
    std::array<double, kRowBlock> px{};  // a(i,j) x(j)
    std::array<double, kRowBlock> pv{};  // a(i,j) dl(j)
    for (std::int32_t i = m.N - 1; i >= 0; --i) {
        const std::int32_t b = r.ia[i] - 1;
        const std::int32_t len = r.ia[i + 1] - 1 - b;
        double sum = 0.0;
        double ahead = 0.0;
        for (std::int32_t at = 0; at < len; at += kRowBlock) {
            const std::int32_t n = std::min(kRowBlock, len - at);
            const double* ra = r.a + b + at;
            const std::int32_t* rj = r.ja + b + at;
            for (std::int32_t k = n - 1; k >= 0; --k) {
                const std::int32_t j = rj[k] - 1;
                px[static_cast<std::size_t>(k)] = ra[k] * x[j];
                pv[static_cast<std::size_t>(k)] = ra[k] * v[j];
            }
            for (std::int32_t k = 0; k < n; ++k) {
                sum += px[static_cast<std::size_t>(k)];
                ahead += pv[static_cast<std::size_t>(k)];
            }
        }
        const double xi = omega * (wk[i] - sum) - omm1 * x[i];
        x[i] = xi;
        v[i] = xi - u[i];
        wk[i] = 0.0;
        fsum[i] = ahead;
    }
}

// Pass 2, with the row sums formed by pass 1; returns c.c, c.dl and d.d.
void forward_pass(const Itcom& s, const Csr& m, CVec c, Vec dl, Vec wk, const double* fsum,
                  double& cc, double& cdl, double& dd) {
    const RowView r(m);
    const double omega = s.OMEGA;
    const double omm1 = omega - 1.0;
    double* v = dl.data();
    double* w = wk.data();
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    double wi = m.N > 0 ? w[0] : 0.0;  // w(i) as the sweep reaches row i
    for (std::int32_t i = 0; i < m.N; ++i) {
        const std::int32_t b = r.ia[i] - 1;
        const std::int32_t e = r.ia[i + 1] - 1;
        const double old = v[i];
        const double vi = omega * (wi - fsum[i]) - omm1 * old;
        // w(i+1) is final once this row has scattered into it; it goes on to the next
        // row in a register rather than back through memory.
        double wnext = i + 1 < m.N ? w[i + 1] : 0.0;
        for (std::int32_t k = b; k < e; ++k) {
            const std::int32_t j = r.ja[k] - 1;
            const double now = w[j] - r.a[k] * vi;
            w[j] = now;
            if (j == i + 1) wnext = now;
        }
        wi = wnext;
        const double diff = old - vi;
        v[i] = diff;
        s1 = s1 + c[i] * c[i];
        s2 = s2 + c[i] * diff;
        s3 = s3 + old * old;
    }
    cc = s1;
    cdl = s2;
    dd = s3;
}

// Pass 3.  x holds the backward-swept d + u of this step (so d = x - u); with `update`
// u1 = T1 d + T2 u + T3 u1; always c1 = -T1 dl + T2 c + T3 c1 (T3 exactly 0: the old
// u1 and c1 are not read).  With `prepare`, x receives the next step's d = c1 + u1 and
// wk = RHS - (lower part) x, the reach of the rows ahead of the scatter.
// Rows [from, to) of pass 3 when the iterate is updated and the next step prepared; the
// rows before N - ahead also set wk(i + ahead).  Three: T3 is not 0.
template <bool Three, bool Ahead>
void update_rows(const RowView& r, std::int32_t from, std::int32_t to, std::int32_t ahead,
                 const double* rhs, const double* u, double* u1, const double* c, double* c1,
                 double* x, const double* dl, double* wk, double t1, double t2, double t3) {
    const double mt1 = -t1;
    for (std::int32_t i = from; i < to; ++i) {
        const double di = x[i] - u[i];
        const double nu = Three ? t1 * di + t2 * u[i] + t3 * u1[i] : t1 * di + t2 * u[i];
        u1[i] = nu;
        const double nc = Three ? mt1 * dl[i] + t2 * c[i] + t3 * c1[i] : mt1 * dl[i] + t2 * c[i];
        c1[i] = nc;
        if (Ahead) wk[i + ahead] = rhs[i + ahead];
        const double dn = nc + nu;
        x[i] = dn;
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) wk[r.ja[k] - 1] -= dn * r.a[k];
    }
}

void update_pass(const Csr& m, CVec RHS, CVec u, Vec u1, CVec c, Vec c1, Vec x, CVec dl, Vec wk,
                 double t1, double t2, double t3, bool update, bool prepare, std::int32_t reach) {
    const RowView r(m);
    const std::int32_t N = m.N;
    const std::int32_t ahead = std::max<std::int32_t>(reach, 1);
    if (prepare)
        for (std::int32_t j = 0; j < std::min(ahead, N); ++j) wk[j] = RHS[j];
    const double mt1 = -t1;
    const bool three = t3 != 0.0;
    if (update && prepare) {
        const std::int32_t split = std::max<std::int32_t>(N - ahead, 0);
        if (three) {
            update_rows<true, true>(r, 0, split, ahead, RHS.data(), u.data(), u1.data(), c.data(),
                                    c1.data(), x.data(), dl.data(), wk.data(), t1, t2, t3);
            update_rows<true, false>(r, split, N, ahead, RHS.data(), u.data(), u1.data(), c.data(),
                                     c1.data(), x.data(), dl.data(), wk.data(), t1, t2, t3);
        } else {
            update_rows<false, true>(r, 0, split, ahead, RHS.data(), u.data(), u1.data(), c.data(),
                                     c1.data(), x.data(), dl.data(), wk.data(), t1, t2, t3);
            update_rows<false, false>(r, split, N, ahead, RHS.data(), u.data(), u1.data(), c.data(),
                                      c1.data(), x.data(), dl.data(), wk.data(), t1, t2, t3);
        }
        return;
    }
    for (std::int32_t i = 0; i < N; ++i) {
        double nu = u1[i];
        if (update) {
            const double di = x[i] - u[i];
            nu = three ? t1 * di + t2 * u[i] + t3 * nu : t1 * di + t2 * u[i];
            u1[i] = nu;
        }
        const double nc = three ? mt1 * dl[i] + t2 * c[i] + t3 * c1[i] : mt1 * dl[i] + t2 * c[i];
        c1[i] = nc;
        if (!prepare) continue;
        if (i + ahead < N) wk[i + ahead] = RHS[i + ahead];
        const double dn = nc + nu;
        x[i] = dn;
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) wk[r.ja[k] - 1] -= dn * r.a[k];
    }
}

}  // namespace

void itsrcg(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u1, Vec c, Vec c1, Vec d, Vec dl, Vec wk,
            Vec TRI) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    if (s.ADAPT || s.PARTAD) chgcon(s, TRI, k.gamold, k.rhoold, kSsor);

    auto& pipe = k.ssor;
    if (s.ISYM == 0 && !s.ADAPT && N > 0) {
        if (!pipe.checked) examine(m, pipe);
    }
    if (s.ISYM == 0 && !s.ADAPT && N > 0 && pipe.upper) {
        const bool ready = pipe.ready_step == s.ITERNUM && pipe.u == u.data() &&
                           pipe.c == c.data() && pipe.d == d.data() && pipe.wk == wk.data();
        pipe.ready_step = -1;
        if (!ready) start_backward(m, RHS, u, c, d, wk);
        pipe.ahead_sums.resize(static_cast<std::size_t>(N));
        backward_pass(s, m, u, d, dl, wk, pipe.ahead_sums.data());
        double dnrm = 0.0;
        double dd = 0.0;
        forward_pass(s, m, c, dl, wk, pipe.ahead_sums.data(), s.DELNORM, dnrm, dd);
        const bool update = s.DELNORM != 0.0 && dnrm != 0.0;
        if (update) {
            double t4 = 0.0;
            parcon(s, dnrm, k.t1, k.t2, k.t3, t4, k.gamold, k.rhoold, kSsor);
        }
        s.BDELNORM = dd;
        pstop(s, N, u, s.BDELNORM, s.SPECR, 1, k.settled);
        if (!s.HALT) {
            // iterm writes the estimate into wk at LEVEL 4 and more.
            const bool prepare = s.LEVEL < 4;
            update_pass(m, RHS, u, u1, c, c1, d, dl, wk, k.t1, k.t2, k.t3, update, prepare,
                        pipe.reach);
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
            update_pass(m, RHS, u, u1, c, c1, d, dl, wk, k.t1, k.t2, k.t3, true, false, pipe.reach);
        }
        iterm(s, N, m.A, u, wk, SSORCG);
        return;
    }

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
            ssor_new_omega(s, m, d, wk, c1);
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
