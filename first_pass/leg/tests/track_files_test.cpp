#include "first_pass/leg/track_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_write.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::lines_of;

// The storm at 20N 70W at 21:30:05, moving 5 m/s east; the inbound leg comes from the west
// (aziin 270), the outbound leg leaves to the east (aziout 90).
TrackInputs at_centre() {
    TrackInputs in;
    in.time = 77405.0f;
    in.latitude = 20.0f;
    in.longitude = -70.0f;
    in.OLAT = 20.0f;
    in.OLON = -70.0f;
    in.center_time = 77405.0f;
    in.ustorm = 5.0f;
    in.aziin = 270.0f;
    in.aziout = 90.0f;
    in.ihr = 21;
    in.imin = 30;
    return in;
}

TEST(LegTrack, AircraftAtTheMovingCentre) {
    TrackInputs in = at_centre();
    in.aziin = 45.0f;  // leg direction 45 degrees counter-clockwise from east
    const TrackPoint p = storm_relative_position(in);
    EXPECT_EQ(p.radius, 0.0001f);
    EXPECT_EQ(p.azimuth, 45.0f);
    EXPECT_EQ(p.dx, 0.0001f);
    EXPECT_EQ(p.dy, 0.0001f);
    EXPECT_EQ(p.flag, 1);
    EXPECT_EQ(p.hours, 21);
    EXPECT_EQ(p.minute_digits[0], 3);
    EXPECT_EQ(p.minute_digits[1], 0);
    EXPECT_EQ(p.second_digits[0], 0);
    EXPECT_EQ(p.second_digits[1], 5);
}

TEST(LegTrack, TheCentreMovesWithTheStorm) {
    // 1000 s after the centre time the centre has moved 5 km east of the aircraft.
    TrackInputs in = at_centre();
    in.time += 1000.0f;
    in.ihr = 21;
    in.imin = 46;  // 21:46:45
    in.ucom = 10.0f;
    in.vcom = 20.0f;
    const TrackPoint p = storm_relative_position(in);
    EXPECT_NEAR(p.dx, -5.0f, 1e-4f);
    EXPECT_NEAR(p.dy, 0.0f, 1e-6f);
    EXPECT_NEAR(p.radius, 5.0f, 1e-4f);
    EXPECT_NEAR(p.azimuth, 180.0f, 1e-3f);
    EXPECT_EQ(p.flag, 1);                       // west of the centre: the inbound leg
    EXPECT_NEAR(p.radial_wind, -10.0f, 1e-4f);  // toward the centre
    EXPECT_NEAR(p.tangential_wind, -20.0f, 1e-4f);
    EXPECT_NEAR(p.center_lon, -70.0f + 5.0f / 111.1f / std::cos(20.0f * 3.14159f / 180.0f), 1e-5f);
    EXPECT_EQ(p.center_lat, 20.0f);
    EXPECT_EQ(p.hours, 21);
    EXPECT_EQ(p.minute_digits[0] * 10 + p.minute_digits[1], 46);
    EXPECT_EQ(p.second_digits[0] * 10 + p.second_digits[1], 45);
}

TEST(LegTrack, FarAwayAircraftKeepsItsAzimuthAtATinyRadius) {
    TrackInputs in = at_centre();
    in.latitude = 10.0f;  // 1111 km south
    const TrackPoint p = storm_relative_position(in);
    EXPECT_EQ(p.radius, 0.0001f);
    EXPECT_NEAR(p.azimuth, 270.0f, 1e-3f);
    EXPECT_EQ(p.flag, 0);
}

TEST(LegTrack, LegFlagsWithinFortyFiveDegreesOfEachLeg) {
    // aziin 270 -> leg direction 180; aziout 90 -> leg direction 0.
    EXPECT_EQ(leg_flag(180.0f, 270.0f, 90.0f), 1);
    EXPECT_EQ(leg_flag(135.5f, 270.0f, 90.0f), 1);
    EXPECT_EQ(leg_flag(135.0f, 270.0f, 90.0f), 0);
    EXPECT_EQ(leg_flag(359.0f, 270.0f, 90.0f), 2);
    EXPECT_EQ(leg_flag(44.0f, 270.0f, 90.0f), 2);
    EXPECT_EQ(leg_flag(90.0f, 270.0f, 90.0f), 0);
    // Both legs alike: inbound wins.
    EXPECT_EQ(leg_flag(10.0f, 80.0f, 80.0f), 1);
}

TEST(LegTrack, LinesAreTwentyFourAndOneHundredTwentyTwoCharacters) {
    TrackPoint p;
    p.flag = 1;
    p.radius = 12.34f;
    p.azimuth = 123.45f;
    p.hours = 21;
    p.minute_digits[0] = 3;
    p.second_digits[1] = 5;
    p.radial_wind = -1.5f;
    p.tangential_wind = 42.25f;
    p.dx = -6.0f;
    p.dy = 10.5f;
    p.ucom = 3.0f;
    p.vcom = -4.0f;
    p.center_lat = 20.1234f;
    p.center_lon = -70.5f;
    p.vws = 0.25f;
    p.gs = 130.0f;
    p.vgs = -0.5f;
    std::string track;
    append_track_line(track, p);
    EXPECT_EQ(track, "1   12.34  123.45 213005\n");
    std::string aircraft;
    append_aircraft_line(aircraft, p);
    EXPECT_EQ(aircraft.size(), 123u);
    EXPECT_EQ(aircraft,
              "1   12.34  123.45 213005   -1.50   42.25   -6.00   10.50    3.00   -4.00"
              "   20.1234  -70.5000    0.2500  130.0000   -0.5000\n");
    // A value too wide for its field is written as asterisks, keeping the layout.
    p.radius = 123456.0f;
    p.hours = 123;
    track.clear();
    append_track_line(track, p);
    EXPECT_EQ(track, "1********  123.45 **3005\n");
}

TEST(LegGateDump, TwoHundredSevenLinesPerRay) {
    std::vector<float> vel(2048, -888.8f);
    vel[0] = 12.25f;
    vel[9] = -3.04f;
    vel[10] = 100.0f;
    vel[2047] = -0.5f;
    std::string out;
    append_gate_dump(out, 37, "leg_gridder_p3", vel);
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_EQ(lines.size(), 207u);
    EXPECT_EQ(lines[0], " 7040 NUM_RAYS =           37");
    EXPECT_EQ(lines[1], " BIN IN leg_gridder_p3");
    EXPECT_EQ(lines[2], fortran::format("(10F8.1)", {12.25f, -888.8f, -888.8f, -888.8f, -888.8f,
                                                     -888.8f, -888.8f, -888.8f, -888.8f, -3.04f}));
    EXPECT_EQ(lines[3].substr(0, 8), "   100.0");
    for (std::size_t k = 2; k < 206; ++k) EXPECT_EQ(lines[k].size(), 80u) << k;
    EXPECT_EQ(lines[206].size(), 64u);  // gates 2041 to 2048
    EXPECT_EQ(lines[206].substr(56), "    -0.5");
}

TEST(LegGateDump, RepeatedValuesKeepTheirOwnFields) {
    const std::vector<float> v = {-999.0f, -999.0f, 0.0f,  -0.0f, -0.0f,   0.0f,
                                  1e9f,    1e9f,    3.25f, 3.25f, -888.8f, -888.8f};
    std::string out;
    append_gates_10f8_1(out, v);
    std::string want;
    for (float x : v) want += fortran::edit_F(x, 8, 1);
    want.insert(80, "\n");
    EXPECT_EQ(out, want + "\n");
}

}  // namespace
}  // namespace eyewall::first_pass::leg
