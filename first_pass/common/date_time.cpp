/*
 * Converts calendar dates into day numbers and seconds since 1970, and decodes a flight id into a
 * day count and an aircraft number. secs1970 is built on julian_date. findidays reads the id's
 * digit pairs through read_i2 and counts its days separately. testtiming is a standalone timing
 * loop.
 */
#include "first_pass/common/date_time.hpp"

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

std::int32_t julian_date(std::int32_t year, std::int32_t month, std::int32_t day) {
    // Because integer division truncates toward zero, a is -1 for January and February (for
    // example -13/12) and 0 otherwise (for example -11/12), which counts those two months with the
    // previous year.
    const std::int32_t a = (month - 14) / 12;
    return 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
           3 * ((year + 4900 + a) / 100) / 4 + day - 32075;
}

double secs1970(std::int32_t year, std::int32_t month, std::int32_t day, double seconds_of_day) {
    const double days = static_cast<double>(julian_date(year, month, day)) -
                        static_cast<double>(julian_date(1970, 1, 1));
    return days * 86400.0 + seconds_of_day;
}

namespace {

// One I2 field of the flight id: digits, blanks ignored (an all-blank field is 0).
std::int32_t read_i2(std::string_view id, std::size_t at, std::string_view whole) {
    std::int32_t v = 0;
    for (std::size_t n = at; n < at + 2; ++n) {
        const char c = n < id.size() ? id[n] : ' ';
        // Blanks are skipped, so " 5" reads as 5 and "  " reads as 0.
        if (c == ' ') continue;
        if (c < '0' || c > '9') {
            throw InputError("flight id \"" + std::string(whole) +
                             "\" does not begin with six digits (yymmdd)");
        }
        v = 10 * v + (c - '0');
    }
    return v;
}

}  // namespace

FlightDays findidays(std::string_view flight_id, std::ostream& out) {
    // The id is an 8-character text: a shorter one reads as blank-padded.
    std::int32_t year = read_i2(flight_id, 0, flight_id);
    const std::int32_t month = read_i2(flight_id, 2, flight_id);
    const std::int32_t day = read_i2(flight_id, 4, flight_id);
    const char letter = flight_id.size() > 6 ? flight_id[6] : ' ';
    fortran::list_print(out, "IYEAR,MONTH,IDAY = ", year, month, day);
    // Only a month above 12 is refused; a month or day of 0 passes.
    if (month > 12) {
        throw InputError("flight id \"" + std::string(flight_id) + "\" has month " +
                         std::to_string(month));
    }

    FlightDays r;
    if (letter == 'H' || letter == 'h') r.aircraft = 42;
    if (letter == 'I' || letter == 'i') r.aircraft = 43;

    // Years 00 to 69 become 100 to 169, counted from 1900.
    if (year <= 69) year += 100;
    // There are 1461 days per four years. For example, 1 January 2001 (year 101) gives 25 × 1461 +
    // 1 + 365 = 36891, plus 1 below because 101 is not a multiple of 4, for 36892.
    r.idays = (year / 4) * 1461 + day + (year % 4) * 365;
    std::int32_t february = 29;
    if (year % 4 != 0) {
        r.idays += 1;
        february = 28;
    }
    const std::array<std::int32_t, 11> lengths{31, february, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    // Only the months before the given one are added, so December's length is never needed.
    for (std::int32_t m = 1; m < month; ++m) r.idays += lengths[static_cast<std::size_t>(m - 1)];
    return r;
}

float testtiming() {
    constexpr std::size_t kSize = 10'000'000;
    std::vector<float> a(kSize + 1, 0.0f);
    for (int pass = 0; pass < 5; ++pass) {
        // The loop starts at 2 so that j - 1 is never 0; entries 0 and 1 stay 0.
        for (std::size_t j = 2; j <= kSize; ++j) {
            a[j] = static_cast<float>(j) / static_cast<float>(j - 1);
        }
    }
    return a[kSize];
}

}  // namespace eyewall::first_pass
