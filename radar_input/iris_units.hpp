// The unit conversions the IRIS reader uses, taken from the subsystem's binary-angle,
// calendar and wind helpers under the short names the reader's code reads best with.
#pragma once

#include <cstdint>

#include "radar_input/angles.hpp"
#include "radar_input/calendar.hpp"
#include "radar_input/wind_conversions.hpp"

namespace eyewall::radar_input::iris_units {

inline float bam16_deg(std::int16_t code) {
    return bam16_to_deg(code);
}
inline float bam32_deg(std::int32_t code) {
    return bam32_to_deg(code);
}

// Days since 31 December 1969 (1 January 1970 is day 1).
inline std::int32_t day_number(int year, int month, int day) {
    return cal_to_mjd(year, month, day);
}

inline float nyquist_velocity(int prf_mode, std::int32_t prf, float wavelength_m) {
    return get_nyq_vel(static_cast<std::int16_t>(prf_mode), prf, wavelength_m);
}

// Wind direction (from, degrees) and speed to east and north components; a direction
// outside 0..360 gives the missing value in both.
inline void wind_components(float direction, float speed, float missing, float& u, float& v) {
    const WindComponents c = wdir2uv(direction, speed, missing);
    u = c.u;
    v = c.v;
}

}  // namespace eyewall::radar_input::iris_units
