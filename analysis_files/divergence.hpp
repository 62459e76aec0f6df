// Divergence of a gridded wind: how well a wind field satisfies mass continuity.
//
// Fields are real grids (IMAX, JMAX, KMAX), i fastest, in m/s; a value is present when it
// is greater than -1e10.  Spacings are given in km and used in metres.  The divergence is
// in 1/s.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::analysis_files {

// Largest divergence magnitude the packed wind planes hold.
inline constexpr float kDivergenceLimit = 0.32767f;

// Horizontal divergence du/dx + dv/dy of every grid point by second-order differences:
// centred over 2 dx, one-sided over dx at the first and last index of a direction, the
// point against itself over dx / 2 when a direction has a single point.  The point's own
// value is not used.  Every output point is written: -1e10 where a value used is
// missing, or where a spacing of zero leaves the difference undefined; results beyond
// +-0.32767 are clamped to +-0.32767.  dx and dy are km.  Throws InputError when a field
// does not hold IMAX * JMAX * KMAX values.
void diver(std::span<const float> u, std::span<const float> v, std::span<float> div,
           const GridDims& dims, float dx, float dy);

// Spacings of diver3, km, in double precision as the solvers hold them.
struct Spacing64 {
    double SX = 1.0;
    double SY = 1.0;
    double SZ = 1.0;
};

// Volume statistics of diver3.  A mean or root-mean-square over no points is -1e10.
struct Diver3Stats {
    std::size_t count = 0;
    std::size_t inner_count = 0;
    double mean = kGridMissing;
    double rms = kGridMissing;
    double inner_mean = kGridMissing;
    double inner_rms = kGridMissing;
};

// Three-dimensional divergence du/dx + dv/dy + dw/dz by fourth-order differences that
// fall back to biased and one-sided stencils at the grid's edges and beside missing data.
// The stencils are chosen where u is present; below level 1 lies a level 0 where w is 0.
// Points where u is missing or where a direction finds no stencil are skipped.
//
// diver3 writes only the points it can form: every other point keeps the value the
// output field held before the call.  Callers that rely on -1e10 at those points fill
// the field with -1e10 beforehand.  A spacing of zero (or one that makes a derivative
// undefined) leaves the affected points unformed rather than writing Inf or NaN.
//
// Prints on `out` "IMAX,JMAX,KMAX = " and "SX,SY,SZ = " first, and after the last point
// the mean and root-mean-square over the points formed and over the inner points (those
// where all three stencils were centred).  Throws InputError when a field does not hold
// IMAX * JMAX * KMAX values.
Diver3Stats diver3(std::span<const float> u, std::span<const float> v, std::span<const float> w,
                   const GridDims& dims, const Spacing64& spacing, std::span<float> div,
                   std::ostream& out);

}  // namespace eyewall::analysis_files
