/*
 * Turns one ray's aircraft position and time into a position about the storm centre, moved with
 * the storm motion, and splits the flight-level wind into radial and tangential parts. It then
 * writes the short track record or the extended record from the resulting TrackPoint. Both records
 * begin with the same 24 characters from append_track_fields. leg_differences turns the legs'
 * compass bearings into mathematical directions before comparing them with an azimuth.
 */
#include "first_pass/common/storm_track.hpp"

#include <cmath>

#include "first_pass/common/ray_screen.hpp"
#include "foundation/fortran_edit.hpp"

namespace eyewall::first_pass {

namespace {

constexpr float kKmPerDegree = 111.1f;

// The 24 characters both records begin with.
void append_track_fields(std::string& out, const TrackPoint& p) {
    fortran::append_edit_I(out, p.flag, 1);
    fortran::append_edit_F(out, p.radius, 8, 2);
    fortran::append_edit_F(out, p.azimuth, 8, 2);
    out += ' ';
    fortran::append_edit_I(out, p.hours, 2);
    fortran::append_edit_I(out, p.minute_digits[0], 1);
    fortran::append_edit_I(out, p.minute_digits[1], 1);
    fortran::append_edit_I(out, p.second_digits[0], 1);
    fortran::append_edit_I(out, p.second_digits[1], 1);
}

// A compass bearing from the centre as a mathematical direction, 0 .. 360.
float direction_of(float bearing) {
    // Example: bearing 30 gives 60; bearing 135 gives -45, returned as 315.
    const float d = 90.0f - bearing;
    return d < 0.0f ? d + 360.0f : d;
}

}  // namespace

LegDifferences leg_differences(float azimuth, float aziin, float aziout) {
    return {std::fabs(wrap180(azimuth - direction_of(aziin))),
            std::fabs(wrap180(azimuth - direction_of(aziout)))};
}

TrackPoint storm_relative_position(const TrackInputs& in) {
    TrackPoint p;
    // The centre's displacement from the centre time to the ray time, km.
    const float xm = (in.center_time - in.time) * in.ustorm / 1000.0f;
    const float ym = (in.center_time - in.time) * in.vstorm / 1000.0f;
    // The longitude scale uses the cosine of the mean of the aircraft and centre latitudes.
    const float c = std::cos((in.latitude + in.OLAT) / 2.0f * 3.14159f / 180.0f);
    float dx = xm + c * kKmPerDegree * (in.longitude - in.OLON);
    float dy = ym + kKmPerDegree * (in.latitude - in.OLAT);
    p.center_lat = in.OLAT - ym / kKmPerDegree;
    p.center_lon = in.OLON - (xm / kKmPerDegree) / c;

    float r = 0.0f;
    float a = 45.0f;
    if (std::fabs(dx) < 0.0001f && std::fabs(dy) < 0.0001f) {
        r = 0.0001f;
        dx = 0.0001f;
        dy = 0.0001f;
    } else {
        r = std::sqrt(dx * dx + dy * dy);
        // 57.295826 turns the radians of atan2 into degrees, and a negative angle is lifted into 0
        // .. 360 below.
        a = 57.295826f * std::atan2(dy, dx);
        // Beyond 1000 km the distances shrink to 0.0001, but the azimuth just found is kept.
        if (r > 1000.0f) {
            r = 0.0001f;
            dx = 0.0001f;
            dy = 0.0001f;
        }
    }
    if (a < 0.0f) a += 360.0f;
    p.radius = r;
    p.azimuth = a;
    p.dx = dx;
    p.dy = dy;
    // r is at least 0.0001 on both branches, so these divisions never divide by zero.
    p.radial_wind = (in.ucom * dx + in.vcom * dy) / r;
    p.tangential_wind = (dx * in.vcom - in.ucom * dy) / r;

    const auto n = static_cast<std::int32_t>(in.time);
    p.hours = n / 3600;
    // Example: time 45296.7 with ihr 12 and imin 34 gives n 45296, hours 12, m 2096, minutes 34,
    // seconds 56 and digits 3, 4, 5, 6.
    const std::int32_t m = n - 3600 * in.ihr;
    const std::int32_t minutes = m / 60;
    const std::int32_t seconds = m - 60 * in.imin;
    p.minute_digits[0] = minutes / 10;
    p.minute_digits[1] = minutes - 10 * (minutes / 10);
    p.second_digits[0] = seconds / 10;
    p.second_digits[1] = seconds - 10 * (seconds / 10);

    p.ucom = in.ucom;
    p.vcom = in.vcom;
    p.vws = in.vws;
    p.gs = in.gs;
    p.vgs = in.vgs;
    return p;
}

void append_track_line(std::string& out, const TrackPoint& p) {
    append_track_fields(out, p);
    out += '\n';
}

void append_aircraft_line(std::string& out, const TrackPoint& p) {
    append_track_fields(out, p);
    for (float v : {p.radial_wind, p.tangential_wind, p.dx, p.dy, p.ucom, p.vcom}) {
        fortran::append_edit_F(out, v, 8, 2);
    }
    for (float v : {p.center_lat, p.center_lon, p.vws, p.gs, p.vgs}) {
        fortran::append_edit_F(out, v, 10, 4);
    }
    out += '\n';
}

}  // namespace eyewall::first_pass
