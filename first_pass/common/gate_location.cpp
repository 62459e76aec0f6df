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

// Shared body: `east` and `north` are the unit components of the beam's horizontal
// direction, worked out once per ray by the caller.
void locate(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
            float east, float north, std::span<const float> ranges, std::span<float> x,
            std::span<float> y, std::span<float> z, std::int32_t n) {
    if (n <= 0) return;
    check_arrays(ranges, x, y, z, n);

    const float e = ray.elevation * kLocateDegToRad;
    const float sin_e = std::sin(e);
    const float cos_e = std::cos(e);
    const float aircraft_radius = kLocateEarthRadius + ray.altitude / 1000.0f;

    const float xa = (ray.aircraft_lon - origin.lon) * kLocateDegToRad * kLocateEarthRadius *
                     std::cos(0.5f * (ray.aircraft_lat + origin.lat) * kLocateDegToRad);
    const float ya = (ray.aircraft_lat - origin.lat) * kLocateDegToRad * kLocateEarthRadius;
    const float dt = ray.time - motion.reference_time;
    const float dx = dt * motion.u / 1000.0f;
    const float dy = dt * motion.v / 1000.0f;

    for (std::int32_t g = 0; g < n; ++g) {
        const float r = ranges[static_cast<std::size_t>(g)];
        const float big_h = aircraft_radius + r * sin_e;
        const float h = r * cos_e;
        const float d = std::sqrt(big_h * big_h + h * h);
        // atan(h / H); the quotient is undefined only for a gate at the earth's centre.
        const float theta = big_h != 0.0f ? std::atan(h / big_h) : std::atan2(h, big_h);
        const float s = theta * (d + kLocateEarthRadius + ray.altitude / 1000.0f) / 2.0f;
        const auto at = static_cast<std::size_t>(g);
        x[at] = east * s + xa - dx;
        y[at] = north * s + ya - dy;
        z[at] = d - kLocateEarthRadius;
    }
}

}  // namespace

void vrlocater(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
               std::span<const float> ranges, std::span<float> x, std::span<float> y,
               std::span<float> z, std::int32_t n) {
    if (n <= 0) return;
    const float a = ray.direction * kLocateDegToRad;
    locate(ray, origin, motion, std::cos(a), std::sin(a), ranges, x, y, z, n);
}

void vrlocate(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
              std::span<const float> ranges, std::span<float> x, std::span<float> y,
              std::span<float> z, std::int32_t n) {
    if (n <= 0) return;
    const float b = ray.direction * kLocateDegToRad;
    locate(ray, origin, motion, std::sin(b), std::cos(b), ranges, x, y, z, n);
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
