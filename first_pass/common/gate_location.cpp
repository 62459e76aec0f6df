/*
 * Turns airborne radar gates, given by slant range along a ray, into x, y, z positions in km about
 * an analysis origin that moves with the storm. RayLocator holds the per-ray constants: the
 * elevation's sine and cosine, the aircraft's radius from the earth's centre, its offset from the
 * origin and the storm's drift since the reference time. at_gates and heights_at_gates take four
 * gates at a time with SSE2 and finish the rest one by one. vrlocater, vrlocate and vrheights
 * check n and the array sizes and pick the direction convention; writeu prints one field row by
 * row.
 */
#include "first_pass/common/gate_location.hpp"

#include <cmath>
#include <ostream>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

namespace {

void check_arrays(std::span<const float> ranges, std::span<float> x, std::span<float> y,
                  std::span<float> z, std::int32_t n) {
    // Every caller returns on n <= 0 before this, so the cast never sees a negative count.
    const auto need = static_cast<std::size_t>(n);
    if (ranges.size() < need || x.size() < need || y.size() < need || z.size() < need) {
        throw InputError("gate location: " + std::to_string(n) +
                         " gates asked for, but the gate arrays hold fewer");
    }
}

#if defined(__SSE2__)
// RayLocator's slant() of four gates side by side: the same float operations lane by
// lane, so the same bits.
struct SlantLanes {
    __m128 aircraft_radius, sin_e, cos_e;
    SlantLanes(float aircraft_radius_km, float sine, float cosine)
        : aircraft_radius(_mm_set1_ps(aircraft_radius_km)),
          sin_e(_mm_set1_ps(sine)),
          cos_e(_mm_set1_ps(cosine)) {}
    struct Slant {
        __m128 big_h, h, d;
    };
    // In the triangle of earth centre, aircraft and gate: big_h = (R + altitude) + r sin e, h = r
    // cos e, d = sqrt(big_h² + h²); d minus the earth's radius is the gate's height.
    Slant at(__m128 r) const {
        const __m128 big_h = _mm_add_ps(aircraft_radius, _mm_mul_ps(r, sin_e));
        const __m128 h = _mm_mul_ps(r, cos_e);
        return {big_h, h,
                _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(big_h, big_h), _mm_mul_ps(h, h)))};
    }
};
#endif

}  // namespace

RayLocator::RayLocator(const RayPosition& ray, const AnalysisOrigin& origin,
                       const StormMotion& motion, float east, float north)
    : east_(east), north_(north) {
    const float e = ray.elevation * kLocateDegToRad;
    sin_e_ = std::sin(e);
    cos_e_ = std::cos(e);
    altitude_km_ = ray.altitude / 1000.0f;
    // Aircraft distance from the earth's centre in km; ray.altitude is in metres.
    aircraft_radius_ = kLocateEarthRadius + altitude_km_;
    // Flat-earth offset of the aircraft east of the origin, with the longitude difference scaled
    // by the cosine of the mean latitude.
    xa_ = (ray.aircraft_lon - origin.lon) * kLocateDegToRad * kLocateEarthRadius *
          std::cos(0.5f * (ray.aircraft_lat + origin.lat) * kLocateDegToRad);
    ya_ = (ray.aircraft_lat - origin.lat) * kLocateDegToRad * kLocateEarthRadius;
    const float dt = ray.time - motion.reference_time;
    // dt * u is taken in metres, so 600 time units at 5 gives a drift of 3 km. It is subtracted
    // from every gate so that positions stay relative to the moving origin.
    dx_ = dt * motion.u / 1000.0f;
    dy_ = dt * motion.v / 1000.0f;
}

RayLocator RayLocator::by_bearing(const RayPosition& ray, const AnalysisOrigin& origin,
                                  const StormMotion& motion) {
    // Direction clockwise from north: 90 gives east 1, north 0.
    const float b = ray.direction * kLocateDegToRad;
    return RayLocator(ray, origin, motion, std::sin(b), std::cos(b));
}

RayLocator RayLocator::by_azimuth(const RayPosition& ray, const AnalysisOrigin& origin,
                                  const StormMotion& motion) {
    // Direction counter-clockwise from east: 90 gives east 0, north 1.
    const float a = ray.direction * kLocateDegToRad;
    return RayLocator(ray, origin, motion, std::cos(a), std::sin(a));
}

void RayLocator::at_gates(const float* ranges, float* x, float* y, float* z,
                          std::size_t n) const {
    std::size_t g = 0;
#if defined(__SSE2__)
    const SlantLanes lanes(aircraft_radius_, sin_e_, cos_e_);
    const __m128 earth = _mm_set1_ps(kLocateEarthRadius);
    const __m128 altitude = _mm_set1_ps(altitude_km_);
    const __m128 two = _mm_set1_ps(2.0f);
    for (; g + 4 <= n; g += 4) {
        const auto [big_h, h, d] = lanes.at(_mm_loadu_ps(ranges + g));
        alignas(16) float hs[4], big_hs[4], quotients[4], theta[4];
        _mm_store_ps(hs, h);
        _mm_store_ps(big_hs, big_h);
        _mm_store_ps(quotients, _mm_div_ps(h, big_h));
        for (std::size_t l = 0; l < 4; ++l) {
            // theta is the angle at the earth's centre between aircraft and gate. A big_h of zero
            // makes the lane's quotient infinite or NaN, so atan2 takes that case.
            theta[l] = big_hs[l] != 0.0f ? std::atan(quotients[l]) : std::atan2(hs[l], big_hs[l]);
        }
        // Arc length along the earth: theta times the mean of the gate's radius d and the
        // aircraft's radius, (d + R + altitude) / 2.
        const __m128 s = _mm_div_ps(
            _mm_mul_ps(_mm_load_ps(theta), _mm_add_ps(_mm_add_ps(d, earth), altitude)), two);
        // The arc is split east and north by the ray's direction, the aircraft's offset is added
        // and the storm's drift subtracted.
        _mm_storeu_ps(x + g, _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(east_), s),
                                                   _mm_set1_ps(xa_)),
                                        _mm_set1_ps(dx_)));
        _mm_storeu_ps(y + g, _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(north_), s),
                                                   _mm_set1_ps(ya_)),
                                        _mm_set1_ps(dy_)));
        _mm_storeu_ps(z + g, _mm_sub_ps(d, earth));
    }
#endif
    // Gates left over after the groups of four, or all of them without SSE2, go through the scalar
    // at().
    for (; g < n; ++g) {
        const GatePosition p = at(ranges[g]);
        x[g] = p.x;
        y[g] = p.y;
        z[g] = p.z;
    }
}

void RayLocator::heights_at_gates(const float* ranges, float* z, std::size_t n) const {
    std::size_t g = 0;
#if defined(__SSE2__)
    const SlantLanes lanes(aircraft_radius_, sin_e_, cos_e_);
    const __m128 earth = _mm_set1_ps(kLocateEarthRadius);
    for (; g + 4 <= n; g += 4)
        _mm_storeu_ps(z + g, _mm_sub_ps(lanes.at(_mm_loadu_ps(ranges + g)).d, earth));
#endif
    for (; g < n; ++g) z[g] = height(ranges[g]);
}

void vrheights(const RayPosition& ray, std::span<const float> ranges, std::span<float> z,
               std::int32_t n) {
    if (n <= 0) return;
    // Only z is written, so it stands in for x and y in the size check.
    check_arrays(ranges, z, z, z, n);
    // The SIMD height lanes use only range, elevation and altitude, so the default origin and
    // motion do not enter those heights.
    RayLocator::by_azimuth(ray, AnalysisOrigin{}, StormMotion{})
        .heights_at_gates(ranges.data(), z.data(), static_cast<std::size_t>(n));
}

namespace {

void locate(const RayLocator& locator, std::span<const float> ranges, std::span<float> x,
            std::span<float> y, std::span<float> z, std::int32_t n) {
    check_arrays(ranges, x, y, z, n);
    locator.at_gates(ranges.data(), x.data(), y.data(), z.data(), static_cast<std::size_t>(n));
}

}  // namespace

void vrlocater(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
               std::span<const float> ranges, std::span<float> x, std::span<float> y,
               std::span<float> z, std::int32_t n) {
    if (n <= 0) return;
    locate(RayLocator::by_azimuth(ray, origin, motion), ranges, x, y, z, n);
}

void vrlocate(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
              std::span<const float> ranges, std::span<float> x, std::span<float> y,
              std::span<float> z, std::int32_t n) {
    if (n <= 0) return;
    locate(RayLocator::by_bearing(ray, origin, motion), ranges, x, y, z, n);
}

void writeu(std::span<const float> field, const analysis_files::GridDims& dims, std::ostream& out) {
    analysis_files::check_field_size(field, dims, "field of writeu");
    fortran::list_print(out, "ENTERED WRITEU");
    fortran::list_print(out, "IMAX,JMAX,KMAX = ", dims.IMAX, dims.JMAX, dims.KMAX);
    // k is outermost and j inside it, giving one output line per (j, k) row that holds its IMAX
    // values with i fastest.
    for (std::int32_t k = 1; k <= dims.KMAX; ++k) {
        fortran::list_print(out, "KMAX = ", dims.KMAX);
        for (std::int32_t j = 1; j <= dims.JMAX; ++j) {
            fortran::list_print(out, "JMAX = ", dims.JMAX);
            fortran::ListWriter w;
            w << "WRITEU J,K,U = " << j << k;
            for (std::int32_t i = 1; i <= dims.IMAX; ++i) w << field[dims.index(i, j, k)];
            out << w.str() << '\n';
        }
    }
}

}  // namespace eyewall::first_pass
