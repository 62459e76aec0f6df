// Earlier forms of the first two passes of the fixed-parameter SSOR CG step, kept for the
// step benchmark to compare with (same arithmetic, same results bit for bit):
//   earlier: the backward sweep and the forward sweep each forming their own row sums,
//            OMEGA multiplied in also where it is 1;
//   ahead:   the backward sweep also forming the forward sweep's row sums, each row's
//            products from its last entry to its first, kept in a vector of N;
//   register: the sweeps as they were before their chains were shortened (OMEGA left off
//            where it is 1, the neighbour just formed carried in a register, but the
//            row's first addition to 0 and the subtraction of (OMEGA - 1) times the old
//            value, 0 at OMEGA 1, on the chain from row to row).  On wide rows it is
//            also the step as it was before the backward sweep asked for rows ahead and
//            the forward sweep's long rows scattered without comparing columns.
// Pass 3 is the same in all forms (ssor_step::update).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "solvers/itpack/ssor_step.hpp"

namespace eyewall::itpack::bench::earlier {

using ssor_step::Rows;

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

namespace eyewall::itpack::bench::register_form {

using ssor_step::Rows;

// OMEGA y, left out where OMEGA is exactly 1 (1 y is y, bit for bit).
template <bool Unit>
inline double relaxed(double omega, double y) {
    if constexpr (Unit)
        return y;
    else
        return omega * y;
}

template <bool Unit>
inline void backward_rows(const Rows& r, double omega, const double* u, double* x, double* dl,
                   double* wk) {
    const double omm1 = omega - 1.0;
    double xnext = 0.0;  // x(i+1), the value the previous row has just formed
    for (std::int32_t i = r.n - 1; i >= 0; --i) {
        const std::int32_t e = r.ia[i + 1] - 1;
        double sum = 0.0;
        for (std::int32_t k = r.ia[i] - 1; k < e; ++k) {
            // The neighbour just swept comes from the register, not back from memory.
            const std::int32_t j = r.ja[k] - 1;
            const double xj = j == i + 1 ? xnext : x[j];
            sum += r.a[k] * xj;
        }
        const double xi = relaxed<Unit>(omega, wk[i] - sum) - omm1 * x[i];
        x[i] = xi;
        xnext = xi;
        dl[i] = xi - u[i];
        wk[i] = 0.0;
    }
}

template <bool Unit>
inline void forward_rows(const Rows& r, double omega, const double* c, double* v, double* w, double& cc,
                  double& cdl, double& dd) {
    const double omm1 = omega - 1.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    double wi = r.n > 0 ? w[0] : 0.0;  // w(i) as the sweep reaches row i
    for (std::int32_t i = 0; i < r.n; ++i) {
        const std::int32_t b = r.ia[i] - 1;
        const std::int32_t e = r.ia[i + 1] - 1;
        const double old = v[i];
        // The row's sum reads dl right of the diagonal only, which this sweep has not yet
        // changed: it does not wait for the rows before.
        double sum = 0.0;
        for (std::int32_t k = b; k < e; ++k) sum += r.a[k] * v[r.ja[k] - 1];
        const double vi = relaxed<Unit>(omega, wi - sum) - omm1 * old;
        // w(i+1) is final once this row has scattered into it; it goes on to the next
        // row in a register rather than back through memory.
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

inline void backward(const Rows& r, double omega, const double* u, double* x, double* dl,
                     double* wk) {
    if (omega == 1.0)
        backward_rows<true>(r, omega, u, x, dl, wk);
    else
        backward_rows<false>(r, omega, u, x, dl, wk);
}

inline void forward(const Rows& r, double omega, const double* c, double* dl, double* wk,
                    double& cc, double& cdl, double& dd) {
    if (omega == 1.0)
        forward_rows<true>(r, omega, c, dl, wk, cc, cdl, dd);
    else
        forward_rows<false>(r, omega, c, dl, wk, cc, cdl, dd);
}

}  // namespace eyewall::itpack::bench::register_form
