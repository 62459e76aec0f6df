#include "raster_display/lambert.hpp"

#include <cmath>

namespace eyewall::raster_display {

namespace {

constexpr float kDegToRad = 0.0174533f;
constexpr float kQuarterPi = 0.7853982f;
constexpr float kRadToDeg = 57.295776f;
// Where a scale would come from a reference point on the box's edge (a distance of 0 km),
// it is taken from a point this far away instead.
constexpr float kScaleProbeKm = 1.0f;
// A span of 0 or less would make both parallels one; the cone is then taken secant 1 km
// either side of the reference latitude (practically the tangent cone).
constexpr float kMinSpanKm = 1.0f;

}  // namespace

float km_per_degree_latitude(float phi) {
    float km = -0.56605f * std::cos(2.0f * phi) + 111.13209f;
    km += 0.00012f * std::cos(4.0f * phi);
    km -= 0.000002f * std::cos(6.0f * phi);
    return km;
}

float km_per_degree_longitude(float phi) {
    float km = 111.41513f * std::cos(phi);
    km -= 0.09455f * std::cos(3.0f * phi);
    km += 0.00012f * std::cos(5.0f * phi);
    return km;
}

float secant_cone(float phi1, float phi2, std::int32_t h) {
    const float hf = static_cast<float>(h);
    const float r1 = phi1 * kDegToRad;
    const float r2 = phi2 * kDegToRad;
    return (std::log10(std::cos(r1)) - std::log10(std::cos(r2))) /
           (std::log10(std::tan(kQuarterPi - hf * r1 / 2.0f)) -
            std::log10(std::tan(kQuarterPi - hf * r2 / 2.0f)));
}

ConePoint lam_proj(float lat, float lon, float n, float lon0, std::int32_t h) {
    const float hf = static_cast<float>(h);
    const float r = std::pow(std::tan(kQuarterPi - hf * lat * kDegToRad / 2.0f), n);
    const float theta = n * (lon - lon0) * kDegToRad;
    return {r * std::sin(theta), -hf * r * std::cos(theta)};
}

LatLon inv_lam_proj(float x, float y, float n, float lon0, std::int32_t h) {
    const float hf = static_cast<float>(h);
    const float rho = std::sqrt(x * x + y * y);
    LatLon p;
    p.lat = 2.0f * hf * (kQuarterPi - std::atan(std::pow(rho, 1.0f / n))) * kRadToDeg;
    // atan2(x, -h y) undoes y = -h r cos(theta) in both hemispheres (for h = 1 it is the
    // familiar atan2(x, -y)).
    p.lon = std::atan2(x, -hf * y) / n * kRadToDeg + lon0;
    return p;
}

MapBounds setmap(float lat0, float lon0, float xr, float yr, float width, float height) {
    const float phi = lat0 * kDegToRad;
    MapBounds b;
    b.kmlat = km_per_degree_latitude(phi);
    b.kmlon = km_per_degree_longitude(phi);
    b.latmin = lat0 - yr / b.kmlat;
    b.latmax = lat0 + (height - yr) / b.kmlat;
    b.lonmin = lon0 - xr / b.kmlon;
    b.lonmax = lon0 + (width - xr) / b.kmlon;
    return b;
}

VarProj set_varproj(float xr, float yr, float sx, float sy, float lat0, float lon0, float span,
                    std::int32_t h) {
    const float phi0 = lat0 * kDegToRad;
    const float kmlat = km_per_degree_latitude(phi0);
    const float d = (span > 0.0f ? span : kMinSpanKm) / kmlat;
    VarProj v;
    v.n = secant_cone(lat0 + d, lat0 - d, h);

    const ConePoint p0 = lam_proj(lat0, lon0, v.n, lon0, h);
    const float south = yr != 0.0f ? yr : kScaleProbeKm;
    const ConePoint pb = lam_proj(lat0 - south / kmlat, lon0, v.n, lon0, h);
    v.ay = south * sy / (p0.y - pb.y);
    const float kmlon = km_per_degree_longitude(phi0);
    const float west = xr != 0.0f ? xr : kScaleProbeKm;
    const ConePoint pl = lam_proj(lat0, lon0 - west / kmlon, v.n, lon0, h);
    v.ax = west * sx / (p0.x - pl.x);
    v.bx = xr * sx - v.ax * p0.x;
    v.by = yr * sy - v.ay * p0.y;
    return v;
}

}  // namespace eyewall::raster_display
