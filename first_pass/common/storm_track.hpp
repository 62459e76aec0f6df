// The storm-relative track of the aircraft that both sweep readers write ray by ray: the
// aircraft's position about the storm centre moved with the storm motion from the centre
// time to the ray time, the flight-level wind about the centre, and the record of
// "inoutradazi.txt" with its extended form (the leg reader's "aircraftdata.txt", the
// Cartesian reader's unit-96 listing).  Each record is appended to a text buffer with
// fixed-width fields laid out as the Fortran edit descriptors do (Iw, Fw.d; w asterisks for
// a value that does not fit):
//
//   track record     (I1,2F8.2,X,I2,4I1)  24 characters: leg flag, radius km, azimuth
//                    degrees counter-clockwise from east, blank, hours, tens and units of
//                    minutes, tens and units of seconds
//   extended record  the same, then (6F8.2,5F10.4)  122 characters: flight-level wind away
//                    from and counter-clockwise about the centre, east and north distance
//                    from the centre (km), ucom, vcom (m/s); latitude and longitude of the
//                    moving centre, vws, gs, vgs (m/s)
//
// Each reader has its own rule for the leg flag (leg_differences gives what both rules
// use).
#pragma once

#include <cstdint>
#include <string>

#include "analysis_files/file_names.hpp"

namespace eyewall::first_pass {

inline constexpr const char* kTrackFile = file_names::kTrackFile;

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
    std::int32_t flag = 0;  // 0 on no leg, 1 inbound, 2 outbound: set by the reader's rule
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

// The position of the aircraft about the moving centre (flat earth, 111.1 km a degree).
// An aircraft within 0.0001 km of the centre in both directions is placed at radius
// 0.0001, azimuth 45; one beyond 1000 km at radius 0.0001 with its own azimuth.  The time
// digits come from int(time) and the ray record's hours and minutes.  The flag is left 0.
TrackPoint storm_relative_position(const TrackInputs& in);

// How far an azimuth about the centre (mathematical degrees) lies from the directions of
// the inbound and the outbound leg (compass bearings aziin, aziout seen from the centre),
// degrees, 0 .. 180.
struct LegDifferences {
    float inbound = 0.0f;
    float outbound = 0.0f;
};
LegDifferences leg_differences(float azimuth, float aziin, float aziout);

// The two records, each with its newline.
void append_track_line(std::string& out, const TrackPoint& p);
void append_aircraft_line(std::string& out, const TrackPoint& p);

}  // namespace eyewall::first_pass
