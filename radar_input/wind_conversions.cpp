/*
 * Computes the Nyquist velocity from wavelength, PRF and PRF mode, and converts between compass
 * direction with speed and u, v components. Everything is single precision with fixed degree
 * constants.
 */
#include "radar_input/wind_conversions.hpp"

#include <cmath>

namespace eyewall::radar_input {

float get_nyq_vel(std::int16_t prf_mode, std::int32_t prf, float wavelength) {
    // For example, 0.25 * 0.032 m * 3000 Hz = 24 m/s before the mode factor.
    float v = 0.25f * wavelength * static_cast<float>(prf);
    switch (prf_mode) {
        case 1:
            v *= 2.0f;
            break;
        case 2:
            v *= 3.0f;
            break;
        case 3:
            v *= 4.0f;
            break;
        default:
            break;
    }
    return v;
}

WindComponents wdir2uv(float direction, float speed, float missing) {
    WindComponents out;
    // A NaN direction is as unusable as one outside the compass.
    if (!(direction >= 0.0f && direction <= 360.0f)) {
        out.flag = -1;
        out.u = missing;
        out.v = missing;
        return out;
    }
    // For direction 90, a is -180 degrees, so u = -speed and v = 0.
    const float a = -(direction + 90.0f) * 0.0174533f;
    out.u = speed * std::cos(a);
    out.v = speed * std::sin(a);
    return out;
}

WindDirection uv2wd(float u, float v, float missing) {
    WindDirection out;
    // A NaN u also fails this test and gives the missing value.
    if (!(u > missing)) {
        out.direction = missing;
        out.speed = missing;
        return out;
    }
    // Before fmod the value lies in 90..450, so the result falls in 0..360.
    out.direction = std::fmod(360.0f - (std::atan2(v, u) * 57.29578f + 90.0f), 360.0f);
    out.speed = std::sqrt(u * u + v * v);
    return out;
}

}  // namespace eyewall::radar_input
