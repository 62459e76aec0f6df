// The sweep readers' progress reports.
#include "first_pass/common/progress.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "test_support/test_support.hpp"

namespace eyewall::first_pass {
namespace {

TEST(Progress, EndOfDataNamesTheLastRayOnTheClock) {
    // 43209.4 s is 12 h 0 min 9.4 s and prints as 12:00:09; 86459.6 s is 59.6 s past a full day,
    // which rounds to 00:01:00.
    EXPECT_EQ(end_of_data_message(43209.4f),
              "END OF RADAR DATA BEFORE THE END OF THE SWEEP WINDOW; LAST RAY AT 12:00:09");
    // Past midnight the clock starts again; the second is rounded.
    EXPECT_EQ(end_of_data_message(86459.6f).substr(66), "00:01:00");
}

TEST(Progress, TheFileHoldsTheTwoLatestLines) {
    test_support::ScratchDir dir;
    const std::string processor = processor_time_line();
    EXPECT_TRUE(std::regex_match(processor, std::regex("PROCESSOR TIME IS [0-9]{6} on [0-9]{8}")))
        << processor;
    write_progress_file("FIRST SWEEP", processor);
    // The second write replaces the first instead of appending, so only its label and the
    // processor line remain.
    write_progress_file("SECOND SWEEP", processor);
    EXPECT_EQ(test_support::read_text(dir / kProgressFile), "SECOND SWEEP\n" + processor + "\n");
}

}  // namespace
}  // namespace eyewall::first_pass
