#include "radar_input/calendar.hpp"

#include <gtest/gtest.h>

namespace eyewall::radar_input {
namespace {

struct DayCase {
    CalendarDate date;
    std::int32_t day_number;
};

// Day numbers from the reader's own worked values, plus leap-year and century edges.
constexpr DayCase kDays[] = {
    {{1970, 1, 1}, 1},       {{2009, 8, 23}, 14480},  {{2000, 3, 1}, 11018},
    {{2010, 12, 31}, 14975}, {{1972, 2, 29}, 790},    {{1972, 3, 1}, 791},
    {{2000, 2, 29}, 11017},  {{1999, 12, 31}, 10957}, {{2024, 1, 1}, 19724},
};

TEST(CalToMjd, GivesTheDayNumber) {
    for (const auto& c : kDays) {
        EXPECT_EQ(cal_to_mjd(c.date.year, c.date.month, c.date.day), c.day_number)
            << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

TEST(MjdToCal, IsTheInverseOfCalToMjd) {
    for (const auto& c : kDays) {
        EXPECT_EQ(mjd_to_cal(c.day_number), c.date) << c.day_number;
    }
    // Every day of 1970 .. 2040 comes back.
    for (std::int32_t n = 1; n <= 25568; n += 1) {
        const CalendarDate d = mjd_to_cal(n);
        ASSERT_EQ(cal_to_mjd(d.year, d.month, d.day), n) << n;
    }
}

TEST(TrueJulday, GivesTheAstronomicalJulianDate) {
    EXPECT_EQ(true_julday(1970, 1, 1, 0, 0, 0.0f), 2440587.5f);
    EXPECT_EQ(true_julday(2000, 1, 1, 12, 0, 0.0f), 2451545.0f);  // the J2000 epoch
    EXPECT_EQ(true_julday(2009, 8, 23, 18, 0, 0.0f), 2455067.25f);
    // Before the Gregorian reform no correction: 4 October 1582 is JD 2299159.5.
    EXPECT_EQ(true_julday(1582, 10, 4, 0, 0, 0.0f), 2299159.5f);
    EXPECT_EQ(true_julday(1582, 10, 15, 0, 0, 0.0f), 2299160.5f);
}

}  // namespace
}  // namespace eyewall::radar_input
