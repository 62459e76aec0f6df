// Helpers for the suite's tests: captured standard streams, a scratch directory that
// becomes the working directory, file access and the location of the shared real files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/program.hpp"

namespace eyewall::test_support {

// Standard streams for an in-process program run.
struct CapturedIo {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Io io{in, out, err};

    explicit CapturedIo(std::string input = "") : in(std::move(input)) {}
};

// Runs a run_<program> function in-process.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};
using RunFn = int (*)(std::span<const std::string>, Io&);
RunResult run_program(RunFn run, std::vector<std::string> args, std::string input = "");

// A fresh scratch directory; while it lives it is the process's working directory
// (programs of the suite work in the current directory).  Removed on destruction.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// An environment variable set to value (or unset with nullopt) while the guard lives;
// what it held before comes back on destruction.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p);
std::string read_text(const std::filesystem::path& p);
void write_bytes(const std::filesystem::path& p, std::span<const std::uint8_t> bytes);
void write_text(const std::filesystem::path& p, const std::string& text);

// A commit of an output set killed during its renames, laid from the files of a completed
// run: the journal names each of files (paths from the working directory, in the journal's
// folder) with its temporary "<name>.tmpJ0urnl"; the first placed of them stay in place,
// the others are moved back under their temporaries.  The caller then writes the earlier
// run's files in their places, if any.  A program reading one of them must complete the
// commit first.
inline constexpr const char* kJournalTemporary = ".tmpJ0urnl";
void interrupt_commit(const std::string& journal, const std::vector<std::string>& files,
                      std::size_t placed);

// ../shared/testdata (as configured at build time); empty when it is absent, and tests
// that need it call GTEST_SKIP() with a clear message.
std::optional<std::filesystem::path> shared_testdata();

// Splits text into lines without their newlines.
std::vector<std::string> lines_of(const std::string& text);

// Replaces line n (from 1) of a text file by text, or cuts the file before line n when
// text is empty; every line kept ends in a newline.
void replace_line(const std::filesystem::path& p, int n, const std::string& text);

}  // namespace eyewall::test_support
