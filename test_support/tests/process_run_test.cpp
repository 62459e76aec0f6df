// run_process: status, output and the working directory of a child process.
#include "test_support/process_run.hpp"

#include <gtest/gtest.h>

#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

TEST(ProcessRun, StatusOutputAndWorkingDirectory) {
    ScratchDir dir;
    write_text(dir / "here.txt", "in the scratch directory\n");
    // The command reads a file by relative path, so its output shows the child ran in dir; r.out
    // holds standard error after standard output.
    const ProcessRun r = run_process("/bin/sh", {"-c", "cat here.txt; echo to error >&2; exit 3"},
                                     dir.path(), "run.out");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "in the scratch directory\nto error\n");
    // Peak memory must be positive and elapsed time nonnegative.
    EXPECT_GT(r.peak_mb, 0.0);
    EXPECT_GE(r.seconds, 0.0);
}

TEST(ProcessRun, KilledBySignalAndMissingProgram) {
    ScratchDir dir;
    // A child killed by signal 9 reports 128 + 9; a program that cannot be run reports 127.
    EXPECT_EQ(run_process("/bin/sh", {"-c", "kill -9 $$"}, dir.path(), "run.out").status, 128 + 9);
    EXPECT_EQ(run_process(dir / "no_such_program", {}, dir.path(), "run.out").status, 127);
}

}  // namespace
}  // namespace eyewall::test_support
