// The continuity and smoothing pass of the variational assembly: one walk over the grid
// that adds the terms tying neighbouring points together and diagnoses a divergence.
//
// At every valid point p (k outermost, then j, then i) with the stencil types of bound5:
//   - the fourth-order anelastic continuity term: the five z slots (w), five y slots (v)
//     and five x slots (u) of valueset, weight FACTZ, target 0;
//   - smoothing of each component m (variable q + m nn of grid point q), with
//     w1 = FACTRH / rho(k)^2 and w2 = 2 w1 (real32): cross derivatives in x-y (second-order
//     one-sided forms where a type is +-2), x-z and y-z (only where both types are centred,
//     -1 .. 1) with weight w2, and the second derivatives along x, y and z with weight w1;
//   - the second-order continuity term, weight fact2 (nothing when fact2 is 0);
//   - divgrid(p) = d(udiv)/dx + d(vdiv)/dy in the fourth-order stencils (1/s), summed in
//     double precision, the y part rounded to real32 before the x part is added.
// The unknowns of p's three variables get active mark 1.0, and the pruning mark of p is 1
// where some direction has no stencil (type -99), else 0.  A direction of type -99 keeps
// the stencil of the previous point, as the terms have always done; the assembly refuses
// grids with fewer than five points along a direction, where this can happen.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>

#include "analysis_files/grid_layout.hpp"
#include "solvers/variational/normal_matrix.hpp"
#include "solvers/variational/stencils.hpp"

namespace eyewall::variational {

// The grid and variable space the pass works on.
struct ContinuityGrid {
    GridDims dims;
    double dx = 0.0, dy = 0.0, dz = 0.0;   // grid steps, metres
    std::int32_t nn = 0;                   // block size of the variable space
    std::span<const std::int32_t> index2;  // variable -> unknown (from variable 1)
    std::span<const float> mask;           // validity (> -1e10 valid), dims.points()
    std::span<const float> rho;            // density of each level, KMAX values
};

struct ContinuityFactors {
    float FACTZ = 0.0f;   // fourth-order continuity
    float fact2 = 0.0f;   // second-order continuity
    float FACTRH = 0.0f;  // smoothing
};

struct ContinuityOutputs {
    std::span<float> active_marks;      // per unknown, from unknown 1
    std::span<std::int16_t> nostencil;  // pruning marks, dims.points()
    std::span<float> divgrid;           // dims.points()
    // Running totals of the divergence line.
    double div_sum = 0.0;
    double div_squares = 0.0;
    std::int64_t visited = 0;
};

// The pieces of the terms, shared with the storm-centred assembly's full variational mode.
bool centred(std::int32_t type);      // -1 .. 1
bool has_stencil(std::int32_t type);  // -2 .. 2

// Second-order first-derivative stencil of a type, used by the cross derivatives: offsets
// and weights of n slots (type 2: 0, 1, 2 with -3/2, 2, -1/2; type -2: 0, -1, -2 with 3/2,
// -2, 1/2; any other: -1, 1 with -1/2, 1/2).
struct FirstDerivative {
    std::int32_t n;
    std::array<std::int32_t, 3> offset;
    std::array<double, 3> weight;
};
FirstDerivative first_derivative(std::int32_t type);

// Weights of the second derivative over the slot offsets of a type's stencil (the
// five-point one-sided forms at types -2 and 2, three points otherwise).
const std::array<double, 5>& second_derivative_weights(std::int32_t type);

// Slots of the second-order continuity term of a type: offsets along the direction
// (kEmptySlot for an empty slot) and weights before the direction's factor.
inline constexpr std::int32_t kEmptySlot = 1000;
struct SecondOrderRow {
    std::array<std::int32_t, 5> offset;
    std::array<double, 5> weight;
};
const SecondOrderRow& second_order_row(std::int32_t type);

// Checks the sizes of the grid, the factors' inputs and the outputs; throws InputError.
void check_continuity_inputs(const ContinuityGrid& g, std::span<const float> udiv,
                             std::span<const float> vdiv, const ContinuityOutputs& o);

// The whole pass; prints "SUMMING FOR DIV AND VR AT LEVEL " with each level.
void continuity_smoothing_pass(const ContinuityGrid& g, const ContinuityFactors& f,
                               std::span<const float> udiv, std::span<const float> vdiv,
                               ContinuityOutputs& o, TermSink& sink, std::ostream& out);

// The terms of one point: the stencil types of the point, its stencils as valueset left
// them (the second-order continuity term rewrites them), into sink.
void continuity_point_terms(const ContinuityGrid& g, const ContinuityFactors& f, std::int32_t i,
                            std::int32_t j, std::int32_t k, const StencilTypes& t, PointStencils& s,
                            TermSink& sink);

}  // namespace eyewall::variational
