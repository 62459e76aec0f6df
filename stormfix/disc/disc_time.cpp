/*
 * Converts a ray's clock fields to seconds of day, carries the midnight shift of successive ray
 * times from call to call through the previous time and flag stored in a DayChange, and turns
 * flight-level wind components into the direction the wind blows from and its speed.
 */
#include "stormfix/disc/disc_time.hpp"

#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::stormfix::disc {

namespace {

constexpr float kMidnightDrop = -80000.0f;  // a drop larger than this is a midnight
constexpr float kDay = 86400.0f;
constexpr std::int32_t kResetLimit = 49;
constexpr float kDegreesPerRadian = 57.295826f;  // the reader's own factor

}  // namespace

float timsec_disc(std::int32_t hour, std::int32_t minute, std::int32_t second,
                  std::int32_t hundredths) {
    // The terms are summed in single precision, so a time near the end of the day keeps only about
    // two decimal places of its hundredths.
    float t = static_cast<float>(hundredths) / 100.0f;
    t += static_cast<float>(second);
    t += 3600.0f * static_cast<float>(hour);
    t += 60.0f * static_cast<float>(minute);
    return t;
}

void DayChange::chktm1(float& time, std::ostream& out) {
    const float d = time - oldtimes_;
    // For example, a previous time of 86390 followed by 10 gives a drop of 86380, which is more
    // than 80000, so the shift starts and the time becomes 86410.
    if (d < -kDay && ichngcounter_ <= kResetLimit) {
        ichngtm_ = 0;
        ichngcounter_ = 0;
        fortran::list_print(out, "RESETTING ICHNGTM,ICHNGCOUNTER");
    } else if (d < kMidnightDrop) {
        ichngtm_ = 1;
    }
    if (ichngtm_ == 1) {
        time += kDay;
        ++ichngcounter_;
    }
    oldtimes_ = time;
}

float wdir1(float u, float v) {
    if (u == 0.0f && v == 0.0f) return 0.0f;
    // Negating both components turns the direction the wind blows towards into the direction it
    // blows from.
    float d = std::atan2(-u, -v) * kDegreesPerRadian;
    if (d < 0.0f) d += 360.0f;
    return d;
}

float speed1(float u, float v) {
    if (u == 0.0f && v == 0.0f) return 0.0f;
    return std::sqrt(u * u + v * v);
}

}  // namespace eyewall::stormfix::disc
