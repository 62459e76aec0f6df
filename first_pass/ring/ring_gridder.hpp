// The ring first pass as programs: eight builds of one driver, {24 or 13 sums} x {one of
// the four sweep-reader builds}.  In a flight directory they read "jobfile_radar_rt" (lines
// 1 to 9, 20 and 21; lines 10 to 19 must be there), print every setting, run the ring
// interpolation abcd once over the job's time window with the ring sweep reader over the
// flight's IRIS files (which reads "jobfile_radar" itself), and write the aft and fore sums
// as "SUMFILE_aft_rt_auto_first" and "SUMFILE_fore_rt_auto_first": 28 values a point
// (writeabcd24) in the 24-sum builds, 17 (writeabcd) in the 13-sum builds, which also write
// the listing "SUMS".
//
//   ring_gridder24_p3 [G [G]]   argument 1 beginning with G or g shows every sweep;
//                               argument 2 beginning with G or g reads the first guess
//                               "first_guess_fourier_xy.w" and hands it to the sweep reader
//
// The grid: radius i at rmin + (i - 1) dr, azimuth j at azmin + (j - 1) dtheta (degrees
// counter-clockwise from east, j = 1 and JMAX adjacent), level k at z0 + (k - 1) dz; radii
// of influence 2 dr, 3 dtheta and 2 dz, e-folding distances dr, dtheta and dz, every level
// filled, no elevation limit, no rotation.  Times: the window's end past 86400 s when it
// ends before it begins, and then (or when the end is written past 24 h) a centre time
// before the begin on the next day too.
//
// Exit status 0 also when the radar data end before the time window does (both sum files
// hold the rays read up to then, with a warning on standard error); 2 for a bad job file
// (checked line by line; a grid beyond 100 radii, 200 azimuths, 50 levels or 800,000
// points, fewer than 5 azimuths or 1 radius or level, spacings that are not greater than
// 0, or azimuths that do not make a whole circle (JMAX dtheta not 360 degrees within the
// rounding of line 7: the wrap from the last azimuth to the first would put gates at the
// wrong azimuth) are refused as soon as lines 7 to 9 are read, before any other input), a
// missing or refused first guess, or unreadable radar data.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_limits.hpp"
#include "first_pass/common/gridder.hpp"
#include "first_pass/ring/abcd.hpp"
#include "first_pass/ring/sweepin.hpp"
#include "foundation/job_file.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::ring {

inline constexpr const char* kAftSumFile = file_names::kRingAftSumFile;
inline constexpr const char* kForeSumFile = file_names::kRingForeSumFile;

// One of the eight programs: its name, its sweep reader and its sums.
struct RingGridderBuild {
    const char* program;
    ReaderBuild reader;
    SumSet sums;
};
inline constexpr RingGridderBuild kRingGridder24P3{"ring_gridder24_p3", kRingP3, SumSet::sums24};
inline constexpr RingGridderBuild kRingGridder24P3Wide{"ring_gridder24_p3_wide", kRingP3Wide,
                                                       SumSet::sums24};
inline constexpr RingGridderBuild kRingGridder24{"ring_gridder24", kRingPlain, SumSet::sums24};
inline constexpr RingGridderBuild kRingGridder24Wide{"ring_gridder24_wide", kRingPlainWide,
                                                     SumSet::sums24};
inline constexpr RingGridderBuild kRingGridder13P3{"ring_gridder13_p3", kRingP3, SumSet::sums13};
inline constexpr RingGridderBuild kRingGridder13P3Wide{"ring_gridder13_p3_wide", kRingP3Wide,
                                                       SumSet::sums13};
inline constexpr RingGridderBuild kRingGridder13{"ring_gridder13", kRingPlain, SumSet::sums13};
inline constexpr RingGridderBuild kRingGridder13Wide{"ring_gridder13_wide", kRingPlainWide,
                                                     SumSet::sums13};

// The build of a program name, or nullptr.
const RingGridderBuild* ring_gridder_build(std::string_view program);

// Limits of the ring grid: the interpolation's tables hold 100 radii, 200 azimuths and 50
// levels, the driver's grids 800,000 points; at least 5 azimuths, so that the azimuthal
// half-width (4 columns) stays below JMAX.
inline constexpr analysis_files::GridLimits kGridLimits{1, {100, 200, 50}, 0, 800000};
inline constexpr std::int32_t kMinAzimuths = 5;

// Throws InputError (naming the job file and line 9, or line 7 for the spacings) for a grid
// outside the limits.
void check_job_grid(const RingJobFile& job);

// The interpolation settings of a run of the job (see above).
AbcdSettings ring_gridder_settings(const RingJobFile& job, SumSet sums, bool use_guess);

// The first-guess switch of the command line: argument 2 beginning with "G" or "g".
bool guess_switch(std::span<const std::string> args);

// The program of a build (the guess switch given).
GridderBuild ring_gridder_program(const RingGridderBuild& build, bool use_guess);

int run_ring_gridder(const RingGridderBuild& build, std::span<const std::string> args, Io& io);

int run_ring_gridder24_p3(std::span<const std::string> args, Io& io);
int run_ring_gridder24_p3_wide(std::span<const std::string> args, Io& io);
int run_ring_gridder24(std::span<const std::string> args, Io& io);
int run_ring_gridder24_wide(std::span<const std::string> args, Io& io);
int run_ring_gridder13_p3(std::span<const std::string> args, Io& io);
int run_ring_gridder13_p3_wide(std::span<const std::string> args, Io& io);
int run_ring_gridder13(std::span<const std::string> args, Io& io);
int run_ring_gridder13_wide(std::span<const std::string> args, Io& io);

}  // namespace eyewall::first_pass::ring
