// The hydrometeor mass term, which nothing in the leg solver calls: the seven-entry term
// (variable positions and coefficients, as matrixsum takes them) of a mass-flux balance at
// one interior grid point, with the mass M of a point from variational::rmassq of its
// reflectivity:
//     entry  position                coefficient (real32, widened, then / M(i, j, k))
//       1    p - 1                   -M(i-1, j, k) F 0.5 / DX
//       2    p + 1                   +M(i+1, j, k) F 0.5 / DX
//       3    p + nn - IMAX           -M(i, j-1, k) F 0.5 / DY
//       4    p + nn + IMAX           +M(i, j+1, k) F 0.5 / DY
//       5    p + 2 nn                G(k) F
//       6    p + 5 nn - IMAX JMAX    -M(i, j, k-1) 0.5
//       7    p + 5 nn + IMAX JMAX    +M(i, j, k+1) 0.5
// (p = i + (j - 1) IMAX + (k - 1) IMAX JMAX: u and v neighbours and the point's w in the
// assembly's numbering; entries 6 and 7 lie in a sixth block of nn positions.)
#pragma once

#include <cstdint>
#include <span>

#include "solvers/leg/leg_grid.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::leg_solver {

// The arguments rmassq takes besides the reflectivity and the density, the same for every
// point of the term.
struct MassLaw {
    float height = 0.0f;                        // km
    float band_bottom = 0.0f, band_top = 0.0f;  // km
    float dbz_ice = 0.0f, dbz_rain = 0.0f;
};

// Writes the term of point (i, j, k) into term (seven entries) and returns true; at a
// point on a face of the grid, or where the point or one of its six neighbours is not
// valid (valid > -1e10), writes nothing and returns false.  dbz is the reflectivity grid,
// density and G hold one value per level.
bool mass(std::int32_t i, std::int32_t j, std::int32_t k, const GridDims& d,
          std::span<const float> valid, std::span<const float> dbz, std::span<const float> density,
          float DX, float DY, float F, std::span<const float> G, const MassLaw& law,
          std::int32_t nn, variational::Term& term);

}  // namespace eyewall::leg_solver
