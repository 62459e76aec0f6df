// Azimuth ordering of a sweep's rays and removal of isolated radial velocities.
//
// Ordering: the ray of smallest key comes first, followed by the rays recorded before it
// in reverse recording order, wrapping round the end of the sweep; rays recorded with
// decreasing key thus come out in increasing key order.  The sweep reader calls the four
// routines once per per-ray list or gate-by-ray buffer, always with the same keys, so
// everything stays aligned.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass {

// The new order: entry k (from 0) is the old ray (from 1) that becomes ray k + 1.  The
// running minimum of the first key values starts at 361 and the first of equal minima
// wins.  When no key is below 361 the order is left as it is.  Throws InputError when
// keys holds fewer than n pairs.
void ray_order(int n, std::span<const KeyPair> keys, std::vector<int>& order);

// One value per ray, rays 1..n of values.
void azisort(int n, std::span<const KeyPair> keys, std::span<float> values, SweepWork& work);
void iazisort(int n, std::span<const KeyPair> keys, std::span<std::int32_t> values,
              SweepWork& work);

// All gate_dim values of rays 1..n of a sweep buffer.  The work buffers must be at least
// as large as the sweep's extents.
void azisort2(int n, std::span<const KeyPair> keys, Sweep& sweep, SweepWork& work);
void iazisort2(int n, std::span<const KeyPair> keys, IntSweep& sweep, SweepWork& work);

// Removes isolated velocities: a gate whose mean folded difference from its valid
// neighbours (within three gates and three rays, on rays less than 4 degrees away in
// angle) exceeds the threshold becomes -888.88, in passes at 20, 10 and 5 m/s, each
// repeated until it removes nothing; a gate with no valid neighbour is removed without
// counting.  nbins gates and ray_count rays are in use; angles holds one angle per ray
// (degrees) for at least the rays in use plus three (within the ray dimension); work is
// overwritten.  Velocities at or below -799.9 are missing.  Prints the
// "IMAXBINS,JMAXRAYS,NBINS,VNYQ = " line on out.
void defreckle(int nbins, int ray_count, std::span<const float> angles, Sweep& velocity,
               Sweep& work, float vnyq, std::ostream& out, SweepWork& scratch);

}  // namespace eyewall::first_pass
