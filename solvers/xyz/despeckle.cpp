/*
 * Removes isolated outliers from the solved density-weighted wind of the Cartesian grid.
 * defrecklexyz checks the sizes and fills the physical grids with u/rho, v/rho and w/rho wherever
 * solved u is above kGridMissing. It then runs thresholds of 16 and 8 m/s, each as repeated sweeps
 * until a sweep marks nothing. A sweep tests against the solved grids and marks only the physical
 * ones, so every test sees the field as the sweep found it; the solved grids are wiped afterwards.
 * The physical grids carry the marks from the first step to the second.
 */
#include "solvers/xyz/despeckle.hpp"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis_files/wind_planes.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::xyz_solver {

namespace {

using analysis_files::kGridMissing;

// A solved u above this is a value the despeckling looks at.
constexpr float kValidU = -799.9f;

struct Grid {
    std::int32_t IMAX, JMAX, KMAX;
    // Points are 1-based and stored with i fastest, then j, then k. With IMAX 10 and JMAX 5, at(2,
    // 3, 1) = 1 + 10 * 2 = 21.
    std::size_t at(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(IMAX) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(JMAX) * static_cast<std::size_t>(k - 1));
    }
};

std::size_t checked_points(const Grid& g, const WindGrids& solved, const WindGrids& physical) {
    if (g.IMAX < 1 || g.JMAX < 1 || g.KMAX < 1) {
        throw InputError("defrecklexyz: grid " + std::to_string(g.IMAX) + " x " +
                         std::to_string(g.JMAX) + " x " + std::to_string(g.KMAX) +
                         " has no points");
    }
    if (g.KMAX > kDespeckleLevelLimit) {
        throw InputError("defrecklexyz: " + std::to_string(g.KMAX) +
                         " levels exceed the limit of " + std::to_string(kDespeckleLevelLimit));
    }
    // The count is multiplied in size_t with overflow checks, so a product that wraps throws
    // instead of passing the size test with a small n.
    std::size_t n = static_cast<std::size_t>(g.IMAX);
    if (__builtin_mul_overflow(n, static_cast<std::size_t>(g.JMAX), &n) ||
        __builtin_mul_overflow(n, static_cast<std::size_t>(g.KMAX), &n)) {
        throw InputError("defrecklexyz: grid too large");
    }
    // All six grids must hold exactly n values, because sweep indexes the solved and physical
    // grids with the same position.
    for (std::span<float> s : {solved.u, solved.v, solved.w, physical.u, physical.v, physical.w}) {
        if (s.size() != n) {
            throw InputError("defrecklexyz: a grid holds " + std::to_string(s.size()) +
                             " values, " + std::to_string(n) + " expected");
        }
    }
    return n;
}

// Is the point's mean difference from its valid neighbours in the 5 x 5 window of its
// level greater than vtest (v tested first, then u)?
bool is_speckle(const Grid& g, const WindGrids& solved, std::int32_t i, std::int32_t j,
                std::int32_t k, float rho, float vtest) {
    const std::size_t c = g.at(i, j, k);
    const float uc = solved.u[c] / rho;
    const float vc = solved.v[c] / rho;
    std::int32_t count = 0;
    float sum_du = 0.0f, sum_dv = 0.0f;
    for (std::int32_t jj = std::max(j - 2, 1); jj <= std::min(j + 2, g.JMAX); ++jj) {
        for (std::int32_t ii = std::max(i - 2, 1); ii <= std::min(i + 2, g.IMAX); ++ii) {
            if (ii == i && jj == j) continue;
            const std::size_t p = g.at(ii, jj, k);
            // The comparison is negated, so a NaN u is skipped as well as a low one.
            if (!(solved.u[p] > kValidU)) continue;
            ++count;
            sum_du += solved.u[p] / rho - uc;
            sum_dv += solved.v[p] / rho - vc;
        }
    }
    // A point with no valid neighbour is never removed.
    if (count == 0) return false;
    const auto n = static_cast<float>(count);
    return std::fabs(sum_dv / n) > vtest || std::fabs(sum_du / n) > vtest;
}

// One sweep over the grid: marks the speckles in the physical grids, then wipes the
// solved winds wherever the physical u is missing.  Returns the number of points marked.
std::int32_t sweep(const Grid& g, const WindGrids& solved, const WindGrids& physical,
                   const std::vector<float>& rho, float vtest) {
    std::int32_t removed = 0;
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        const float r = rho[static_cast<std::size_t>(k - 1)];
        for (std::int32_t j = 1; j <= g.JMAX; ++j) {
            for (std::int32_t i = 1; i <= g.IMAX; ++i) {
                const std::size_t p = g.at(i, j, k);
                // Points already wiped hold kGridMissing and are not tested again, which is what
                // lets the repeated sweeps reach a count of 0.
                if (!(solved.u[p] > kValidU)) continue;
                if (!is_speckle(g, solved, i, j, k, r, vtest)) continue;
                ++removed;
                physical.u[p] = physical.v[p] = physical.w[p] = kGridMissing;
            }
        }
    }
    for (std::size_t p = 0; p < solved.u.size(); ++p) {
        // This wipes every point whose physical u is missing, including points never filled at
        // entry where the physical grid already held a missing value.
        if (physical.u[p] <= kGridMissing) solved.u[p] = solved.v[p] = solved.w[p] = kGridMissing;
    }
    return removed;
}

}  // namespace

void defrecklexyz(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, WindGrids solved,
                  WindGrids physical, float z0, float dz, std::ostream& out) {
    const Grid g{IMAX, JMAX, KMAX};
    checked_points(g, solved, physical);
    std::vector<float> rho(static_cast<std::size_t>(KMAX));
    for (std::int32_t k = 1; k <= KMAX; ++k) {
        rho[static_cast<std::size_t>(k - 1)] = analysis_files::level_density(z0, dz, k);
    }
    // There is no Nyquist velocity here; the line keeps its place in the progress output.
    fortran::list_print(out, "DEFRECKLEXYZ ENTERED,VNYQ = ", 0.0f);

    for (std::int32_t k = 1; k <= KMAX; ++k) {
        const float r = rho[static_cast<std::size_t>(k - 1)];
        for (std::int32_t j = 1; j <= JMAX; ++j) {
            for (std::int32_t i = 1; i <= IMAX; ++i) {
                const std::size_t p = g.at(i, j, k);
                // Points are filled above kGridMissing, while the tests use kValidU, so a u
                // between the two is copied but neither tested nor counted as a neighbour.
                if (!(solved.u[p] > kGridMissing)) continue;
                physical.u[p] = solved.u[p] / r;
                physical.v[p] = solved.v[p] / r;
                physical.w[p] = solved.w[p] / r;
            }
        }
    }

    for (const float vtest : {16.0f, 8.0f}) {
        fortran::list_print(out, "VTEST,IMAXB,JMAXB,KMAXB = ", vtest, IMAX, JMAX, KMAX);
        // nx starts at 1, so the first sweep always runs. The printed NX is the previous sweep's
        // count, so removals of 5 then 0 print 1 and 5.
        std::int32_t nx = 1;
        while (nx > 0) {
            fortran::list_print(out, "NX = ", nx);
            nx = sweep(g, solved, physical, rho, vtest);
        }
    }
}

}  // namespace eyewall::xyz_solver
