/*
 * Converts calendar dates to Julian dates and to a day count in which 1 January 1970 is day 1, and
 * back again. cal_to_mjd and mjd_to_cal both take their epoch from true_julday(1970, 1, 1), so the
 * two directions always share it. The forward path works in single precision and the inverse in
 * double.
 */
#include "radar_input/calendar.hpp"

#include <cmath>

namespace eyewall::radar_input {

namespace {

// Truncation toward zero of a value known to fit (dates of the radar era).
std::int32_t trunc32(double v) {
    return static_cast<std::int32_t>(std::trunc(v));
}

}  // namespace

float true_julday(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                  std::int32_t minute, float second) {
    const float f = static_cast<float>(day) + static_cast<float>(hour) / 24.0f +
                    static_cast<float>(minute) / 1440.0f + second / 86400.0f;
    std::int32_t m = month;
    float y = static_cast<float>(year);
    // January and February count as months 13 and 14 of the year before, so any leap day falls at
    // the end of the counting year. For 15 January 1970 this gives m = 13 and y = 1969.
    if (month <= 2) {
        m = month + 12;
        y = static_cast<float>(year - 1);
    }
    std::int32_t b = 0;
    const bool gregorian =
        year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day > 14)));
    if (gregorian) {
        const std::int32_t a = trunc32(y / 100.0f);
        b = 2 - a + a / 4;
    }
    std::int32_t c = trunc32(365.25f * y);
    // For negative y, truncation toward zero would round up, and the 0.75 offset makes it give the
    // floor. For y = -1, -365.25 - 0.75 = -366.
    if (y < 0.0f) c = trunc32(365.25f * y - 0.75f);
    // The factor 30.6001 rather than 30.6 stops products that are whole in exact arithmetic, such
    // as 30.6 x 5 = 153, from truncating one too low.
    const std::int32_t d = trunc32(30.6001f * static_cast<float>(m + 1));
    return (static_cast<float>(c + b + d) + f) + 1720994.5f;
}

std::int32_t cal_to_mjd(std::int32_t year, std::int32_t month, std::int32_t day) {
    const float jd = true_julday(year, month, day, 0, 0, 0.0f);
    const float jd1970 = true_julday(1970, 1, 1, 0, 0, 0.0f);
    // 1 January 1970 gives 0 + 1 = 1.
    return trunc32(jd - jd1970 + 1.0f);
}

CalendarDate mjd_to_cal(std::int32_t day_number) {
    const double jd1970 = true_julday(1970, 1, 1, 0, 0, 0.0f);
    // The added 0.5 moves the start from midnight to noon, so z is a whole day. Day 1 gives j = 1
    // + 2440587.5 - 1 + 0.5 = 2440588.0.
    const double j = static_cast<double>(day_number) + jd1970 - 1.0 + 0.5;
    const double z = std::trunc(j);
    const double f = j - z;
    const double alpha = std::trunc((z - 1867216.25) / 36524.25);
    const double a = z + 1.0 + alpha - std::trunc(alpha / 4.0);
    const double b = a + 1524.0;
    const double c = std::trunc((b - 122.1) / 365.25);
    const double d = std::trunc(365.25 * c);
    const double e = std::trunc((b - d) / 30.6001);
    CalendarDate out;
    out.day = trunc32(b - d + f - std::trunc(30.6001 * e));
    // For e = 14 or 15, the month is January or February and belongs to the next counting year,
    // which the year test below accounts for.
    out.month = trunc32(e < 13.5 ? e - 1.0 : e - 13.0);
    out.year = trunc32(out.month > 2.5 ? c - 4716.0 : c - 4715.0);
    return out;
}

}  // namespace eyewall::radar_input
