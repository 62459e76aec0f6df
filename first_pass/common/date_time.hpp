// Date and time helpers of the sweep reader: a day number of a calendar date, seconds since
// 1970 for the real-time file, and the day count and aircraft number of a flight id.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace eyewall::first_pass {

// Day number of a date (four-digit year) by the formula of Fliegel and Van Flandern with
// integer divisions truncating toward zero; 1 January 1970 gives 2440588.
std::int32_t julian_date(std::int32_t year, std::int32_t month, std::int32_t day);

// Seconds since 1970-01-01 00:00 of a date and a time of day (s).  The seconds are added
// as given, so a value beyond 86400 carries into the next day.
double secs1970(std::int32_t year, std::int32_t month, std::int32_t day, double seconds_of_day);

struct FlightDays {
    std::int32_t idays = 0;     // day count, day 1 = 1 January 1900 (1900 counted as leap)
    std::int32_t aircraft = 0;  // 42 for H, 43 for I, 0 for any other letter
};

// Decodes a flight id "yymmddLn" (two-digit year, month, day, aircraft letter): prints
// "IYEAR,MONTH,IDAY = " with the three numbers on `out` and returns the day count and
// aircraft number.  A year of 69 or less is 20yy.  Only differences of day counts are
// meaningful.  Throws InputError when one of the first six characters is neither a digit
// nor a blank, or the month is above 12.
FlightDays findidays(std::string_view flight_id, std::ostream& out);

// Timing loop: five passes setting element j of a 10,000,000-element array to j / (j - 1).
// Returns the last element so the work is not optimised away.
float testtiming();

}  // namespace eyewall::first_pass
