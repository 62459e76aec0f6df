// leg_solver: the second step of the leg-profile analysis.  From the job file
// "jobfile_radar_profile" and the two storm-centred sum files of the leg first pass
// ("SUMFILE_aft_rt_auto_guess_profile", "SUMFILE_fore_rt_auto_guess_profile") it screens
// every point of the radius-azimuth-height grid, assembles and solves the radial-velocity
// fit for the density-weighted wind once (SSOR conjugate gradients to 1e-10), removes the
// hydrometeor fall speed from the solved w and writes, in the working directory:
//   "nulloutput"       empty
//   "determinant"      the usable points and their determinants
//   "TESTFILE"         wind file: no wind, w 0, the reflectivity of the sum files
//   "diverfile"        wind file: no wind, w missing, the reflectivity
//   "indexnorm"        the unknown numbering; "solution" the solver's last checkpoint
//   "profile_full.w"   wind file: the solved wind (before despeckling and the fall-speed
//                      correction), no wind on level 1
//   <job line 22>      the leg-profile wind file: IRMAX x 2 x KMAX, the inbound (row 1)
//                      and outbound (row 2) profiles
//   "fort.96"          the metric listing of both profiles
//   "AL<nn>_<yyyymmddhhmm>_inbound_profile.txt", "..._outbound_profile.txt"
//                      the profile texts in knots, nautical miles and feet
// All of them go in place together when the run completes (an OutputSet, journal
// "leg_solver.commit"): a run refused or failing at any step leaves every file of the
// earlier run as it was.
// Argument 1 selects the texts: "IN" or "in" the inbound one, "OUT" or "out" the outbound
// one, anything else or nothing both (compared as 4 characters, padded with blanks).
//
// Exit status 0 after the last file; 1 when the solver package stops on a fault of the
// system or no point is seen well enough by both sum files (with its message); 2 for bad
// input: a missing or malformed job file, a line 22 that is empty, names a directory, device
// or link or a file in a folder that does not exist, or names one of the run's own files
// (its inputs or another of the files above; compared as files,
// solvers/variational/run_files.hpp), a grid beyond the capacities (all refused before any
// other input is read), a directory where one of the run's files goes (refused before
// anything is written), a missing or corrupt sum file or track file "inoutradazi.txt".
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/program.hpp"
#include "solvers/leg/assembly.hpp"
#include "solvers/variational/solve_driver.hpp"

namespace eyewall::leg_solver {

inline constexpr const char* kProgram = "leg_solver";  // also names its journal

// The leg selector of argument 1 (1 inbound, 2 outbound, 3 both).
std::int32_t leg_selector(std::span<const std::string> args);

int run_leg_solver(std::span<const std::string> args, Io& io);

// The solve of an assembled leg system as the program runs it: the system's sizes and tables,
// and the settings (tight tolerance 1e-10, the program's iteration limit, a start from the
// caller's solution array, the one-record checkpoint).
variational::SolveSystem leg_solve_system(LegSystem& sys);
variational::SolveSettings leg_solve_settings();

}  // namespace eyewall::leg_solver
