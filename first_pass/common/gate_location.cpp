#include "first_pass/common/gate_location.hpp"

#include <cmath>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

namespace {

void check_arrays(std::span<const float> ranges, std::span<float> x, std::span<float> y,
                  std::span<float> z, std::int32_t n) {
    const auto need = static_cast<std::size_t>(n);
    if (ranges.size() < need || x.size() < need || y.size() < need || z.size() < need) {
        throw InputError("gate location: " + std::to_string(n) +
                         " gates asked for, but the gate arrays hold fewer");
    }
}

}  // namespace

RayLocator::RayLocator(const RayPosition& ray, const AnalysisOrigin& origin,
                       const StormMotion& motion, float east, float north)
    : east_(east), north_(north) {
    const float e = ray.elevation * kLocateDegToRad;
    sin_e_ = std::sin(e);
    cos_e_ = std::cos(e);
    altitude_km_ = ray.altitude / 1000.0f;
    aircraft_radius_ = kLocateEarthRadius + altitude_km_;
    xa_ = (ray.aircraft_lon - origin.lon) * kLocateDegToRad * kLocateEarthRadius *
          std::cos(0.5f * (ray.aircraft_lat + origin.lat) * kLocateDegToRad);
    ya_ = (ray.aircraft_lat - origin.lat) * kLocateDegToRad * kLocateEarthRadius;
    const float dt = ray.time - motion.reference_time;
    dx_ = dt * motion.u / 1000.0f;
    dy_ = dt * motion.v / 1000.0f;
}

RayLocator RayLocator::by_bearing(const RayPosition& ray, const AnalysisOrigin& origin,
                                  const StormMotion& motion) {
    const float b = ray.direction * kLocateDegToRad;
    return RayLocator(ray, origin, motion, std::sin(b), std::cos(b));
}

RayLocator RayLocator::by_azimuth(const RayPosition& ray, const AnalysisOrigin& origin,
                                  const StormMotion& motion) {
    const float a = ray.direction * kLocateDegToRad;
    return RayLocator(ray, origin, motion, std::cos(a), std::sin(a));
}

namespace {

void locate(const RayLocator& locator, std::span<const float> ranges, std::span<float> x,
            std::span<float> y, std::span<float> z, std::int32_t n) {
    check_arrays(ranges, x, y, z, n);
    for (std::int32_t g = 0; g < n; ++g) {
        const auto at = static_cast<std::size_t>(g);
        const GatePosition p = locator.at(ranges[at]);
        x[at] = p.x;
        y[at] = p.y;
        z[at] = p.z;
    }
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
