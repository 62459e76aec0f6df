/*
 * Runs the flight-survey program against a table of cases, each built in a scratch directory by
 * writing a sample flight and then, for most rows, breaking one input: editing job-file lines,
 * removing the radar directory or truncating the radar files. Each row gives the expected exit
 * status, the text on standard output and error, and which files must or must not exist
 * afterwards. The successful row also reads the written survey back and checks every sweep row
 * against the job file's sweep window. The table is handed to EYEWALL_PROGRAM_TABLE together with
 * run_survey_flight.
 */
#include "test_support/flight_survey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include "foundation/job_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

namespace fs = std::filesystem;

// A sample flight of a short leg in the scratch directory.
void flight(const fs::path& dir, double leg_km = 2.0) {
    // Only the leg length departs from the default options; the planned flight is written into dir
    // before the program runs.
    SampleFlightOptions o;
    o.leg_km = leg_km;
    write_sample_flight(dir, plan_sample_flight(o));
}

// A flight whose job-file lines are then edited.
std::function<void(const fs::path&)> flight_with_job(
    std::function<void(std::vector<std::string>&)> edit) {
    // The edit callback is captured by value, so the returned setup outlives the caller's lambda;
    // the flight is written first so that the job file exists to be read, edited and rewritten.
    return [edit](const fs::path& dir) {
        flight(dir);
        std::vector<std::string> job = lines_of(read_text(dir / kJobFileName));
        edit(job);
        std::string joined;
        for (const std::string& l : job) joined += l + "\n";
        write_text(dir / kJobFileName, joined);
    };
}

// Sweeps alternate fore and aft at about 20 degrees (the attitude-corrected tilt varies
// with the rotation by a degree or two), each with velocity gates; rays before the
// window are skipped, as the sweep reader skips them.
void check_survey_rows(const fs::path&, const RunResult&) {
    // The survey is read relative to the current directory; row 0 is the column header, so at
    // least two sweep rows are required for the alternation check to test anything.
    const auto rows = lines_of(read_text("flight_survey.txt"));
    ASSERT_GE(rows.size(), 3u);
    const ClockTime b = read_job_file().sweep_window.begin;
    char begin[16];
    // Zero-padded HH:MM:SS makes the string comparison below order like the times themselves, e.g.
    // "09:05:00" sorts before "10:00:00".
    std::snprintf(begin, sizeof begin, "%02d:%02d:%02d", b.hh, b.mm, b.ss);
    std::string previous;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::istringstream row(rows[i]);
        int number = 0, rays = 0, empty_rays = 0;
        long long gates = 0;
        std::string start, end, beam;
        double tilt = 0;
        // Fields in order: sweep number, start and end times, beam name, signed tilt, ray count,
        // empty-ray count and gate count; a short or non-numeric row fails the stream and stops
        // the check.
        row >> number >> start >> end >> beam >> tilt >> rays >> empty_rays >> gates;
        ASSERT_TRUE(row) << rows[i];
        EXPECT_TRUE(beam == "fore" || beam == "aft") << rows[i];
        // previous starts empty, so the first row passes; after that each beam must differ from
        // the one before, which with only two names means strict alternation.
        EXPECT_NE(beam, previous) << rows[i];
        EXPECT_NEAR(std::fabs(tilt), 20.0, 3.0) << rows[i];
        // Fore beams must tilt positive and aft beams negative.
        EXPECT_EQ(tilt > 0, beam == "fore") << rows[i];
        EXPECT_GT(gates, 1000) << rows[i];
        EXPECT_GE(start, std::string(begin)) << rows[i];
        previous = beam;
    }
}

// Only the first row runs to success, on a 6 km leg instead of the 2 km default; every other row
// breaks one input and expects status 2 with its named message.
const ProgramCase kSurveyCases[] = {
    {.name = "every sweep of a sample flight inside the job window",
     .setup = [](const fs::path& dir) { flight(dir, 6.0); },
     .out = contains({"written to flight_survey.txt"}),
     .err = empty(),
     .outputs = {file_contains("flight_survey.txt", {"sweep  start     end       beam"})},
     .check = check_survey_rows},
    {.name = "arguments refused",
     .args = {"extra"},
     .status = 2,
     .err = lines({"survey_flight: takes no arguments; run it in the flight directory"})},
    {.name = "no job file",
     .status = 2,
     .err = lines({"survey_flight: jobfile_radar: cannot open: No such file or directory"}),
     .outputs = {absent("flight_survey.txt")}},
    {.name = "bad job-file line",
     .setup = flight_with_job([](auto& job) { job[11] = "0.0 x 0.0"; }),
     .status = 2,
     .err = lines({"survey_flight: jobfile_radar, line 12: bad real \"x\" for item 2 (aft "
                   "AZMCOR, ELCOR, range delay)"}),
     .outputs = {absent("flight_survey.txt")}},
    {.name = "short job file",
     .setup = flight_with_job([](auto& job) { job.resize(20); }),
     .status = 2,
     .err = lines({"survey_flight: jobfile_radar, line 21: missing: the file ends after line "
                   "20 (fall-speed reflectivity limits)"})},
    {.name = "no radar directory",
     .setup =
         [](const fs::path& dir) {
             // The job file stays intact, so the failure comes from the missing iris/ directory.
             flight(dir);
             fs::remove_all(dir / "iris");
         },
     .status = 2,
     .err = contains({"survey_flight: iris/"}),
     .outputs = {absent("flight_survey.txt")}},
    // Every IRIS file cut inside its first sweep: no readable ray in the window, and the
    // earlier survey stays.
    {.name = "leg without a readable ray keeps the earlier survey",
     .files = {{"flight_survey.txt", "an earlier survey\n"}},
     .setup =
         [](const fs::path& dir) {
             // Each file in iris/ is cut to at most 7000 bytes; min leaves a file that is already
             // shorter at its own size. The pre-seeded survey must come back byte for byte after
             // the failure.
             flight(dir);
             for (const auto& e : fs::directory_iterator(dir / "iris")) {
                 std::vector<std::uint8_t> b = read_bytes(e.path());
                 b.resize(std::min<std::size_t>(b.size(), 7000));
                 write_bytes(e.path(), b);
             }
         },
     .status = 2,
     .err = contains({"could be read"}),
     .outputs = {bytes("flight_survey.txt", "an earlier survey\n")}},
};
EYEWALL_PROGRAM_TABLE(SurveyFlightProgram, run_survey_flight, kSurveyCases);

}  // namespace
}  // namespace eyewall::test_support
