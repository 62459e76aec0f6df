// Program tests as a table.  Every program of the suite gets its cases as rows of one
// table, run in-process through its run_<program> function, each row in a fresh scratch
// directory that is the working directory during the run:
//
//   #include "test_support/program_table.hpp"
//   using namespace eyewall::test_support;
//
//   const ProgramCase kSurveyCases[] = {
//       {.name = "no job file",
//        .status = 2,
//        .err = lines({"survey_flight: jobfile_radar: cannot open: No such file or directory"}),
//        .outputs = {absent("flight_survey.txt")}},
//       {.name = "bad job-file line",
//        .files = {{"jobfile_radar", "..."}},
//        .setup = [](const std::filesystem::path& dir) { ... build a sample flight ... },
//        .status = 2,
//        .err = contains({"jobfile_radar, line 12: bad real"})},
//   };
//   EYEWALL_PROGRAM_TABLE(SurveyFlightProgram, run_survey_flight, kSurveyCases);
//
// A row holds (fields in this order; leave out what does not matter):
//   name     names the row; the test is <Suite>/<name with other characters than letters
//            and digits turned into '_'>, so names must differ after that change
//   args     the command-line arguments
//   input    standard input
//   files    input files written before the run: relative path and content (bytes)
//   setup    code run after the files are written, for inputs built by code (a sample
//            flight, a damaged copy of a file); it gets the scratch directory
//   status   the exact exit status (0 success, 1 the system's fatal stop, 2 bad input)
//   out, err what standard output and standard error must hold: lines({...}) exactly
//            these lines, contains({...}) these texts somewhere, empty() nothing; leave
//            out for no check.  lacks({...}) adds texts that must not appear.
//   outputs  files after the run: bytes(path, content) exact bytes, file_lines(path,
//            {...}) exact lines, file_contains(path, {...}), exists(path), absent(path)
//            (a file that must not be there, e.g. no half-written output)
//   check    code run after the run and the table's checks, with the scratch directory
//            and the result, for what a table cannot say (numbers in an output, a file
//            read back by another program's reader); use gtest's EXPECT_* in it
//
// Each program adds one real subprocess run through CTest as well, with the CMake
// function eyewall_program_test (cmake/EyewallTargets.cmake).  Add rows, not hand-written
// tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "test_support/test_support.hpp"

namespace eyewall::test_support {

// What a standard stream must hold.
struct StreamCheck {
    std::optional<std::vector<std::string>> exact{};  // exactly these lines
    std::vector<std::string> contains{};              // each text somewhere
    std::vector<std::string> lacks{};                 // no text of these
};
StreamCheck lines(std::vector<std::string> exact);
StreamCheck contains(std::vector<std::string> texts);
StreamCheck lacks(std::vector<std::string> texts);
StreamCheck empty();
// Both checks of a and b.
StreamCheck operator+(StreamCheck a, const StreamCheck& b);

struct InputFile {
    std::string path{};  // relative to the scratch directory; parent folders are created
    std::string content{};
};

// What a file must hold after the run.
struct OutputCheck {
    std::string path{};
    bool present = true;                              // false: the file must not exist
    std::optional<std::string> bytes{};               // exactly these bytes
    std::optional<std::vector<std::string>> lines{};  // exactly these lines
    std::vector<std::string> contains{};              // each text somewhere
};
OutputCheck exists(std::string path);
OutputCheck absent(std::string path);
OutputCheck bytes(std::string path, std::string content);
OutputCheck file_lines(std::string path, std::vector<std::string> lines);
OutputCheck file_contains(std::string path, std::vector<std::string> texts);

// The outputs of an earlier run: writes kEarlierOutput into each named file (relative to
// the working directory), and the checks that each still holds it after the run.
inline constexpr const char* kEarlierOutput = "an earlier run's output\n";
void write_earlier_outputs(const std::vector<std::string>& paths);
std::vector<OutputCheck> untouched(const std::vector<std::string>& paths);

// Temporaries that killed runs left in the working directory: the row's setup, then
// "<name>.tmpKi11ed" for each of own (the program's outputs) and one for another program's
// output beside the first of them; and the checks that the run removed its own and left the other's.
inline constexpr const char* kStaleTemporary = ".tmpKi11ed";
inline constexpr const char* kOthersTemporary = "another_programs_output.tmpKi11ed";
std::function<void(const std::filesystem::path& dir)> with_stale_temporaries(
    std::function<void(const std::filesystem::path& dir)> setup, std::vector<std::string> own);
std::vector<OutputCheck> stale_temporaries_removed(const std::vector<std::string>& own);

struct ProgramCase {
    std::string name{};
    std::vector<std::string> args{};
    std::string input{};
    std::vector<InputFile> files{};
    std::function<void(const std::filesystem::path& dir)> setup{};
    int status = 0;
    StreamCheck out{};
    StreamCheck err{};
    std::vector<OutputCheck> outputs{};
    std::function<void(const std::filesystem::path& dir, const RunResult& result)> check{};
};

// Runs one row in a fresh scratch directory and returns what did not match the table
// (empty when all did); the row's check runs before the directory is removed.
std::vector<std::string> run_program_case(RunFn run, const ProgramCase& c);

// Runs one row and reports every mismatch as a test failure.
inline void expect_program_case(RunFn run, const ProgramCase& c) {
    for (const std::string& m : run_program_case(run, c)) ADD_FAILURE() << c.name << ": " << m;
}

// The row's name as a test name.
std::string program_case_name(const ProgramCase& c);

inline void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

}  // namespace eyewall::test_support

// One parameterised test per row: Rows/<Suite>.Run/<row name>.
#define EYEWALL_PROGRAM_TABLE(Suite, run_fn, cases)                                         \
    class Suite : public ::testing::TestWithParam<::eyewall::test_support::ProgramCase> {}; \
    TEST_P(Suite, Run) {                                                                    \
        ::eyewall::test_support::expect_program_case(run_fn, GetParam());                   \
    }                                                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                               \
        Rows, Suite, ::testing::ValuesIn(cases),                                            \
        [](const ::testing::TestParamInfo<::eyewall::test_support::ProgramCase>& info) {    \
            return ::eyewall::test_support::program_case_name(info.param);                  \
        })
