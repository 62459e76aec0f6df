// Earlier forms of the passes of the fixed-parameter SSOR CG step, kept for the step
// benchmark to compare with (same arithmetic, same results bit for bit):
//   earlier: wk = RHS - (lower part) x scattered by rows in pass 3 (set ahead of the
//            scatter by the largest column - row), the backward sweep and the forward sweep
//            each forming their own row sums;
//   ahead:   the same, the backward sweep also forming the forward sweep's row sums, each
//            row's products from its last entry to its first, kept in a vector of N.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "solvers/itpack/ssor_step.hpp"

namespace eyewall::itpack::bench::earlier {

using ssor_step::Rows;

// wk = RHS, x = c + u, then wk = wk - (lower part) x.
inline void start(const Rows& r, const double* rhs, const double* u, const double* c, double* x,
                  double* wk) {
    for (std::int32_t i = 0; i < r.n; ++i) {
        wk[i] = rhs[i];
        x[i] = c[i] + u[i];
    }
    for (std::int32_t i = 0; i < r.n; ++i) {
        const double xi = x[i];
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) wk[r.ja[k] - 1] -= xi * r.a[k];
    }
}

inline void backward(const Rows& r, double omega, const double* u, double* x, double* dl,
                     double* wk) {
    const double omm1 = omega - 1.0;
    double xnext = 0.0;
    for (std::int32_t i = r.n - 1; i >= 0; --i) {
        double sum = 0.0;
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) {
            const std::int32_t j = r.ja[k] - 1;
            double xj;
            if (j == i + 1)
                xj = xnext;
            else
                xj = x[j];
            sum += r.a[k] * xj;
        }
        const double xi = omega * (wk[i] - sum) - omm1 * x[i];
        x[i] = xi;
        xnext = xi;
        dl[i] = xi - u[i];
        wk[i] = 0.0;
    }
}

// The forward sweep of both forms: with fsum its row sums come from the backward sweep.
inline void forward(const Rows& r, double omega, const double* c, double* v, double* w,
                    const double* fsum, double& cc, double& cdl, double& dd) {
    const double omm1 = omega - 1.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    double wi = r.n > 0 ? w[0] : 0.0;
    for (std::int32_t i = 0; i < r.n; ++i) {
        const std::int32_t b = r.ia[i] - 1;
        const std::int32_t e = r.ia[i + 1] - 1;
        const double old = v[i];
        double sum = 0.0;
        if (fsum != nullptr)
            sum = fsum[i];
        else
            for (std::int32_t k = b; k < e; ++k) sum += r.a[k] * v[r.ja[k] - 1];
        const double vi = omega * (wi - sum) - omm1 * old;
        double wnext = i + 1 < r.n ? w[i + 1] : 0.0;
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

// Pass 3 of a fixed-parameter step with T3 0, updating and preparing: u1, c1, the next
// x = c1 + u1 and its scatter into wk = RHS.
inline void update(const Rows& r, const double* rhs, const double* u, double* u1, const double* c,
                   double* c1, double* x, const double* dl, double* wk, double t1, double t2,
                   std::int32_t reach) {
    const std::int32_t ahead = std::max<std::int32_t>(reach, 1);
    for (std::int32_t j = 0; j < std::min(ahead, r.n); ++j) wk[j] = rhs[j];
    const double mt1 = -t1;
    for (std::int32_t i = 0; i < r.n; ++i) {
        const double di = x[i] - u[i];
        const double nu = t1 * di + t2 * u[i];
        u1[i] = nu;
        const double nc = mt1 * dl[i] + t2 * c[i];
        c1[i] = nc;
        if (i + ahead < r.n) wk[i + ahead] = rhs[i + ahead];
        const double dn = nc + nu;
        x[i] = dn;
        for (std::int32_t k = r.ia[i] - 1; k < r.ia[i + 1] - 1; ++k) wk[r.ja[k] - 1] -= dn * r.a[k];
    }
}

}  // namespace eyewall::itpack::bench::earlier

namespace eyewall::itpack::bench::ahead {

using ssor_step::Rows;
constexpr std::int32_t kRowBlock = 256;

inline void backward(const Rows& r, double omega, const double* u, double* x, double* v, double* wk,
                     double* fsum) {
    const double omm1 = omega - 1.0;
    std::array<double, kRowBlock> px{};
    std::array<double, kRowBlock> pv{};
    for (std::int32_t i = r.n - 1; i >= 0; --i) {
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

}  // namespace eyewall::itpack::bench::ahead
