// Nyquist velocity of the signal processor and conversions between wind direction and
// speed and wind components.  Directions are compass bearings of where the wind blows
// from, degrees; u is the east and v the north component, m/s.  Single precision.
#pragma once

#include <cstdint>

namespace eyewall::radar_input {

// 0.25 * wavelength (m) * PRF (Hz), times 1, 2, 3 or 4 for the PRF modes 0 (single PRF),
// 1 (2:3), 2 (3:4) and 3 (4:5); any other mode counts as single PRF.
float get_nyq_vel(std::int16_t prf_mode, std::int32_t prf, float wavelength);

struct WindComponents {
    float u = 0.0f;
    float v = 0.0f;
    std::int32_t flag = 0;  // 0, or -1 for a direction outside 0 .. 360
};

// u = -speed sin(direction), v = -speed cos(direction), computed as speed cos a and
// speed sin a with a = -(direction + 90) * 0.0174533.  A direction below 0 or above 360
// gives flag -1 and `missing` in both components.  The speed is not tested.
WindComponents wdir2uv(float direction, float speed, float missing);

struct WindDirection {
    float direction = 0.0f;  // degrees
    float speed = 0.0f;      // m/s
};

// Direction (360 - (atan2(v, u) * 57.29578 + 90)) modulo 360, with the sign of the
// dividend, and speed sqrt(u^2 + v^2), when u is greater than `missing`; otherwise both
// are `missing`.  Only u is tested.
WindDirection uv2wd(float u, float v, float missing);

}  // namespace eyewall::radar_input
