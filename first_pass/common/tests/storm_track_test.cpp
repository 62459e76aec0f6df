// The storm-relative track of the aircraft.
#include "first_pass/common/storm_track.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace eyewall::first_pass {
namespace {

// The storm at 20N 70W at 21:30:05, moving 5 m/s east.
TrackInputs at_centre() {
    TrackInputs in;
    in.time = 77405.0f;
    in.latitude = 20.0f;
    in.longitude = -70.0f;
    in.OLAT = 20.0f;
    in.OLON = -70.0f;
    in.center_time = 77405.0f;
    in.ustorm = 5.0f;
    in.ihr = 21;
    in.imin = 30;
    return in;
}

TEST(StormTrack, AircraftAtTheMovingCentre) {
    const TrackPoint p = storm_relative_position(at_centre());
    EXPECT_EQ(p.radius, 0.0001f);
    EXPECT_EQ(p.azimuth, 45.0f);
    EXPECT_EQ(p.dx, 0.0001f);
    EXPECT_EQ(p.dy, 0.0001f);
    EXPECT_EQ(p.flag, 0);  // the reader's rule sets it
    // Leg directions 45 (compass 45) and 0 (compass 90) degrees counter-clockwise from east.
    EXPECT_EQ(leg_differences(p.azimuth, 45.0f, 90.0f).inbound, 0.0f);
    EXPECT_EQ(leg_differences(p.azimuth, 45.0f, 90.0f).outbound, 45.0f);
    EXPECT_EQ(p.hours, 21);
    EXPECT_EQ(p.minute_digits[0], 3);
    EXPECT_EQ(p.minute_digits[1], 0);
    EXPECT_EQ(p.second_digits[0], 0);
    EXPECT_EQ(p.second_digits[1], 5);
}

TEST(StormTrack, TheCentreMovesWithTheStorm) {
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
    EXPECT_NEAR(leg_differences(p.azimuth, 270.0f, 90.0f).inbound, 0.0f, 1e-3f);  // west: inbound
    EXPECT_NEAR(p.radial_wind, -10.0f, 1e-4f);  // toward the centre
    EXPECT_NEAR(p.tangential_wind, -20.0f, 1e-4f);
    EXPECT_NEAR(p.center_lon, -70.0f + 5.0f / 111.1f / std::cos(20.0f * 3.14159f / 180.0f), 1e-5f);
    EXPECT_EQ(p.center_lat, 20.0f);
    EXPECT_EQ(p.hours, 21);
    EXPECT_EQ(p.minute_digits[0] * 10 + p.minute_digits[1], 46);
    EXPECT_EQ(p.second_digits[0] * 10 + p.second_digits[1], 45);
}

TEST(StormTrack, FarAwayAircraftKeepsItsAzimuthAtATinyRadius) {
    TrackInputs in = at_centre();
    in.latitude = 10.0f;  // 1111 km south
    const TrackPoint p = storm_relative_position(in);
    EXPECT_EQ(p.radius, 0.0001f);
    EXPECT_NEAR(p.azimuth, 270.0f, 1e-3f);
}

TEST(StormTrack, LegDifferencesAcrossNorth) {
    // aziin 270 -> leg direction 180; aziout 90 -> leg direction 0.
    EXPECT_EQ(leg_differences(359.0f, 270.0f, 90.0f).outbound, 1.0f);
    EXPECT_EQ(leg_differences(135.0f, 270.0f, 90.0f).inbound, 45.0f);
    EXPECT_EQ(leg_differences(10.0f, 350.0f, 80.0f).inbound, 90.0f);  // direction 100
    EXPECT_EQ(leg_differences(10.0f, 350.0f, 80.0f).outbound, 0.0f);
}

TEST(StormTrack, LinesAreTwentyFourAndOneHundredTwentyTwoCharacters) {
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

}  // namespace
}  // namespace eyewall::first_pass
