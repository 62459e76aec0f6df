// leg_bearing_in and leg_bearing_out: the leg azimuth table of one flight leg.  Run in the
// flight's working directory without arguments, each reads the leg's time window from
// line 3 of its job file (lines 1 and 2 must be there; line 3 as "(3I2,1X,3I2)", begin and
// end hhmmss), then every position of "inoutradazi.txt" (tools/leg_bearing/
// bearing_bins.hpp), and keeps a position when its leg flag is the build's, its distance
// falls into one of the 200 bins of 1.5 km and its time lies in the window (begin <= hhmmss
// <= end, compared as integers; a window across midnight keeps nothing).  It writes the
// table (analysis_files/leg_azimuth_layout.hpp), which the leg first pass reads as
// "aziradinout":
//
//   build            job file              flag   table
//   leg_bearing_in   "jobfile_radar_in"    1      "aziradin"
//   leg_bearing_out  "jobfile_radar_out"   2      "aziradout"
//
// Nothing is printed on success.  A missing "inoutradazi.txt" is not created: the table
// is written with every bin empty (-99.9) and a message says why.  Status 2 with a message
// naming the file and the line, and no table written: a missing job file, a job file
// shorter than 3 lines or a line 3 that does not read as the window, a line of
// "inoutradazi.txt" that does not read in the track's layout (a short line, a blank field,
// a field that is not a number of the layout).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "analysis_files/file_names.hpp"
#include "foundation/job_file.hpp"
#include "foundation/program.hpp"

namespace eyewall::tools::leg_bearing {

// What one build reads and writes.
struct LegBearingBuild {
    const char* program = "";
    const char* job_file = "";
    std::int32_t flag = 0;  // the leg flag of the positions kept
    std::string_view table;
};

inline constexpr LegBearingBuild kLegBearingIn{.program = "leg_bearing_in",
                                               .job_file = kJobFileInName,
                                               .flag = 1,
                                               .table = file_names::kInboundLegAzimuths};
inline constexpr LegBearingBuild kLegBearingOut{.program = "leg_bearing_out",
                                                .job_file = kJobFileOutName,
                                                .flag = 2,
                                                .table = file_names::kOutboundLegAzimuths};

int run_leg_bearing(const LegBearingBuild& build, std::span<const std::string> args, Io& io);

int run_leg_bearing_in(std::span<const std::string> args, Io& io);
int run_leg_bearing_out(std::span<const std::string> args, Io& io);

}  // namespace eyewall::tools::leg_bearing
