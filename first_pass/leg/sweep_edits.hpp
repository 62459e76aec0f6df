// The edits of a closed sweep of the leg sweep reader, in the order edit_sweep applies
// them: the vertical-wind screen (first_pass/common/sweep_screens.hpp), the near-aircraft
// edit (leg_gridder_p3 only), the
// altitude ring, the surface-edge trim, the continuity test, despeckling, unfolding along
// and across the rays, and the 300-gate cut.  Each step works on explicit arrays so that it
// can be checked alone.  Sweeps are gate by ray (gate fastest), counted from 1; `gates` and
// `rays` are the counts in use.
//
// Values written: -999.9 for velocities removed as echo of the surroundings (vertical wind,
// near-aircraft, ring, continuity), -888.8 by the whole-sweep vertical-wind removal and the
// surface-edge trim, -888.88 by despeckling and unfolding, -32 for removed reflectivities;
// the cut turns every velocity at or below -888.8 into -888.8 and every reflectivity at or
// below -20 dBZ into -32.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "first_pass/common/sweep.hpp"
#include "first_pass/leg/sweepin.hpp"

namespace eyewall::first_pass::leg {

using first_pass::IntSweep;

// The downward part of the sweep and the altitude ring, fixed before the edits that use
// them.
struct DownwardPart {
    bool found = false;  // a ray's rotation lies strictly between 90 and 271 degrees
    int jstart = 0;      // the first such ray
    int jend = 0;        // the ray before the first later one above 270 degrees; 0: none
    bool ring = false;   // a gate (from IBST + 1) lies beyond altitude - half width
    int ring_first = 0;  // that gate
    int ring_last = 0;   // the gate before the first beyond altitude + half width, or nbins
};

// rotation: the corrected rotation of each ray (degrees); ranges: the sweep's gate ranges
// (km); altitude_km: the aircraft altitude; ring_half_width: km (2 or 3).
DownwardPart downward_part(std::span<const float> rotation, int rays, std::span<const float> ranges,
                           int IBST, int nbins, float altitude_km, float ring_half_width);

inline constexpr int kNearAircraftGates = 200;  // gates the near-aircraft edit looks at

// The near-aircraft edit: the mean Z (mm^6 m^-3) of gates 1..200 of every ray lying above
// 1 km and at most 2a high and at a range above 1.5a and at most 2.5a (a the altitude, km)
// decides: below 20 the gates within 2.5a range and 2a height are removed (-999.9, -32)
// after "REMOVE DATA INSIDE " and the ring's last gate; else "KEEP DATA".  Prints the
// count, sum and mean Z and a, 1.5a, 2.5a first.  zrsweep holds the gate heights (km).
void near_aircraft_edit(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep,
                        std::span<const float> ranges, int rays, float altitude_km, int ring_last,
                        std::ostream& out);

// Gates first..last of every ray with a reflectivity below 20 dBZ or a height of 0.1 km or
// less are removed (-999.9, -32).
void altitude_ring_edit(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep, int first, int last,
                        int rays);

// At every gate 1..nbins beyond the altitude, the fringe of the surface echo at the two
// edges of the downward part: groundcheck (check code 1) on the ray after the last echo of
// the run of rays below 180 degrees from jstart, and (check code 2) on the ray before the
// first echo of the run above 180 degrees back from jend.
void surface_edge_trim(Sweep& vrswp, Sweep& refswp, std::span<const float> rotation,
                       std::span<const float> ranges, int nbins, int rays, const DownwardPart& part,
                       float altitude_km, std::ostream& out);

// Three passes; in each, every valid velocity (above -800) that lacks two valid neighbours
// in a row along the ray (i-1 and i+1, i-2 and i-1, or i+1 and i+2, within 1..gates) or
// across the rays (within 1..rays) is removed (-999.9), then likewise every reflectivity
// above -32 (-32).  marks is the work space.
void continuity_test(Sweep& vrswp, Sweep& refswp, int gates, int rays,
                     std::vector<std::uint8_t>& marks);

// Gates 1..300 of rays 1..rays keep velocities above -888.8 (else -888.8) and
// reflectivities above -20 (else -32); gates beyond 300 become -888.8 and -32.
void cut_gates(Sweep& vrswp, Sweep& refswp, int rays);

// What the edits need besides the buffers.  Per-ray lists hold at least rays + 3 entries
// (the despeckling looks three rays beyond the last).
struct SweepEditInputs {
    int rays = 0;              // rays of the sweep after the last-ray drop
    int nbins = 0;             // gate count of the last ray read
    int nbinsmax = 0;          // largest gate count of the rays read in this call
    float altitude_km = 0.0f;  // of the last ray read
    float vnyq = 0.0f;         // Nyquist velocity of the last ray read, m/s
    int IBST = 0;
    int INOB = 0;
    std::span<const float> rotation;      // corrected rotation per ray, degrees
    std::span<const float> raw_rotation;  // rotation of the ray record per ray, degrees
    std::span<const float> vref;          // flight-level wind along the beam per ray, m/s
    std::span<const float> vws;           // flight-level vertical wind per ray, m/s
    std::span<const float> ranges;        // the sweep's gate ranges, km
    const Sweep* zrsweep = nullptr;       // gate heights, km
};

// Work space of the edits, made once per reader.
struct SweepEditWork {
    SweepEditWork();
    std::vector<std::uint8_t> marks;  // sized by the continuity test, to the sweep in use
    Sweep speckle;
    IntSweep segments;
    IntSweep segment_ends;
    first_pass::SweepWork sweep_work;
    std::vector<float> ray_in;
    std::vector<float> ray_out;
    std::vector<float> good;
};

// Steps 2 to 14 on rays 1..in.rays (nothing changes for a sweep without rays); sets
// out.done.  With rays, out.gate_range receives the sweep's ranges below 200 km for gates
// 1..300 (1000 elsewhere).
void edit_sweep(const ReaderBuild& build, const SweepEditInputs& in, SweepBuffers& b, SweepOut& out,
                SweepEditWork& work, std::ostream& msg);

}  // namespace eyewall::first_pass::leg
