#include "radar_input/anglecor.hpp"

#include <algorithm>
#include <cmath>

namespace eyewall::radar_input {

namespace {

// Degrees to radians, single precision as the angle routines have always used it.
constexpr float kRad = 0.01745329f;

// asin of a value that rounding may have pushed just outside [-1, 1].
float safe_asin(float s) {
    return std::asin(std::clamp(s, -1.0f, 1.0f));
}

}  // namespace

void anglecor(float& pitch, float& drift, float& roll, float& rotation, float& tilt,
              std::int32_t antenna, const AngleCorrections& corrections) {
    // 1. The fixed corrections.
    pitch = pitch + corrections.pitch;
    drift = drift + corrections.drift;
    roll = roll + corrections.roll;
    rotation = std::fmod(rotation + corrections.rotation + 360.0f, 360.0f);
    tilt = tilt + corrections.tilt;

    const float p = pitch * kRad;
    const float d = drift * kRad;
    const float r = roll * kRad;
    const float sin_p = std::sin(p);
    const float cos_p = std::cos(p);
    const float sin_d = std::sin(d);
    const float cos_d = std::cos(d);
    const float sin_t = std::sin(tilt * kRad);
    const float cos_t = std::cos(tilt * kRad);

    if (antenna == kTailAntenna) {
        // 2. Tail antenna: the beam's unit vector in track-relative axes (x to the right
        // of the track, y along it, z up); the roll turns the rotation directly.
        const float theta_r = std::fmod(rotation + roll + 360.0f, 360.0f) * kRad;
        const float sin_r = std::sin(theta_r);
        const float cos_r = std::cos(theta_r);
        const float x = cos_t * cos_d * sin_r - (sin_t * cos_p - cos_t * sin_p * cos_r) * sin_d;
        const float y =
            sin_t * cos_p * cos_d - cos_t * cos_r * sin_p * cos_d + cos_t * sin_r * sin_d;
        const float z = sin_t * sin_p + cos_t * cos_p * cos_r;
        tilt = safe_asin(y) / kRad;
        rotation = std::atan2(x, z) / kRad;
        if (rotation < 0.0f) rotation = rotation + 360.0f;
        return;
    }

    // 3. Lower-fuselage antenna.
    const float sin_th = std::sin(rotation * kRad);
    const float cos_th = std::cos(rotation * kRad);
    const float sin_ro = std::sin(r);
    const float cos_ro = std::cos(r);
    tilt = -safe_asin(sin_ro * cos_t * sin_th * cos_p - cos_t * cos_th * sin_p -
                      sin_t * cos_ro * cos_p) /
           kRad;
    const float big_x = cos_p * cos_t * cos_th * cos_d +
                        (sin_ro * sin_p * cos_d + cos_ro * sin_d) * cos_t * sin_th -
                        (cos_ro * sin_p * cos_d - sin_ro * sin_d) * sin_t;
    const float big_y = -sin_d * cos_p * cos_t * cos_th +
                        (cos_ro * cos_d - sin_d * sin_ro * sin_p) * cos_t * sin_th +
                        (sin_d * cos_ro * sin_p + sin_ro * cos_d) * sin_t;
    rotation = std::fmod(std::atan2(big_y, big_x) / kRad + 360.0f, 360.0f);
}

}  // namespace eyewall::radar_input
