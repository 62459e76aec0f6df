// Surface echo of the ring sweep reader.  `find_ground` finds, on one downward ray, the
// window of gates with the strongest summed echo near the range where the beam meets the
// surface; `trim_surface` removes everything from that window (refined inward to a
// 5 dB step) outward.  `groundcheck` trims, at one gate of a stored sweep, the two echo
// rays next to an echo-free ray when they stand out by more than 10 dB from the ray
// beyond them (first_pass/common/ground.hpp's fringe trim in the ring's words).
//
// How find_ground differs from the other readers' (first_pass/common/ground.hpp, the leg
// reader's): the surface footprint is that of the central half of the beam (a quarter of
// the beam width either side of the axis; the others take three quarters); the window
// search covers at least 10 gates either side of the axis gate (the others 30); a window
// scores the plain sum of its echo gates (above -32 dBZ, beyond IBST); every gate of the
// gate-range table with a positive range takes part; and a beam that reaches no gate
// prints the eight-line failure diagnostic.
#pragma once

#include <ostream>
#include <span>

#include "first_pass/common/ground.hpp"
#include "first_pass/common/sweep.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::ring {

using first_pass::GroundRay;

struct RingGround {
    float rs_th = 0.0f;     // slant range of the beam axis to the surface, m
    float rs_m = 0.0f;      // range of the chosen window's middle gate, m
    float dbz_max = -1.0f;  // summed reflectivity of the chosen window
    int ibeg = -1;          // first gate of the window (the surface gate), -1: none
    int ng2 = 0;            // gates spanned by the central half of the beam at the surface
};

// deg_to_rad: the degrees-to-radians factor (0.017453292); beam_width: degrees (1.6 or
// 2.7); ibst1: gates 1..ibst1 are not counted.  ray.nbins is not used: every gate of
// ray.ranges_ta with a positive range takes part, and ray.ray_dbz must hold as many
// gates (else InputError).  A beam that reaches no gate inside the footprint prints the
// failure diagnostic on out and gives ibeg -1.
RingGround find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int ibst1,
                       std::ostream& out);

// The surface trim of one ray: find_ground on the current ray of the ray records (its
// reflectivity gates refine the surface gate), then velocity and reflectivity -999.9 from
// the surface gate to the last gate.  below_surface (the ray loop, not the carried ray):
// also the reflectivity of the ng2 gates before the surface gate where the velocity is
// missing.  A surface gate below 2 (or none) leaves the ray unchanged.
void trim_surface(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                  float beam_width, int IBST, std::span<float> vel, std::span<float> dbz,
                  bool below_surface, std::ostream& out);

// Check code 1: ray j follows the echo rays (nothing for j < 5); 2: ray j precedes them
// (nothing when nrays - j < 4).  When ray j -+ 1 or j -+ 2 is more than 10 dB above ray
// j -+ 3 at gate i, both are cleared there (reflectivity -32, velocity -888.8).  Another
// check code, or echo at gate i of ray j, prints the system's message and throws
// FatalStop.  The common routine of this name takes the same sweeps, so argument-
// dependent lookup finds both for an unqualified call: call this one qualified.
void groundcheck(Sweep& vrswp, Sweep& refswp, int nrays, int i, int j, int check,
                 std::ostream& out);

}  // namespace eyewall::first_pass::ring
