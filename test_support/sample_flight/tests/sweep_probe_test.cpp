// sweep_probe: one line per sweep the sweep reader hands back, and its failures.
#include "test_support/sample_flight/sweep_probe.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

// Planned once per process in a function-local static with a 3 km leg, so the flight stays small;
// setup and check_sweeps read this same plan, so the row count expected below matches what was
// written.
const SampleFlight& small_flight() {
    static const SampleFlight f = [] {
        SampleFlightOptions o;
        o.leg_km = 3.0;
        return plan_sample_flight(o);
    }();
    return f;
}

// Each case that needs data writes the same shared flight into the directory it is given.
void write_flight(const std::filesystem::path& dir) {
    write_sample_flight(dir, small_flight());
}

// Sweeps 1 to 3 of the flight (0 is in progress at the window's start), the last ending
// with the data; aft and fore alternate and the times rise.
void check_sweeps(const std::filesystem::path&, const RunResult& r) {
    const std::vector<std::string> rows = lines_of(r.out);
    // One row per planned sweep start less one; with four starts, three rows are expected.
    ASSERT_EQ(rows.size(), small_flight().sweep_starts.size() - 1);
    double previous_last = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::istringstream row(rows[k]);
        int number = 0, rays = 0;
        double tilt = 0, first = 0, last = 0;
        // Fields are read in the probe's column order; a field that fails to parse keeps its zero
        // and then fails the checks below.
        row >> number >> rays >> tilt >> first >> last;
        EXPECT_EQ(number, static_cast<int>(k) + 1);
        EXPECT_GE(rays, 238);
        // Even k, which is sweeps 1 and 3, is aft at -20 degrees and odd k is fore at +20; this
        // agrees with the rows the first case expects.
        EXPECT_NEAR(tilt, k % 2 == 0 ? -20.0 : 20.0, 0.01);
        // The test is strict, so sweeps may not overlap; previous_last starts at 0, so sweep 1
        // must start after midnight.
        EXPECT_GT(first, previous_last);
        // Each sweep spans 5.95 s from first to last ray, within 0.1 s.
        EXPECT_NEAR(last - first, 5.95, 0.1);
        previous_last = last;
    }
}

const ProgramCase kSweepProbeCases[] = {
    {.name = "every sweep of the flight",
     .setup = write_flight,
     .out = contains({"    1  239  -20.00", "    3  240  -20.00"}),
     .err = empty(),
     .outputs = {exists("sweep_probe.log"), exists("passeditfile.txt"), exists("inoutradazi.txt")},
     .check = check_sweeps},
    {.name = "an argument",
     .args = {"extra"},
     .setup = write_flight,
     .status = 2,
     .err = lines({"sweep_probe: takes no arguments; run it in the flight directory"})},
    {.name = "no job file",
     .status = 2,
     .err = contains({"sweep_probe: jobfile_radar"}),
     .outputs = {absent("sweep_probe.log")}},
    {.name = "a window after the data",
     .setup =
         [](const std::filesystem::path& dir) {
             write_flight(dir);
             std::vector<std::string> job = lines_of(read_text(dir / "jobfile_radar"));
             // Index 17 is the file's 18th line, because lines_of counts from 0; it is overwritten
             // with the window the case names, so the reader's start-time search fails and reports
             // -2 in the log.
             job[17] = "130000 131000";
             std::string text;
             // Every line gets its newline back, as replace_line does.
             for (const std::string& l : job) text += l + "\n";
             write_text(dir / "jobfile_radar", text);
         },
     .status = 2,
     .out = empty(),
     .err = contains({"start time not found"}),
     .outputs = {file_contains("sweep_probe.log", {"  Error searching for start time:    -2"})}},
};
EYEWALL_PROGRAM_TABLE(SweepProbeProgram, run_sweep_probe, kSweepProbeCases);

}  // namespace
}  // namespace eyewall::test_support
