#include "analysis_files/storm/storm_grid.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::storm_files {

StormGrid grid_of_job(const ProfileJobFile& j) {
    return StormGrid{j.IRMAX, j.ITMAX, j.KMAX, j.dr, j.dtheta, j.dz, j.rmin, j.azmin, j.z0, j.ROT};
}

StormGrid grid_of_job(const RingJobFile& j) {
    return StormGrid{j.IRMAX, j.ITMAX, j.KMAX, j.dr, j.dtheta, j.dz, j.rmin, j.azmin, j.z0, 0.0f};
}

bool is_whole_circle(std::int32_t azimuths, double step) {
    constexpr double kCircle = 360.0;
    // A step written with two decimals may be off by half a hundredth of a degree.
    constexpr double kStepRounding = 0.005;
    const double covered = static_cast<double>(azimuths) * step;
    const double tolerance = kStepRounding * std::abs(static_cast<double>(azimuths)) + 1e-9;
    return std::abs(covered - kCircle) <= tolerance;
}

void check_whole_circle(const RingJobFile& j, std::string_view file) {
    if (is_whole_circle(j.ITMAX, j.dtheta)) return;
    const double covered = static_cast<double>(j.ITMAX) * j.dtheta;
    char text[160];
    std::snprintf(text, sizeof text,
                  ", line 7: %d azimuths (line 9) of %.2f degrees cover %.2f degrees, not "
                  "the whole circle of 360 that a ring grid must be",
                  static_cast<int>(j.ITMAX), j.dtheta, covered);
    throw InputError(std::string(file) + text);
}

}  // namespace eyewall::storm_files
