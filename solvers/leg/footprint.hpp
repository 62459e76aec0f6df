// The leg solver's index boxes of an observation footprint, which nothing in the program
// calls.  Both clamp the bounds of analysis_files::oblong_box / oblong_box3d as follows: a
// lowest index below 1 becomes 1, a highest index above its size becomes the size, then a
// lowest index above its size becomes the size + 1; a highest index below 1 is returned
// as computed (possibly negative).  A box outside the grid along a direction is thus
// empty there (lowest > highest), and every range a caller loops over is the same as
// with the Cartesian solver's variant, which returns 0 for such a highest index.
//
// The file library's routines of the same names take the same records, so
// argument-dependent lookup finds them for an unqualified call: call these qualified
// (leg_solver::diffoblong).
#pragma once

#include "analysis_files/grid_geometry.hpp"

namespace eyewall::leg_solver {

using analysis_files::GridPoint;
using analysis_files::GridSpec;
using analysis_files::HalfWidths;
using analysis_files::IndexBox;

// Box of grid indices that an observation at earth position (x, y, z) km with half-widths
// h can reach: (x, y) turned by minus the rotation into the grid frame, then
//   lowest i = trunc((x' - hx + XZ) / dx + 0.5), highest i = trunc((x' + hx + XZ) / dx + 0.5),
//   likewise j; lowest k = trunc((z - hz - ZZ) / dz) + 1, highest k = trunc((z + hz - ZZ) / dz)
//   + 1.
IndexBox diffoblong(float x, float y, float z, const HalfWidths& h, const GridSpec& grid);

// Box of target-grid indices that cell p of the source grid overlaps: the cell centre
// turned by the source rotation, its four corners (+- hx, +- hy) by minus the target
// rotation, and the smallest and largest of them placed on the target grid as above.
IndexBox diffoblong3d(const GridPoint& p, const HalfWidths& h, const GridSpec& target,
                      const GridSpec& source);

}  // namespace eyewall::leg_solver
