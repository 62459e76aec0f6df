// Test helper: small tail-radar IRIS volumes built with the test-support writer.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/iris_writer.hpp"

namespace eyewall::radar_input::testing {

namespace ts = eyewall::test_support;

inline constexpr double kNoRay = -1.0;  // a ray time meaning "empty ray"

struct TailSweep {
    std::int32_t start_seconds = 0;  // sweep start, seconds of day
    std::vector<double> ray_times;   // seconds since the sweep start, kNoRay for empty rays
    int gates = 4;
};

struct TailFile {
    ts::IrisTime start;  // volume start (file name and product header)
    std::vector<TailSweep> sweeps;
    std::int32_t prf = 3200;
};

inline ts::TdrNavigation navigation(double t) {
    ts::TdrNavigation n;
    n.time_since_sweep_start_s = t;
    n.gps_age_ms = n.irs_age_ms = n.velmo_age_ms = 500;
    n.latitude = 25.5;
    n.longitude = -80.25;
    n.altitude_m = 3000.0;
    n.vel_east = 100.0;
    n.vel_north = 50.0;
    n.vel_up = 1.0;
    n.pitch = 2.0;
    n.roll = -1.0;
    n.heading = 30.0;
    n.drift = 5.0;
    n.wind_dir = 90.0;
    n.wind_speed = 10.0;
    n.wind_vertical = 0.5;
    return n;
}

// Ray r of a sweep: rotation 10 r degrees, tilt 20 degrees; reflectivity 10 + r dBZ,
// velocity r / 2 m/s, width 1 m/s in every gate.
inline ts::IrisVolume tail_volume(const TailFile& file) {
    ts::IrisVolume v;
    v.fields = {{ts::kTypeExtendedHeader, 1088},
                {ts::kTypeDbz2, 16},
                {ts::kTypeVel2, 16},
                {ts::kTypeWidth2, 16}};
    v.ingest_time = file.start;
    v.prf_hz = file.prf;
    v.first_bin_cm = 15000;
    v.bin_step_cm = 15000;
    int max_gates = 1;
    for (const auto& s : file.sweeps) max_gates = std::max(max_gates, s.gates);
    v.output_bins = static_cast<std::int16_t>(max_gates);
    for (const auto& s : file.sweeps) {
        ts::IrisSweep sw;
        sw.start = file.start;
        sw.start.seconds = s.start_seconds % 86400;
        sw.start.milliseconds = 0;
        for (std::size_t r = 0; r < s.ray_times.size(); ++r) {
            ts::IrisRay ray;
            const double t = s.ray_times[r];
            if (t < 0) {
                ray.fields.assign(4, ts::empty_field_ray());
            } else {
                const double rot = 10.0 * static_cast<double>(r);
                auto h = ts::tail_ray_header(20.0, rot, 20.0, rot + 1.0, s.gates,
                                             static_cast<unsigned>(t));
                std::vector<std::uint16_t> dbz(s.gates, ts::code_dbz2(10.0 + double(r)));
                std::vector<std::uint16_t> vel(s.gates, ts::code_vel2(0.5 * double(r)));
                std::vector<std::uint16_t> wid(s.gates, ts::code_width2(1.0));
                ray.fields = {ts::xhdr_field_ray(h, ts::make_tdr_header(navigation(t))),
                              ts::field_ray_16(h, dbz), ts::field_ray_16(h, vel),
                              ts::field_ray_16(h, wid)};
            }
            sw.rays.push_back(std::move(ray));
        }
        v.sweeps.push_back(std::move(sw));
    }
    return v;
}

// Writes the file under its IRIS name (prefix: the name's first three characters).
inline std::string write_tail_file(const std::filesystem::path& dir, const TailFile& file,
                                   const std::string& prefix = "TDR") {
    const std::string name = ts::iris_file_name(file.start, prefix);
    ts::write_iris_raw(dir / name, tail_volume(file));
    return name;
}

inline ts::IrisTime day_time(int day, int hh, int mm, int ss) {
    ts::IrisTime t;
    t.year = 2009;
    t.month = 8;
    t.day = static_cast<std::int16_t>(day);
    t.seconds = hh * 3600 + mm * 60 + ss;
    return t;
}

}  // namespace eyewall::radar_input::testing
