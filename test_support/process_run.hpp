// A program of the suite run as a process of its own, for the chain tests and benchmarks
// that need what only a separate process shows: its exit status as the shell sees it, its
// wall time, CPU time and peak resident memory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace eyewall::test_support {

struct ProcessRun {
    int status = -1;              // exit status; 128 + the signal for a process killed by one
    double seconds = 0.0;         // wall time
    double peak_mb = 0.0;         // peak resident memory of the process, MB
    double user_seconds = 0.0;    // CPU time of the process in user mode
    double system_seconds = 0.0;  // CPU time of the process in the kernel
    std::string out;              // standard output and standard error, interleaved
};

// Runs program with args in the directory cwd, standard input from /dev/null, and waits for
// it.  Standard output and error go to output_file (in cwd when relative) and are read back.
// Throws IoError when the process cannot be started or the output not read.
ProcessRun run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const std::filesystem::path& output_file);

}  // namespace eyewall::test_support
