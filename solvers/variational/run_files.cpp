#include "solvers/variational/run_files.hpp"

#include <utility>

#include "foundation/output_file.hpp"

namespace eyewall::variational {

RunFiles with_journal(std::string_view program, RunFiles files) {
    files.outputs.push_back(output_set_journal(program));
    return files;
}

void refuse_run_file_as_output(const std::string& output, const RunFiles& run,
                               const std::string& job_file, int line) {
    refuse_run_file(output, run,
                    job_file + ", line " + std::to_string(line) + ": the output wind file");
}

std::string output_wind_file(const std::string& line22, const RunFiles& run,
                             const std::string& job_file) {
    const std::size_t first = line22.find_first_not_of(" \t");
    const std::size_t last = line22.find_last_not_of(" \t");
    // An all-blank line leaves an empty name, which is still handed to check_output_name.
    std::string name =
        first == std::string::npos ? std::string() : line22.substr(first, last - first + 1);
    check_output_name(name, job_file);
    refuse_run_file_as_output(name, run, job_file, 22);
    return name;
}

}  // namespace eyewall::variational
