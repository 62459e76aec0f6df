/*
 * Tests the fixed-width text the centre finder writes: the time-and-wind line, the
 * "stm_centers.dat" line, the ten lines of "radar_legs.dat" and the estimate report. Each test
 * builds its values directly or from the series fixture and compares whole strings, so a changed
 * width, precision or label shows up as a mismatch. One test also reads "radar_legs.dat" back by
 * position, the way the job-file editor reads it.
 */
#include "stormfix/centre_outputs.hpp"

#include <gtest/gtest.h>

#include "foundation/fortran_read.hpp"
#include "stormfix/tests/series_fixture.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix {
namespace {

using test_support::lines_of;

// Times are seconds of day printed as hhmmss: 63933 s gives 174533, 86400 + 125 gives 240205 with
// the hours counting on past 24, and 43200.4 gives 120000.
TEST(CentreOutputs, TimeAndWindLines) {
    struct Case {
        float time, ws, wd, lat, lon;
        const char* line;
    };
    // The no-time value -999.9 prints as "00****", and a latitude too wide for its field (-123.4)
    // prints as stars.
    const Case cases[] = {
        {63933.0f, 45.2f, 123.4f, 21.5f, -60.25f, "174533  45.20 123.4 21.50  -60.25"},
        {-999.9f, 45.2f, 123.4f, 21.5f, -60.25f, "00****  45.20 123.4 21.50  -60.25"},
        {86400.0f + 125.0f, 3.456f, 5.04f, -9.5f, 179.994f, "240205   3.46   5.0 -9.50  179.99"},
        {43200.4f, 100.0f, 360.0f, -123.4f, -180.0f, "120000 100.00 360.0****** -180.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(time_and_wind_line(c.time, c.ws, c.wd, c.lat, c.lon), c.line);
}

TEST(CentreOutputs, StormCentreLines) {
    const radar_input::HourMinSec t{17, 45, 33};
    EXPECT_EQ(stm_centers_line(t, 21.5f, -60.25f), "174533 21.50  -60.25");
    EXPECT_EQ(stm_centers_line(t, -9.99f, -60.25f), "174533 -9.99  -60.25");
    // Southern latitudes that five columns cannot hold take six.
    EXPECT_EQ(stm_centers_line(t, -15.25f, 120.0f), "174533 -15.25  120.00");
    // -9.999 rounds to -10.00, which needs the six columns of the wider southern form.
    EXPECT_EQ(stm_centers_line(t, -9.999f, -60.25f), "174533 -10.00  -60.25");
    // The no-time value passed through ctme1 prints as "00****" here too.
    EXPECT_EQ(stm_centers_line(radar_input::ctme1(-999.9f), 20.0f, -60.0f), "00**** 20.00  -60.00");
}

// An estimate with round values, as the estimation leaves it.
LegEstimate round_estimate() {
    LegEstimate e;
    e.inbound.time = 62700.0f;   // 17:25:00
    e.outbound.time = 65415.0f;  // 18:10:15
    e.centre.time = 63933.0f;
    e.centre.hms = radar_input::ctme1(e.centre.time);
    e.centre.lat = 21.5f;
    e.centre.lon = -60.25f;
    e.track_in = 300.0f;
    e.aziin = 120.0f;
    e.track_out = 95.5f;
    e.aziout = 95.5f;
    return e;
}

TEST(CentreOutputs, RadarLegsFile) {
    const LegEstimate e = round_estimate();
    const std::string fitted = radar_legs_lines_1_to_8(e) + radar_legs_line_9({2.5f, -1.25f}) +
                               radar_legs_line_10(e, {true, 21.625f, -60.125f});
    EXPECT_EQ(lines_of(fitted), (std::vector<std::string>{
                                    "172500 Inbound start",
                                    "181015 Outbound end",
                                    "172500 Inbound start",
                                    "181015 Outbound end",
                                    "174533 Center time",
                                    "   21.5000000      -60.2500000      Center lat and lon",
                                    "   300.000000       120.000000      Inbound trk and az",
                                    "   95.5000000       95.5000000      Outbound trk and az",
                                    "   2.50000000      -1.25000000      Storm motion m/s",
                                    "   21.6250000      -60.1250000      WC center.",
                                }));
    // No motion and a failed fit: line 10 repeats the centre of line 6.
    const std::string failed =
        radar_legs_line_9(StormMotion{}) + radar_legs_line_10(e, FittedCentre{});
    // A default StormMotion prints -999.900024 in both columns, and a failed fit prints the line
    // without the period.
    EXPECT_EQ(lines_of(failed), (std::vector<std::string>{
                                    "  -999.900024      -999.900024      Storm motion m/s",
                                    "   21.5000000      -60.2500000      WC center",
                                }));
}

// The job-file editor reads "radar_legs.dat" by position: the first six characters of lines
// 1 to 5 as three 2-digit numbers, the first two values of lines 6 to 10.
TEST(CentreOutputs, RadarLegsReadAsTheEditorReadsThem) {
    const LegEstimate e = round_estimate();
    const std::vector<std::string> lines =
        lines_of(radar_legs_lines_1_to_8(e) + radar_legs_line_9({2.5f, -1.25f}) +
                 radar_legs_line_10(e, {true, 21.625f, -60.125f}));
    ASSERT_EQ(lines.size(), 10u);
    const int times[5][3] = {{17, 25, 0}, {18, 10, 15}, {17, 25, 0}, {18, 10, 15}, {17, 45, 33}};
    for (int i = 0; i < 5; ++i) {
        std::int32_t h = -1, m = -1, s = -1;
        ASSERT_TRUE(
            fortran::read_formatted(lines[static_cast<std::size_t>(i)], "(3i2)", {&h, &m, &s}));
        EXPECT_EQ(h, times[i][0]);
        EXPECT_EQ(m, times[i][1]);
        EXPECT_EQ(s, times[i][2]);
    }
    const float pairs[5][2] = {
        {21.5f, -60.25f}, {300.0f, 120.0f}, {95.5f, 95.5f}, {2.5f, -1.25f}, {21.625f, -60.125f}};
    for (int i = 0; i < 5; ++i) {
        float a = 0, b = 0;
        ASSERT_TRUE(fortran::read_list(lines[static_cast<std::size_t>(i + 5)], {&a, &b}));
        EXPECT_EQ(a, pairs[i][0]);
        EXPECT_EQ(b, pairs[i][1]);
    }
}

// The report of a pass with two maxima: 18 lines, the second maximum's line and no
// " Only one leg will be found".
TEST(CentreOutputs, ReportOfTwoLegs) {
    // The fixture's default northbound pass, with maxima at samples 21 and 41 and the centre at
    // 31.
    const SampleSeries s = testing::vortex_leg({});
    LegEstimate e;
    // Each maximum is given as speed, direction, time, and sample index.
    e.max1 = {40.0f, 270.0f, s.time(21), 21};
    e.max2 = {40.0f, 90.0f, s.time(41), 41};
    e.centre.time = s.time(31);
    e.centre.ws = 1.0f;
    e.centre.wd = 90.0f;
    e.centre.lat = s.lat(31);
    e.centre.lon = s.lon(31);
    // Each leg end is given as sample index, time, and radial length in km, so both legs are 30
    // km.
    e.inbound = {1, s.time(1), 30.0f};
    e.outbound = {61, s.time(61), 30.0f};
    e.bearing_max1 = 180.0f;
    e.bearing_second = 0.0f;
    e.track_in = 0.0f;
    e.aziin = 180.0f;
    const std::vector<std::string> expected = {
        " Radial leg lengths:    210.000000    ",
        "Searched 115900 120300",
        "  Sampling           61  points",
        "Wind maxima:",
        "120020  40.00 270.0 19.91  -60.00",
        "120040  40.00  90.0 20.09  -60.00",
        "Min flight level wind:",
        "120030   1.00  90.0 20.00  -60.00",
        "Inbound leg start:",
        "120000  23.09 270.0 19.73  -60.00",
        "  Inbound radial leg length:    30.0000000    ",
        "Outbound leg finish:",
        "120100  23.09  90.0 20.27  -60.00",
        "  Outbound radial leg length:    30.0000000    ",
        " Inbound azimuth:    180.000000    ",
        " Outbound azimuth from wind max:    0.00000000    ",
        "  Average inbound track:    0.00000000     (radial:    180.000000     )",
        "  Average outbound track:    0.00000000    ",
    };
    // The window 11:59 to 12:03 prints as "Searched 115900 120300". The report has no " Only one
    // leg will be found" line because max2 is set.
    EXPECT_EQ(lines_of(format_report({11, 59, 12, 3}, s, e)), expected);
}

}  // namespace
}  // namespace eyewall::stormfix
