// xyz_solver: the Cartesian wind solver as a program.  In a flight directory, after
// xyz_gridder, it reads "jobfile_radar", the first guess "first_guess_fourier_xy.w" and
// the aft and fore sum files "SUMFILE_aft_helped" and "SUMFILE_fore_helped", screens every
// grid point, assembles the variational system of the density-weighted wind and solves it
// once by SSOR conjugate gradients.  It writes
//   "diverfile"          the diagnosed divergence and reflectivity, before the solve;
//   the job's line 22    the analysed wind (WIND planes), despeckled, with the knot
//                        listings AL<storm>_<begin>_level1u.txt ... of levels 2 and 3;
//   "indexnorm", "lastsweep.txt" and the solver's checkpoint "solution".
// Both wind files carry the first guess's flight, storm, radar, experiment and origin and
// the job's grid and time window.  All of these files go in place together when the run
// completes (an OutputSet, journal "xyz_solver.commit"): a run refused or failing at any
// step leaves every file of the earlier run as it was.
//
// No arguments are read and standard input is never read.  Exit status 0 also when the
// solve stops at its iteration limit (a warning says so); 1 for the system's fatal stops
// (its own message on standard output); 2 for bad input: a job file that does not read, a
// job grid outside 5 .. 200 x 5 .. 200 x 5 .. 80 points (refused before any other input is
// read), an output name on line 22 that is empty, names something other than a regular
// file or names one of the run's own files (the job file, the first guess, a sum file,
// "diverfile", "indexnorm", "solution", "lastsweep.txt", a knot listing; compared as files,
// solvers/variational/run_files.hpp), a directory where one of the run's files goes (both
// refused before anything is written), a first guess on another grid, missing or short sum
// files.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_layout.hpp"
#include "analysis_files/wind_header.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "foundation/program.hpp"
#include "solvers/xyz/assembly.hpp"
#include "solvers/xyz/sum_screening.hpp"

namespace eyewall::xyz_solver {

inline constexpr const char* kProgram = "xyz_solver";  // also names its journal

inline constexpr const char* kFirstGuessFile = file_names::kFirstGuess;
inline constexpr const char* kDiverFile = file_names::kDiverFile;
inline constexpr const char* kAftSumFile = file_names::kAftSumFile;
inline constexpr const char* kForeSumFile = file_names::kForeSumFile;

// Fixed analysis settings of the program.
inline constexpr float kHorizontalFilter = 0.01f;  // the smoothing factor FACTRH
inline constexpr float kVerticalFilter = 100.0f;   // printed only
inline constexpr float kAnchorFactor = 0.03f;
inline constexpr std::int32_t kSolveIterations = 50000;

// What the program takes from the job file, with the settings it derives from it.
struct SolverJob {
    JobFile job;
    std::string STMNAME;      // the experiment's first 12 characters
    float STIME = 200000.0f;  // analysis window, seconds of day (past 86400 across midnight)
    float ETIME_ = 0.0f;      // (ETIME is a macro of <cerrno>)
    std::int32_t NCHECK = 0;  // IMAX JMAX KMAX
    std::int32_t N1 = 0;      // NCHECK + 1000
    std::int32_t nn1 = 0;     // 3 NCHECK + 5000
    ScreeningSettings screening;
    AssemblySettings assembly;
    std::array<std::string, 2> sumfile_names{kAftSumFile, kForeSumFile};
    std::array<std::int32_t, 2> fall_flags{1, 1};
    std::string output_file;  // line 22 without its leading and trailing blanks

    analysis_files::GridDims dims() const { return {job.IMAX, job.JMAX, job.KMAX}; }
    analysis_files::GridSpec grid() const;
};

// Reads "jobfile_radar" (file) line by line, printing each setting as it goes.  The grid
// of line 9 is checked as soon as it is read; the output name of line 22 is checked for a
// plain, non-empty path that is not an existing directory, device or link (check_output_name).
// Throws InputError (naming the file and the line) or IoError.
SolverJob read_solver_job(const std::string& file, std::ostream& out);

// Refuses (InputError naming line 22) an output name that cannot be written as a regular
// file: empty, an existing entry that is not a regular file, or a name in a folder that
// does not exist.
using ::eyewall::check_output_name;

// The header of both output files: the first guess's texts, counters, origin and radar
// constants with the job's grid, spacing, offsets, rotation and window.
analysis_files::WindHeader output_header(const SolverJob& s,
                                         const analysis_files::WindHeader& first_guess);

int run_xyz_solver(std::span<const std::string> args, Io& io);

}  // namespace eyewall::xyz_solver
