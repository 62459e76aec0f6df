/*
 * Decides for each ray, from the tilt sign or the sweep number and the phase, whether the ray is
 * skipped, opens the first sweep, is stored or closes the sweep.
 */
#include "first_pass/common/sweep_detection.hpp"

namespace eyewall::first_pass {

Boundary SweepDetection::next(float angle1, std::int32_t isweep, std::int32_t antenna_type,
                              int stored, int max_rays) {
    float sign = 1.0f;
    if (angle1 != 0.0f) {
        // Example: previous tilt 2.0 and angle1 -1.5 give -3, so the tilt changed sign.
        sign = angle1 * previous_tilt;
        previous_tilt = angle1;
    }
    if (antenna_type != kAntennaFrench) sign = isweep == sweep_number ? 1.0f : -1.0f;

    switch (phase) {
        case Phase::first_ray:
            sweep_number = isweep;
            phase = Phase::waiting;
            return Boundary::pass_over;
        case Phase::waiting:
            // Only a negative sign ends waiting, so the sweep in progress at the start is skipped.
            if (!(sign < 0.0f)) return Boundary::pass_over;
            phase = Phase::storing;
            sweep_number = isweep;
            return Boundary::first_sweep;
        case Phase::storing:
            break;
    }
    if (sign < 0.0f || stored >= max_rays) {
        sweep_number = isweep;
        return Boundary::close;
    }
    return Boundary::store;
}

}  // namespace eyewall::first_pass
