// How far an analysed wind lies from the sample flight's truth.
//
// score_wind compares a wind file (WIND or RUV planes) with "truth_ruv.w" point by point
// on the truth's grid: per component u, v, w the root-mean-square and the mean of
// (analysis - truth), in m/s, over the points where the analysis has the component and the
// truth has echo.  The analysis must lie on the truth's grid.
//
//   score_wind [--at OTHER] [ANALYSIS [TRUTH]]
//
// Without arguments the analysis is the wind file named on line 22 of "jobfile_radar"
// and the truth "truth_ruv.w", both in the current directory.  With --at, only the points
// where the wind file OTHER has a horizontal wind are compared (the first guess scored
// where the analysis has a wind, for example).  It prints the table
//
//    score of 090823H1_1200_xy.w against truth_ruv.w: 42 x 30 x 20 points, 8100 with echo
//    component   points   rms (m/s)  mean (m/s)
//    u             4023        1.23       -0.10
//    v             4023        1.05        0.02
//    w             4023        0.61        0.01
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "foundation/program.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::test_support {

struct ComponentScore {
    std::int64_t points = 0;
    double rms = 0.0;   // m/s; 0 over no points
    double mean = 0.0;  // analysis - truth, m/s
};

struct WindScore {
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0;
    std::int64_t truth_echo = 0;  // grid points where the truth has echo
    ComponentScore u, v, w;
};

// Physical winds of a wind file, -1e10 where missing: the horizontal wind and w of a
// point apart (a WIND point may have w without a horizontal wind and the other way round).
struct PhysicalWind {
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0;
    float SX = 0, SY = 0, SZ = 0;
    std::vector<float> u, v, w, dbz;  // dbz -1e10 where missing
};
// Reads a wind file whose keyword is "WIND" (packed) or "RUV " (real); InputError for any
// other keyword, FormatError for short or damaged planes.
PhysicalWind read_physical_wind(const std::filesystem::path& file);

// Scores analysis against truth.  within, when not empty, holds one flag per grid point
// and limits the points compared (and the echo count) to those flagged.  InputError when
// the grids differ.
WindScore score_wind(const std::filesystem::path& analysis, const std::filesystem::path& truth,
                     std::span<const std::uint8_t> within = {});

// One flag per grid point of a wind file: 1 where it has a horizontal wind.
std::vector<std::uint8_t> wind_points(const std::filesystem::path& file);

// The table printed by the program.
std::string score_table(const WindScore& s, const std::string& analysis, const std::string& truth);

// The grid points of the flight's job grid that both beams reach: every gate that holds
// data (above the lowest level's lower half-step), moved with the storm to the centre time,
// marks its nearest grid point for its beam (fore, tilt above 0, or aft); a point marked
// for both is 1.
std::vector<std::uint8_t> dual_beam_coverage(const SampleFlight& flight);

int run_score_wind(std::span<const std::string> args, Io& io);

}  // namespace eyewall::test_support
