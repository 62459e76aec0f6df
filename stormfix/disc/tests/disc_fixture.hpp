// Disc files for the reader's and stormfix_disc's tests: rays at given times, files of a
// few records, and a pass through a vortex as the older processor recorded it.
#pragma once

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "stormfix/disc/disc_reader.hpp"
#include "test_support/disc_writer.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix::disc::testing {

using test_support::DiscFileWriter;
using test_support::DiscRaySpec;
using test_support::DiscTapeHeaderSpec;
using test_support::DiscWords;

inline constexpr int kTa = 2;
inline constexpr int kLf = 1;

// A tape header at hh:mm:ss, both antennas 512 gates of 150 m, Nyquist velocity
// 0.032 x 1600 / 4 = 12.8 m/s.
inline DiscTapeHeaderSpec header_at(int hh, int mm, int ss) {
    DiscTapeHeaderSpec h;
    h.hour = hh;
    h.minute = mm;
    h.second = ss;
    return h;
}

// A ray at a time of day (seconds; hundredths kept) with gate bytes of its own.
inline DiscRaySpec ray_at(double seconds_of_day, std::vector<std::uint8_t> dbz = {},
                          std::vector<std::uint8_t> vel = {}) {
    DiscRaySpec r;
    const long hundredths = std::lround(seconds_of_day * 100.0);
    r.hour = static_cast<int>(hundredths / 360000);
    r.minute = static_cast<int>((hundredths / 6000) % 60);
    r.seconds = static_cast<double>(hundredths % 6000) / 100.0;
    r.dbz_bytes = std::move(dbz);
    r.vel_bytes = std::move(vel);
    return r;
}

// A disc file written into the working directory and a reader open on it, its messages
// kept.
struct OpenDisc {
    std::ostringstream out;
    std::ostringstream terminal;
    DiscReader reader{out};

    explicit OpenDisc(const DiscFileWriter& file, const std::string& name = "fix.dat") {
        file.write(name);
        EXPECT_TRUE(reader.openradarfile(name, terminal).ok());
    }
    std::string messages() {
        std::string s = out.str();
        out.str("");
        return s;
    }
};

// The times (whole seconds of day) of the rays that reads deliver until the end of the
// data.
inline std::vector<float> read_all_times(DiscReader& r, std::int32_t fields = 6) {
    std::vector<float> t;
    while (r.radardiscread1(kTa, 0, fields) == DiscStatus::ray) t.push_back(r.ray().raytime);
    return t;
}

// A pass flown east along 20 N at 130 m/s, one ray every half second from `start` (s of
// day) for `seconds`, through a Rankine vortex (50 m/s at 20 km, turning anticlockwise)
// whose centre the aircraft passes 0.5 km to the south of half way; no gates.  Every ray
// carries the flight-level wind of its place.
struct VortexPass {
    double start = 18 * 3600.0;
    double seconds = 900.0;
    double ground_speed = 130.0;
    double vmax = 50.0, rmax_km = 20.0;
    double centre_north_km = 0.5;
    double lat = 20.0, lon0 = -70.0;
    double calm_within_km = 0.0;  // wind 0 within this distance of the centre

    double centre_time() const { return start + seconds / 2.0; }

    DiscRaySpec ray(double t) const {
        constexpr double kDeg = 0.017453292519943295;
        constexpr double kKmPerDeg = 111.2;
        const double x = (t - centre_time()) * ground_speed / 1000.0;  // km east of the centre
        const double y = -centre_north_km;
        const double r = std::hypot(x, y);
        const double vt = r < rmax_km ? vmax * r / rmax_km : vmax * std::sqrt(rmax_km / r);
        DiscRaySpec s = ray_at(t);
        s.dbz = s.vel = false;
        s.latitude = lat;
        s.longitude = lon0 + x / (kKmPerDeg * std::cos(lat * kDeg));
        s.ground_east = ground_speed;
        s.ground_north = 0.0;
        s.heading = 90.0;
        const bool calm = r <= calm_within_km || r == 0.0;
        s.wind_east = calm ? 0.0 : -vt * y / r;
        s.wind_north = calm ? 0.0 : vt * x / r;
        return s;
    }

    DiscFileWriter file() const {
        DiscFileWriter w;
        const auto first = static_cast<long>(start);
        w.tape_header(header_at(static_cast<int>(first / 3600), static_cast<int>(first / 60 % 60),
                                static_cast<int>(first % 60)));
        std::vector<DiscRaySpec> sweep;
        std::int16_t number = 1;
        for (int k = 0; k <= static_cast<int>(2.0 * seconds); ++k) {
            sweep.push_back(ray(start + 0.5 * k));
            if (sweep.size() == 120) {  // a sweep a minute
                w.rays(number++, kTa, sweep);
                sweep.clear();
            }
        }
        if (!sweep.empty()) w.rays(number, kTa, sweep);
        return w;
    }
};

}  // namespace eyewall::stormfix::disc::testing
