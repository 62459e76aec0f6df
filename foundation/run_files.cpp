#include "foundation/run_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"

namespace eyewall {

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

void refuse_run_file(const std::string& name, const RunFiles& run, const std::string& role) {
    const std::string head = role + " \"" + name + "\" is ";
    for (const std::string& file : run.inputs)
        if (same_file(name, file))
            throw InputError(head + "the run's input \"" + file + "\"; name another file");
    for (const std::string& file : run.outputs)
        if (same_file(name, file))
            throw InputError(head + "\"" + file +
                             "\", which the run writes itself; name another file");
}

std::string output_set_journal(std::string_view program) {
    return std::string(program) + std::string(kOutputSetJournalSuffix);
}

}  // namespace eyewall
