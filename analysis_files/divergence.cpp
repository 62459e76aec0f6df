#include "analysis_files/divergence.hpp"

#include <array>
#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::analysis_files {

namespace {

bool present(float v) {
    return v > kGridMissing;
}

// Second-order difference along one direction of `n` points at position `p` (from 1):
// the indices of the pair and the distance in metres between them.
struct Pair {
    std::int32_t first;
    std::int32_t second;
    float distance;
};

Pair pair_at(std::int32_t p, std::int32_t n, float spacing_km) {
    if (n == 1) return {1, 1, 500.0f * spacing_km};
    if (p == 1) return {1, 2, 1000.0f * spacing_km};
    if (p == n) return {n - 1, n, 1000.0f * spacing_km};
    return {p - 1, p + 1, 2000.0f * spacing_km};
}

// The stencils of diver3, in the order they are tried.
struct Stencil {
    std::int32_t first_offset;     // offsets first_offset .. first_offset + 4
    std::array<float, 5> weights;  // single precision, as the fractions have always been
};

constexpr std::array<Stencil, 5> kStencils{{
    {-2, {1.0f / 12.0f, -(2.0f / 3.0f), 0.0f, 2.0f / 3.0f, -(1.0f / 12.0f)}},  // centred
    {-3,
     {-(1.0f / 12.0f), 1.0f / 2.0f, -(3.0f / 2.0f), 5.0f / 6.0f, 1.0f / 4.0f}},  // backward-biased
    {-1,
     {-(1.0f / 4.0f), -(5.0f / 6.0f), 3.0f / 2.0f, -(1.0f / 2.0f),
      1.0f / 12.0f}},                                                   // forward-biased
    {-4, {1.0f / 4.0f, -(4.0f / 3.0f), 3.0f, -4.0f, 25.0f / 12.0f}},    // backward
    {0, {-(25.0f / 12.0f), 4.0f, -3.0f, 4.0f / 3.0f, -(1.0f / 4.0f)}},  // forward
}};
constexpr std::size_t kCentred = 0;
constexpr std::size_t kNoStencil = kStencils.size();

// Presence of the nine values at offsets -4 .. +4 along one direction, bit o + 4.
using Window = unsigned;

std::size_t choose_stencil(Window window) {
    for (std::size_t s = 0; s < kStencils.size(); ++s) {
        const unsigned need = 0x1Fu << (kStencils[s].first_offset + 4);
        if ((window & need) == need) return s;
    }
    return kNoStencil;
}

// The stencils of diver3 at one point along x, y and z.
struct PointStencils {
    std::size_t sx, sy, sz;
    bool usable() const { return sx != kNoStencil && sy != kNoStencil && sz != kNoStencil; }
    bool centred() const { return sx == kCentred && sy == kCentred && sz == kCentred; }
};

// The stencils the present values of u about (i, j, k) allow.
PointStencils stencils_at(std::span<const float> u, const GridDims& dims, std::int32_t i,
                          std::int32_t j, std::int32_t k) {
    const auto u_present = [&](std::int32_t ii, std::int32_t jj, std::int32_t kk) {
        return present(u[dims.index(ii, jj, kk)]);
    };
    Window wx = 0, wy = 0, wz = 0;
    for (std::int32_t o = -4; o <= 4; ++o) {
        const unsigned bit = 1u << (o + 4);
        const std::int32_t ii = i + o, jj = j + o, kk = k + o;
        if (ii >= 1 && ii <= dims.IMAX && u_present(ii, j, k)) wx |= bit;
        if (jj >= 1 && jj <= dims.JMAX && u_present(i, jj, k)) wy |= bit;
        // Level 0, below level 1, is present with w = 0.
        if (kk == 0 || (kk >= 1 && kk <= dims.KMAX && u_present(i, j, kk))) {
            wz |= bit;
        }
    }
    return {choose_stencil(wx), choose_stencil(wy), choose_stencil(wz)};
}

// The divergence at (i, j, k) by the stencils `s`, with the spacings in metres.
float stencil_divergence(std::span<const float> u, std::span<const float> v,
                         std::span<const float> w, const GridDims& dims, const PointStencils& s,
                         std::int32_t i, std::int32_t j, std::int32_t k, double mx, double my,
                         double mz) {
    double ax = 0.0, ay = 0.0, az = 0.0;
    for (std::int32_t n = 0; n < 5; ++n) {
        const std::int32_t ox = kStencils[s.sx].first_offset + n;
        const std::int32_t oy = kStencils[s.sy].first_offset + n;
        const std::int32_t oz = kStencils[s.sz].first_offset + n;
        ax += static_cast<double>(kStencils[s.sx].weights[n]) *
              static_cast<double>(u[dims.index(i + ox, j, k)]);
        ay += static_cast<double>(kStencils[s.sy].weights[n]) *
              static_cast<double>(v[dims.index(i, j + oy, k)]);
        if (k + oz >= 1) {  // the term at level 0 is left out: w is 0 there
            az += static_cast<double>(kStencils[s.sz].weights[n]) *
                  static_cast<double>(w[dims.index(i, j, k + oz)]);
        }
    }
    const float dudx = static_cast<float>(ax / mx);
    const float dvdy = static_cast<float>(ay / my);
    const float dwdz = static_cast<float>(az / mz);
    return (dudx + dvdy) + dwdz;
}

// The sums of the divergences formed, over all points and over the inner ones.
struct DivergenceSums {
    double sum = 0.0, sumsq = 0.0, inner_sum = 0.0, inner_sumsq = 0.0;
    std::size_t count = 0, inner_count = 0;

    void add(float d, bool inner) {
        const double dd = d;
        sum += dd;
        sumsq += dd * dd;
        ++count;
        if (inner) {
            inner_sum += dd;
            inner_sumsq += dd * dd;
            ++inner_count;
        }
    }
};

}  // namespace

void diver(std::span<const float> u, std::span<const float> v, std::span<float> div,
           const GridDims& dims, float dx, float dy) {
    check_field_size(u, dims, "u field of diver");
    check_field_size(v, dims, "v field of diver");
    check_field_size(div, dims, "divergence field of diver");
    for (std::int32_t k = 1; k <= dims.KMAX; ++k) {
        for (std::int32_t j = 1; j <= dims.JMAX; ++j) {
            const Pair py = pair_at(j, dims.JMAX, dy);
            for (std::int32_t i = 1; i <= dims.IMAX; ++i) {
                const Pair px = pair_at(i, dims.IMAX, dx);
                float& out = div[dims.index(i, j, k)];
                out = kGridMissing;
                const float u1 = u[dims.index(px.first, j, k)];
                const float u2 = u[dims.index(px.second, j, k)];
                const float v1 = v[dims.index(i, py.first, k)];
                const float v2 = v[dims.index(i, py.second, k)];
                if (!(present(u1) && present(u2) && present(v1) && present(v2))) continue;
                // A zero spacing leaves the difference undefined: the point stays missing.
                if (px.distance == 0.0f || py.distance == 0.0f) continue;
                float d = (u2 - u1) / px.distance + (v2 - v1) / py.distance;
                if (std::isnan(d)) continue;
                if (std::fabs(d) > kDivergenceLimit) d = std::copysign(kDivergenceLimit, d);
                out = d;
            }
        }
    }
}

Diver3Stats diver3(std::span<const float> u, std::span<const float> v, std::span<const float> w,
                   const GridDims& dims, const Spacing64& spacing, std::span<float> div,
                   std::ostream& out) {
    check_field_size(u, dims, "u field of diver3");
    check_field_size(v, dims, "v field of diver3");
    check_field_size(w, dims, "w field of diver3");
    check_field_size(div, dims, "divergence field of diver3");

    fortran::list_print(out, "IMAX,JMAX,KMAX = ", dims.IMAX, dims.JMAX, dims.KMAX);
    fortran::list_print(out, "SX,SY,SZ = ", spacing.SX, spacing.SY, spacing.SZ);

    const double mx = spacing.SX * 1000.0;
    const double my = spacing.SY * 1000.0;
    const double mz = spacing.SZ * 1000.0;

    // A zero or unusable spacing gives no defined derivative: no point is formed.
    const bool spacing_usable = std::isfinite(mx) && std::isfinite(my) && std::isfinite(mz) &&
                                mx != 0.0 && my != 0.0 && mz != 0.0;

    DivergenceSums sums;
    const std::int32_t kmax = spacing_usable ? dims.KMAX : 0;
    for (std::int32_t k = 1; k <= kmax; ++k) {
        for (std::int32_t j = 1; j <= dims.JMAX; ++j) {
            for (std::int32_t i = 1; i <= dims.IMAX; ++i) {
                if (!present(u[dims.index(i, j, k)])) continue;
                const PointStencils stencils = stencils_at(u, dims, i, j, k);
                if (!stencils.usable()) continue;
                const float d = stencil_divergence(u, v, w, dims, stencils, i, j, k, mx, my, mz);
                // Values so large that the sum overflows give no defined divergence.
                if (!std::isfinite(d)) continue;

                div[dims.index(i, j, k)] = d;
                sums.add(d, stencils.centred());
            }
        }
    }

    Diver3Stats st;
    st.count = sums.count;
    st.inner_count = sums.inner_count;
    if (sums.count > 0) {
        st.mean = sums.sum / static_cast<double>(sums.count);
        st.rms = std::sqrt(sums.sumsq / static_cast<double>(sums.count));
    }
    if (sums.inner_count > 0) {
        st.inner_mean = sums.inner_sum / static_cast<double>(sums.inner_count);
        st.inner_rms = std::sqrt(sums.inner_sumsq / static_cast<double>(sums.inner_count));
    }
    fortran::list_print(out, "MEAN VOLUME DIVERGENCE IS ", st.mean);
    fortran::list_print(out, "RMS VOLUME DIVERGENCE IS ", st.rms);
    fortran::list_print(out, "MEAN INNER VOLUME DIVERGENCE IS ", st.inner_mean);
    fortran::list_print(out, "RMS INNER VOLUME DIVERGENCE IS ", st.inner_rms);
    return st;
}

}  // namespace eyewall::analysis_files
