// xyz_gridder: the Cartesian first pass as a program.  In a flight directory it reads
// "jobfile_radar" (lines 1 to 21), prints every setting, runs the Gaussian interpolation
// abcd once over the job's time window with the sweep reader over the flight's IRIS files,
// and writes the aft and fore sums as "SUMFILE_aft_helped" and "SUMFILE_fore_helped".
//
//   xyz_gridder [G]      argument 1 beginning with G or g shows every sweep
//
// Exit status 0 also when the radar data end before the time window does (the sums of the
// rays read are written, with a warning on standard error); 2 for a bad job file (a grid
// beyond 200 x 200 x 100 points or 1,600,000 in all, or of fewer than 5 points in a
// direction, among others), a first guess on another grid, or unreadable input.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_limits.hpp"
#include "analysis_files/sum_file.hpp"
#include "first_pass/common/gridder.hpp"
#include "first_pass/xyz/abcd.hpp"
#include "foundation/job_file.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::xyz {

inline constexpr const char* kAftSumFile = file_names::kAftSumFile;
inline constexpr const char* kForeSumFile = file_names::kForeSumFile;

// Limits of the job grid.
inline constexpr analysis_files::GridLimits kGridLimits{5, {200, 200, 100}, 0, 1600000};

// Throws InputError (naming the job file's line 9, or line 7 for the spacings) for a grid
// outside the limits.
void check_job_grid(const JobFile& job);

// The program's build: the job echo and settings of "jobfile_radar", the sweep reader over
// the flight's IRIS files and the raster windows.
GridderBuild xyz_gridder_build();

int run_xyz_gridder(std::span<const std::string> args, Io& io);

// The look counts of several sum files of one grid (a merging aid that xyz_gridder does
// not call).  For each file in turn, read with readabcd (levels 1 .. levels), a point that
// is filled and whose mean displacements lie within XACC, YACC, ZACC adds SUM3 + SUM5 +
// SUM8 to its trace and counts as a look when it is the first file's, or when its horizontal
// look direction (SUM4, SUM2) differs from the first file's (|cos| below 0.95); a point
// whose displacements lie strictly within the limits raises its maximum reflectivity
// (at most 75).  A look whose (SUM4, SUM2) is (0, 0) has no direction: it never shows
// another direction, nor does a later look against it (a point the first file did not
// see keeps the reference (0, 0), against which every later look counts).  Finally a look
// count of at least min_looks becomes 1, a smaller positive one -1, none 0.
struct LookCounts {
    std::vector<std::int32_t> looks;  // (IMAX, JMAX, KMAX)
    std::vector<float> trace;
    std::vector<float> max_dbz;  // -1e10 where no file reached the point
};
LookCounts wzero(analysis_files::SumGrids& sums, std::int32_t levels,
                 const std::vector<std::string>& files, float XACC, float YACC, float ZACC,
                 std::int32_t min_looks, std::ostream& out);

}  // namespace eyewall::first_pass::xyz
