// The wind file that a solver's job file names (line 22 of "jobfile_radar",
// "jobfile_radar_profile" and "jobfile_radar_fourier") must be a file of its own: written
// over one of the run's inputs (the job file, a sum file, the first guess) or over another
// output of the run ("diverfile", "indexnorm", "solution", the journal of its output set,
// ...) it would lose that file or have the run's own output replaced.  The solvers check it
// while they read the job file, before any input but the job file is read and before
// anything is written.  Two names are one file as foundation/run_files.hpp says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/run_files.hpp"

namespace eyewall::variational {

using eyewall::RunFiles;
using eyewall::same_file;

// files with the journal of program's output set (output_set_journal) among its outputs:
// a wind file of that name would be removed with the journal once the run's files are in
// place.
RunFiles with_journal(std::string_view program, RunFiles files);

// Refuses an output wind file that is one of the run's files: InputError
//   "<job file>, line <line>: the output wind file \"<output>\" is the run's input
//    \"<name>\"; name another file"
// or, for an output, "... is \"<name>\", which the run writes itself; name another file".
void refuse_run_file_as_output(const std::string& output, const RunFiles& run,
                               const std::string& job_file, int line);

// The output wind file of line 22 as the solvers take it: a plain path, no expansion of
// any kind, the blanks and tabs around it dropped; refused (InputError naming line 22 of
// job_file) when it cannot be written as a regular file (check_output_name) or when it is
// one of the run's files (as above).
std::string output_wind_file(const std::string& line22, const RunFiles& run,
                             const std::string& job_file);

}  // namespace eyewall::variational
