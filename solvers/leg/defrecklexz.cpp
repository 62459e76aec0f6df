/*
 * Supplies the radius-height speckle test that defrecklexz hands to variational::despeckle, and
 * the formula that places one component of a grid point in the unknown vector.
 */
#include "solvers/leg/defrecklexz.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace eyewall::leg_solver {

namespace {

using variational::SpeckleGrid;

// Divides centre and neighbours by their own level's density, then averages the
// neighbour-minus-centre u and v over valid points of a window clipped at the grid's radius and
// level edges on azimuth j. No valid neighbour keeps the point, one to three remove it, and
// otherwise either mean above vtest removes it.
bool is_speckle(const SpeckleGrid& g, const WindGrids& solved, std::span<const float> rho,
                std::int32_t i, std::int32_t j, std::int32_t k, float vtest) {
    const std::size_t c = g.at(i, j, k);
    const float rc = rho[static_cast<std::size_t>(k - 1)];
    const float uc = solved.u[c] / rc;
    const float vc = solved.v[c] / rc;
    std::int32_t count = 0;
    float sum_du = 0.0f, sum_dv = 0.0f;
    for (std::int32_t kk = std::max(k - 2, 1); kk <= std::min(k + 2, g.KMAX); ++kk) {
        const float r = rho[static_cast<std::size_t>(kk - 1)];
        for (std::int32_t ii = std::max(i - 2, 1); ii <= std::min(i + 2, g.IMAX); ++ii) {
            if (ii == i && kk == k) continue;
            const std::size_t p = g.at(ii, j, kk);
            if (!(solved.u[p] > variational::kSpeckleValidAbove)) continue;
            ++count;
            sum_du += solved.u[p] / r - uc;
            sum_dv += solved.v[p] / r - vc;
        }
    }
    if (count == 0) return false;
    if (count <= 3) return true;
    const auto n = static_cast<float>(count);
    return std::fabs(sum_dv / n) > vtest || std::fabs(sum_du / n) > vtest;
}

}  // namespace

void defrecklexz(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, WindGrids solved,
                 WindGrids physical, float z0, float dz, std::ostream& out) {
    variational::despeckle("defrecklexz", SpeckleGrid{IMAX, JMAX, KMAX}, solved, physical, z0, dz,
                           is_speckle, false, out);
}

// For example, c 2 and point (3, 1, 2) on a 10 x 4 grid with NB 80 give 3 + 0 + 40 + 80 = 123.
std::int32_t iiposi(std::int32_t c, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t NI,
                    std::int32_t NJ, std::int32_t NB) {
    return i + (j - 1) * NI + (k - 1) * NI * NJ + (c - 1) * NB;
}

}  // namespace eyewall::leg_solver
