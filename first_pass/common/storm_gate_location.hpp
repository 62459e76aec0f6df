// Location of the gates of one ray about a storm centre that moves with the storm: x east
// and y north of the centre as it stands at the time of the ray, z the height, km, and the
// radius and mathematical azimuth of each gate about the centre.  The leg-profile and
// ring interpolations place every ray they sum with it.
//
// The positions are those of the Cartesian first pass's vrlocate (compass bearing,
// straight beam over a spherical earth of radius 6366 km, storm motion removed from the
// reference time on; first_pass/common/gate_location.hpp) plus fixed offsets, and the
// polar form is added.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "first_pass/common/gate_location.hpp"

namespace eyewall::first_pass {

// km added to every x and y.
struct GateOffset {
    float xoff = 0.0f;
    float yoff = 0.0f;
};

// The gates of one ray about the storm centre.
struct StormRelativeGates {
    std::vector<float> x;    // km east of the centre
    std::vector<float> y;    // km north of the centre
    std::vector<float> z;    // km above the surface
    std::vector<float> rad;  // km from the centre
    std::vector<float> azi;  // degrees counter-clockwise from east, 0 .. 360
};

// A gate as located about the storm centre, before it is placed on a grid.
struct StormObservation {
    float x = 0.0f;        // km east of the centre
    float y = 0.0f;        // km north
    float height = 0.0f;   // km
    float radius = 0.0f;   // km
    float azimuth = 0.0f;  // degrees counter-clockwise from east
    float v = 0.0f;        // radial velocity, m/s (used above -800)
    float dbz = 0.0f;      // reflectivity (used above -100)
};

// Locates gates 1 .. n of the ray whose ranges (km) are given.  ray.direction is the
// beam's compass bearing (degrees clockwise from north); centre is where the storm centre
// lies at motion.reference_time, and motion its velocity.  Sizes the five arrays of
// gates to n (leaves them as they are when n <= 0).  A gate exactly at the centre gets
// radius 0 and azimuth 0.  Throws InputError when ranges holds fewer than n values.
void vrlocate(const RayPosition& ray, const AnalysisOrigin& centre, const StormMotion& motion,
              const GateOffset& offset, std::span<const float> ranges, std::int32_t n,
              StormRelativeGates& gates);

// One ray's gates located about the storm centre one at a time: what vrlocate above puts
// in gates[g] for a gate at range r, to the bit.  For a caller that needs only some gates.
class StormGateLocator {
  public:
    StormGateLocator(const RayPosition& ray, const AnalysisOrigin& centre,
                     const StormMotion& motion, const GateOffset& offset);
    // x, y, height, radius and azimuth of the gate (v and dbz left 0).
    StormObservation at(float range) const;

  private:
    RayLocator ray_;
    GateOffset offset_;
};

// Azimuth of (x, y) about the origin, degrees counter-clockwise from east, 0 .. 360, as
// the storm-centred routines form it: atan2(y, x) * 180 / 3.14159, 0 at the origin.
float storm_azimuth(float x, float y);

}  // namespace eyewall::first_pass
