// Post-solution despeckling of the storm-centred wind, and the position of an unknown.
//
// `defrecklexz` is the Cartesian solver's despeckling (variational::despeckle) turned into
// the radius-height plane of each azimuth: a point is compared with the valid points of
// radii i-2 .. i+2 and levels k-2 .. k+2 on its own azimuth (the centre left out), each
// neighbour divided by the density of its own level.  With no valid neighbour the point is
// kept; with one to three it is removed (nearly isolated); with four or more it is removed
// when the mean v difference, or else the mean u difference, exceeds the pass's threshold
// (16, then 8 m/s).  Points on different azimuths never see each other.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "solvers/variational/despeckle.hpp"

namespace eyewall::leg_solver {

using variational::WindGrids;

// solved: density-weighted u, v, w (-1e10 missing), updated in place; physical: work grids
// that receive u/rho, v/rho, w/rho, -1e10 at removed points.  z0 is the height of level 1
// and dz the level spacing (km).  Prints "DEFRECKLEXYZ ENTERED,VNYQ = " with 0.  Throws
// InputError for a grid without points, more than 500 levels or grids of the wrong size.
void defrecklexz(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, WindGrids solved,
                 WindGrids physical, float z0, float dz, std::ostream& out);

// Position in the unknown vector of component c (1 u, 2 v, 3 w) of point (i, j, k) on a grid
// of NI x NJ points per level, with NB unknowns per component:
// i + (j - 1) NI + (k - 1) NI NJ + (c - 1) NB.
std::int32_t iiposi(std::int32_t c, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t NI,
                    std::int32_t NJ, std::int32_t NB);

}  // namespace eyewall::leg_solver
