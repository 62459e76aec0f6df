/*
 * Supplies the Cartesian solver's speckle test and passes it, with the grid, both wind sets, z0,
 * dz and the output stream, to variational::despeckle under the name defrecklexyz. The test
 * compares a point with the mean of its valid neighbours on the same level.
 */
#include "solvers/xyz/defrecklexyz.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace eyewall::xyz_solver {

namespace {

using variational::kSpeckleValidAbove;
using Grid = variational::SpeckleGrid;

constexpr float kValidU = kSpeckleValidAbove;

// Is the point's mean difference from its valid neighbours in the 5 x 5 window of its
// level greater than vtest (v tested first, then u)?
bool is_speckle(const Grid& g, const WindGrids& solved, std::span<const float> rho_table,
                std::int32_t i, std::int32_t j, std::int32_t k, float vtest) {
    // rho_table holds one density per level, with level k at index k - 1. Dividing by it compares
    // physical winds rather than density-weighted ones.
    const float rho = rho_table[static_cast<std::size_t>(k - 1)];
    const std::size_t c = g.at(i, j, k);
    const float uc = solved.u[c] / rho;
    const float vc = solved.v[c] / rho;
    std::int32_t count = 0;
    float sum_du = 0.0f, sum_dv = 0.0f;
    for (std::int32_t jj = std::max(j - 2, 1); jj <= std::min(j + 2, g.JMAX); ++jj) {
        for (std::int32_t ii = std::max(i - 2, 1); ii <= std::min(i + 2, g.IMAX); ++ii) {
            if (ii == i && jj == j) continue;
            const std::size_t p = g.at(ii, jj, k);
            if (!(solved.u[p] > kValidU)) continue;
            ++count;
            sum_du += solved.u[p] / rho - uc;
            sum_dv += solved.v[p] / rho - vc;
        }
    }
    if (count == 0) return false;
    const auto n = static_cast<float>(count);
    // Signed differences are averaged, so neighbours 20 m/s above and 20 m/s below cancel to a
    // mean of 0 and the point is kept.
    return std::fabs(sum_dv / n) > vtest || std::fabs(sum_du / n) > vtest;
}

}  // namespace

void defrecklexyz(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, WindGrids solved,
                  WindGrids physical, float z0, float dz, std::ostream& out) {
    variational::despeckle("defrecklexyz", Grid{IMAX, JMAX, KMAX}, solved, physical, z0, dz,
                           is_speckle, true, out);
}

}  // namespace eyewall::xyz_solver
