#include "analysis_files/storm/storm_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::storm_files {

namespace {

StormGrid grid_of_lines(const StormGridLines& g, float rotation) {
    return StormGrid{.IRMAX = g.IRMAX,
                     .ITMAX = g.ITMAX,
                     .KMAX = g.KMAX,
                     .dr = g.dr,
                     .dtheta = g.dtheta,
                     .dz = g.dz,
                     .rmin = g.rmin,
                     .azmin = g.azmin,
                     .z0 = g.z0,
                     .ROT = rotation};
}

}  // namespace

StormGrid grid_of_job(const ProfileJobFile& j) {
    return grid_of_lines(j, j.ROT);
}

StormGrid grid_of_job(const RingJobFile& j) {
    return grid_of_lines(j, 0.0f);
}

bool is_whole_circle(std::int32_t azimuths, double step) {
    constexpr double kCircle = 360.0;
    // A step written with two decimals may be off by half a hundredth of a degree.
    constexpr double kStepRounding = 0.005;
    const double covered = static_cast<double>(azimuths) * step;
    // The tolerance grows with the count because each step's rounding adds up. 7 steps of 51.43
    // cover 360.01, within 0.035, so they count as whole; 24 steps of 15.10 cover 362.4 and do
    // not.
    const double tolerance = kStepRounding * std::abs(static_cast<double>(azimuths)) + 1e-9;
    return std::abs(covered - kCircle) <= tolerance;
}

void check_whole_circle(const StormGridLines& j, std::string_view file) {
    if (is_whole_circle(j.ITMAX, j.dtheta)) return;
    const double covered = static_cast<double>(j.ITMAX) * j.dtheta;
    char text[160];
    std::snprintf(text, sizeof text,
                  ", line 7: %d azimuths (line 9) of %.2f degrees cover %.2f degrees, not "
                  "the whole circle of 360 that a ring grid must be",
                  static_cast<int>(j.ITMAX), j.dtheta, covered);
    throw InputError(std::string(file) + text);
}

namespace {

// Line 7 or 8 as the job files print it, "(4F8.2)" without the blanks before each value.
std::string two_decimals(double a, double b, double c) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
    return text;
}

// Values printed with two decimals stand for the same value when they differ by no more
// than the rounding, half a hundredth (and the single precision some are read in).
bool same_printed(double a, double b) {
    constexpr double kRounding = 0.005;
    // Besides the 0.005 of printing, a relative slack of 1e-6 of the larger magnitude (at least 1)
    // absorbs values read in single precision. So 2.50 and 2.504 agree; 2.50 and 2.00 do not.
    return std::abs(a - b) <= kRounding + 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

}  // namespace

void check_same_ring_grid(const StormGridLines& j, std::string_view file, const StormGridLines& o,
                          std::string_view other_file) {
    int line = 0;
    std::string mine, theirs;
    if (!same_printed(j.dr, o.dr) || !same_printed(j.dtheta, o.dtheta) ||
        !same_printed(j.dz, o.dz)) {
        line = 7;
        mine = two_decimals(j.dr, j.dtheta, j.dz);
        theirs = two_decimals(o.dr, o.dtheta, o.dz);
    } else if (!same_printed(j.rmin, o.rmin) || !same_printed(j.azmin, o.azmin) ||
               !same_printed(j.z0, o.z0)) {
        line = 8;
        mine = two_decimals(j.rmin, j.azmin, j.z0);
        theirs = two_decimals(o.rmin, o.azmin, o.z0);
    } else if (j.IRMAX != o.IRMAX || j.ITMAX != o.ITMAX || j.KMAX != o.KMAX) {
        line = 9;
        mine = std::to_string(j.IRMAX) + " " + std::to_string(j.ITMAX) + " " +
               std::to_string(j.KMAX);
        theirs = std::to_string(o.IRMAX) + " " + std::to_string(o.ITMAX) + " " +
                 std::to_string(o.KMAX);
    }
    if (line == 0) return;
    const std::string n = std::to_string(line);
    throw InputError(std::string(file) + ", line " + n + ": " + mine + " is not the grid of " +
                     std::string(other_file) + ", line " + n + ": " + theirs +
                     "; the sum files of the ring first pass are made on the grid of " +
                     std::string(other_file) + ": give both files one grid");
}

}  // namespace eyewall::storm_files
