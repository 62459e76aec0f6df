// Calendar date and time lines of the text listings: the flight id's date (yymmdd in its
// first six characters) moved on by a clock time past 23 h, as a four-digit year and the
// single decimal digits of month, day, hour and minute.  The Cartesian solver's knot
// listings and the leg solver's profile texts build their names and time lines from it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/output_file.hpp"

namespace eyewall::variational {

struct FlightDate {
    std::int32_t year = 0;  // 2000 + yy
    std::int32_t month_tens = 0, month_units = 0;
    std::int32_t day_tens = 0, day_units = 0;
    std::int32_t hour_tens = 0, hour_units = 0;
    std::int32_t minute_tens = 0, minute_units = 0;
};

// Kinds of time line.
inline constexpr std::int32_t kBeginTime = 1;
inline constexpr std::int32_t kCompositeTime = 2;
inline constexpr std::int32_t kEndTime = 3;

// The date and time of a listing: prints "flight name is " and the flight id; reads yy,
// mm, dd from the flight id; hours past 23 are reduced by 24 once and the date moves on
// one day (29 February in years whose yy is divisible by 4, into the next year after 31
// December).  Minutes are split unchanged.
// A flight id whose first six characters are not a date yymmdd, or name a month outside
// 1..12 or a day the month does not have, throws InputError naming the flight id.
FlightDate gettimes(std::string_view flight_id, std::int32_t hours, std::int32_t minutes,
                    std::ostream& out);

// Throws the InputError of gettimes when the flight id does not start with a date.
void check_flight_id(std::string_view flight_id);

// The text of a time line of the given kind without its newline, for example
// "2003 06 11 2130 BEGIN TIME"; none for a kind other than 1, 2 or 3.
std::optional<std::string> time_line(std::int32_t kind, const FlightDate& date);

// Writes the time line of the given kind for the flight id and clock time as one line of
// the listing (nothing for a kind other than 1, 2 or 3, after the lines gettimes prints).
void writetime(std::int32_t kind, OutputFile& unit, std::string_view flight_id, std::int32_t hours,
               std::int32_t minutes, std::ostream& out);

}  // namespace eyewall::variational
