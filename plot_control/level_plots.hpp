// plotctl_levels: the routine horizontal wind-speed plots of one Cartesian analysis.  Run
// in the flight's working directory without arguments after the analysis, it reads
// "jobfile_radar" (plot_job.hpp) and writes one batch file of the field plotter for every
// level above the lowest, index i = 2 .. KMAX, each a wind-speed panel of level i of the
// analysis wind file named on the job file's line 22 (batch_lines.hpp).  It writes no
// script and reads nothing from standard input; standard output holds three prompts of an
// earlier interactive use that no one answers.
//
// The batch file of level i is <base>.ps.inp and asks for the page <base>.ps, where base
// is F_BBBB_EEEE_HHHHkm_spd: flight id, the time window as hhmm and the level's height
// (i - 1) x 0.5 km whatever the grid's vertical spacing, "00.5" to "09.5" below 10 km and
// "10.0" and up above (030611H1_1530_1630_00.5km_spd.ps.inp for level 2).  "#PLOTS" holds
// the level index itself: in two columns, and in as many as it needs from 100 on.
//
// KMAX below 2 writes nothing and ends with status 0.  A KMAX above 9999, more levels than
// the job file's grid-size field holds, is refused before anything is written.  A batch
// file that cannot be written ends the run with the lower levels' files complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/program.hpp"
#include "plot_control/batch_lines.hpp"
#include "plot_control/plot_job.hpp"

namespace eyewall::plot_control {

inline constexpr std::int32_t kMostLevels = 9999;

// The height text of level index i ("00.5", "10.0").
std::string level_height_text(std::int32_t i);

// The name of level i's batch file without ".ps.inp".
std::string level_base_name(const LevelPlotJob& job, std::int32_t i);

BatchPanel level_panel(const LevelPlotJob& job, std::int32_t i);

int run_plotctl_levels(std::span<const std::string> args, Io& io);

}  // namespace eyewall::plot_control
