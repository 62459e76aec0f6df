// The archive scripts that plotctl_inbound writes beside its plots: plain command lists
// for a POSIX shell, one command a line, without an interpreter line; they are neither run
// nor made executable.
//
//   "tarchanger"   eight cp and mv commands that file the analysis archives, the
//                  compressed radial-velocity files and the disc radar file of the flight
//                  into radardata/, ftpdir/, SO/Raw/, qobdata/ and radarfb/ under names
//                  carrying the tag F_BBBB_EEEE (flight id, time window as hhmm); each copy
//                  comes before the move of the same file;
//   "makearchive"  one tar command that packs the flight's raw files (20F/*TA*, 20F/nr*)
//                  and its filed products (radardata/*F*, SO/SO/save/*F*, wfiles/*F*) into
//                  thumbF.tar.gz.
//
// The flight id and the times come checked from the job file (plot_job.hpp), so the
// commands hold no character that the shell would take for anything but a name.
#pragma once

#include <string>
#include <vector>

#include "plot_control/plot_job.hpp"

namespace eyewall::plot_control {

inline constexpr const char* kTarchangerName = "tarchanger";
inline constexpr const char* kMakearchiveName = "makearchive";

// The tag of the filed names: F, "_", begin hhmm, "_", end hhmm (030611H1_1500_1730).
std::string archive_tag(const std::string& flight_id, const HhmmWindow& window);

// The eight lines of "tarchanger", in order.
std::vector<std::string> tarchanger_lines(const std::string& flight_id, const HhmmWindow& window);

// The one line of "makearchive".
std::string makearchive_line(const std::string& flight_id);

}  // namespace eyewall::plot_control
