// Calendar helpers of the IRIS reader: the astronomical Julian date of a date and time,
// and a day number counted from 31 December 1969 (1 January 1970 is day 1, 23 August 2009
// day 14480).  Although the routine names say so, the day number is not a modified Julian
// date.
#pragma once

#include <cstdint>

namespace eyewall::radar_input {

// Julian date of a date (four-digit year) and time of day, in single precision.  The
// Gregorian correction applies to dates after 14 October 1582.
float true_julday(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                  std::int32_t minute, float second);

// Day number of a date: the Julian date at 0 h minus that of 1 January 1970, plus 1,
// truncated.  Exact for whole days: the single-precision Julian dates of whole days are
// multiples of 0.5 near 2.44 million.
std::int32_t cal_to_mjd(std::int32_t year, std::int32_t month, std::int32_t day);

struct CalendarDate {
    std::int32_t year = 1970;
    std::int32_t month = 1;
    std::int32_t day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// Calendar date of a day number, the exact inverse of cal_to_mjd (worked in double
// precision: the intermediate values need more than 32 bits).
CalendarDate mjd_to_cal(std::int32_t day_number);

}  // namespace eyewall::radar_input
