/*
 * Checks the calendar helpers against fixed dates. julian_date gives a day number, and secs1970
 * turns a date plus seconds into seconds since 1970. findidays reads a flight id (year, month and
 * day digits, then an aircraft letter) into a day count and an aircraft number, echoes the date it
 * read, and refuses malformed ids with InputError.
 */
#include "first_pass/common/date_time.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::first_pass {
namespace {

// 2000 is a leap year, so 29 February (2451604) and 1 March (2451605) are one day apart; 1900 is
// not, and 1970-01-01 (2440588) is the day secs1970 counts from.
TEST(JulianDate, GivesTheDayNumber) {
    const struct {
        std::int32_t y, m, d, expected;
    } cases[] = {
        {1970, 1, 1, 2440588},  {2000, 1, 1, 2451545}, {2003, 6, 11, 2452802},
        {2000, 2, 29, 2451604}, {2000, 3, 1, 2451605}, {1900, 3, 1, 2415080},
    };
    for (const auto& c : cases) EXPECT_EQ(julian_date(c.y, c.m, c.d), c.expected) << c.y;
}

// Seconds follow from day numbers: 2003-06-11 is 2452802 - 2440588 = 12214 days on, and 12214 *
// 86400 = 1055289600.
TEST(Secs1970, CountsSecondsSince1970) {
    const struct {
        std::int32_t y, m, d;
        double seconds, expected;
    } cases[] = {
        {1970, 1, 1, 0.0, 0.0},
        {2003, 6, 11, 0.0, 1055289600.0},
        {2003, 6, 11, 3723.5, 1055293323.5},
        {2003, 6, 10, 86400.0 + 60.0, 1055289660.0},  // beyond one day carries over
    };
    for (const auto& c : cases) EXPECT_EQ(secs1970(c.y, c.m, c.d, c.seconds), c.expected);
}

// Day counts follow the calendar: 021231 and 030101 are one apart, as are 030610 and 030611. A
// lower-case letter gives the same aircraft as its capital, and N gives 0.
TEST(Findidays, DecodesTheFlightId) {
    const struct {
        const char* id;
        std::int32_t idays, aircraft;
    } cases[] = {
        {"030611I1", 37783, 43}, {"030610N1", 37782, 0},  {"021231H1", 37621, 42},
        {"030101h2", 37622, 42}, {"030611i1", 37783, 43},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        const FlightDays f = findidays(c.id, out);
        EXPECT_EQ(f.idays, c.idays) << c.id;
        EXPECT_EQ(f.aircraft, c.aircraft) << c.id;
    }
    std::ostringstream out;
    EXPECT_EQ(findidays("040301H1", out).idays - findidays("040228H1", out).idays, 2);
    EXPECT_EQ(findidays("050301H1", out).idays - findidays("050228H1", out).idays, 1);
    // 69 is 2069, 70 is 1970: 99 years with 25 leap days apart.
    EXPECT_EQ(findidays("690101H1", out).idays - findidays("700101H1", out).idays, 99 * 365 + 25);
}

// The echo holds the two-digit year as read, 3 rather than 2003.
TEST(Findidays, PrintsTheDateItRead) {
    std::ostringstream out;
    findidays("030611I1", out);
    const std::string text = out.str();
    EXPECT_NE(text.find("IYEAR,MONTH,IDAY = "), std::string::npos);
    std::istringstream values(text.substr(text.find('=') + 1));
    int y = 0, m = 0, d = 0;
    values >> y >> m >> d;
    EXPECT_EQ(y, 3);
    EXPECT_EQ(m, 6);
    EXPECT_EQ(d, 11);
}

// A leading blank reads like a 0 digit, while letters, a dash or month 13 in the date part throw.
TEST(Findidays, BlanksReadAsNothingAndBadIdsAreRefused) {
    std::ostringstream out;
    EXPECT_EQ(findidays(" 30611I1", out).idays, findidays("030611I1", out).idays);
    EXPECT_EQ(findidays("030611", out).aircraft, 0);  // short id: blank letter
    for (const char* bad : {"AL0611I1", "03-611I1", "031311I1"}) {
        EXPECT_THROW(findidays(bad, out), InputError) << bad;
    }
}

}  // namespace
}  // namespace eyewall::first_pass
