// Velocity unfolding.  A Doppler velocity is known only modulo twice the Nyquist
// velocity V; these routines add multiples of 2V to restore the true value.
//
// `unfld1` and `unfldnew` work along one ray: each good gate is shifted by the multiple
// of 2V that brings it within V of the running mean of the last M unfolded gates (padded
// with the reference velocity at the start).  `aziunfldg` works on a whole sweep against
// the first-guess radial velocity of every gate.
//
// The routines expect V > 0; with V of 0 or less (or not a number) no fold is defined
// and they shift nothing: the along-ray routines still mark missing and skipped gates,
// `aziunfldg` does only its final screening against the first guess.
#pragma once

#include <ostream>
#include <span>
#include <vector>

#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass {

// Nearest integer, halves away from zero; 0 for a value that is not a number or is a
// billion or more in size (such a fold number has no meaning).
int nint(float x);

// Along-ray unfolding of gates skip+1 .. n of in into out, starting from reference with
// a running mean of m gates.  Gates 1..skip of out become -888.88, missing inputs (below
// -800) -888.88; gates above n are not touched.  good is the work list of unfolded values.
// Throws InputError when n exceeds in or out or when m is negative.
void unfld1(float reference, float vnyq, int m, int skip, std::span<const float> in,
            std::span<float> out, int n, std::vector<float>& good);

// The sweep reader's along-ray unfolding.  Gates skip+1 .. E, E = min(skip + count,
// last), are processed; gates 1..skip become -888.8 and gates above E keep their values.
// On entry out holds a reference velocity per gate (the first guess); after m or more
// missing gates, a good gate g restarts from out[g] when that is above -800 and either a
// gate has already been unfolded or g > 20, and reference takes that value.
void unfldnew(float& reference, float vnyq, int m, int skip, int count, std::span<const float> in,
              std::span<float> out, int last, std::vector<float>& good);

// Every gate of rays 1..rays of nyquist (all its gates) set to vnyq.
void set_gate_nyquist(Sweep& nyquist, int rays, float vnyq);

// The segments of ray j of a sweep, the across-ray unfoldings' first step: runs of good
// gates (above -800) among gates 1..nbins in which neighbouring good gates differ by less
// than V/2 and lie at most max_gap_km apart in range (0.9 km in aziunfldg).  marks gets -1
// at a segment's first gate and 1 at its last (a one-gate segment: 1), 0 elsewhere; ends
// gets, for every gate of the ray (all gate_dim), the last gate of the segment holding it
// or -1 outside every segment.
void find_segments(const Sweep& vel, IntSweep& marks, IntSweep& ends, int j, int nbins,
                   std::span<const float> ranges, float vnyq, float max_gap_km);

// find_segments for gates 1..nbins alone (nbins at most gate_dim): the marks and ends of
// the gates beyond them are left as they were, for callers that never read them.
void find_segments_in_use(const Sweep& vel, IntSweep& marks, IntSweep& ends, int j, int nbins,
                          std::span<const float> ranges, float vnyq, float max_gap_km);

// The sums of the across-ray unfolding: a - b over the gates where both a and b are valid
// (above -800), and the count of those pairs.
struct GatePairSum {
    float sum = 0.0f;
    int pairs = 0;
    float mean() const { return sum / static_cast<float>(pairs); }
};

// Adds a[g] - b[g] of gates first..last (counted from 1; they must lie in both arrays)
// where both are valid to d, gate by gate in gate order: what adding a - b at a pair and
// +0 elsewhere gives, to the bit.  The second form adds each difference to e as well.
void add_gate_pairs(std::span<const float> a, std::span<const float> b, int first, int last,
                    GatePairSum& d);
void add_gate_pairs(std::span<const float> a, std::span<const float> b, int first, int last,
                    GatePairSum& d, GatePairSum& e);

// The first gate from `first` on, up to `last` (counted from 1), whose value is valid
// (above -800); last + 1 when there is none.
int next_valid_gate(std::span<const float> v, int first, int last);

// Across-ray unfolding of a sweep against the first-guess radial velocity `guess` of
// every gate: segments of continuous data are shifted to the guess, each half of the
// sweep (split by the increasing ray angles) is checked as a block, rays that still
// disagree by more than `allowed` are removed, and finally every gate without a guess or
// more than `allowed` from it becomes -888.88.  marks and ends are the caller's integer
// work sweeps; ranges holds the gate ranges (km) of at least nbins gates; angles the ray
// angle (degrees) of each of the ray_count rays; iguess is 1 when a first guess is given.
// Messages go to out.  All sweeps must have the velocity sweep's extents.
void aziunfldg(Sweep& velocity, IntSweep& marks, IntSweep& ends, int nbins,
               std::span<const float> ranges, float vnyq, int ray_count, const Sweep& guess,
               int iguess, std::span<const float> angles, float allowed, std::ostream& out,
               SweepWork& work);

}  // namespace eyewall::first_pass
