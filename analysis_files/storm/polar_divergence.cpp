/*
 * Computes the divergence of a wind on the storm-centred polar grid with fourth-order five-point
 * differences. choose() picks one stencil per direction from where u is present within four
 * points. diver3 walks every point and skips those whose u is missing or that get no stencil in
 * some direction. It stores the horizontal divergence in div, and gathers mean and rms of the
 * three-dimensional divergence over all formed points and over those central in all three
 * directions. It then prints the four statistics.
 */
#include "analysis_files/storm/polar_divergence.hpp"

#include <array>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::storm_files {

namespace {

// A five-point stencil: offsets and single-precision coefficients (the central one has a
// zero weight on the point itself).
struct Stencil {
    std::array<std::int32_t, 5> offset;
    std::array<float, 5> coef;
};

// Each stencil gives the first derivative on unit spacing. For u = offset, the central one gives
// (1/12)(-2) + (-2/3)(-1) + (2/3)(1) + (-1/12)(2) = 1, and its point weight is 0.
const Stencil kCentral{{-2, -1, 0, 1, 2},
                       {1.0f / 12.0f, -2.0f / 3.0f, 0.0f, 2.0f / 3.0f, -1.0f / 12.0f}};
// Shifted one point forward, for a missing -2 or -3: on u = offset, 0.25 + 1.5 - 1 + 0.25 = 1.
const Stencil kOneBack{{-1, 0, 1, 2, 3}, {-0.25f, -5.0f / 6.0f, 1.5f, -0.5f, 1.0f / 12.0f}};
const Stencil kOneForward{{-3, -2, -1, 0, 1}, {-1.0f / 12.0f, 0.5f, -1.5f, 5.0f / 6.0f, 0.25f}};
// Fully one-sided, for edges: on u = offset, 4 - 6 + 4 - 1 = 1. The coefficients of every stencil
// sum to zero.
const Stencil kForward{{0, 1, 2, 3, 4}, {-25.0f / 12.0f, 4.0f, -3.0f, 4.0f / 3.0f, -0.25f}};
const Stencil kBackward{{-4, -3, -2, -1, 0}, {0.25f, -4.0f / 3.0f, 3.0f, -4.0f, 25.0f / 12.0f}};

// The stencil that the present offsets -4 .. +4 allow, or none.
const Stencil* choose(const std::array<bool, 9>& present) {
    auto all = [&](std::int32_t lo, std::int32_t hi) {
        for (std::int32_t o = lo; o <= hi; ++o)
            if (!present[static_cast<std::size_t>(o + 4)]) return false;
        return true;
    };
    auto has = [&](std::int32_t o) { return present[static_cast<std::size_t>(o + 4)]; };
    if (all(-2, 2)) return &kCentral;
    if (has(-3) && has(-2)) {
        if (all(-1, 1)) return &kOneForward;
    } else if (all(-1, 3)) {
        return &kOneBack;
    }
    if (all(-4, 0)) return &kBackward;
    if (all(0, 4)) return &kForward;
    return nullptr;
}

}  // namespace

PolarDivergenceStats diver3(std::span<const float> u, std::span<const float> v,
                            std::span<const float> w, const GridDims& d, double dr, double dtheta,
                            double dz, std::span<float> div, std::int32_t wrap, std::ostream& out) {
    const std::size_t n = d.points();
    if (u.size() != n || v.size() != n || w.size() != n || div.size() != n)
        throw InputError("diver3: a field does not hold the grid's " + std::to_string(n) +
                         " values");
    // Steps are in km; these convert them to metres.
    const float hr = 1000.0f * static_cast<float>(dr);
    const float hz = 1000.0f * static_cast<float>(dz);
    const float dth = static_cast<float>(dtheta);

    // Index along a direction at offset o, 0 when outside the grid (after the wrap).
    auto along = [](std::int32_t at, std::int32_t o, std::int32_t length, bool wraps) {
        std::int32_t l = at + o;
        if (wraps) l = ((l - 1) % length + length) % length + 1;
        return (l >= 1 && l <= length) ? l : 0;
    };

    float sum = 0.0f, squares = 0.0f, inner_sum = 0.0f, inner_squares = 0.0f;
    PolarDivergenceStats st;
    for (std::int32_t k = 1; k <= d.KMAX; ++k) {
        for (std::int32_t j = 1; j <= d.JMAX; ++j) {
            for (std::int32_t i = 1; i <= d.IMAX; ++i) {
                const std::size_t p = d.index(i, j, k);
                // The comparison is also false for NaN, so NaN points are skipped like missing
                // ones.
                if (!(u[p] > kGridMissing)) continue;
                // The lines of the three directions: indices (0 outside) and presence.
                std::array<std::array<std::int32_t, 9>, 3> idx{};
                std::array<std::array<bool, 9>, 3> present{};
                // Presence along all three lines is judged on u alone, though the azimuthal and
                // vertical sums difference v and w.
                for (std::int32_t o = -4; o <= 4; ++o) {
                    const std::size_t s = static_cast<std::size_t>(o + 4);
                    idx[0][s] = along(i, o, d.IMAX, false);
                    idx[1][s] = along(j, o, d.JMAX, wrap == 1);
                    idx[2][s] = along(k, o, d.KMAX, false);
                    present[0][s] = idx[0][s] != 0 && u[d.index(idx[0][s], j, k)] > kGridMissing;
                    present[1][s] = idx[1][s] != 0 && u[d.index(i, idx[1][s], k)] > kGridMissing;
                    present[2][s] = idx[2][s] != 0 && u[d.index(i, j, idx[2][s])] > kGridMissing;
                }
                const Stencil* sr = choose(present[0]);
                const Stencil* sa = choose(present[1]);
                const Stencil* sz = choose(present[2]);
                // A skipped point leaves div[p] as the caller filled it.
                if (sr == nullptr || sa == nullptr || sz == nullptr) continue;

                // The radius is i dr, not rmin + (i - 1) dr. For i = 4, dr = 2.5 and dtheta = 15,
                // rm = 10000 m and arc ≈ 10000 × 15 × 0.017453292 ≈ 2618 m.
                const float rm = 1000.0f * static_cast<float>(i) * static_cast<float>(dr);
                const float arc = rm * dth * 0.017453292f;
                float radial = 0.0f, azimuthal = 0.0f, vertical = 0.0f;
                for (std::size_t l = 0; l < 5; ++l) {
                    // Maps stencil slot l to its place in the nine-wide lines, whose slot 4 is the
                    // point itself.
                    const auto s = [&](const Stencil* t) {
                        return static_cast<std::size_t>(t->offset[l] + 4);
                    };
                    radial += sr->coef[l] * u[d.index(idx[0][s(sr)], j, k)];
                    azimuthal += sa->coef[l] * v[d.index(i, idx[1][s(sa)], k)];
                    vertical += sz->coef[l] * w[d.index(i, j, idx[2][s(sz)])];
                }
                // The u / rm term is the rest of (1/r) d(r u)/dr = du/dr + u/r.
                radial = radial / hr + u[p] / rm;
                azimuthal = azimuthal / arc;
                vertical = vertical / hz;
                div[p] = radial + azimuthal;
                const float d3 = radial + azimuthal + vertical;
                ++st.count;
                sum += d3;
                squares += d3 * d3;
                if (sr == &kCentral && sa == &kCentral && sz == &kCentral) {
                    ++st.inner_count;
                    inner_sum += d3;
                    inner_squares += d3 * d3;
                }
            }
        }
    }
    // With no point formed the divisions are 0/0 and yield NaN.
    const auto c = static_cast<float>(st.count);
    const auto ci = static_cast<float>(st.inner_count);
    st.mean = sum / c;
    st.rms = std::sqrt(squares / c);
    st.inner_mean = inner_sum / ci;
    st.inner_rms = std::sqrt(inner_squares / ci);
    fortran::list_print(out, "MEAN VOLUME DIVERGENCE IS ", st.mean);
    fortran::list_print(out, "RMS VOLUME DIVERGENCE IS ", st.rms);
    fortran::list_print(out, "MEAN INNER VOLUME DIVERGENCE IS ", st.inner_mean);
    fortran::list_print(out, "RMS INNER VOLUME DIVERGENCE IS ", st.inner_rms);
    return st;
}

}  // namespace eyewall::storm_files
