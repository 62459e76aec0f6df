// ring_solver24 and ring_solver13: the Fourier wind solvers.  Run in a flight directory
// after the ring first pass, with the highest azimuthal wavenumber NUMWAVE (one digit 0 to 6,
// or nothing / a blank for 0) as the only argument, they read "jobfile_radar_fourier" and
// the sum-file pair "SUMFILE_aft_rt_auto_first" / "SUMFILE_fore_rt_auto_first" (28 values
// per point for ring_solver24, 17 for ring_solver13), build the data mask, assemble and
// solve the normal equations for the Fourier coefficients of the density-weighted u, v and w
// on every ring, and write in the working directory:
//   "diverfile"  wind file (WIND): no wind (words 1 and 2 -32000), w and divergence 0, the
//                merged reflectivity
//   "indexnorm"  the slot-to-unknown map, the scales and the ring mask
//   "solution"   the solver's checkpoint: the solved unknowns
//   <line 22>    the template wind file (RUV): u = v = -1e10, w 0, the reflectivity,
//                written after the solve and once more at the end (the second replaces the
//                first)
//   "DIAGONALSETTINGS"  (ring_solver13) the listing of the continuity equations
//                (diagonal_settings.hpp)
// The coefficients leave only through "solution" and "indexnorm".
// All of them are held back under temporary names and put in place together when the run
// completes (an OutputSet with the journal "ring_solver24.commit" or "ring_solver13.commit"):
// a run that fails or is killed leaves the earlier run's set as it was.
//
// Exit status 0 after the last file; 1 for the system's fatal conditions (a sum file of
// another grid, no usable point, in ring_solver24 no column with data from both beams at
// level 1 or no point that passes the radial-velocity screen, a solve that fails), each
// before "diverfile" is written; 2 for bad input, refused
// before any sum file is read where it can be: an argument other than one digit 0 to 6, a
// missing or malformed job-file line (the file and the line named), a grid of more than
// 400,000 points, more than 360 azimuths, fewer than 5 radii, azimuths or levels, a spacing
// not above 0, more coefficient slots than the build holds, azimuths that do not make a
// whole circle (the Fourier terms are whole waves round each ring), a grid that is not that
// of a "jobfile_radar_rt" beside the job file (the sum files carry only its counts), a
// minimum radius not above 0 with the continuity factor positive, an output name that cannot
// be written or that is one of the run's own files (the job file, a sum file, "diverfile",
// "indexnorm", "solution", "DIAGONALSETTINGS", the journal;
// solvers/variational/run_files.hpp); a missing, short or corrupt sum file.  Every refusal
// leaves the earlier run's files as they were.
//
// ring_solver24 fits the radial velocities up to KTMAX only (fit_reach.hpp); levels above
// it with data from both beams are named on standard error and in the report.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "analysis_files/storm/storm_grid.hpp"
#include "foundation/program.hpp"
#include "solvers/ring/ring_build.hpp"

namespace eyewall::ring_solver {

// NUMWAVE of the command line: one digit 0 to 6, or no argument or blanks for 0.  Throws
// InputError otherwise.
std::int32_t numwave_argument(std::span<const std::string> args, const RingBuild& build);

int run_ring_solver(const RingBuild& build, std::span<const std::string> args, Io& io);
int run_ring_solver24(std::span<const std::string> args, Io& io);
int run_ring_solver13(std::span<const std::string> args, Io& io);

// The uncalled diagnostic: "WRITEINT I,J,K,INDEX4 = " with i, j, k and the value for every
// point, i fastest, k outermost.
void writeint(std::span<const std::int32_t> field, const storm_files::StormGrid& grid,
              std::ostream& out);

}  // namespace eyewall::ring_solver
