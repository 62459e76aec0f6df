#include "analysis_files/storm/storm_grid.hpp"

namespace eyewall::storm_files {

StormGrid grid_of_job(const ProfileJobFile& j) {
    return StormGrid{j.IRMAX, j.ITMAX, j.KMAX, j.dr, j.dtheta, j.dz, j.rmin, j.azmin, j.z0, j.ROT};
}

StormGrid grid_of_job(const RingJobFile& j) {
    return StormGrid{j.IRMAX, j.ITMAX, j.KMAX, j.dr, j.dtheta, j.dz, j.rmin, j.azmin, j.z0, 0.0f};
}

}  // namespace eyewall::storm_files
