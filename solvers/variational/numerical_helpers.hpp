// Small numerical routines that the solver carries but that no run of it calls: three
// double-precision vector operations, the hydrometeor mass law `rmassq` (which the
// leg-profile mass term uses), the older fall-speed law `vterm` and a variant of the
// observation box routine `diffoblong`.  Arrays are counted from 1 in the formulas; reals
// are single precision unless said otherwise.
#pragma once

#include <cstdint>
#include <span>

#include "analysis_files/grid_geometry.hpp"

namespace eyewall::variational {

// Sum over m = 0 .. n - 1 of x(ix + m) y(iy + m); 0 when n <= 0.
double dvdot(std::span<const double> x, std::int32_t ix, std::span<const double> y, std::int32_t iy,
             std::int32_t n);
// y(i) = x(i), i = 1 .. n.
void dvmov(std::span<const double> x, std::span<double> y, std::int32_t n);
// z(i) = a x(i) + y(i), i = 1 .. n.
void dvpiv(double a, std::span<const double> x, std::span<const double> y, std::span<double> z,
           std::int32_t n);

// Hydrometeor mass over the density: rain 0.00133 Z^0.6905 and ice (Z / 259)^0.729927 with
// Z = 10^(dBZ / 10), blended linearly in dBZ between dbz_ice and dbz_rain, and in height
// from the rain mass at zb to the reflectivity's mass at zt.
float rmassq(float dbz, float z, float zb, float zt, float dbz_ice, float dbz_rain, float density);

// The older fall-speed law (m/s, negative downward): rain below the band zc -+ d / 2, ice
// above it whatever the reflectivity, linear in height across it; the rain law by flag as
// in vterm_new.  A band of zero depth has no blend: rain below it, ice from it up.
float vterm(float dbz, float z, float zc, float d, std::int32_t flag);

// Box of grid indices that an observation at (x, y, z) km can reach with half-widths hx,
// hy, hz: (x, y) turned by minus the rotation into the grid frame, then
//   low i = trunc((x' - hx + XZ) / dx + 0.5), high i = trunc((x' + hx + XZ) / dx + 0.5),
//   likewise j; low k = trunc((z - hz - ZZ) / dz) + 1, high k = trunc((z + hz - ZZ) / dz) + 1.
// A low index below 1 becomes 1 and one beyond the size the size + 1; a high index below 1
// becomes 0 and one beyond the size the size.  An observation wholly outside the grid
// along a direction thus gets an empty range there (low > high).
analysis_files::IndexBox diffoblong(float x, float y, float z, float hx, float hy, float hz,
                                    const analysis_files::GridSpec& grid);

}  // namespace eyewall::variational
