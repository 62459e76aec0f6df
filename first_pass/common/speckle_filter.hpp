// Azimuth ordering of a sweep's rays and removal of isolated radial velocities.
//
// Ordering: the ray of smallest key comes first, followed by the rays recorded before it
// in reverse recording order, wrapping round the end of the sweep; rays recorded with
// decreasing key thus come out in increasing key order.  The sweep reader calls the four
// routines once per per-ray list or gate-by-ray buffer, always with the same keys, so
// everything stays aligned.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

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
// The same for gates 1..gates only: the gates beyond stay where they are, so that where
// they hold one value in all of rays 1..n the whole rays come out as azisort2 orders them.
void azisort2(int n, std::span<const KeyPair> keys, Sweep& sweep, SweepWork& work, int gates);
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

// Which gates of a sweep are filled, with a border of two empty gates and two empty rays
// round the gates in use, in two layers: the neighbour test reads one and writes the other.
class NeighbourMask {
  public:
    // gates x rays, every gate empty; storage is the caller's and is overwritten.
    NeighbourMask(int gates, int rays, std::vector<std::uint8_t>& storage);

    // Gates 1..gates of ray j (from 1) of the current layer: 1 filled, 0 empty.
    std::uint8_t* ray(int j) { return current_ + offset(j); }
    const std::uint8_t* ray(int j) const { return current_ + offset(j); }

    // Up to `passes` passes of the neighbour test of mark_discontinuous, each emptying the
    // filled gates that lack two filled neighbours in a row along the ray or across the
    // rays, as they were at the pass's start; stops once a pass empties nothing.  Returns
    // whether any gate was emptied.
    bool run(int passes);

  private:
    std::size_t offset(int j) const {
        return static_cast<std::size_t>(j + 1) * stride_ + 2;  // gate 1 of ray j
    }
    bool pass(const std::uint8_t* from, std::uint8_t* to) const;

    int gates_;
    int rays_;
    std::size_t stride_;
    std::uint8_t* current_;
    std::uint8_t* other_;
};

// The continuity test repeated: `passes` passes of mark_discontinuous over gates 1..gates
// of rays 1..rays of field, a gate counting as filled where valid(value) holds, each pass
// removing what it marks, and then remove(i, j) called once for every gate a pass removed,
// ray by ray.  The same removals as marking with mark_discontinuous and removing pass by
// pass, given that a removed gate no longer counts as filled.  work is overwritten.
template <class Valid, class Remove>
void remove_discontinuous(const SweepArray<float>& field, int gates, int rays, int passes,
                          Valid valid, Remove remove, std::vector<std::uint8_t>& work) {
    gates = std::clamp(gates, 0, field.gate_dim());
    rays = std::clamp(rays, 0, field.ray_dim());
    if (gates == 0 || rays == 0) return;
    NeighbourMask mask(gates, rays, work);
    for (int j = 1; j <= rays; ++j) {
        const float* v = field.ray(j).data();
        std::uint8_t* m = mask.ray(j);
        for (int k = 0; k < gates; ++k) m[k] = valid(v[k]) ? 1 : 0;
    }
    if (!mask.run(passes)) return;
    for (int j = 1; j <= rays; ++j) {
        const float* v = field.ray(j).data();
        const std::uint8_t* m = mask.ray(j);
        for (int k = 0; k < gates; ++k) {
            if (m[k] == 0 && valid(v[k])) remove(k + 1, j);
        }
    }
}

}  // namespace eyewall::first_pass
