// Location of the gates of one radar ray in the analysis frame: x east and y north of
// the analysis origin (OLAT, OLON), km, moved with the storm to the reference time, and z
// the height above a spherical earth, km.  The beam is a straight line (no refraction);
// the earth radius is 6366 km.  Single precision.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::first_pass {

// Earth radius of the gate location, km, and its degrees-to-radians factor.
inline constexpr float kLocateEarthRadius = 6366.0f;
inline constexpr float kLocateDegToRad = 0.017453292f;

// The analysis origin, degrees.
struct AnalysisOrigin {
    float lat = 0.0f;
    float lon = 0.0f;
};

// The ray: its time, where the aircraft was and where the beam points.
struct RayPosition {
    float time = 0.0f;          // s
    float aircraft_lat = 0.0f;  // degrees
    float aircraft_lon = 0.0f;  // degrees
    float altitude = 0.0f;      // m
    float elevation = 0.0f;     // degrees
    float direction = 0.0f;     // degrees: see the two locators
};

// Storm motion and the time every observation is brought to.
struct StormMotion {
    float u = 0.0f;               // m/s
    float v = 0.0f;               // m/s
    float reference_time = 0.0f;  // s, the centre time
};

// A gate's position, km.
struct GatePosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One ray's gates located one at a time: the ray's own terms worked out once, then what
// vrlocate and vrlocater give for a gate at range r (km), to the bit.  For a caller that
// needs only some of the gates of a ray.
class RayLocator {
  public:
    // `east` and `north`: the unit components of the beam's horizontal direction.
    RayLocator(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
               float east, float north);
    // ray.direction the compass bearing (as vrlocate) or the azimuth counter-clockwise
    // from east (as vrlocater).
    static RayLocator by_bearing(const RayPosition& ray, const AnalysisOrigin& origin,
                                 const StormMotion& motion);
    static RayLocator by_azimuth(const RayPosition& ray, const AnalysisOrigin& origin,
                                 const StormMotion& motion);

    GatePosition at(float r) const {
        const auto [big_h, h, d] = slant(r);
        // atan(h / H); the quotient is undefined only for a gate at the earth's centre.
        const float theta = big_h != 0.0f ? std::atan(h / big_h) : std::atan2(h, big_h);
        const float s = theta * (d + kLocateEarthRadius + altitude_km_) / 2.0f;
        return {east_ * s + xa_ - dx_, north_ * s + ya_ - dy_, d - kLocateEarthRadius};
    }

    // Gates 0 .. n - 1 of the ray at once: what at(ranges[g]) gives, to the bit, into x, y
    // and z (the arrays hold n values: not checked here).  Four gates side by side, each
    // angle from the library's atan as at() takes it.
    void at_gates(const float* ranges, float* x, float* y, float* z, std::size_t n) const;

    // The height alone of a gate at range r (km): at(r).z, to the bit, without the angle.
    float height(float r) const { return slant(r).d - kLocateEarthRadius; }

    // The heights alone of gates 0 .. n - 1: what height(ranges[g]) gives, to the bit, into
    // z (n values: not checked here), four gates side by side.
    void heights_at_gates(const float* ranges, float* z, std::size_t n) const;

  private:
    // A gate at range r: H, its distance from the earth's centre along the vertical through
    // the aircraft, h, its horizontal distance from that vertical, and d = sqrt(H^2 + h^2).
    struct Slant {
        float big_h, h, d;
    };
    Slant slant(float r) const {
        const float big_h = aircraft_radius_ + r * sin_e_;
        const float h = r * cos_e_;
        return {big_h, h, std::sqrt(big_h * big_h + h * h)};
    }

    float east_ = 0.0f, north_ = 0.0f;   // beam direction
    float sin_e_ = 0.0f, cos_e_ = 1.0f;  // beam elevation
    float aircraft_radius_ = 0.0f;       // km from the earth's centre
    float altitude_km_ = 0.0f;           // aircraft altitude
    float xa_ = 0.0f, ya_ = 0.0f;        // aircraft from the origin, km
    float dx_ = 0.0f, dy_ = 0.0f;        // storm motion since the reference time, km
};

// Gate positions, km.  Writes x, y, z of gates 0 .. n-1; a gate count of 0 or less writes
// nothing.  Throws InputError when an array holds fewer than n values.
//
// vrlocater: `ray.direction` is the azimuth counter-clockwise from east, as the ray
// corrections deliver it.
void vrlocater(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
               std::span<const float> ranges, std::span<float> x, std::span<float> y,
               std::span<float> z, std::int32_t n);

// vrlocate: `ray.direction` is the compass bearing, clockwise from north.
void vrlocate(const RayPosition& ray, const AnalysisOrigin& origin, const StormMotion& motion,
              std::span<const float> ranges, std::span<float> x, std::span<float> y,
              std::span<float> z, std::int32_t n);

// The heights alone of gates 0 .. n-1 (km): the z that vrlocate and vrlocater give, to the
// bit (they do not depend on the origin, the motion or the beam's direction).  A gate count of
// 0 or less writes nothing.  Throws InputError when an array holds fewer than n values.
void vrheights(const RayPosition& ray, std::span<const float> ranges, std::span<float> z,
               std::int32_t n);

// Listing aid: prints the field level by level and row by row.
void writeu(std::span<const float> field, const analysis_files::GridDims& dims, std::ostream& out);

}  // namespace eyewall::first_pass
