/*
 * Screens one ray by its place and time, and by its heading against its track.
 */
#include "first_pass/xyz/ray_screen.hpp"

#include <cmath>

namespace eyewall::first_pass::xyz {

bool out_of_reach(const RayPlace& r, float olat, float olon) {
    return !(r.altitude >= 1000.0f && r.altitude <= 15000.0f) ||
           !(std::fabs(r.latitude - olat) <= 10.0f) || !(std::fabs(r.longitude - olon) <= 10.0f) ||
           !std::isfinite(r.time);
}

bool heading_unusable(float heading, float track) {
    // Double fmod maps any heading into 0..360, e.g. -90 gives 270, before it is compared with the
    // track.
    const float h = std::fmod(std::fmod(heading, 360.0f) + 360.0f, 360.0f);
    return !(std::fabs(heading) >= 0.1f) || !(std::fabs(wrap180(h - track)) >= 0.1f);
}

}  // namespace eyewall::first_pass::xyz
