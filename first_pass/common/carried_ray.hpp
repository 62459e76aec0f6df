// The carried ray of the sweep readers: the ray that closed the previous sweep, kept by the
// reader and given back as ray 1 of the next sweep.
#pragma once

#include "first_pass/common/gate_location.hpp"
#include "first_pass/common/params.hpp"
#include "first_pass/common/readtape.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass {

struct CarriedRay {
    float time = 0.0f;       // seconds of day
    float latitude = 0.0f;   // aircraft position, degrees
    float longitude = 0.0f;  //
    float altitude = 0.0f;   // m
    float azimuth = 0.0f;    // beam, degrees counter-clockwise from east
    float elevation = 0.0f;  // degrees
    float rotation = 0.0f;   // corrected rotation and tilt (`ROTATION`, `TILT`), degrees
    float tilt = 0.0f;
    float raw_tilt = 0.0f;      // as the ray header holds them
    float raw_rotation = 0.0f;  //
    float VREF = 0.0f;          // flight-level wind along the beam, m/s
    float vws = 0.0f;           // flight-level vertical wind, m/s
    float track = 0.0f;         // aircraft track and heading, degrees
    float heading = 0.0f;
    radar_input::GateArray vel{};  // the gates as each reader keeps them
    radar_input::GateArray dbz{};
};

// The carried ray's values from the ray just read, its `params` and its ray header; the
// gates are left to the reader.
CarriedRay carry_ray(const ReadtapeRay& ray, const params& par, const radar_input::rayheader& h);

// Where a ray was and where its beam pointed, for the gate location (gate_location.hpp):
// the ray just read, or the carried ray.
RayPosition ray_position(const ReadtapeRay& ray);
RayPosition ray_position(const CarriedRay& ray);

// The carried ray as entry 0 (ray 1) of the per-ray record.
void restore_carried_ray(const CarriedRay& c, SweepRays& rays);

}  // namespace eyewall::first_pass
