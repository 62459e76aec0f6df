// The full variational mode of the storm-centred assembly (IWZERO 0), which the leg
// solver never selects: every grid point becomes an unknown point, points where no
// fourth-order continuity stencil fits are pruned, and with FACTZ > 0 the system gets,
// besides the radial-velocity terms, the anelastic continuity in cylindrical coordinates,
// second-order continuity, smoothing of u, v and w and a w term at the top of each column.
//
// Stencils are the Cartesian solver's (variational::bound5, valueset): along the radius (i,
// u variables), the azimuth (j, v variables) and the height (k, w variables).  Along the
// azimuth, with periodic_azimuth, indices wrap (0 is ITMAX, ITMAX + 1 is 1), for the types
// and for every term that reaches along it.  Metric of column i (metres):
//     r_i = (rmin + (i - 1) dr) 1000,  a_i = (r_i 0.01745328, real32) dtheta,
//     dr_m = 1000 dr, dz_m = 1000 dz;
// radial weights are the stencil weights times dz_m / dr_m with dz_m / r_i added on the
// point's own u (the derivative of r u, over r), azimuthal weights times dz_m / a_i,
// vertical weights as they are: each term is dz_m times the divergence.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "solvers/leg/assembly.hpp"
#include "solvers/variational/stencils.hpp"

namespace eyewall::leg_solver {

// Room for matrix entries per unknown that mode 0 asks for (never above kMaxEntries).
inline constexpr std::int32_t kMode0EntriesPerUnknown = 160;

// Stencil types of point (i, j, k) on the mask (> -1e10 valid), the azimuth wrapped when
// periodic.
variational::StencilTypes polar_types(const StormGrid& g, std::span<const float> mask,
                                      bool periodic, std::int32_t i, std::int32_t j,
                                      std::int32_t k);

// The column steps of mode 0 on the mask (the u grid), pointflag and kt:
//   1. top_factor > 0: kt = the highest level of the column whose mask is valid (0 none),
//      and the trunc((top_thickness + 10) / dz_m) levels above it become usable;
//   2. bottom_factor > 0 and top_factor <= 0: at the column's lowest invalid level k,
//      kt = k - 1 and the levels from k up become unusable;
//   3. every point becomes usable (mask 0, pointflag 1); only kt survives steps 1 and 2;
//   4. pruning, repeated until it removes nothing: every valid point without a stencil in
//      some direction gets pruning mark 1 and becomes unusable (mask -1e10, pointflag 0).
// A grid with fewer than five points along a direction (four azimuths or fewer without
// the wrap) thus loses every point.
void column_steps(const StormGrid& g, const AssemblySettings& s, AssemblyGrids& a);

// The terms of mode 0, level by level ("SUMMING FOR DIV AND VR AT LEVEL "), at every point
// with a valid mask: active marks 1.0 on its unknowns; divgrid, the horizontal part of the
// continuity operator applied to uguess and vguess (azimuthal part first, each over dz_m,
// rounded to real32), -1e10 elsewhere; where the column's top lies at the point (z type
// -2), w drawn to 0 with weight top_factor / rho^2; the fourth-order continuity (15 slots:
// w, v, u) with weight FACTZ; smoothing (cross derivatives and second derivatives of u, v
// and w) with weight FACTRH / rho^2, times 4 for each direction whose stencil is one-sided;
// the second-order continuity with weight fact2.  rho holds the assembly's density of each
// level.  Throws InputError where a radius of the grid is not positive (the metric divides
// by it).
void full_variational_terms(const StormGrid& g, const AssemblySettings& s,
                            const std::vector<float>& rho, AssemblyGrids& a, LegSystem& sys,
                            std::ostream& out);

}  // namespace eyewall::leg_solver
