// The leg sweep reader's tests on a single ray: the checks that blank a ray or some of its
// gates, and the sweep boundary that decides whether a ray is passed over, stored or
// closes the sweep.  The count of rays far beyond the window is first_pass::LateRays.
#pragma once

#include <cstdint>
#include <span>

#include "first_pass/common/ray_screen.hpp"
#include "first_pass/common/sweep_detection.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::leg {

using first_pass::LateRays;

// Antenna types of job-file line 25 that the checks tell apart.
inline constexpr std::int32_t kAntennaOrva = 0;    // reflectivity 7 dB low
using first_pass::kAntennaFrench;  // sweeps end on a change of tilt sign

// Gate ranges of the tail radar, gates 2 .. n: a range below the one before it becomes
// 1000 km (the comparison uses the range already replaced before it).
void clear_falling_ranges(std::span<float> ranges);

// From the first gate whose range lies below the one before it, every range becomes
// 1000 km.
void cut_ranges_from_first_drop(std::span<float> ranges);

// The checks of one accepted ray, in order, on the ray records and on the reader's gates
// of the ray (vel, dbz: at least kMaxGates each; gate i at tape.ranges_ta(i)):
//   1. falling gate ranges become 1000 km (clear_falling_ranges);
//   2. gates 1..nbins with echo whose reflectivity less 10 log10(range / 10 km) is below
//      -100: the ray record's velocity -888.88 and reflectivity -32, the reader's velocity
//      and reflectivity -888.88;
//   3. a track more than 1 degree right of the ground track blanks the ray (-888.8, -32);
//   4. antenna type 0: 7 dB added to every reflectivity above -32;
//   5. a flat ray record tilt (below 0.001 degrees) or a roll beyond 5 degrees removes the
//      velocities (-888.88), a flat tilt the reflectivities too (-32);
//   6. a vertical ground speed beyond 15 m/s removes the velocities (-888.88);
//   7. reflectivities above 60 dBZ become -32 with the velocity -888.88;
//   8. the ranges from the first drop on become 1000 km (cut_ranges_from_first_drop).
void check_ray(radar_input::rayheader& ray, radar_input::tapeheader& tape, float track,
               std::int32_t antenna_type, std::span<float> vel, std::span<float> dbz);

// The sweep detection is shared with the ring reader (first_pass/common/sweep_detection.hpp).
using first_pass::Boundary;
using first_pass::Phase;
using first_pass::SweepDetection;

}  // namespace eyewall::first_pass::leg
