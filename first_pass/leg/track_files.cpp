#include "first_pass/leg/track_files.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "first_pass/common/ray_screen.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::leg {

namespace {

constexpr float kKmPerDegree = 111.1f;

void put_F(std::string& out, float v, int w, int d) {
    fortran::append_edit_F(out, v, w, d);
}

void put_I(std::string& out, std::int32_t v, int w) {
    fortran::append_edit_I(out, v, w);
}

// An angle difference brought into -180 .. 180 degrees, as a size.
float folded_size(float d) {
    return std::fabs(first_pass::wrap180(d));
}

// The 24 characters both track files begin with.
void append_track_fields(std::string& out, const TrackPoint& p) {
    put_I(out, p.flag, 1);
    put_F(out, p.radius, 8, 2);
    put_F(out, p.azimuth, 8, 2);
    out += ' ';
    put_I(out, p.hours, 2);
    put_I(out, p.minute_digits[0], 1);
    put_I(out, p.minute_digits[1], 1);
    put_I(out, p.second_digits[0], 1);
    put_I(out, p.second_digits[1], 1);
}

}  // namespace

std::int32_t leg_flag(float azimuth, float aziin, float aziout) {
    float in = 90.0f - aziin;
    if (in < 0.0f) in += 360.0f;
    float out = 90.0f - aziout;
    if (out < 0.0f) out += 360.0f;
    if (folded_size(azimuth - in) < 45.0f) return 1;
    if (folded_size(azimuth - out) < 45.0f) return 2;
    return 0;
}

TrackPoint storm_relative_position(const TrackInputs& in) {
    TrackPoint p;
    // The centre's displacement from the centre time to the ray time, km.
    const float xm = (in.center_time - in.time) * in.ustorm / 1000.0f;
    const float ym = (in.center_time - in.time) * in.vstorm / 1000.0f;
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
        a = 57.295826f * std::atan2(dy, dx);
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
    p.radial_wind = (in.ucom * dx + in.vcom * dy) / r;
    p.tangential_wind = (dx * in.vcom - in.ucom * dy) / r;
    p.flag = leg_flag(a, in.aziin, in.aziout);

    const auto n = static_cast<std::int32_t>(in.time);
    p.hours = n / 3600;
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
        put_F(out, v, 8, 2);
    }
    for (float v : {p.center_lat, p.center_lon, p.vws, p.gs, p.vgs}) put_F(out, v, 10, 4);
    out += '\n';
}

void append_gates_10f8_1(std::string& out, std::span<const float> values) {
    out.reserve(out.size() + values.size() * 9 / 8 + 9);
    // Runs of one value (the missing gates of a ray) repeat the field last laid out.
    char field[8] = {};
    std::uint32_t field_bits = 0;
    bool have_field = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(values[i]);
        if (have_field && bits == field_bits) {
            out.append(field, sizeof field);
        } else {
            const std::size_t at = out.size();
            put_F(out, values[i], 8, 1);
            std::memcpy(field, out.data() + at, sizeof field);
            field_bits = bits;
            have_field = true;
        }
        if (i % 10 == 9 || i + 1 == values.size()) out += '\n';
    }
}

void append_gate_dump(std::string& out, std::int32_t nrays, std::string_view program,
                      std::span<const float> vel) {
    out += fortran::list_line("7040 NUM_RAYS = ", nrays);
    out += '\n';
    out += fortran::list_line("BIN IN " + std::string(program));
    out += '\n';
    append_gates_10f8_1(out, vel);
}

}  // namespace eyewall::first_pass::leg
