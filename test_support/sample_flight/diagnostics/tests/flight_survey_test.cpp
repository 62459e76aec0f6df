/*
 * Tests run_survey_flight on sample flights written into a scratch directory, through a table of
 * program cases and one separate test. The table checks that a good flight gives fore and aft rows
 * inside the job's sweep window. It also checks that bad arguments, a bad job file, a missing IRIS
 * directory or unreadable IRIS files give status 2, with no survey written or the earlier one left
 * as it was. The separate test cuts one IRIS file to check a single early-end warning and a small
 * loss of rows. flight and flight_with_job build each case's directory before the program runs.
 */
#include "test_support/sample_flight/diagnostics/flight_survey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include "foundation/job_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

namespace fs = std::filesystem;

// A sample flight of a short leg in the scratch directory.
void flight(const fs::path& dir, double leg_km = 2.0) {
    // The leg length is the only option changed; everything else keeps the sample flight's
    // defaults.
    SampleFlightOptions o;
    o.leg_km = leg_km;
    write_sample_flight(dir, plan_sample_flight(o));
}

// A flight whose job-file lines are then edited.
std::function<void(const fs::path&)> flight_with_job(
    std::function<void(std::vector<std::string>&)> edit) {
    // The lambda captures edit by value, so it stays valid inside the static case table. The
    // edited lines are joined with a newline after each, so the rewritten file ends with one.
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
    // The path is relative, because the check runs in the flight directory. Row 0 is the header,
    // so the loop starts at row 1.
    const auto rows = lines_of(read_text("flight_survey.txt"));
    ASSERT_GE(rows.size(), 3u);
    const ClockTime b = read_job_file().sweep_window.begin;
    char begin[16];
    std::snprintf(begin, sizeof begin, "%02d:%02d:%02d", b.hh, b.mm, b.ss);
    std::string previous;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::istringstream row(rows[i]);
        int number = 0, rays = 0, empty_rays = 0;
        long long gates = 0;
        std::string start, end, beam;
        double tilt = 0;
        row >> number >> start >> end >> beam >> tilt >> rays >> empty_rays >> gates;
        ASSERT_TRUE(row) << rows[i];
        EXPECT_TRUE(beam == "fore" || beam == "aft") << rows[i];
        // previous starts empty, so the first row passes this check, and every later row must
        // switch beam.
        EXPECT_NE(beam, previous) << rows[i];
        EXPECT_NEAR(std::fabs(tilt), 20.0, 3.0) << rows[i];
        // The sign of the tilt tells the beams apart: positive for fore, negative for aft.
        EXPECT_EQ(tilt > 0, beam == "fore") << rows[i];
        EXPECT_GT(gates, 1000) << rows[i];
        EXPECT_GE(start, std::string(begin)) << rows[i];
        previous = beam;
    }
}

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
             flight(dir);
             // The flight is written in full first, then its iris directory is removed, so the
             // program fails on the radar directory alone.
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
             flight(dir);
             for (const auto& e : fs::directory_iterator(dir / "iris")) {
                 std::vector<std::uint8_t> b = read_bytes(e.path());
                 // Files of 7000 bytes or fewer are rewritten as they are; longer ones keep only
                 // their first 7000 bytes.
                 b.resize(std::min<std::size_t>(b.size(), 7000));
                 write_bytes(e.path(), b);
             }
         },
     .status = 2,
     .err = contains({"could be read"}),
     .outputs = {bytes("flight_survey.txt", "an earlier survey\n")}},
};
EYEWALL_PROGRAM_TABLE(SurveyFlightProgram, run_survey_flight, kSurveyCases);

TEST(SurveyFlight, ACutIrisFileIsNamedOnceWithItsOffsetAndItsRaysAreUsed) {
    SampleFlightOptions o;
    o.leg_km = 6.0;
    ScratchDir dir;
    write_sample_flight(dir.path(), plan_sample_flight(o));
    // The uncut flight is surveyed first, to get the row count the cut run is compared against.
    RunResult whole = run_program(run_survey_flight, {});
    ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
    const std::size_t whole_rows = lines_of(read_text("flight_survey.txt")).size();

    // The first file (the newest might still be being written: any file may be cut) loses
    // its second half, inside a sweep.
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir / "iris")) files.push_back(e);
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 2u);
    std::vector<std::uint8_t> bytes = read_bytes(files[0]);
    // Half the file plus 1000 bytes: a 20000-byte file is cut at byte 11000, and the warning must
    // name that offset.
    const std::size_t cut = bytes.size() / 2 + 1000;
    bytes.resize(cut);
    write_bytes(files[0], bytes);

    RunResult r = run_program(run_survey_flight, {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string warning = "Warning: IRIS file iris/" + files[0].filename().string() +
                                " ends early at byte " + std::to_string(cut);
    // find equals rfind only if the warning occurs at most once; the next line makes sure it
    // occurs at all.
    EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << r.err;  // once
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("written to flight_survey.txt"), std::string::npos) << r.out;
    // The sweeps of the cut file before the cut, and every sweep of the other files.
    const std::size_t rows = lines_of(read_text("flight_survey.txt")).size();
    // Only the sweeps after the cut are lost, so the survey is shorter than the whole run by one
    // to three rows.
    EXPECT_LT(rows, whole_rows);
    EXPECT_GT(rows, whole_rows - 4);
}

}  // namespace
}  // namespace eyewall::test_support
