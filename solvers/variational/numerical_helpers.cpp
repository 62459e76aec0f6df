/*
 * Carries small numeric routines that share no state. Three double-precision vector loops check
 * each span they use against its 1-based element range through need, so a short array raises
 * InputError instead of being read past its end. Three single-precision formulas give the
 * hydrometeor mass per density, a fall speed blended across a height band, and the grid index box
 * that an observation's half-widths reach.
 */
#include "solvers/variational/numerical_helpers.hpp"

#include <cmath>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::variational {

namespace {

void need(std::size_t size, std::int64_t first, std::int32_t n, const char* what) {
    // An empty or negative count asks for no elements, so any start passes.
    if (n <= 0) return;
    // Elements first .. first + n - 1 (from 1) must lie in 1 .. size, computed in 64 bits so first
    // + n cannot wrap: size 10, first 8, n 3 ends at 10 and passes; first 9 ends at 11 and throws.
    if (first < 1 || first + n - 1 > static_cast<std::int64_t>(size))
        throw InputError(std::string(what) + ": elements " + std::to_string(first) + " .. " +
                         std::to_string(first + n - 1) + " of an array of " + std::to_string(size));
}

}  // namespace

double dvdot(std::span<const double> x, std::int32_t ix, std::span<const double> y, std::int32_t iy,
             std::int32_t n) {
    need(x.size(), ix, n, "dvdot");
    need(y.size(), iy, n, "dvdot");
    double s = 0.0;
    // ix and iy are 1-based starts, hence the -1; with n <= 0 the loop is skipped and 0 is
    // returned.
    for (std::int32_t m = 0; m < n; ++m)
        s += x[static_cast<std::size_t>(ix - 1 + m)] * y[static_cast<std::size_t>(iy - 1 + m)];
    return s;
}

void dvmov(std::span<const double> x, std::span<double> y, std::int32_t n) {
    need(x.size(), 1, n, "dvmov");
    need(y.size(), 1, n, "dvmov");
    for (std::int32_t i = 0; i < n; ++i)
        y[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)];
}

void dvpiv(double a, std::span<const double> x, std::span<const double> y, std::span<double> z,
           std::int32_t n) {
    need(x.size(), 1, n, "dvpiv");
    need(y.size(), 1, n, "dvpiv");
    need(z.size(), 1, n, "dvpiv");
    for (std::int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        z[k] = a * x[k] + y[k];
    }
}

float rmassq(float dbz, float z, float zb, float zt, float dbz_ice, float dbz_rain, float density) {
    const float Z = std::pow(10.0f, dbz / 10.0f);
    const float rain = 0.00133f * std::pow(Z, 0.6905f);
    const float ice = std::pow(Z / 259.0f, 0.729927f);
    float by_dbz;
    // At or below dbz_ice the ice law alone, above dbz_rain the rain law alone; between them t
    // runs from 0 to 1, e.g. dbz_ice 20, dbz_rain 40 and dbz 30 give t = 0.5, half of each.
    if (dbz <= dbz_ice) {
        by_dbz = ice;
    } else if (dbz > dbz_rain) {
        by_dbz = rain;
    } else {
        const float t = (dbz - dbz_ice) / (dbz_rain - dbz_ice);
        by_dbz = (rain * t + ice * (1.0f - t)) / (t + (1.0f - t));
    }
    float mass;
    // At or below zb the rain mass whatever the reflectivity, at or above zt the reflectivity's
    // mass, linear between: zb 4, zt 6 and z 5 weight each by 1/2.
    if (z <= zb)
        mass = rain;
    else if (z >= zt)
        mass = by_dbz;
    else
        mass = ((zt - z) * rain + (z - zb) * by_dbz) / (zt - zb);
    return mass / density;
}

float vterm(float dbz, float z, float zc, float d, std::int32_t flag) {
    const float Z = std::pow(10.0f, 0.1f * dbz);
    // Height factor shared by the ice law and both rain laws.
    const float e = std::exp(0.45f * 0.10437052f * z);
    const float ice = -0.817f * std::pow(Z, 0.063f) * e;
    float rain;
    // flag <= 0 chooses the power law; a positive flag the law through base.
    if (flag <= 0) {
        rain = -2.6f * std::pow(Z, 0.107f) * e;
    } else {
        const float base = 0.14034f * std::pow(Z, 0.095238f) + 7.331f / std::pow(Z, 0.010022f);
        rain = -5.5011e9f / std::pow(base, 10.5f) * e;
    }
    const float zb = zc - 0.5f * d;
    const float zt = zb + d;
    if (z < zb) return rain;
    // With d zero, zt equals zb, so any z not below zb returns ice before the division by d.
    if (z > zt || d == 0.0f) return ice;
    return ((zt - z) * rain + (z - zb) * ice) / d;
}

analysis_files::IndexBox diffoblong(float x, float y, float z, float hx, float hy, float hz,
                                    const analysis_files::GridSpec& g) {
    using analysis_files::truncate_index;
    // The point is turned by minus ROT into the grid frame before it is indexed.
    const analysis_files::Point2 r = analysis_files::rotate(x, y, -g.ROT);
    analysis_files::IndexBox b;
    // Horizontal edges round to the nearest index by adding 0.5 before truncating: SX 1, XZ 0, x'
    // 3.2 and hx 1 give low 2 and high 4.
    b.ilo = truncate_index((r.x - hx + g.XZ) / g.SX + 0.5f);
    b.jlo = truncate_index((r.y - hy + g.YZ) / g.SY + 0.5f);
    // Vertical edges truncate and then add 1, so levels count from 1.
    b.klo = truncate_index((z - hz - g.ZZ) / g.SZ) + 1;
    b.ihi = truncate_index((r.x + hx + g.XZ) / g.SX + 0.5f);
    b.jhi = truncate_index((r.y + hy + g.YZ) / g.SY + 0.5f);
    b.khi = truncate_index((z + hz - g.ZZ) / g.SZ) + 1;
    // A low index past the grid becomes size + 1 and a high index before it 0, so a box wholly
    // outside keeps low > high along that direction.
    auto low = [](std::int32_t& v, std::int32_t size) {
        if (v < 1) v = 1;
        if (v > size) v = size + 1;
    };
    auto high = [](std::int32_t& v, std::int32_t size) {
        if (v < 1) v = 0;
        if (v > size) v = size;
    };
    low(b.ilo, g.IMAX);
    low(b.jlo, g.JMAX);
    low(b.klo, g.KMAX);
    high(b.ihi, g.IMAX);
    high(b.jhi, g.JMAX);
    high(b.khi, g.KMAX);
    return b;
}

}  // namespace eyewall::variational
