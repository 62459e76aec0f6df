/*
 * Derives from the two-beam data mask how high the ring fit reaches, then reports or refuses the
 * outcome. fit_reach scans the grid once per column upward and once per level downward. The other
 * functions only read the resulting FitReach: one prints the left-out-levels line, one composes
 * the matching warning, and the refusals print a line and then throw a FatalStop that carries the
 * same text.
 */
#include "solvers/ring/fit_reach.hpp"

#include <algorithm>
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::ring_solver {

FitReach fit_reach(const storm_files::StormGrid& g, std::span<const std::int32_t> index4) {
    FitReach r;
    for (std::int32_t j = 1; j <= g.ITMAX; ++j)
        for (std::int32_t i = 1; i <= g.IRMAX; ++i)
            for (std::int32_t k = 1; k <= g.KMAX && index4[g.index(i, j, k)] > 0; ++k) {
                r.level1_data = true;
                r.KTMAX = std::max(r.KTMAX, k);
            }
    // Scanning down from KMAX, the first level that holds any positive mask value becomes
    // top_data; the break ends the radius loop and the top_data test ends the azimuth and level
    // loops.
    for (std::int32_t k = g.KMAX; k >= 1 && r.top_data == 0; --k)
        for (std::int32_t j = 1; j <= g.ITMAX && r.top_data == 0; ++j)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i)
                if (index4[g.index(i, j, k)] > 0) {
                    r.top_data = k;
                    break;
                }
    return r;
}

void print_levels_left_out(const FitReach& reach, std::ostream& out) {
    if (!reach.levels_left_out()) return;
    fortran::list_print(
        out,
        "LEVELS ABOVE KTMAX LEFT OUT OF THE FIT: KTMAX, TOP LEVEL WITH BOTH BEAMS = ", reach.KTMAX,
        reach.top_data);
}

std::string levels_left_out_warning(const FitReach& reach, const std::string& program) {
    const std::string K = std::to_string(reach.KTMAX);
    return program + ": warning: the radial velocities above level " + K +
           " are left out of the fit (KTMAX " + K +
           ", the top of the tallest column with data from both beams unbroken from level 1), "
           "though level " +
           std::to_string(reach.top_data) + " has data from both beams";
}

void refuse_no_level1_data(const FitReach& reach, std::ostream& out) {
    // Without any point of two-beam data the assembly refuses the empty mask in its words.
    if (reach.level1_data || reach.top_data == 0) return;
    const std::string line =
        "NO COLUMN HAS DATA FROM BOTH BEAMS AT LEVEL 1, WHERE THE FIT'S COLUMNS START; NOTHING "
        "TO SOLVE";
    fortran::list_print(out, line);
    throw FatalStop(line);
}

void refuse_empty_fit(std::int64_t passed, std::int32_t KTMAX, std::ostream& out) {
    if (passed > 0) return;
    const std::string line = "NO POINT AT OR BELOW KTMAX = " + std::to_string(KTMAX) +
                             " PASSES THE RADIAL-VELOCITY SCREEN; NOTHING TO SOLVE";
    fortran::list_print(out, line);
    throw FatalStop(line);
}

}  // namespace eyewall::ring_solver
