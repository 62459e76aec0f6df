// The few unit conversions the IRIS reader needs: binary angles, the calendar day number,
// the Nyquist velocity and wind components.  Kept private to the reader (namespace
// iris_units) so that they cannot collide with the suite-wide helpers of the same meaning.
#pragma once

#include <cmath>
#include <cstdint>

namespace eyewall::radar_input::iris_units {

// BAM16: one count is 180/32768 degrees; single precision as the reader computes it.
inline float bam16_deg(std::int16_t code) {
    return (-180.0f * static_cast<float>(code)) / -32768.0f;
}

// BAM32: one count is 180/2^31 degrees.
inline float bam32_deg(std::int32_t code) {
    return (-180.0f * static_cast<float>(code)) / -2147483648.0f;
}

// Days since 31 December 1969 (1 January 1970 is day 1), for the Gregorian calendar.
inline std::int32_t day_number(int year, int month, int day) {
    // Days from civil (proleptic Gregorian), exact integer arithmetic.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int days_since_epoch = era * 146097 + doe - 719468;
    return days_since_epoch + 1;
}

// Nyquist velocity of a (multi-)PRF processor, m/s.
inline float nyquist_velocity(int prf_mode, std::int32_t prf, float wavelength_m) {
    float v = 0.25f * wavelength_m * static_cast<float>(prf);
    switch (prf_mode) {
        case 1:
            return v * 2.0f;
        case 2:
            return v * 3.0f;
        case 3:
            return v * 4.0f;
        default:
            return v;
    }
}

// Wind direction (from, degrees) and speed to east and north components; a direction
// outside 0..360 gives the missing value in both.
inline void wind_components(float direction, float speed, float missing, float& u, float& v) {
    if (direction < 0.0f || direction > 360.0f) {
        u = missing;
        v = missing;
        return;
    }
    const float a = -(direction + 90.0f) * 0.0174533f;
    u = speed * std::cos(a);
    v = speed * std::sin(a);
}

}  // namespace eyewall::radar_input::iris_units
