#include "first_pass/xyz/ray_screen.hpp"

#include <cmath>

namespace eyewall::first_pass::xyz {

float wrap180(float d) {
    if (!std::isfinite(d)) return d;
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

bool out_of_reach(const RayPlace& r, float olat, float olon) {
    return !(r.altitude >= 1000.0f && r.altitude <= 15000.0f) ||
           !(std::fabs(r.latitude - olat) <= 10.0f) || !(std::fabs(r.longitude - olon) <= 10.0f) ||
           !std::isfinite(r.time);
}

bool track_off(float track, float ground_speed_east, float ground_speed_north) {
    float ground_track = std::atan2(ground_speed_east, ground_speed_north) * 57.295826f;
    if (ground_track < 0.0f) ground_track += 360.0f;
    return wrap180(track - ground_track) > 2.0f;
}

bool heading_unusable(float heading, float track) {
    const float h = std::fmod(std::fmod(heading, 360.0f) + 360.0f, 360.0f);
    return !(std::fabs(heading) >= 0.1f) || !(std::fabs(wrap180(h - track)) >= 0.1f);
}

bool LateRays::skip(float time, float tend) {
    if (time > tend + 1000.0f) {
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

}  // namespace eyewall::first_pass::xyz
