// `sparse` of ring_solver24: the normal equations for the Fourier coefficients of the
// density-weighted u, v and w on every ring, and for the level wind (an eastward A_k and a
// northward B_k uniform over level k, which add A cos th + B sin th to u and -A sin th +
// B cos th to v), from the pair of 28-value sum files.
//
// Every ring slot and both level slots of every level are unknowns (unknown = slot).  The
// terms, in the order they are added (each a weighted squared residual):
//   1. continuity (FACTZ > 0): the continuity term of every point (ring_terms.hpp), levels
//      outermost, then radii, then azimuths, weight FACTZ;
//   2. for each sum file (aft, then fore), read again here:
//      a. radial fill: at every column of a ring with at most 3 data columns (counted from
//         the data mask) lying between two rings of its level with more, at most 10 radii
//         apart (id inward, iu outward), two ties each for U_1 and then V_1 (the mean
//         radial and tangential wind): the ring's slot with -1 and the inner ring's with
//         +1, weight 0.001 D (iu - i) / (iu - id) / rho^2, then the outer ring's, weight
//         0.001 D (i - id) / (iu - id) / rho^2; the ring is marked for the ring mask;
//      b. per level, column and radius: w = 0 (every level with weight 0.1 W_k when FACTZ
//         is 0, else level 1 with FACTWBOT), U_1 = 0 at radius 1 (FACTWBOT), and at a point
//         that passes the radial-velocity screen (k <= KTMAX, each mean displacement
//         strictly within its limit, SUM3 + SUM5 + SUM8 > 0.1, |SUM12| strictly below its
//         limit) the fit of a U + b V + c W + s A_k + m B_k to d - c rho_k Vt, added entry
//         by entry with weight W_k;
//   3. smoothing: at every point the plain second differences in radius and height (both
//      scaled by DZM; one-sided at the first and last radius and level) of u, v (each with
//      the level wind of its places) and w, weight S / rho_k^2 DZM^4 with S the filled
//      smoothing factor.
// Then the unknowns that received no diagonal entry are listed ("LOOKER NE 0 AT "), and the
// ring mask becomes 1 at every azimuth of each ring that was filled or had a point with sums
// inside the mask of the data-mask step.
//
// A data mask without a usable point is refused (FatalStop, status 1) before anything is
// assembled, and so is a pair of sum files of which no point passes the radial-velocity
// screen (after the sum-file pass): the system would have no right-hand side.  Levels above
// KTMAX with data from both beams are named on the report after "KTMAX = " (fit_reach.hpp).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "solvers/ring/data_mask.hpp"
#include "solvers/ring/ring_matrix.hpp"
#include "solvers/ring/ring_terms.hpp"
#include "solvers/ring/unknowns.hpp"

namespace eyewall::ring_solver {

// The assembly of ring_solver24.  mask: the data-mask step's result; on return index4 is 1
// everywhere, uxyz the ring presence (0.0) and index4save the final ring mask.  sums: 28-
// value grids of the grid's sizes (work).  sumdbz: the merged reflectivity of the data mask.
RingSystem sparse24(const RingGeometry& geo, const AssemblySettings& s, DataMask& mask,
                    analysis_files::SumGrids& sums, std::span<const float> sumdbz,
                    std::ostream& out);

}  // namespace eyewall::ring_solver
