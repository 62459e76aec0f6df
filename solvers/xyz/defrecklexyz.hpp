// Despeckling of the solved wind: a point whose horizontal wind differs on average by
// more than a threshold from its valid neighbours in the 5 x 5 window of its own level is
// set missing in u, v and w.  Two passes, with thresholds of 16 m/s and then 8 m/s, each
// repeated until a sweep removes nothing.  Within a sweep every test sees the field as it
// was when the sweep began; a point without a valid neighbour is kept; a mean difference
// equal to the threshold is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>

namespace eyewall::xyz_solver {

// Three grids IMAX x JMAX x KMAX, i fastest.
struct WindGrids {
    std::span<float> u, v, w;
};

// A solved u above this is a value the despeckling looks at.
inline constexpr float kSpeckleValidAbove = -799.9f;

// Levels the density table holds.
inline constexpr std::int32_t kDespeckleLevelLimit = 500;

// solved: density-weighted u, v, w (-1e10 missing), updated in place.  physical: work
// grids that receive u/rho, v/rho, w/rho at every point whose u is present, and -1e10 at
// removed points; elsewhere they keep what they held, and a point whose physical u is
// -1e10 or below after a sweep is wiped in all three solved grids.  z0 is the height of
// level 1 and dz the level spacing (km).  Prints its progress lines on out.  Throws
// InputError for a grid without points, more than 500 levels or grids of the wrong size.
void defrecklexyz(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, WindGrids solved,
                  WindGrids physical, float z0, float dz, std::ostream& out);

// The frame shared with other despecklings: the checks, the density table, the line
// "DEFRECKLEXYZ ENTERED,VNYQ = ", the physical grids, and the two passes (16 then 8 m/s)
// of sweeps repeated until one removes nothing, each sweep testing every point whose
// solved u is above -799.9 (k outermost, then j, then i) with `speckle` against the
// field as the sweep began, then wiping the removed points.  With pass_lines, each pass
// prints "VTEST,IMAXB,JMAXB,KMAXB = " and each sweep "NX = " as defrecklexyz does.
struct SpeckleGrid {
    std::int32_t IMAX, JMAX, KMAX;
    std::size_t at(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(IMAX) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(JMAX) * static_cast<std::size_t>(k - 1));
    }
};
// Is point (i, j, k) a speckle at threshold vtest?  rho holds the density of each level.
using SpeckleTest =
    std::function<bool(const SpeckleGrid& g, const WindGrids& solved, std::span<const float> rho,
                       std::int32_t i, std::int32_t j, std::int32_t k, float vtest)>;
void despeckle(const char* routine, const SpeckleGrid& g, WindGrids solved, WindGrids physical,
               float z0, float dz, const SpeckleTest& speckle, bool pass_lines, std::ostream& out);

}  // namespace eyewall::xyz_solver
