// Surface echo of the leg-profile sweep reader.  `find_ground` finds, on one downward ray,
// the run of gates with the strongest mean echo near the range where the beam meets the
// sea or ground; the reader removes every gate from that run on.  `groundcheck` trims,
// at one gate of a closed sweep, the fringe of the surface echo: the two rays next to an
// echo-free ray when they are much stronger than the ray beyond them.
//
// How these differ from the Cartesian first pass's routines of the same names
// (first_pass/common/ground.hpp):
//   - find_ground searches the whole gate-range table (every gate with a positive range),
//     not the ray's gate count; a window scores its gate count times the mean echo of its
//     gates above -30 dBZ beyond IBST (-32 when there is none), so that a run counts only
//     when its mean echo is above -1/(gates) dBZ; a ray without such a run gets -1, and a
//     window may start at any reflectivity;
//   - groundcheck removes the two rays next to J when either is more than 10 dB stronger
//     than the third; it never removes rays up to J.
//
// The Cartesian routines take the same records, so argument-dependent lookup finds them
// for an unqualified call: call these qualified (leg::find_ground).
#pragma once

#include <ostream>
#include <span>

#include "first_pass/common/ground.hpp"
#include "first_pass/common/sweep.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::leg {

using first_pass::GroundRay;
using first_pass::GroundResult;

// The surface window of one ray.  ray.nbins is not used: every gate g of ray.ranges_ta
// with a positive range takes part, and ray.ray_dbz must hold as many gates.
// deg_to_rad is the degrees-to-radians factor (the reader passes 0.017453292),
// beam_width the beam width in degrees (1.6 in leg_gridder_p3, 2.7 in leg_gridder), and
// gates up to IBST are left out of the means.
//
// Results: surface_range, the slant range of the beam axis to the surface (m; negative
// for an upward beam, 0 for a horizontal one); ibeg, the first gate of the surface echo or
// -1 (the beam does not reach the surface within the gate table, or no window scores
// above -1); ng2, the window length C (the window holds C + 1 gates); score and
// window_range (m, the range of the window's middle gate) once a window is searched.
// Throws InputError when ray_dbz holds fewer gates than ranges_ta.
GroundResult find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int IBST);

// The search of find_ground over the windows of c + 1 gates starting at gates first ..
// last (gate last + c within dbz): the first window with the highest score above
// res.score gives res.score and res.ibeg.  Windows are summed eight at a time;
// best_surface_window_plain sums them one by one, for the tests: both give the same bits.
void best_surface_window(std::span<const float> dbz, int first, int last, int c, int IBST,
                         GroundResult& res);
void best_surface_window_plain(std::span<const float> dbz, int first, int last, int c, int IBST,
                               GroundResult& res);

// The same on the current ray of the ray records.
GroundResult find_ground(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float deg_to_rad, float beam_width, int IBST);

// The reader's surface removal on a downward ray (corrected rotation strictly between 91
// and 269 degrees): find_ground on the current ray of the ray records with the build's
// beam width, then -999.9 in vel and dbz from the first surface gate on when that gate is
// above 1, or in the whole ray when no surface is found.  Other rays, and a surface run
// from gate 1, are left as they are.
void remove_surface_echo(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float rotation, float beam_width, int IBST, std::span<float> vel,
                         std::span<float> dbz);

// Check code 1 looks at the two rays before ray j, 2 at the two after it.  Prints the
// system's messages on out and throws FatalStop on another check code ("PROBLEM WITH
// ICHECK IN GROUNDCHECK") or when gate i of ray j has echo ("SWEEP(I,JSTART) GT -999."
// and "ICHECK,I,JSTART,SWEEP,SWEEPZ = ").  Code 1 does nothing for j <= 4, code 2 for
// nrays - j <= 3; otherwise when ray j -+ 1 or j -+ 2 is stronger than ray j -+ 3 by more
// than 10 dB at gate i, both rays j -+ 1 and j -+ 2 are removed there (reflectivity -32,
// velocity -888.8).  Throws InputError when i, j or nrays lie outside the sweep.
void groundcheck(Sweep& vrswp, Sweep& refswp, int nrays, int i, int j, int check,
                 std::ostream& out);

}  // namespace eyewall::first_pass::leg
