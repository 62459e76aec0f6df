// The records the leg sweep reader writes ray by ray: the aircraft's position relative to
// the moving storm centre ("inoutradazi.txt", and "aircraftdata.txt" with the flight-level
// wind about the centre) and the velocity gates of every ray read ("BINOUT").  Each record
// is appended to a text buffer with fixed-width fields laid out as the Fortran edit
// descriptors do (Iw, Fw.d; w asterisks for a value that does not fit).
//
//   "inoutradazi.txt"   (I1,2F8.2,X,I2,4I1)           24 characters:
//                       leg flag, radius km, azimuth degrees counter-clockwise from east,
//                       blank, hours, tens and units of minutes, tens and units of seconds
//   "aircraftdata.txt"  the same, then (6F8.2,5F10.4)  122 characters:
//                       flight-level wind away from and counter-clockwise about the centre,
//                       east and north distance from the centre (km), ucom, vcom (m/s);
//                       latitude and longitude of the moving centre, vws, gs, vgs (m/s)
//   "BINOUT"            per ray: " 7040 NUM_RAYS = " and the rays stored (list-directed),
//                       a label line, the 2048 velocity gates as (10F8.1): 207 lines
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace eyewall::first_pass::leg {

inline constexpr const char* kTrackFile = "inoutradazi.txt";
inline constexpr const char* kAircraftFile = "aircraftdata.txt";
inline constexpr const char* kGateDumpFile = "BINOUT";

// What the storm-relative position of a ray is made of.
struct TrackInputs {
    float time = 0.0f;       // seconds of day
    float latitude = 0.0f;   // aircraft, degrees
    float longitude = 0.0f;  //
    float OLAT = 0.0f;       // storm centre at the centre time, degrees
    float OLON = 0.0f;       //
    float center_time = 0.0f;
    float ustorm = 0.0f;  // storm motion, m/s
    float vstorm = 0.0f;
    float aziin = 0.0f;  // bearings of the inbound and outbound legs from the centre, compass
    float aziout = 0.0f;
    // From the ray record.
    std::int32_t ihr = 0;  // hours and minutes of the ray time
    std::int32_t imin = 0;
    float ucom = 0.0f;  // flight-level wind east, north and up, m/s
    float vcom = 0.0f;
    float vws = 0.0f;
    float gs = 0.0f;   // ground speed, m/s
    float vgs = 0.0f;  // vertical ground speed, m/s
};

struct TrackPoint {
    std::int32_t flag = 0;  // 0 on no leg, 1 inbound, 2 outbound
    float radius = 0.0f;    // km
    float azimuth = 0.0f;   // degrees counter-clockwise from east, 0 .. 360
    std::int32_t hours = 0;
    std::int32_t minute_digits[2] = {0, 0};
    std::int32_t second_digits[2] = {0, 0};
    float radial_wind = 0.0f;      // m/s, away from the centre
    float tangential_wind = 0.0f;  // m/s, counter-clockwise
    float dx = 0.0f;               // km east of the moving centre
    float dy = 0.0f;               // km north
    float ucom = 0.0f;
    float vcom = 0.0f;
    float center_lat = 0.0f;  // the moving centre at the ray time, degrees
    float center_lon = 0.0f;
    float vws = 0.0f;
    float gs = 0.0f;
    float vgs = 0.0f;
};

// The position of the aircraft about the storm centre moved with the storm motion from the
// centre time to the ray time (flat earth, 111.1 km a degree).  An aircraft within 0.0001
// km of the centre in both directions is placed at radius 0.0001, azimuth 45; one beyond
// 1000 km at radius 0.0001 with its own azimuth.
TrackPoint storm_relative_position(const TrackInputs& in);

// Leg flag of an azimuth about the centre (mathematical degrees): 1 when it lies within 45
// degrees of the inbound leg's direction (compass aziin), else 2 within 45 of the outbound
// one, else 0.
std::int32_t leg_flag(float azimuth, float aziin, float aziout);

// One line of "inoutradazi.txt" / "aircraftdata.txt", with its newline.
void append_track_line(std::string& out, const TrackPoint& p);
void append_aircraft_line(std::string& out, const TrackPoint& p);

// Values as (10F8.1): ten to a line, each line with its newline.
void append_gates_10f8_1(std::string& out, std::span<const float> values);

// The "BINOUT" record of one ray: the count of rays stored, a label naming the reader's
// program and the velocity gates.
void append_gate_dump(std::string& out, std::int32_t nrays, std::string_view program,
                      std::span<const float> vel);

}  // namespace eyewall::first_pass::leg
