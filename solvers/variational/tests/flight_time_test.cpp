/*
 * Tests the flight-date helpers. gettimes takes a date from a flight id and combines it with an
 * hour and a minute. time_line renders a FlightDate as a BEGIN, COMPOSITE or END line. writetime
 * writes such a line to a listing file, and check_flight_id refuses ids whose date cannot exist. A
 * parameterised table checks the date carried into the BEGIN TIME line, including hours 24 and 25
 * rolling into the next day, month and year, and February in leap and common years. Other tests
 * check the digit fields, the kinds of line, and the InputError for impossible ids.
 */
#include "solvers/variational/flight_time.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::variational {
namespace {

using test_support::read_text;
using test_support::ScratchDir;

// One table row: in every row, the first six characters of flight_id show up as year, month and
// day in the expected line; for example, "030611H1" gives 2003 06 11.
struct DateCase {
    const char* what;
    const char* flight_id;
    std::int32_t hours, minutes;
    const char* line;  // the BEGIN TIME line
};
// Lets the test framework name each case by its what field.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.what;
}

class FlightDateTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(FlightDateTable, GivesTheDateOfTheTimeLine) {
    const DateCase c = GetParam();
    std::ostringstream out;
    const FlightDate d = gettimes(c.flight_id, c.hours, c.minutes, out);
    EXPECT_EQ(time_line(kBeginTime, d), std::string(c.line) + " BEGIN TIME");
    // gettimes also prints " flight name is " and then the id, each on its own line.
    EXPECT_EQ(out.str(), std::string(" flight name is \n") + c.flight_id + "\n");
}

// Hour 24 at 05 minutes on 14 September becomes 00:05 on the 15th; hour 24 on 31 December becomes
// 2008 01 01; hour 25 on 30 April becomes 01:00 on 1 May.
INSTANTIATE_TEST_SUITE_P(
    Table, FlightDateTable,
    ::testing::Values(DateCase{"Example", "030611H1", 21, 30, "2003 06 11 2130"},
                      DateCase{"Hour23", "100914H1", 23, 59, "2010 09 14 2359"},
                      DateCase{"Hour24", "100914H1", 24, 5, "2010 09 15 0005"},
                      DateCase{"April30Hour25", "100430I1", 25, 0, "2010 05 01 0100"},
                      DateCase{"December31Hour24", "071231H1", 24, 0, "2008 01 01 0000"},
                      DateCase{"February28LeapYear", "080228H1", 24, 10, "2008 02 29 0010"},
                      DateCase{"February28CommonYear", "070228H1", 24, 10, "2007 03 01 0010"},
                      DateCase{"February29LeapYear", "080229H1", 12, 0, "2008 02 29 1200"},
                      DateCase{"February29Hour24", "080229H1", 24, 0, "2008 03 01 0000"}));

TEST(FlightDate, DigitsOfTheDate) {
    std::ostringstream out;
    const FlightDate d = gettimes("100914H1", 9, 5, out);
    EXPECT_EQ(d.year, 2010);
    // Each two-digit field is split into tens and units: month 09 gives 0 and 9, day 14 gives 1
    // and 4, hour 9 gives 0 and 9, minute 5 gives 0 and 5.
    EXPECT_EQ((std::array{d.month_tens, d.month_units, d.day_tens, d.day_units, d.hour_tens,
                          d.hour_units, d.minute_tens, d.minute_units}),
              (std::array<std::int32_t, 8>{0, 9, 1, 4, 0, 9, 0, 5}));
}

TEST(FlightDate, KindsOfTimeLine) {
    // Fields in order: year, then the tens and units of month, day, hour and minute, which make
    // 2003 06 11 2130.
    const FlightDate d{2003, 0, 6, 1, 1, 2, 1, 3, 0};
    EXPECT_EQ(time_line(kCompositeTime, d), "2003 06 11 2130 COMPOSITE TIME");
    EXPECT_EQ(time_line(kEndTime, d), "2003 06 11 2130 END TIME");
    // Kinds outside 1..3 give no line; 0 and 4 are checked on either side.
    EXPECT_EQ(time_line(0, d), std::nullopt);
    EXPECT_EQ(time_line(4, d), std::nullopt);
}

// writetime: one line per kind 1..3, nothing for another kind, the two lines on standard
// output in every case.
TEST(FlightDate, WritetimeWritesOneLineOfKnownKinds) {
    ScratchDir dir;
    std::ostringstream out;
    {
        // The listing is committed inside this block, so read_text can see its whole text after
        // the block ends.
        OutputFile listing("listing.txt");
        // Kinds 0 and 4 add nothing to the listing, but each call still prints the two lines on
        // out.
        for (std::int32_t kind : {0, 1, 2, 3, 4}) {
            writetime(kind, listing, "030611H1", 21, 30, out);
        }
        listing.commit();
    }
    EXPECT_EQ(read_text("listing.txt"),
              "2003 06 11 2130 BEGIN TIME\n"
              "2003 06 11 2130 COMPOSITE TIME\n"
              "2003 06 11 2130 END TIME\n");
    std::string two_lines = " flight name is \n030611H1\n";
    std::string five;
    for (int i = 0; i < 5; ++i) five += two_lines;
    EXPECT_EQ(out.str(), five);
}

// The month and the day are checked before they are used.
TEST(FlightDate, RefusesImpossibleDates) {
    // Month 00, month 13, day 00, 31 September, 29 February 2007, letters, a dash among the
    // digits, and an empty id.
    for (const char* id :
         {"100014H1", "101314H1", "100900H1", "100931H1", "070229H1", "ABCDEFGH", "10-914H1", ""}) {
        std::ostringstream out;
        try {
            (void)gettimes(id, 10, 0, out);
            ADD_FAILURE() << id << " accepted";
        } catch (const InputError& e) {
            // The message must quote the refused id as flight id "<id>".
            EXPECT_NE(std::string(e.what()).find(std::string("flight id \"") + id + "\""),
                      std::string::npos)
                << e.what();
        }
        // check_flight_id on its own refuses the same ids.
        EXPECT_THROW(check_flight_id(id), InputError) << id;
    }
    // 29 February is accepted with year digits 00, so that year counts as a leap year.
    EXPECT_NO_THROW(check_flight_id("000229H1"));
}

}  // namespace
}  // namespace eyewall::variational
