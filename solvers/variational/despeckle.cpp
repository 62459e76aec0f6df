/*
 * Removes the points that the caller's speckle test flags from a solved wind field, working in
 * place. despeckle first checks the grid and builds a density table with one entry per level. It
 * then fills the physical grids with the solved winds divided by each level's density, and runs
 * two passes of sweeps. Each sweep marks the flagged points as missing in the physical grids and
 * copies those holes back into the solved grids. Both sets of spans are written by both stages, so
 * the conversion has to finish before the first sweep.
 */
#include "solvers/variational/despeckle.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "analysis_files/wind_planes.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::variational {

namespace {

using analysis_files::kGridMissing;

// A solved u must exceed this before a point is offered to the speckle test; the conversion to
// physical winds only needs u above kGridMissing.
constexpr float kValidU = kSpeckleValidAbove;

using Grid = SpeckleGrid;

// Throws InputError, prefixed with the routine name, for an empty grid, too many levels, a point
// count that overflows size_t, or any of the six spans not holding exactly IMAX*JMAX*KMAX values.
// For example, a 3 x 2 x 4 grid needs 24 values in each span.
std::size_t checked_points(const char* routine, const Grid& g, const WindGrids& solved,
                           const WindGrids& physical) {
    const std::string who = routine;
    if (g.IMAX < 1 || g.JMAX < 1 || g.KMAX < 1) {
        throw InputError(who + ": grid " + std::to_string(g.IMAX) + " x " + std::to_string(g.JMAX) +
                         " x " + std::to_string(g.KMAX) + " has no points");
    }
    if (g.KMAX > kDespeckleLevelLimit) {
        throw InputError(who + ": " + std::to_string(g.KMAX) + " levels exceed the limit of " +
                         std::to_string(kDespeckleLevelLimit));
    }
    std::size_t n = static_cast<std::size_t>(g.IMAX);
    if (__builtin_mul_overflow(n, static_cast<std::size_t>(g.JMAX), &n) ||
        __builtin_mul_overflow(n, static_cast<std::size_t>(g.KMAX), &n)) {
        throw InputError(who + ": grid too large");
    }
    for (std::span<float> s : {solved.u, solved.v, solved.w, physical.u, physical.v, physical.w}) {
        if (s.size() != n) {
            throw InputError(who + ": a grid holds " + std::to_string(s.size()) + " values, " +
                             std::to_string(n) + " expected");
        }
    }
    return n;
}

// One sweep over the grid: marks the speckles in the physical grids, then wipes the
// solved winds wherever the physical u is missing.  Returns the number of points marked.
std::int32_t sweep(const Grid& g, const WindGrids& solved, const WindGrids& physical,
                   const std::vector<float>& rho, float vtest, const SpeckleTest& speckle) {
    std::int32_t removed = 0;
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        for (std::int32_t j = 1; j <= g.JMAX; ++j) {
            for (std::int32_t i = 1; i <= g.IMAX; ++i) {
                const std::size_t p = g.at(i, j, k);
                // Only valid points are tested. The test reads `solved`, which this loop never
                // writes, so every decision sees the field as it was when the sweep began.
                if (!(solved.u[p] > kValidU)) continue;
                if (!speckle(g, solved, rho, i, j, k, vtest)) continue;
                ++removed;
                physical.u[p] = physical.v[p] = physical.w[p] = kGridMissing;
            }
        }
    }
    // Runs over every point, not just the ones marked above, so a physical u left missing from
    // before also wipes its solved wind.
    for (std::size_t p = 0; p < solved.u.size(); ++p) {
        if (physical.u[p] <= kGridMissing) solved.u[p] = solved.v[p] = solved.w[p] = kGridMissing;
    }
    return removed;
}

}  // namespace

void despeckle(const char* routine, const SpeckleGrid& g, WindGrids solved, WindGrids physical,
               float z0, float dz, const SpeckleTest& speckle, bool pass_lines, std::ostream& out) {
    checked_points(routine, g, solved, physical);
    // Sized KMAX and indexed by k - 1; it converts implicitly to the span<const float> that
    // SpeckleTest takes.
    std::vector<float> rho(static_cast<std::size_t>(g.KMAX));
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        rho[static_cast<std::size_t>(k - 1)] = analysis_files::level_density(z0, dz, k);
    }
    // There is no Nyquist velocity here; the line keeps its place in the progress output.
    fortran::list_print(out, "DEFRECKLEXYZ ENTERED,VNYQ = ", 0.0f);

    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        const float r = rho[static_cast<std::size_t>(k - 1)];
        for (std::int32_t j = 1; j <= g.JMAX; ++j) {
            for (std::int32_t i = 1; i <= g.IMAX; ++i) {
                const std::size_t p = g.at(i, j, k);
                // Points whose solved u is missing keep whatever the caller passed in the physical
                // grids, and the wipe after each sweep reads those values too.
                if (!(solved.u[p] > kGridMissing)) continue;
                physical.u[p] = solved.u[p] / r;
                physical.v[p] = solved.v[p] / r;
                physical.w[p] = solved.w[p] / r;
            }
        }
    }

    for (const float vtest : {16.0f, 8.0f}) {
        if (pass_lines)
            fortran::list_print(out, "VTEST,IMAXB,JMAXB,KMAXB = ", vtest, g.IMAX, g.JMAX, g.KMAX);
        // Starting at 1 forces at least one sweep per pass. The printed NX is the previous sweep's
        // count: sweeps removing 5 and then 0 print "NX = 1" and then "NX = 5".
        std::int32_t nx = 1;
        while (nx > 0) {
            if (pass_lines) fortran::list_print(out, "NX = ", nx);
            nx = sweep(g, solved, physical, rho, vtest, speckle);
        }
    }
}

}  // namespace eyewall::variational
