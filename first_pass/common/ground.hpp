// Surface echo.  `find_ground` locates the sea or land echo on a downward-looking ray of
// the tail radar; `groundcheck` and `svgroundcheck` trim the edge of a no-echo region
// across neighbouring rays of a stored sweep.
#pragma once

#include <ostream>
#include <span>

#include "first_pass/common/sweep.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass {

// The words of the current ray that the surface search reads (from `rayheader` and
// `tapeheader`): reflectivity gate 1 first, the uncorrected antenna tilt `angle1` and
// rotation `angle2`, the corrected `pitch` and `roll` (degrees), the altitude `ralt` (m),
// the gate count `nbins` and the gate ranges `ranges_ta` (km).
struct GroundRay {
    std::span<const float> ray_dbz;
    float angle1 = 0.0f;
    float angle2 = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float ralt = 0.0f;
    int nbins = 0;
    std::span<const float> ranges_ta;
};

struct GroundResult {
    float surface_range = 0.0f;  // where the beam axis meets the surface, m
    float window_range = 0.0f;   // range of the found window's centre, m
    float score = -1.0f;         // largest summed reflectivity, -1 when no window qualified
    int ibeg = -1;               // first gate of the window (at least 1), or -1: no surface
    int ng2 = 0;                 // gates between the two lobe-edge intercepts
};

// deg_to_rad is the degrees-to-radians factor (the sweep reader passes 0.017453292),
// beam_width the beam width in degrees (2.7) and gate_floor the gate at or below which
// gates do not count in the sums (IBST(1)).  The search needs a downward beam: for a
// horizontal or upward beam (no surface on the beam) it returns ibeg -1 and score -1.
// Throws InputError when nbins exceeds the gates of ray_dbz or ranges_ta.
GroundResult find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int gate_floor);

// The surface-search view of the current ray of the ray records.
GroundRay ground_ray(const radar_input::rayheader& ray, const radar_input::tapeheader& tape);

// The same on the current ray of the ray records, as the sweep reader calls it.
GroundResult find_ground(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float deg_to_rad, float beam_width, int gate_floor);

// Direction flag: 1 looks back from ray J (towards ray 1), 2 forward (towards the last).
// Both print the system's messages on out and throw FatalStop on a direction flag other
// than 1 or 2 or when gate i of ray J has echo.  Removal writes -32 to the reflectivity
// and -888.8 to the velocity.  Throws InputError when i, J or the ray count lie outside
// the sweep's extents.
void groundcheck(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j, int direction,
                 std::ostream& out);
void svgroundcheck(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j, int direction,
                   std::ostream& out);

// The trim of svgroundcheck (and of the leg-profile groundcheck): after the same checks
// as groundcheck, nothing happens when fewer than three rays lie beyond J in the
// direction (direction 1: J <= 4; direction 2: ray_count - J <= 3); otherwise, when
// either of the two rays next to J is stronger than the third ray by more than
// threshold_db, gate i of the first rays_removed rays from J on is removed.
// The ring reader's trim says so in its own words when gate i of ray J has echo
// ("SWEEPZ(I,JSTART) GT -32." and "I,JSTART,SWEEP,SWEEPZ = ").
enum class FringeMessages { leg, ring };
struct FringeTrim {
    float threshold_db = 5.0f;
    int rays_removed = 3;  // 1 to 3
    FringeMessages messages = FringeMessages::leg;
};
void trim_surface_fringe(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j,
                         int direction, const FringeTrim& trim, std::ostream& out);

}  // namespace eyewall::first_pass
