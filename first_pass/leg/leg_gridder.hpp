// leg_gridder_p3 and leg_gridder: the leg-profile first pass as programs.  In a flight
// directory they read "jobfile_radar_profile" (lines 1 to 9, 20 and 21) and the azimuthal
// radius of influence "rtmax.txt", print every setting, run the storm-centred
// interpolation abcd once over the job's time window with the leg sweep reader over the
// flight's IRIS files (which reads "jobfile_radar" itself), and write the aft and fore sums
// as "SUMFILE_aft_rt_auto_guess_profile" and "SUMFILE_fore_rt_auto_guess_profile" for
// leg_solver.  The two programs differ only in their sweep reader's settings.
//
//   leg_gridder_p3 [G]      argument 1 beginning with G or g shows every sweep
//   leg_gridder [G]
//
// Exit status 0 also when the radar data end before the time window does (the sums of the
// rays read are written, with a warning on standard error); 2 for a bad job file (a grid
// of more than 200 radii or with 2 IRMAX ITMAX KMAX above 1,000,000, checked before any
// other input is read), a missing or damaged "rtmax.txt", "aziradinout" or first guess,
// or unreadable radar data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_limits.hpp"
#include "first_pass/common/gridder.hpp"
#include "first_pass/leg/abcd.hpp"
#include "first_pass/leg/sweepin.hpp"
#include "foundation/job_file.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::leg {

inline constexpr const char* kAftSumFile = file_names::kLegAftSumFile;
inline constexpr const char* kForeSumFile = file_names::kLegForeSumFile;
inline constexpr const char* kRtmaxFile = file_names::kRtmaxFile;

// Limits of the storm-centred grid: the summation's work arrays hold 2 IRMAX ITMAX KMAX
// values of up to 1,000,000, and the leg azimuth table 200 radii.
inline constexpr analysis_files::GridLimits kGridLimits{1, {kLegAzimuthBins, 0, 0}, 0, 500000};

// Throws InputError (naming the job file's line 9, or line 7 for the spacings) for a grid
// outside the limits or without points.
void check_job_grid(const ProfileJobFile& job);

// The interpolation settings of a run: the time window in seconds of day (its end past
// 86400 across midnight, and then a centre time before the begin on the next day too), the
// job's grid, origin and storm motion, the radii of influence dr, rtmax and dz with the
// e-folding distances dr / 2, dtheta (taken as km) and dz / 2, every level filled, no
// elevation limit, no beam offsets, the melting band and fall-speed limits of lines 20 and
// 21, and the summation's threads.
AbcdSettings leg_gridder_settings(const ProfileJobFile& job, float rtmax);

// The azimuthal radius of influence (km): one list-directed real, opened read-only.  A
// missing file is an IoError naming it; an empty file, a value that is not a number or
// one that is not greater than 0 an InputError naming it.
float read_rtmax(const std::filesystem::path& file = kRtmaxFile);

// The program of a reader build: the job echo and settings of "jobfile_radar_profile" and
// "rtmax.txt", the leg sweep reader over the flight's IRIS files and the raster windows.
GridderBuild leg_gridder_build(const ReaderBuild& reader);

// leg_gridder_p3: the reader with the near-aircraft edit; leg_gridder: the reader without it.
int run_leg_gridder_p3(std::span<const std::string> args, Io& io);
int run_leg_gridder(std::span<const std::string> args, Io& io);

}  // namespace eyewall::first_pass::leg
