// Fixtures of the converters' tests: the small ring grid, the generator's files written into
// the current directory, and an independent reader of RUV and WIND wind files (bytes by
// offset, not the file library's plane reader).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/job_file.hpp"
#include "test_support/sample_flight/fourier_solution_writer.hpp"

namespace eyewall::converters::testing {

// 4 radii of 2 km from 2 km, 24 azimuths of 15 degrees, 5 levels of 0.5 km from 0.5 km.
inline RingJobFile small_ring_job() {
    RingJobFile j;
    j.flight_id = "090823H1";
    j.experiment = "FOURIER TEST";
    j.time_window = {{11, 57, 0}, {12, 3, 0}};
    j.OLAT = 20.0f;
    j.OLON = -70.0f;
    j.dr = 2.0;
    j.dtheta = 15.0;
    j.dz = 0.5;
    j.rmin = 2.0f;
    j.azmin = 0.0f;
    j.z0 = 0.5f;
    j.IRMAX = 4;
    j.ITMAX = 24;
    j.KMAX = 5;
    return j;
}

// The ring grid of the sample flight's editor jobs: 21 radii of 2 km, 24 azimuths, 37 levels
// of 0.5 km from 0.
inline RingJobFile sample_ring_job() {
    RingJobFile j = small_ring_job();
    j.IRMAX = 21;
    j.KMAX = 37;
    j.z0 = 0.0f;
    return j;
}

// A Cartesian job file of the given grid (the other lines plausible).
inline JobFile cartesian_job(std::int32_t imax, std::int32_t jmax, std::int32_t kmax, double sx,
                             double sy, float xz, float yz) {
    JobFile j;
    j.flight_id = "090823H1";
    j.experiment = "FOURIER TEST";
    j.time_window = {{11, 57, 0}, {12, 3, 0}};
    j.center_time = {12, 0, 0};
    j.OLAT = 20.0f;
    j.OLON = -70.0f;
    j.SX = sx;
    j.SY = sy;
    j.SZ = 0.5;
    j.XZ = xz;
    j.YZ = yz;
    j.ZZ = 0.5f;
    j.IMAX = imax;
    j.JMAX = jmax;
    j.KMAX = kmax;
    j.output_file = "090823H1_1200_xy.w";
    j.radarfile = "iris/";
    return j;
}

// A wind file read independently: header fields by offset and every point's values.
struct PlainWindFile {
    std::string keyword;
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0, NMOSM = 0;
    float SX = 0, SY = 0, SZ = 0, XZ = 0, YZ = 0, ZZ = 0;
    std::vector<std::uint8_t> header;  // the 256 payload bytes
    // RUV: u, v, w, div as stored and the reflectivity word; WIND: the five words in
    // words[0..4] (as floats in u, v, w, div unused).
    std::vector<float> u, v, w, div;
    std::vector<std::int16_t> dbz;
    std::vector<std::array<std::int16_t, 5>> words;
    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>((i - 1) + IMAX * ((j - 1) + JMAX * (k - 1)));
    }
};
PlainWindFile read_plain_wind_file(const std::filesystem::path& path);

// Expected physical (u radial, v tangential, w) of the truth with NT terms per component
// and, when with_mean, the level mean flow: as the expansion forms it.
struct Expected {
    double u, v, w;
};
Expected expected_polar(const test_support::FourierTruth& t, const RingJobFile& job, int NT, int i,
                        int j, int k, bool with_mean);

}  // namespace eyewall::converters::testing
