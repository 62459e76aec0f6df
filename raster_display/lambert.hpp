// The Lambert conformal cone of the map overlays: projection of latitude-longitude points
// and its inverse, the latitude and longitude bounds of a plot box given in km around a
// reference point, and the choice of cone and linear map from projected coordinates to
// pixels.
//
// Angles are degrees (longitudes east-positive as the caller's data give them), lengths km,
// pixel scales pixels per km.  All arithmetic is single precision with the constants the
// display has always used: degrees to radians 0.0174533, pi/4 0.7853982, radians to
// degrees 57.295776.  Projected coordinates are in units of the cone (no earth radius).
#pragma once

#include <cstdint>

namespace eyewall::raster_display {

struct ConePoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct LatLon {
    float lat = 0.0f;
    float lon = 0.0f;
};

// Length of one degree of latitude and of longitude (km) at latitude phi (radians).
float km_per_degree_latitude(float phi);
float km_per_degree_longitude(float phi);

// Cone constant of the conformal cone secant at the parallels phi1 and phi2 (degrees), in
// the log10 form: (log10 cos phi1 - log10 cos phi2) / (log10 tan(pi/4 - h phi1/2) -
// log10 tan(pi/4 - h phi2/2)).
float secant_cone(float phi1, float phi2, std::int32_t h);

// h is the hemisphere sign: 1 north (the overlays' only use), -1 south.
ConePoint lam_proj(float lat, float lon, float n, float lon0, std::int32_t h);
// Undoes lam_proj for either sign of h.
LatLon inv_lam_proj(float x, float y, float n, float lon0, std::int32_t h);

// Bounds of a box of width x height km whose reference point (lat0, lon0) sits xr km from
// its left edge and yr km from its bottom edge, with the lengths of a degree there.
struct MapBounds {
    float latmin = 0.0f;
    float latmax = 0.0f;
    float lonmin = 0.0f;
    float lonmax = 0.0f;
    float kmlat = 0.0f;
    float kmlon = 0.0f;
};
MapBounds setmap(float lat0, float lon0, float xr, float yr, float width, float height);

// The cone secant at the parallels span km north and south of lat0, and the linear map
// (ax x + bx, ay y + by) from projected coordinates to the pixel offset from the box
// origin: the reference point lands at (xr sx, yr sy), with exact scales along the
// meridian and the parallel through it.
struct VarProj {
    float n = 0.0f;
    float ax = 0.0f;
    float ay = 0.0f;
    float bx = 0.0f;
    float by = 0.0f;
};
VarProj set_varproj(float xr, float yr, float sx, float sy, float lat0, float lon0, float span,
                    std::int32_t h);

}  // namespace eyewall::raster_display
