// The program table's own checks: a row that does not match must say so.
#include "test_support/program_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/output_file.hpp"

namespace eyewall::test_support {
namespace {

// Echoes its standard input, writes "out.txt" with its first argument and ends with the
// status given as the second.
int run_echo(std::span<const std::string> args, Io& io) {
    std::string line;
    while (std::getline(io.in, line)) io.out << line << "\n";
    io.err << "done\n";
    // out.txt is written only when there is an argument; the second argument, when present, is
    // parsed as the exit status.
    if (!args.empty()) write_file_atomically("out.txt", args[0]);
    return args.size() > 1 ? std::stoi(args[1]) : 0;
}

TEST(ProgramTable, ARowThatMatchesPassesAndEveryMismatchIsReported) {
    const ProgramCase good{
        .name = "good",
        .args = {"a\nb\n", "2"},
        .input = "one\ntwo\n",
        .files = {{"sub/in.txt", "x"}},
        .status = 2,
        .out = lines({"one", "two"}),
        .err = contains({"done"}) + lacks({"error"}),
        .outputs = {bytes("out.txt", "a\nb\n"), file_lines("out.txt", {"a", "b"}),
                    exists("sub/in.txt"), absent("other.txt")}};
    // A row whose every check holds yields an empty problem list.
    EXPECT_EQ(run_program_case(run_echo, good), std::vector<std::string>{});

    // Each check fails once: status 1 against 2, one input line against two expected, both error
    // checks, and five file checks that contradict the 4-byte out.txt or each other.
    const ProgramCase bad{
        .name = "bad",
        .args = {"a\nb\n", "1"},
        .input = "one\n",
        .status = 2,
        .out = lines({"one", "two"}),
        .err = contains({"missing"}) + lacks({"done"}),
        .outputs = {bytes("out.txt", "a\n"), file_lines("out.txt", {"a", "c"}),
                    file_contains("out.txt", {"z"}), absent("out.txt"), exists("nothing.txt")}};
    const std::vector<std::string> problems = run_program_case(run_echo, bad);
    const std::vector<std::string> starts = {
        "exit status 1, expected 2",
        "standard output differs at line 2: expected |two|, got no more lines",
        "standard error lacks \"missing\"",
        "standard error holds \"done\"",
        "file out.txt holds other bytes than expected (4 bytes, expected 2)",
        "file out.txt differs at line 2: expected |c|, got |b|",
        "file out.txt lacks \"z\"",
        "file out.txt exists, and must not",
        "file nothing.txt is missing",
    };
    // Problems come in the order of the row's checks: status, output, error, then outputs as
    // listed; rfind at 0 makes each comparison a prefix test, so only the start of each message is
    // fixed.
    ASSERT_EQ(problems.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(problems[i].rfind(starts[i], 0), 0u) << problems[i];
}

TEST(ProgramTable, RowNamesBecomeTestNames) {
    // Spaces and hyphens become underscores, and a row without a name gets "unnamed".
    EXPECT_EQ(program_case_name({.name = "bad job-file line 12"}), "bad_job_file_line_12");
    EXPECT_EQ(program_case_name({}), "unnamed");
}

}  // namespace
}  // namespace eyewall::test_support
