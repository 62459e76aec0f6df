/*
 * Allocates the per-ray lists at kSweepRays entries each and converts one ray's record into the
 * position the gate location takes.
 */
#include "first_pass/common/sweep_source.hpp"

namespace eyewall::first_pass {

SweepRays::SweepRays()
    : azel(kSweepRays),
      rayaz(kSweepRays),
      rayel(kSweepRays),
      raytime(kSweepRays),
      raylat(kSweepRays),
      raylon(kSweepRays),
      rayalt(kSweepRays),
      raytilt(kSweepRays) {}

RayPosition ray_position(const SweepRays& rays, std::size_t r) {
    RayPosition ray;
    ray.time = rays.raytime[r];
    // Converts counter-clockwise-from-east to clockwise-from-north: rayaz 30 gives 60, and rayaz
    // 120 gives -30, which becomes 330.
    float bearing = 90.0f - rays.rayaz[r];
    if (bearing < 0.0f) bearing += 360.0f;
    if (bearing > 360.0f) bearing -= 360.0f;
    ray.direction = bearing;
    ray.elevation = rays.rayel[r];
    ray.altitude = rays.rayalt[r];
    ray.aircraft_lat = rays.raylat[r];
    ray.aircraft_lon = rays.raylon[r];
    return ray;
}

}  // namespace eyewall::first_pass
