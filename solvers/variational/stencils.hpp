// Fourth-order first-derivative stencils of the continuity terms near the edges of the
// valid region.
//
// `bound5` picks, per direction, which five-point stencil fits inside the valid region
// around a point; `valueset` turns the three choices into variable numbers, weights and
// grid positions.  Both are pure functions of their arguments.
//
// Stencil types, per direction: 0 centred; -1 and 1 shifted by one point; -2 and 2 one
// sided; -99 no stencil fits.  Positive types reach forward (increasing index), negative
// types backward.  A point is valid where the validity field is greater than -1e10;
// positions outside the grid are invalid.
//
//   type  offsets that must be valid   slot offsets 1..5    weights 1..5
//    0      -2 .. +2                   +2 +1  0 -1 -2       -1/12  2/3   0    -2/3  1/12
//   -1      -3 .. +1                   +1  0 -1 -2 -3        1/4   5/6  -3/2   1/2 -1/12
//    1      -1 .. +3                   +3 +2 +1  0 -1        1/12 -1/2   3/2  -5/6 -1/4
//   -2      -4 ..  0                    0 -1 -2 -3 -4       25/12 -4     3   -4/3   1/4
//    2       0 .. +4                   +4 +3 +2 +1  0       -1/4   4/3  -3     4  -25/12
//
// (the types are tried in the order of the table).  The fractions 1/12, 2/3, 5/6, 4/3 and
// 25/12 are their single-precision values carried in double precision.  The x stencil works
// on u variables with stride 1 and factor dz/dx, the y stencil on v variables with stride
// IMAX and factor dz/dy, the z stencil on w variables with stride IMAX * JMAX and factor 1,
// so each direction yields dz times the derivative.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::variational {

using analysis_files::GridDims;

inline constexpr std::int32_t kNoStencil = -99;

struct StencilTypes {
    std::int32_t tx = kNoStencil;
    std::int32_t ty = kNoStencil;
    std::int32_t tz = kNoStencil;
};

// Five slots of one direction: variable numbers, weights and grid positions (the point's
// index along the direction plus the slot offset).
struct DirectionStencil {
    std::array<std::int32_t, 5> var{};
    std::array<double, 5> weight{};
    std::array<std::int32_t, 5> pos{};
};

struct PointStencils {
    DirectionStencil x;  // u variables, positions along i
    DirectionStencil y;  // v variables, positions along j
    DirectionStencil z;  // w variables, positions along k
};

// Slot offsets of a type (-2 .. 2) along its direction.
const std::array<std::int32_t, 5>& stencil_offsets(std::int32_t type);
// The weights of a type (-2 .. 2), in the order of its offsets (highest offset first).
const std::array<double, 5>& stencil_weights(std::int32_t type);

// Type at index `at` (from 1) of a line of `length` points that are all valid (the ring
// solvers' radii and levels): the first of the table's types whose offsets stay inside
// 1 .. length, kNoStencil when the line is shorter than five points.
std::int32_t line_stencil_type(std::int32_t at, std::int32_t length);

// Stencil types at (i, j, k), counted from 1.  valid holds dims.points() values.
StencilTypes bound5(std::int32_t i, std::int32_t j, std::int32_t k, const GridDims& dims,
                    std::span<const float> valid);

// Fills the stencils of the point (i, j, k) whose u, v and w variables are the bases of the
// x, y and z stencils.  A direction of type -99 keeps what its slots held.  dx, dy, dz in
// any one unit (only dz/dx and dz/dy are used).
void valueset(std::int32_t ubase, std::int32_t vbase, std::int32_t wbase, const GridDims& dims,
              const StencilTypes& types, double dx, double dy, double dz, std::int32_t i,
              std::int32_t j, std::int32_t k, PointStencils& s);

}  // namespace eyewall::variational
