// How far a ring analysis lies from the sample flight's vortex.
//
// score_ring reads what the Fourier solver leaves in a flight directory: "indexnorm" (the
// slot map, the scales and the ring mask), "solution" (the solved unknowns) and the job
// file "jobfile_radar_fourier" (the ring grid).  For every ring (radius i, level k) of the
// ring mask it rebuilds the wavenumber-0 tangential wind
//
//   v0(r_i, z_k) = U(m) / D(m) norm(m) / rho(z_k),   m = index2 of slot (i, k, v, term 1)
//
// and compares it with the truth vortex's azimuthal-mean tangential wind
// StormModel::tangential(r, z).  Where the 24-sum build's two level-wind slots follow the
// ring slots, the level wind A_k / rho_k (east) and B_k / rho_k (north) is rebuilt too,
// and beside it the level wind plus the mean over the level's compared rings of the uniform
// flow in their wavenumber-1 terms: with NUMWAVE 1 or more the two share the uniform flow,
// and only their sum is the storm motion.
//
// When the sum files "SUMFILE_aft_rt_auto_first" and "SUMFILE_fore_rt_auto_first" are
// there, the data mask is rebuilt from them as the solver screens them, and each ring
// counts the azimuths at which both beams gave usable sums.
//
//   score_ring [--smoothed] [--seen F] [--rings] NUMWAVE
//
// NUMWAVE: the highest wavenumber the solver ran with (one digit 0 to 6).  --smoothed: the
// truth is the first guess's smoothed vortex (the Fourier solver's stand-in holds it).
// --seen F: only the rings with at least the fraction F (0 to 1) of their azimuths in the
// data mask are compared (the sum files are needed).  --rings: each compared ring's line
// follows the table.  It prints
//
//    ring analysis of indexnorm and solution against the sample flight's vortex:
//    24-sum build, NUMWAVE 4, 41 radii x 72 azimuths x 16 levels, 412 rings compared
//    level  z (km) rings  rms (m/s) mean (m/s)  without the rmw ring   rmw (km)  level wind (m/s)
//    with wavenumber 1
//                                               rings    rms   mean  anal truth   east  north east
//                                               north
//        1    0.50    31       1.23      -0.10     30   0.80
//        -0.05  20.0  20.0   2.91   1.95        3.02   2.01
//
// A "solution" whose N disagrees with the largest unknown number in index2, or whose
// record length disagrees with its N, is refused (status 2, both files named).
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/storm/storm_grid.hpp"
#include "foundation/program.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::test_support {

// One ring of the ring mask that has its v0 unknown.
struct RingValue {
    std::int32_t i = 0, k = 0;  // from 1
    double r = 0, z = 0;        // km
    double v0 = 0, truth = 0;   // m/s
    // Azimuths at which the data mask is 1; -1 without the sum files.
    std::int32_t seen = -1;
    // The uniform flow in the ring's wavenumber-1 terms, east and north, m/s; 0 with
    // NUMWAVE 0 or a wavenumber-1 slot without an unknown.
    double east1 = 0, north1 = 0;
};

struct LevelWind {
    bool present = false;
    double east = 0, north = 0;  // A_k / rho_k, B_k / rho_k, m/s
};

struct RingAnalysis {
    storm_files::StormGrid grid;
    std::int32_t NUMWAVE = 0;
    std::int32_t N = 0;
    bool level_slots = false;           // the 24-sum build's level wind follows the rings
    bool data_mask = false;             // the sum files were read
    std::int32_t rings_in_mask = 0;     // rings of the ring mask
    std::vector<RingValue> rings;       // those with a v0 unknown, level by level
    std::vector<LevelWind> level_wind;  // per level, from level 1
};

// Reads "jobfile_radar_fourier", "indexnorm", "solution" and, when both are there, the
// sum-file pair in dir, and rebuilds the rings against truth (StormModel::tangential).
// InputError for files that disagree with each other (the files named), FormatError or
// IoError from the readers for damaged or missing files.
RingAnalysis read_ring_analysis(const std::filesystem::path& dir, std::int32_t NUMWAVE,
                                const StormModel& truth);

// The rings to compare.
struct RingSelection {
    double r_min = -std::numeric_limits<double>::infinity();
    double r_max = std::numeric_limits<double>::infinity();
    double z_min = -std::numeric_limits<double>::infinity();
    double z_max = std::numeric_limits<double>::infinity();
    double min_seen = 0.0;  // fraction of the azimuths in the data mask (needs the sum files)
    bool takes(const RingAnalysis& a, const RingValue& v) const;
};

struct LevelScore {
    std::int32_t k = 0;
    double z = 0;
    std::int32_t rings = 0;
    double rms = 0, mean = 0;  // v0 - truth, m/s
    // The same without the ring at the truth's radius of maximum wind.
    std::int32_t rings_off_rmw = 0;
    double rms_off_rmw = 0, mean_off_rmw = 0;
    double rmw = 0, rmw_truth = 0;  // km, over the compared rings
    LevelWind level_wind;           // as read
    double east = 0, north = 0;     // the level wind plus the rings' mean wavenumber-1 flow
};

// One score per level (levels without a compared ring have rings 0).
std::vector<LevelScore> score_levels(const RingAnalysis& a, const RingSelection& s = {});

// The differences of the rings of every level together (k 0; "without the rmw ring" leaves
// out each level's ring at the truth's radius of maximum wind; no radius or wind).
LevelScore score_all_levels(const RingAnalysis& a, const RingSelection& s = {});

// The table printed by the program: the levels, then all levels together.
std::string ring_score_table(const RingAnalysis& a, std::span<const LevelScore> levels,
                             const LevelScore& all);

// The rings selected, one line each (--rings): level, radius index, height, radius, the
// azimuths seen (blank without the sum files), v0 and the truth.
std::string ring_list(const RingAnalysis& a, const RingSelection& s = {});

int run_score_ring(std::span<const std::string> args, Io& io);

}  // namespace eyewall::test_support
