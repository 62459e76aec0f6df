// `sparse` of ring_solver13: the normal equations for the Fourier coefficients of the
// density-weighted u, v and w on every ring from the pair of 17-value sum files, with the
// listing "DIAGONALSETTINGS" of the continuity equations (diagonal_settings.hpp).
//
// Rings (radius i, level k) are screened first: a ring with at most 3 usable points of the
// data mask is dropped from the mask; IMAXNONE(k) is the outermost radius of level k that
// keeps usable points and KTMAX the highest level with one.  Every ring carries its 3 NT
// unknowns when the continuity factor FACTZZ or the filled smoothing factor is positive
// (the driver's 0.01 always is), else only the rings that kept usable points; every
// marked slot is numbered.
//
// The terms, in the order they are added (each a weighted squared residual):
//   1. continuity (FACTZZ > 0): the continuity term of every point (ring_terms.hpp), levels
//      outermost, then radii, then azimuths, weight FACTZZ, each listed by showsums first;
//   2. for each sum file (aft, then fore), read again here, per level, column and radius:
//      a. inner gap ties: a ring inside IMAXNONE(k) with at most 3 usable points at first
//         count, between the nearest such data rings s inward and b outward at most 10
//         radii apart, is tied coefficient by coefficient (u, v and w, every term) to ring
//         s with the residual wout (x_i - x_s), then to ring b with win (x_i - x_b),
//         wout = (b - i) / (b - s), win = (i - s) / (b - s), weight W_k;
//      b. outer-edge ties: up to 5 radii beyond IMAXNONE(k) (never radius 1), the
//         tangential coefficients are tied to those of radii IMAXNONE(k) - 1 and
//         IMAXNONE(k), each when that radius is beyond 2, the point there is in the mask
//         and 2 SUM3 + SUM8 > 0.1 at (IMAXNONE(k), j, k), weight W_k;
//      then, per level, column and radius:
//      c. w = 0 at the point: weight 1000 W_k at every level when FACTZZ is 0, else at
//         level 1 only with FACTWBOT;
//      d. the mean radial wind U_1 = 0 at radii i < 10, weight (10 - i) D / 100 / rho_k^2;
//      e. at a point of the mask that passes the radial-velocity screen (each mean
//         displacement strictly within its limit, SUM3 + SUM5 + SUM8 > 0, |SUM12|
//         strictly below its limit) the fit of a U + b V + c W to d - c rho_k Vt, added
//         entry by entry (blocks uu, vv, ww, uv, uw, vw) with weight W_k;
//   3. smoothing, unless both the horizontal and the vertical factor are below 0.0001: at
//      every point the second differences in radius (one-sided at the first and last
//      radius) and, in columns without data, in height, of u, v and w alike, weight
//      F / rho_k^2 DZM^4, F the filled factor at a point of the mask, else the horizontal
//      one (none below 0.0001).
// Then the unknowns that received no diagonal entry are listed ("LOOKER NE 0 AT "), and the
// ring mask becomes 1 at every azimuth of each ring that had a usable point at the start.
//
// The sum files' per-file weights are 1.0 (the assembly sets them) and change nothing, so
// they are not applied.  A data mask without a usable point is refused (FatalStop) before
// anything is assembled.
#pragma once

#include <iosfwd>
#include <span>

#include "analysis_files/sum_file.hpp"
#include "solvers/ring/data_mask.hpp"
#include "solvers/ring/ring_matrix.hpp"
#include "solvers/ring/ring_terms.hpp"

namespace eyewall::ring_solver {

// The assembly of ring_solver13.  mask: the data-mask step's result; on return index4 is
// the screened point mask (cleared above the columns' tops when FACTWTOP > 0), uxyz the
// ring presence (0.0 or -1e10) and index4save the final ring mask.  sums: 17-value grids
// of the grid's sizes (work).  sumdbz: the merged reflectivity of the data mask.  The
// listing goes to s.diagonal_file.
RingSystem sparse13(const RingGeometry& geo, const AssemblySettings& s, DataMask& mask,
                    analysis_files::SumGrids& sums, std::span<const float> sumdbz,
                    std::ostream& out);

}  // namespace eyewall::ring_solver
