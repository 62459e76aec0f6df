/*
 * Derives wind quantities on IMAX x JMAX x KMAX grids indexed from 1 through GridDims, with
 * kGridMissing marking absent values. diver forms the horizontal divergence with line_derivative's
 * centred or one-sided differences. vmotn turns a divergence field into w one column at a time
 * through integrate, then optionally end_correction, which also alters that divergence. The
 * removal helpers subtract a constant flow or ring and radius means from u, v and w, or blank
 * packed direction and speed words under weak reflectivity.
 */
#include "converters/first_guess_motion.hpp"

#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::converters {

namespace {

using analysis_files::GridDims;
using analysis_files::kGridMissing;

// One derivative along a line of n points (from 1) at point a: value(l) and present(l).
template <class Value, class Present>
float line_derivative(std::int32_t a, std::int32_t n, float h, Value value, Present present,
                      bool& ok) {
    // A neighbour counts only inside 1..n and when present, so the ends of the line behave like
    // missing neighbours; value(a) itself is not tested here, because diver calls this only where
    // u at a is present.
    auto has = [&](std::int32_t l) { return l >= 1 && l <= n && present(l); };
    ok = true;
    // Centred form: values 1 and 5 at a-1 and a+1 with h = 1000 give 4 / 2000 = 0.002.
    if (has(a - 1) && has(a + 1)) return (value(a + 1) - value(a - 1)) / (2.0f * h);
    // The left neighbour is missing, so a forward form is used: the second-order three-point form
    // when a+1 and a+2 are both present.
    if (!has(a - 1)) {
        if (has(a + 1) && has(a + 2))
            return (-1.5f * value(a) + 2.0f * value(a + 1) - 0.5f * value(a + 2)) / h;
        if (has(a + 1)) return (value(a + 1) - value(a)) / h;
        // An isolated point has no derivative; ok = false makes diver leave its divergence
        // missing.
        ok = false;
        return 0.0f;
    }
    // Reached only when the left neighbour is present and the right one is not: the three-point
    // backward form if a-2 is present, else the two-point form below.
    if (has(a - 2)) return (1.5f * value(a) - 2.0f * value(a - 1) + 0.5f * value(a - 2)) / h;
    return (value(a) - value(a - 1)) / h;
}

// The levels first..last walked by step (+1 or -1), and the height from which the integration
// starts with w = 0.
struct Column {
    std::int32_t first = 0, last = 0, step = 1;
    float start = 0.0f;
};

// Integrates one column; returns the number of levels formed and the last value.
std::int32_t integrate(std::span<const float> div, std::span<float> w, const GridDims& d,
                       std::int32_t i, std::int32_t j, float SZ, float ZZ, const Column& c,
                       float& last) {
    float w_prev = 0.0f, z_prev = c.start, d_prev = 0.0f;
    bool have_prev = false;
    std::int32_t formed = 0;
    // The bound last + step includes last in either direction.
    for (std::int32_t k = c.first; k != c.last + c.step; k += c.step) {
        const std::size_t p = d.index(i, j, k);
        const float dk = div[p];
        // A missing level leaves w_prev, z_prev and d_prev as they were, so the next present level
        // integrates across the gap with a larger delta.
        if (dk == kGridMissing) continue;
        const float z = static_cast<float>(k - 1) * SZ + ZZ;
        const float delta = z - z_prev;
        const float e = std::exp(0.1043705f * delta);
        // At the first level formed, no earlier divergence exists, so dk stands at both ends of
        // the trapezoid.
        const float dp = have_prev ? d_prev : dk;
        // Trapezoidal step: with w_prev = 0, delta = 1 and dk = dp = 1e-4, e is about 1.110 and w
        // = -1000 * (1e-4 + 1.110e-4) / 2, about -0.1055.
        w[p] = w_prev * e - 1000.0f * delta * (dk + e * dp) / 2.0f;
        w_prev = w[p];
        z_prev = z;
        d_prev = dk;
        have_prev = true;
        ++formed;
    }
    // When no level was formed, last stays 0.
    last = w_prev;
    return formed;
}

void end_correction(std::span<float> div, std::span<float> w, const GridDims& d, std::int32_t i,
                    std::int32_t j, float SZ, const Column& c, float W) {
    std::int32_t kb = 0, kt = 0;
    for (std::int32_t k = 1; k <= d.KMAX; ++k)
        if (div[d.index(i, j, k)] != kGridMissing) {
            if (kb == 0) kb = k;
            kt = k;
        }
    // Nothing is done for a column with no present level, or whose lowest present level is the top
    // one.
    if (kb == 0 || kb == d.KMAX) return;
    const float L = static_cast<float>(kt - kb) + 1.5f;
    std::int32_t n = 0;
    for (std::int32_t k = c.first; k != c.last + c.step; k += c.step) {
        const std::size_t p = d.index(i, j, k);
        if (div[p] == kGridMissing) continue;
        ++n;
        w[p] -= W * static_cast<float>(n) / L;
        div[p] -= W / (SZ * L * 1000.0f);
    }
}

}  // namespace

void diver(std::span<const float> u, std::span<const float> v, std::span<float> div,
           const GridDims& d, float SX, float SY) {
    const float dx = SX * 1000.0f, dy = SY * 1000.0f;
    for (std::int32_t k = 1; k <= d.KMAX; ++k)
        for (std::int32_t j = 1; j <= d.JMAX; ++j)
            for (std::int32_t i = 1; i <= d.IMAX; ++i) {
                const std::size_t p = d.index(i, j, k);
                // Every point starts missing, so points without u, or whose x or y derivative
                // fails, stay missing.
                div[p] = kGridMissing;
                if (!(u[p] > kGridMissing)) continue;
                bool okx = false, oky = false;
                const float dudx = line_derivative(
                    i, d.IMAX, dx, [&](std::int32_t l) { return u[d.index(l, j, k)]; },
                    [&](std::int32_t l) { return u[d.index(l, j, k)] > kGridMissing; }, okx);
                const float dvdy = line_derivative(
                    j, d.JMAX, dy, [&](std::int32_t l) { return v[d.index(i, l, k)]; },
                    [&](std::int32_t l) { return u[d.index(i, l, k)] > kGridMissing; }, oky);
                if (okx && oky) div[p] = dudx + dvdy;
            }
}

void vmotn(std::span<float> div, std::span<float> w, const GridDims& d, float SZ, float ZZ,
           const MotionSwitches& s, std::ostream& out) {
    fortran::list_print(out, " --  starting vertical velocity computation");
    out << '\n';
    // w is reset first, so levels skipped by integrate and columns with no divergence come out
    // missing.
    for (float& x : w) x = kGridMissing;
    // For the downward case the start lies half a level above the top level: KMAX 10, SZ 0.5 and
    // ZZ 0.5 give 9 * 0.5 + 0.5 + 0.25 = 5.25.
    const Column c =
        s.vertical_motion == 1
            ? Column{d.KMAX, 1, -1, static_cast<float>(d.KMAX - 1) * SZ + ZZ + SZ / 2.0f}
            : Column{1, d.KMAX, 1, 0.0f};
    for (std::int32_t j = 1; j <= d.JMAX; ++j)
        for (std::int32_t i = 1; i <= d.IMAX; ++i) {
            float W = 0.0f;
            if (integrate(div, w, d, i, j, SZ, ZZ, c, W) == 0) continue;
            // The correction receives W, the last w the column formed.
            if (s.end_correction != 0) end_correction(div, w, d, i, j, SZ, c, W);
        }
}

void remove_constant(analysis_files::WindFields& f, float uc, float vc, std::ostream& out) {
    fortran::list_print(out, "ENTERED REMOVE_CONSTANT");
    fortran::list_print(out, "IMAX,JMAX,KMAX = ", f.IMAX, f.JMAX, f.KMAX);
    // Only points with u present change, and v follows u's presence.
    for (std::size_t p = 0; p < f.u.size(); ++p)
        if (f.u[p] > kGridMissing) {
            f.u[p] -= uc;
            f.v[p] -= vc;
        }
}

void remove_constant2(analysis_files::WindFields& f, float uc, float vc, float YZ, float SY,
                      std::ostream& out) {
    fortran::list_print(out, "ENTERED REMOVE_CONSTANT");
    fortran::list_print(out, "IMAX,JMAX,KMAX = ", f.IMAX, f.JMAX, f.KMAX);
    for (std::int32_t k = 1; k <= f.KMAX; ++k)
        for (std::int32_t j = 1; j <= f.JMAX; ++j) {
            // The azimuth of row j in radians.
            const float a = (YZ + static_cast<float>(j - 1) * SY) * 0.017453292f;
            // The constant flow projected onto the radial and tangential directions: at azimuth 90
            // with uc = 0 and vc = 5, ur = 5 and vt = 0.
            const float ur = uc * std::cos(a) + vc * std::sin(a);
            const float vt = vc * std::cos(a) - uc * std::sin(a);
            for (std::int32_t i = 1; i <= f.IMAX; ++i) {
                const std::size_t p = f.index(i, j, k);
                if (!(f.u[p] > kGridMissing)) continue;
                f.u[p] -= ur;
                f.v[p] -= vt;
            }
        }
}

namespace {

// The points of one ring (k > 0) or of one radius at every level (k == 0).
template <class Visit>
void for_group(const analysis_files::WindFields& f, std::int32_t i, std::int32_t k, Visit visit) {
    // k > 0 selects the one level k; k == 0 selects levels 1..KMAX.
    const std::int32_t k0 = k > 0 ? k : 1, k1 = k > 0 ? k : f.KMAX;
    for (std::int32_t kk = k0; kk <= k1; ++kk)
        for (std::int32_t j = 1; j <= f.JMAX; ++j) visit(f.index(i, j, kk));
}

void ring_mean(analysis_files::WindFields& f, std::int32_t i, std::int32_t k, bool replace) {
    double su = 0, sv = 0, sw = 0, sz = 0;
    std::int32_t n = 0, nz = 0;
    for_group(f, i, k, [&](std::size_t p) {
        // Reflectivity is averaged in linear units at every point where dBZ is present, even where
        // u is missing. Winds are summed only where u is present.
        if (f.dBZ[p] > kGridMissing) {
            sz += std::pow(10.0, f.dBZ[p] / 10.0);
            ++nz;
        }
        if (!(f.u[p] > kGridMissing)) return;
        su += f.u[p];
        sv += f.v[p];
        // A missing w adds 0 but still counts in n, which pulls the mean w toward zero.
        sw += f.w[p] > kGridMissing ? f.w[p] : 0.0f;
        ++n;
    });
    if (n == 0) return;
    const auto mu = static_cast<float>(su / n), mv = static_cast<float>(sv / n),
               mw = static_cast<float>(sw / n);
    // dBZ values of 10 and 30 are 10 and 1000 in linear units; their mean of 505 gives about 27.0
    // dBZ.
    const float mz = nz > 0 ? static_cast<float>(10.0 * std::log10(sz / nz)) : kGridMissing;
    for_group(f, i, k, [&](std::size_t p) {
        if (!(f.u[p] > kGridMissing)) return;
        // Replacement also writes mz into points whose own dBZ was missing.
        if (replace) {
            f.u[p] = mu;
            f.v[p] = mv;
            f.w[p] = mw;
            f.dBZ[p] = mz;
            return;
        }
        f.u[p] -= mu;
        f.v[p] -= mv;
        if (f.w[p] > kGridMissing) f.w[p] -= mw;
    });
}

}  // namespace

void remove_rzmean(analysis_files::WindFields& f, std::int32_t mode, std::ostream& out) {
    fortran::list_print(out, "ENTERED REMOVE_RZMEAN");
    fortran::list_print(out, "IMAX,JMAX,KMAX = ", f.IMAX, f.JMAX, f.KMAX);
    // Modes outside 1, 2, 4 and 5 still print both lines and then return.
    if (mode != 1 && mode != 2 && mode != 4 && mode != 5) return;
    const bool per_ring = mode == 1 || mode == 4;
    const bool replace = mode == 4 || mode == 5;
    for (std::int32_t i = 1; i <= f.IMAX; ++i) {
        if (!per_ring) {
            ring_mean(f, i, 0, replace);
            continue;
        }
        for (std::int32_t k = 1; k <= f.KMAX; ++k) ring_mean(f, i, k, replace);
    }
}

void dbzchk(std::span<analysis_files::WindWords> points, const GridDims& d, float threshold) {
    // The threshold is truncated toward zero, so 12.9 becomes 12.
    const auto limit = static_cast<std::int32_t>(threshold);
    for (std::int32_t j = 1; j <= d.JMAX; ++j)
        for (std::int32_t i = 1; i <= d.IMAX; ++i)
            for (std::int32_t k = d.KMAX; k >= 1; --k) {
                analysis_files::WindWords& w = points[d.index(i, j, k)];
                // The walk down the column stops at the first word at or above the limit. Levels
                // below it keep their words even when their reflectivity is weaker.
                if (w[3] >= limit) break;
                w[0] = w[1] = -9999;
            }
}

}  // namespace eyewall::converters
