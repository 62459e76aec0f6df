/*
 * Holds helpers for a storm-centred run. They turn an angle limit into its sine, reject grid
 * spacings that are not positive, and print the summation's start-up echo and the sums at one grid
 * point.
 */
#include "first_pass/common/storm_run.hpp"

#include <cmath>

#include "analysis_files/grid_limits.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass {

using fortran::list_print;

float sine_of_limit(float degrees) {
    // 0.01745328 is degrees to radians. Limits of 90 or more give exactly 1, and 30 gives about
    // 0.5.
    return degrees >= 90.0f ? 1.0f : std::sin(degrees * 0.01745328f);
}

void check_storm_spacings(float dr, float dtheta, float dz, const char* file) {
    if (!analysis_files::grid_spacings_positive(dr, dtheta, dz)) {
        throw InputError(std::string(file) + ", line 7: the grid spacings must be greater than 0");
    }
}

// With no reach, only the MDIM line, the two "entered" lines and the accuracies are printed.
void print_abcd_start(const StormRunSettings& s, const StormReachEcho* reach, std::ostream& out) {
    const storm_files::StormGrid& g = s.grid;
    if (reach != nullptr) list_print(out, "IMAXB,JMAXB,KMAXB = ", g.IRMAX, g.ITMAX, g.KMAX);
    list_print(out, "MDIM = IMAXB*JMAXB*KMAXB = ", g.IRMAX * g.ITMAX * g.KMAX);
    list_print(out, "entered abcd");
    if (reach != nullptr) {
        list_print(out, "IMAXB,JMAXB,KMAXB,SXB,SYB,SZB,ROTB");
        list_print(out, g.IRMAX, g.ITMAX, g.KMAX, g.radius_step(), g.azimuth_step(),
                   g.level_step(), g.ROT);
    }
    list_print(out, "Entered ABCD");
    if (reach != nullptr) {
        list_print(out, "EHMAX,EZMAX,RXMAX,RYMAX,RZMAX");
        // The e-folds printed are the radial one (EHMAX) and the vertical one (EZMAX); the
        // azimuthal e-fold is not printed.
        list_print(out, reach->efolds[0], reach->efolds[2], reach->radii[0], reach->radii[1],
                   reach->radii[2]);
    }
    list_print(out, "XACC = ", s.XACC);
    list_print(out, "YACC = ", s.YACC);
    list_print(out, "ZACC = ", s.ZACC);
}

void print_sum_point(const analysis_files::SumGrids& sums, const std::vector<float>& weights,
                     std::int32_t half, std::ostream& out) {
    // This picks the grid point (1, 1, 1) of the given half. weights must be indexed the same way
    // as the sums.
    const std::size_t n = sums.index(1, 1, 1, half);
    list_print(out, "SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE = ", sums.SUM1[n], sums.SUM2[n], sums.SUM3[n],
               sums.SUMDBZ[n], weights[n]);
}

}  // namespace eyewall::first_pass
