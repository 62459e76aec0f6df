// The sweep detection of the storm-centred sweep readers (leg and ring): whether a ray is
// passed over, begins the first sweep of the run, is stored, or closes the current sweep.
#pragma once

#include <cstdint>

namespace eyewall::first_pass {

// Antenna type of job-file line 25 whose sweeps end on a change of tilt sign.
inline constexpr std::int32_t kAntennaFrench = 1;

// Where the ray loop stands.
enum class Phase {
    first_ray,  // the job file was just read: the first ray only records its sweep number
    waiting,    // the rest of the sweep in progress at the start time is passed over
    storing,    // rays are stored until the sweep changes
};

enum class Boundary {
    pass_over,    // not used: read the next ray
    first_sweep,  // the first sweep of the run begins with this ray: store it
    store,        // store the ray in the current sweep
    close,        // the sweep is complete; this ray opens the next one
};

// The sweep detection: the sweep number of the current sweep, the tilt of the previous
// ray and the phase.
struct SweepDetection {
    Phase phase = Phase::storing;
    std::int32_t sweep_number = 0;
    float previous_tilt = 0.0f;

    // A ray of raw tilt `angle1` and sweep number `isweep`, with `stored` rays in the
    // sweep.  The sign test: angle1 times the previous tilt for a non-zero tilt (which
    // becomes the previous one), +1 for a zero tilt; antenna types other than the French
    // one replace it by +1 for the same sweep number and -1 for another.  A negative sign
    // begins the first sweep (when waiting) or closes the current one, as does a full
    // buffer (stored == max_rays).
    Boundary next(float angle1, std::int32_t isweep, std::int32_t antenna_type, int stored,
                  int max_rays);
};

}  // namespace eyewall::first_pass
