// The editing of a closed ring sweep, in the order edit_sweep applies the steps (each sees
// the result of the one before): the vertical-wind screen (first_pass/common/
// sweep_screens.hpp), the surface band, the P-3 builds' aircraft-vicinity edit, the
// removal of weak or low echo in the surface band, the echo-edge check (groundcheck), the
// continuity filter, the flight-level checks and the gap check (without a first guess),
// despeckling (defreckle), the unfolding along the rays (unfld1, unfldnew) and across them
// (aziunfld, or aziunfldg with a first guess), and the averaging into range bins.  Each
// step works on explicit arrays so that it can be checked alone.  Sweeps are gate by ray
// (gate fastest), counted from 1; `nbins` and `rays` are the counts in use.
//
// How they differ from the leg reader's edits (first_pass/leg/sweep_edits.hpp): the
// surface band is measured along the tilted beam (altitude / cos tilt) and clears gates at
// or below 0.5 km; the vicinity edit reaches out to 4 times the altitude; the echo-edge
// check walks forward over the rotations above 180 degrees; the continuity filter clears
// velocity and reflectivity together on the velocity test; and the flight-level checks,
// the gap check, the across-ray unfolding without a guess and the bin averaging are the
// ring's own.
//
// Values written: -999.9 velocity removed as echo of the surface, the aircraft's
// surroundings or a discontinuity; -888.8 velocity removed by the whole-ray checks and as
// the missing bin; -32 reflectivity removed or missing.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "first_pass/common/reader_build.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/ring/aziunfld.hpp"
#include "first_pass/ring/sweepin.hpp"

namespace eyewall::first_pass::ring {

using first_pass::IntSweep;

// What the edits need besides the buffers.  Per-ray lists hold kMaxRays entries.
struct SweepEditInputs {
    int rays = 0;                         // rays of the sweep after the drop
    int nbins = 0;                        // largest gate count of the rays read in this call
    float altitude_km = 0.0f;             // of the last ray read (the carried ray)
    float vnyq = 0.0f;                    // Nyquist velocity of the last ray read, m/s
    int INOB = 0;                         // running-mean length of the along-ray unfolding
    bool uses_guess = false;              // IUSEWIND 1
    std::span<const float> ranges;        // the sweep's gate ranges, km (rdtaiin)
    std::span<const float> tape_ranges;   // the tape header's gate ranges, km
    std::span<const float> rotation;      // corrected rotation per ray, degrees
    std::span<const float> raw_tilt;      // raw tilt per ray, degrees
    std::span<const float> raw_rotation;  // raw rotation per ray, degrees
    std::span<const float> heading;       // per ray, degrees
    std::span<const float> track;         // per ray, degrees
    std::span<const float> vref;          // flight-level wind along the beam per ray, m/s
    std::span<const float> vws;           // flight-level vertical wind per ray, m/s
    const Sweep* zrsweep = nullptr;       // gate heights, km
};

// Work space of the edits, made once per reader; the bin layout is fixed at the first
// sweep of the run.
struct SweepEditWork {
    SweepEditWork();
    std::vector<std::uint8_t> marks;  // the continuity filter's
    Sweep vrout;                      // defreckle's
    IntSweep iseg;                    // the across-ray unfolding's segments
    IntSweep isege;
    first_pass::SweepWork sweep_work;
    AziunfldWork azi;
    std::vector<float> ray, uray, good;  // the along-ray unfolding's
    bool layout_fixed = false;
    bool bin_range_pending = false;  // the bin ranges are taken from the first sweep with rays
    bool layout_bad = false;         // the gate spacing of the first sweep was not positive
    float radres = 0.0f;
    int ibinavg = 1;
    int maxiset = 0;
    std::vector<float> bin_range;
};

// The lower half of the sweep: the first ray whose rotation lies strictly between 90 and
// 271 degrees (jstart, 0: none) and the ray before the first later one above 270 (jend, 0:
// none).
struct LowerHalf {
    int jstart = 0;
    int jend = 0;
};
LowerHalf lower_half(std::span<const float> rotation, int rays);

// The band of gates about the surface range along a beam of tilt `tilt` (degrees) from
// altitude_km: the first gate (within 200 km) beyond the surface range less half_width and
// the gate before the first beyond it plus half_width (513 when there is none).  Prints
// "IRINSIDE,IROUTSIDE = ".
struct SurfaceBand {
    int irinside = 0;
    int iroutside = 513;
};
SurfaceBand surface_band(std::span<const float> ranges, int nbins, float altitude_km, float tilt,
                         float half_width, std::ostream& out);

// The P-3 builds' vicinity edit: the mean linear reflectivity Z of gates 1..200 above 1 km
// and at most 2a high at ranges beyond 1.5a up to 4a (a: the altitude, km); below 20 the
// gates of every ray within 4a and 2a high are removed (-999.9, -32) after "REMOVE DATA
// INSIDE "; else "KEEP DATA".  Returns the mean.
float vicinity_edit(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep,
                    std::span<const float> ranges, int rays, float altitude_km, int iroutside,
                    std::ostream& out);

// Gates irinside..iroutside of every ray with reflectivity below 20 dBZ or height at most
// 0.5 km are removed (-999.9, -32).
void remove_surface_band(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep, const SurfaceBand& band,
                         int nbins, int rays);

// The echo-edge check at every gate beyond the altitude: groundcheck after the last echo
// of the run of rays above 180 degrees from jstart (check code 1) and before the first echo
// of the run below 180 degrees back from jend (check code 2).
void echo_edge_check(Sweep& vrswp, Sweep& refswp, std::span<const float> rotation,
                     std::span<const float> ranges, int nbins, int rays, const LowerHalf& half,
                     float altitude_km, std::ostream& out);

// Three passes: every good velocity (above -800) without two good neighbours in a row along
// the ray and across the rays is removed with its reflectivity (-999.9, -32).
void continuity_filter(Sweep& vrswp, Sweep& refswp, int nbins, int rays,
                       std::vector<std::uint8_t>& marks);

// The flight-level checks of one ray (gates 1..nbins of vel): the first of the near gates
// (above -888) more than 8 m/s from the ray's VREF folded into the Nyquist interval removes
// the ray (-888.8), three within 8 m/s pass it; then a jump of more than 8 m/s between good
// gates that one Nyquist interval does not explain removes the ray from the gate before
// the jump on.
float folded_vref(float vref, float vnyq);
void flight_level_checks(std::span<float> vel, int nbins, float vref, float vnyq);

// The gap check over rays 1..rays: a ray is cut (-888.8) at the first missing gate (velocity
// -98 or less, range 2 to 999.9 km) lying more than gap_limit km beyond the last good one.
void gap_check(Sweep& vrswp, std::span<const float> ranges, int nbins, int rays, float gap_limit);

// The bin layout of the run from the gate spacing (tape ranges of gates 3 and 2): bins of
// 2 gates below 0.1 km, else 1, covering 60 km.  Prints "MAXISET,RADRES,IBINAVG = " and
// "isweepset = ".  A spacing of 0 or less marks the layout bad.
void fix_bin_layout(SweepEditWork& work, std::span<const float> tape_ranges, std::ostream& out);

// The bin averaging of rays 1..rays in place: velocity the mean of the gates above -888.8
// (else -888.8), reflectivity the mean of those above -20 dBZ (else -32); the bin ranges
// the first time (bins without a gate within 200 km: 1000).
void average_bins(Sweep& vrswp, Sweep& refswp, std::span<const float> ranges, int nbins, int rays,
                  SweepEditWork& work);

// The whole sequence; sets out.bins, out.gate_range and out.done.  right_changes receives
// the across-ray unfolding's "right change = " lines (the reader's "fort.77").  A sweep
// whose gate spacing (of the run's first sweep) is not positive is rejected: its rays are
// dropped with a message.
void edit_sweep(const ReaderBuild& build, const SweepEditInputs& in, SweepBuffers& b, SweepOut& out,
                SweepEditWork& work, std::ostream& right_changes, std::ostream& msg);

}  // namespace eyewall::first_pass::ring
