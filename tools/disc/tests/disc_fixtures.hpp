// Disc files and network captures of the disc tools' tests: a tape header and sweeps of
// rays with pseudo-random gates, written as a disc file by the test writer and as the
// capture of the same records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support/disc_capture_writer.hpp"
#include "test_support/disc_writer.hpp"

namespace eyewall::tools_disc::fixtures {

using test_support::DiscCaptureWriter;
using test_support::DiscFileWriter;
using test_support::DiscRaySpec;
using test_support::DiscTapeHeaderSpec;
using test_support::DiscWords;

// The largest record netcap_disc rebuilds.
inline constexpr int kCaptureRecordBytes = 8190;

inline std::vector<DiscRaySpec> sweep_rays(int count, int gates, std::uint32_t seed) {
    std::vector<DiscRaySpec> rays;
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state >> 24);
    };
    for (int i = 0; i < count; ++i) {
        DiscRaySpec r;
        r.minute = 10 + i / 60;
        r.seconds = (i % 60) + 0.25;
        r.angle2 = 12.0 * i;
        r.latitude = 20.5 + 0.001 * i;
        r.wind_east = -50.0;
        r.wind_north = 30.0;
        for (int g = 0; g < gates; ++g) {
            // Echo in the middle of the ray, no data near and far.
            const bool echo = g > gates / 8 && g < gates - gates / 4;
            r.dbz_bytes.push_back(echo ? next() : 0);
            r.vel_bytes.push_back(echo ? next() : 0);
        }
        rays.push_back(r);
    }
    return rays;
}

// A tape header and two sweeps of rays in records of at most record_bytes.
inline DiscFileWriter sample_disc(int rays_per_sweep = 12, int gates = 400,
                                  int record_bytes = kCaptureRecordBytes) {
    DiscFileWriter disc;
    DiscTapeHeaderSpec header;
    header.year = 2005;
    header.month = 9;
    header.day = 1;
    header.hour = 17;
    header.minute = 5;
    header.second = 9;
    disc.tape_header(header);
    disc.rays(1, 2, sweep_rays(rays_per_sweep, gates, 7), record_bytes);
    disc.rays(2, 2, sweep_rays(rays_per_sweep, gates, 8), record_bytes);
    return disc;
}

// The capture of the records, each cut into fragments of at most fragment_bytes.
inline DiscCaptureWriter capture_of(const std::vector<DiscWords>& records,
                                    std::size_t fragment_bytes = 2048) {
    DiscCaptureWriter capture;
    for (const DiscWords& r : records) capture.record(r, fragment_bytes);
    return capture;
}

inline std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The framed bytes of the records.
inline std::string framed(const std::vector<DiscWords>& records) {
    std::string s;
    for (const DiscWords& r : records) s += as_text(test_support::disc_framed_record(r));
    return s;
}

}  // namespace eyewall::tools_disc::fixtures
