// The sample flight's rays as the older processor's disc file, so that the storm-centre
// finder's two builds (IRIS and disc) can run on one flight.
#include <cmath>

#include "test_support/disc_writer.hpp"
#include "test_support/iris_writer.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::test_support {

namespace {

// The same antenna code goes on every ray and on every sweep handed to the writer, so each sweep
// is filed under the tail antenna.
constexpr int kTailAntenna = 2;
constexpr int kFlightMonth = 8;  // the flight's date, 23 August 2009
constexpr int kFlightDay = 23;
constexpr int kFlightYear = 2009;

// Gate bytes of the flight's 2-byte IRIS codes (0.01 steps, reflectivity and velocity about
// 32768); 0 stays "no data".
std::vector<std::uint8_t> dbz_bytes(const std::vector<std::uint16_t>& codes) {
    // Each code becomes dBZ as (code - 32768) / 100, so code 36768 gives 20.00 dBZ, which
    // code_dbz1 packs into one byte; code 0 stays byte 0.
    std::vector<std::uint8_t> b(codes.size(), 0);
    for (std::size_t g = 0; g < codes.size(); ++g) {
        if (codes[g] != 0) b[g] = code_dbz1((codes[g] - 32768.0) / 100.0);
    }
    return b;
}

// Decoded the same way as reflectivity (code 31768 gives -10.00 m/s), then packed into a byte that
// depends on the flight's Nyquist velocity.
std::vector<std::uint8_t> velocity_bytes(const std::vector<std::uint16_t>& codes, double nyquist) {
    std::vector<std::uint8_t> b(codes.size(), 0);
    for (std::size_t g = 0; g < codes.size(); ++g) {
        if (codes[g] != 0) b[g] = disc_velocity_byte((codes[g] - 32768.0) / 100.0, nyquist);
    }
    return b;
}

DiscRaySpec disc_ray(const SampleFlight& f, const FlightRay& ray) {
    // ray.time counts seconds from the start of the flight's first day and can pass 86400 when the
    // flight crosses midnight; the day count then raises the day below, and ms keeps only the time
    // of day.
    const std::int64_t ms_of_flight_day = std::llround(ray.time * 1000.0);
    const std::int64_t ms = ms_of_flight_day % 86400000;
    const std::int64_t ms_of_minute = ms % 60000;
    const AircraftState& a = ray.aircraft;
    constexpr double kDeg = 0.017453292519943295;
    DiscRaySpec r;
    r.width = false;
    r.antenna_code = kTailAntenna;
    r.year = kFlightYear - 2000;
    r.month = kFlightMonth;
    r.day = kFlightDay + static_cast<int>(ms_of_flight_day / 86400000);
    r.hour = static_cast<int>(ms / 3600000);
    r.minute = static_cast<int>((ms / 60000) % 60);
    // For example, 12345 ms into the minute gives 1234 / 100 = 12.34 s.
    r.seconds = static_cast<double>(ms_of_minute / 10) / 100.0;  // hundredths, truncated
    r.latitude = a.lat;
    r.longitude = a.lon;
    r.altitude = a.alt_m;
    r.ground_east = a.ve;
    r.ground_north = a.vn;
    r.ground_vertical = a.vu;
    // This reverses the wind direction from which the wind blows: a 10 m/s wind at 90 degrees
    // gives about -10 m/s east and 0 north.
    r.wind_east = -ray.wind_speed * std::sin(ray.wind_dir * kDeg);
    r.wind_north = -ray.wind_speed * std::cos(ray.wind_dir * kDeg);
    r.wind_vertical = ray.wind_w;
    r.angle1 = ray.tilt;
    r.angle2 = ray.rotation;
    r.pitch = a.pitch;
    r.roll = a.roll;
    r.drift = a.drift;
    r.heading = a.heading;
    // Empty rays keep the header and navigation but carry no gate bytes.
    if (!ray.empty) {
        r.dbz_bytes = dbz_bytes(ray.dbz);
        r.vel_bytes = velocity_bytes(ray.vel, f.nyquist);
    }
    return r;
}

DiscBlockSpec tail_block(const SampleFlight& f) {
    DiscBlockSpec b;
    b.gate_spacing_m = static_cast<std::int16_t>(std::lround(f.gate_km * 1000.0));
    b.spacing_multiplier = 1;
    b.gate_count = static_cast<std::int16_t>(f.gates);
    // The wavelength (0.0001 m) that gives the flight's Nyquist velocity with its PRF.
    b.wavelength = static_cast<std::int16_t>(std::lround(4.0 * f.nyquist / f.prf_hz * 10000.0));
    b.prf = static_cast<std::int16_t>(f.prf_hz);
    return b;
}

}  // namespace

DiscFileWriter sample_disc_file(const SampleFlight& f) {
    DiscFileWriter w;
    DiscTapeHeaderSpec h;
    // The header takes only the time of day of the first ray; its date stays the flight's fixed
    // date even when t_start is past midnight.
    const auto first = static_cast<std::int64_t>(std::floor(f.t_start)) % 86400;
    h.year = kFlightYear;
    h.month = kFlightMonth;
    h.day = kFlightDay;
    h.hour = static_cast<int>(first / 3600);
    h.minute = static_cast<int>((first / 60) % 60);
    h.second = static_cast<int>(first % 60);
    h.flight_id = f.flight_id;
    h.text = "SAMPLE FLIGHT";
    // Both blocks get the same gate and PRF settings.
    h.lf = tail_block(f);
    h.ta = tail_block(f);
    w.tape_header(h);

    // Rays come in sweep order and in time order within a sweep, so a change of ray.sweep (or the
    // last ray) closes a sweep, which is written with its number counted from 1.
    std::vector<DiscRaySpec> sweep;
    for (std::size_t k = 0; k < f.rays.size(); ++k) {
        const FlightRay& ray = f.rays[k];
        sweep.push_back(disc_ray(f, ray));
        if (k + 1 == f.rays.size() || f.rays[k + 1].sweep != ray.sweep) {
            w.rays(static_cast<std::int16_t>(ray.sweep + 1), kTailAntenna, sweep);
            sweep.clear();
        }
    }
    return w;
}

void write_sample_disc_file(const std::filesystem::path& path, const SampleFlight& f) {
    sample_disc_file(f).write(path);
}

}  // namespace eyewall::test_support
