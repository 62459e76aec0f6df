#include "solvers/variational/run_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::variational {

namespace {

namespace fs = std::filesystem;

// The path made absolute and normalised, the links of its existing part followed; the
// plain normal form when the file system cannot say more.
// The name is made absolute first: of a relative name none of whose folders exists
// weakly_canonical keeps the relative path, which would set "./x" apart from "x" until x
// exists.
fs::path normal_path(const std::string& name) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(name), ec);
    if (ec) p = fs::path(name);
    const fs::path c = fs::weakly_canonical(p, ec);
    return (ec ? p : c).lexically_normal();
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    if (normal_path(a) == normal_path(b)) return true;
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void refuse_run_file_as_output(const std::string& output, const RunFiles& run,
                               const std::string& job_file, int line) {
    const std::string head = job_file + ", line " + std::to_string(line) +
                             ": the output wind file \"" + output + "\" is ";
    for (const std::string& name : run.inputs)
        if (same_file(output, name))
            throw InputError(head + "the run's input \"" + name + "\"; name another file");
    for (const std::string& name : run.outputs)
        if (same_file(output, name))
            throw InputError(head + "\"" + name +
                             "\", which the run writes itself; name another file");
}

std::string output_wind_file(const std::string& line22, const RunFiles& run,
                             const std::string& job_file) {
    const std::size_t first = line22.find_first_not_of(" \t");
    const std::size_t last = line22.find_last_not_of(" \t");
    std::string name =
        first == std::string::npos ? std::string() : line22.substr(first, last - first + 1);
    check_output_name(name, job_file);
    refuse_run_file_as_output(name, run, job_file, 22);
    return name;
}

}  // namespace eyewall::variational
