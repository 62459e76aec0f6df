/*
 * Builds the seven-entry mass-flux term of one interior grid point for a caller's normal matrix.
 * The table sizes are checked first. A point on a face of the grid, or one with an invalid
 * neighbour, yields no term. Otherwise rmassq gives the mass at the six neighbours and at the
 * centre, and every coefficient is divided by the centre's mass.
 */
#include "solvers/leg/mass_term.hpp"

#include <string>

#include "foundation/errors.hpp"
#include "solvers/variational/numerical_helpers.hpp"

namespace eyewall::leg_solver {

bool mass(std::int32_t i, std::int32_t j, std::int32_t k, const GridDims& d,
          std::span<const float> valid, std::span<const float> dbz, std::span<const float> density,
          float DX, float DY, float F, std::span<const float> G, const MassLaw& law,
          std::int32_t nn, variational::Term& term) {
    const std::size_t n = d.points();
    // valid and dbz must match the grid exactly, but density and G only need at least KMAX values,
    // since they are read at k - 1 only.
    if (valid.size() != n || dbz.size() != n || density.size() < static_cast<std::size_t>(d.KMAX) ||
        G.size() < static_cast<std::size_t>(d.KMAX))
        throw InputError("mass: a grid or level table does not fit the grid of " +
                         std::to_string(n) + " points");
    // Keeping i, j and k strictly inside 2..max-1 is what lets every offset below index a real
    // grid point.
    if (!(i > 1 && i < d.IMAX && j > 1 && j < d.JMAX && k > 1 && k < d.KMAX)) return false;
    const std::int32_t offsets[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                        {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    // Written as !(x > missing), so a NaN validity also rejects the point.
    for (const auto& o : offsets)
        if (!(valid[d.index(i + o[0], j + o[1], k + o[2])] > kGridMissing)) return false;

    auto M = [&](std::int32_t ii, std::int32_t jj, std::int32_t kk) {
        return variational::rmassq(dbz[d.index(ii, jj, kk)], law.height, law.band_bottom,
                                   law.band_top, law.dbz_ice, law.dbz_rain,
                                   density[static_cast<std::size_t>(kk - 1)]);
    };
    // p is one above d.index. For example, IMAX = JMAX = 10 and (2, 2, 2) give p = 2 + 10 + 100 =
    // 112.
    const std::int32_t p = static_cast<std::int32_t>(d.index(i, j, k)) + 1;
    const std::int32_t IMAX = d.IMAX, IJ = d.IMAX * d.JMAX;
    const float entries[7] = {-M(i - 1, j, k) * F * 0.5f / DX,
                              M(i + 1, j, k) * F * 0.5f / DX,
                              -M(i, j - 1, k) * F * 0.5f / DY,
                              M(i, j + 1, k) * F * 0.5f / DY,
                              G[static_cast<std::size_t>(k - 1)] * F,
                              -M(i, j, k - 1) * 0.5f,
                              M(i, j, k + 1) * 0.5f};
    const std::int32_t positions[7] = {p - 1,      p + 1,           p + nn - IMAX,  p + nn + IMAX,
                                       p + 2 * nn, p + 5 * nn - IJ, p + 5 * nn + IJ};
    const double centre = static_cast<double>(M(i, j, k));
    term.clear();
    // Each real32 coefficient is widened to double before the division, so only the division runs
    // in double precision; clear first drops any entries left from an earlier point.
    for (int l = 0; l < 7; ++l) term.add(positions[l], static_cast<double>(entries[l]) / centre);
    return true;
}

}  // namespace eyewall::leg_solver
