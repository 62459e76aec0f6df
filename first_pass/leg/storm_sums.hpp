// The Gaussian summation of the leg-profile first pass onto the storm-centred grid: every
// usable gate adds Gaussian-weighted products of its beam's radial, tangential and vertical
// direction cosines and of its density-weighted radial velocity to the grid points near
// it, separately for the aft (beam 1) and fore (beam 2) beam, and averages reflectivity in
// linear Z onto the same points.
//
// The grid: IRMAX radii r(i) = rmin + (i - 1) dr, ITMAX azimuths theta(j) = azmin +
// (j - 1) dtheta (degrees counter-clockwise from east), KMAX levels z(k) = z0 + (k - 1) dz,
// all in single precision.
// A gate at radius R, azimuth A and height h (about the moving storm centre) has the radius
// index iG = nint((R - rmin) / dr + 1) limited to 1 .. IRMAX, the column jG = nint((A -
// azmin) / dtheta + 1) and the level kG = nint((h - z0) / dz + 1).  Its azimuthal
// distance is the arc s = (A - table(iG)) 3.14159 / 180 R, the angle folded into -180 ..
// 180, from the leg azimuth that the table gives for its radius index; the same s serves
// every column.  The points visited are i = iG -+ ni (within 1 .. IRMAX), k = kG -+ nk
// (within the levels filled; a box wholly outside them takes nothing) and j = jG -+ nj,
// columns 0, -1, .. wrapping to ITMAX, ITMAX - 1, .. and ITMAX + 1, .. to 1, ..; a column
// still outside 1 .. ITMAX is passed over.  ni = int(radial radius / dr) + 1, nj =
// int(azimuthal radius / dtheta) + 1, nk = int(vertical radius / dz) + 1.
//
// A point takes the gate unless |R - r(i)| > radial radius, |s| > azimuthal radius or
// |h - z(k)| > vertical radius; its weight is
//   w = exp(-((R - r(i))^2 / ER^2 + s^2 / ET^2 + (h - z(k))^2 / EZ^2))
// with the e-folding distances ER, ET, EZ, and with d = rho(k) v, rho(k) =
// exp(-0.10437052 z(k)) (the density of the grid level, not of the gate):
//   reflectivity (dBZ > -100):   SUMDBZ += w 10^(dBZ f / 10), SUMDBZWT += w
//   velocity (v > -800):         the velocity terms of first_pass/common/gaussian_terms.hpp
//                                with a' = (a x + b y) / R (radial, outward),
//                                b' = (b x - a y) / R (tangential, counter-clockwise), c,
//                                and the offsets R - r(i), s, h - z(k); and the shortest
//                                distance sqrt(dR^2 + s^2 + dz^2) of the point's octant
//                                (observation radially inside or outside, at smaller or
//                                larger arc, below or above; 1 for <= 0, 2 for > 0).
// all in single precision.  The weight and the distance depend on the radius and the level
// alone, so each is worked out once for all the gate's columns.
//
// Each point receives its additions in the order the gates are given, whatever the number
// of threads: the threads share out the radii, never the gates, so the sums do not depend
// on the thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/storm/storm_grid.hpp"
#include "first_pass/common/gaussian_terms.hpp"
#include "first_pass/common/storm_gate_location.hpp"
#include "first_pass/common/summation_workers.hpp"
#include "first_pass/leg/leg_azimuth_table.hpp"

namespace eyewall::first_pass::leg {

// The storm-centred grid of the job file (its positions in single precision).
using storm_files::StormGrid;

// Density factor of level k (from 1): exp(-0.10437052 z(k)).
float level_density(const StormGrid& grid, std::int32_t k);

// Reach and weighting of the summation.
struct StormInfluence {
    float radial_radius = 0.0f;     // km
    float azimuthal_radius = 0.0f;  // km of arc (rtmax)
    float vertical_radius = 0.0f;   // km
    float radial_efold = 0.0f;      // km
    float azimuthal_efold = 0.0f;   // km
    float vertical_efold = 0.0f;    // km
    float dbz_factor = 1.0f;        // reflectivity factor
    std::int32_t level_min = 1;     // levels filled
    std::int32_t level_max = 0;
};

// A gate placed on the grid, ready to be summed.
struct StormGate {
    float radius = 0.0f;
    float arc = 0.0f;  // s, km
    float height = 0.0f;
    float v = 0.0f;
    float echo = 0.0f;  // 10^(dBZ f / 10)
    bool velocity = false;
    bool reflectivity = false;
    GridCosines cosines;             // a', b', c
    std::int32_t ilo = 0, ihi = -1;  // radii of the box
    std::int32_t jlo = 0, jhi = -1;  // columns of the box that a wrap brings into the grid
    std::int32_t klo = 0, khi = -1;  // levels of the box
    std::int32_t beam = 1;           // 1 aft, 2 fore
};

class StormSums {
  public:
    // threads: the most threads that share the radii (at least 1); a batch of gates takes
    // one thread for every min_gates_per_thread gates, so that a small sweep does not pay
    // for waking threads that have little to do.  The threads are started once, here, and
    // kept for the object's life.  Throws InputError for a grid without
    // points or spacings that are not positive.
    StormSums(const StormGrid& grid, const StormInfluence& influence, const LegAzimuthTable& table,
              unsigned threads = 1, std::size_t min_gates_per_thread = kMinGatesPerThread);

    const StormGrid& grid() const { return grid_; }
    const StormInfluence& influence() const { return influence_; }
    unsigned threads() const { return threads_; }

    // Places an observation of a beam with direction cosines (a, b, c) on the earth axes
    // on the grid.  False when no point can take it: a gate at radius 0 (it has no radial
    // direction), an arc beyond the azimuthal radius, or a box wholly outside the levels.
    bool place(const StormObservation& obs, const GridCosines& beam, std::int32_t beam_index,
               StormGate& gate) const;

    // Sets every sum to 0 and every octant distance to initial.
    void clear(float initial_octant_distance = kInitialOctantDistance);

    // Adds the gates, in order, with as many threads as the batch is worth.
    void add(std::span<const StormGate> gates);

    // The sums of point (i, j, k) of a beam (all from 1).
    std::span<const float, kSlotCount> point(std::int32_t i, std::int32_t j, std::int32_t k,
                                             std::int32_t beam) const {
        return std::span<const float, kSlotCount>(sums_.data() + slot(i, j, k, beam), kSlotCount);
    }
    std::span<float, kSlotCount> point(std::int32_t i, std::int32_t j, std::int32_t k,
                                       std::int32_t beam) {
        return std::span<float, kSlotCount>(sums_.data() + slot(i, j, k, beam), kSlotCount);
    }

    // The shortest distance (km) of a velocity observation in octant (o1, o2, o3) of the
    // point, each 1 or 2.
    float octant_distance(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t beam, int o1,
                          int o2, int o3) const {
        return octants_[slot(i, j, k, beam) / kSlotCount * 8 +
                        static_cast<std::size_t>((o1 - 1) * 4 + (o2 - 1) * 2 + (o3 - 1))];
    }

    // Points whose octants show no observation: for levels 1 to 4 any of the four octants
    // above the point, for higher levels any of the eight, at a distance of 1e8 km or more.
    // Such a point loses its velocity sums (its offsets become 1000 times its weight and
    // its weight 0).  Returns their number; with the initial distance of 1000 km none.
    std::int64_t clear_points_without_octant_cover();

    // Grid-point visits (box points examined) and used pairs since construction.
    std::uint64_t visits() const;
    std::uint64_t pairs() const;

    static constexpr std::size_t kMinGatesPerThread = 8192;  // about 1 ms of summation
    static constexpr float kInitialOctantDistance = 1000.0f;
    static constexpr float kEmptyOctantDistance = 1.0e8f;

  private:
    std::size_t slot(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t beam) const {
        // Levels of one radius next to each other: k fastest, then i, j, beam.
        const auto column =
            static_cast<std::size_t>(i - 1) +
            static_cast<std::size_t>(grid_.IRMAX) *
                (static_cast<std::size_t>(j - 1) +
                 static_cast<std::size_t>(grid_.ITMAX) * static_cast<std::size_t>(beam - 1));
        return (column * static_cast<std::size_t>(grid_.KMAX) + static_cast<std::size_t>(k - 1)) *
               kSlotCount;
    }

    struct Counters {
        std::uint64_t visits = 0;
        std::uint64_t pairs = 0;
        char pad[48] = {};  // one cache line per thread
    };

    // Sums the gates into radii first .. last.
    void add_radii(std::span<const StormGate> gates, std::int32_t first, std::int32_t last,
                   Counters& counters);

    StormGrid grid_;
    StormInfluence influence_;
    LegAzimuthTable table_;
    unsigned threads_;
    std::size_t min_gates_per_thread_;
    float er2_ = 0.0f;  // squared e-folding distances
    float et2_ = 0.0f;
    float ez2_ = 0.0f;
    std::int32_t ni_ = 0, nj_ = 0, nk_ = 0;  // half-widths of the box
    std::vector<float> radius_, level_z_, density_;
    std::vector<float> sums_;
    std::vector<float> octants_;
    std::vector<Counters> counters_;
    std::unique_ptr<SummationWorkers> workers_;  // made once when more than one thread sums
};

}  // namespace eyewall::first_pass::leg
