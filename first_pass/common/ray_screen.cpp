/*
 * Helpers for single-ray screening: angle wrapping, the track-versus-ground-track test, and a
 * counter for late rays.
 */
#include "first_pass/common/ray_screen.hpp"

#include <cmath>

namespace eyewall::first_pass {

float wrap180(float d) {
    // Infinite and NaN values are returned unchanged.
    if (!std::isfinite(d)) return d;
    // fmod keeps the sign of its argument: -370 gives -10, and 540 gives 180.
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

bool track_off(float track, float ground_speed_east, float ground_speed_north, float limit) {
    float ground_track = std::atan2(ground_speed_east, ground_speed_north) * 57.295826f;
    if (ground_track < 0.0f) ground_track += 360.0f;
    return wrap180(track - ground_track) > limit;
}

bool LateRays::skip(float time, float tend) {
    if (time > tend + 1000.0f) {
        // Up to 100 rays in a row are skipped. The 101st is accepted and starts the count over.
        if (count_ < 100) {
            ++count_;
            return true;
        }
        count_ = 0;
    } else if (time > tend) {
        count_ = 0;
    }
    return false;
}

}  // namespace eyewall::first_pass
