// Despeckling of the solved wind: a point whose horizontal wind differs on average by
// more than a threshold from its valid neighbours in the 5 x 5 window of its own level is
// set missing in u, v and w.  Two passes, with thresholds of 16 m/s and then 8 m/s, each
// repeated until a sweep removes nothing.  Within a sweep every test sees the field as it
// was when the sweep began; a point without a valid neighbour is kept; a mean difference
// equal to the threshold is kept.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "solvers/variational/despeckle.hpp"

namespace eyewall::xyz_solver {

using variational::WindGrids;

// solved: density-weighted u, v, w (-1e10 missing), updated in place.  physical: work
// grids that receive u/rho, v/rho, w/rho at every point whose u is present, and -1e10 at
// removed points; elsewhere they keep what they held, and a point whose physical u is
// -1e10 or below after a sweep is wiped in all three solved grids.  z0 is the height of
// level 1 and dz the level spacing (km).  Prints its progress lines on out.  Throws
// InputError for a grid without points, more than 500 levels or grids of the wrong size.
void defrecklexyz(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, WindGrids solved,
                  WindGrids physical, float z0, float dz, std::ostream& out);

}  // namespace eyewall::xyz_solver
