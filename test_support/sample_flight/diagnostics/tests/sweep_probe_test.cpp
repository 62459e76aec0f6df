// sweep_probe: one line per sweep the sweep reader hands back, and its failures.
#include "test_support/sample_flight/diagnostics/sweep_probe.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

// Planned once, on first use, with a 3 km leg; write_flight and check_sweeps use this one plan, so
// the row count checked matches the flight written.
const SampleFlight& small_flight() {
    static const SampleFlight f = [] {
        SampleFlightOptions o;
        o.leg_km = 3.0;
        return plan_sample_flight(o);
    }();
    return f;
}

// Writes the flight's files, jobfile_radar among them, into the case directory.
void write_flight(const std::filesystem::path& dir) {
    write_sample_flight(dir, small_flight());
}

// Sweeps 1 to 3 of the flight (0 is in progress at the window's start), the last ending
// with the data; aft and fore alternate and the times rise.
void check_sweeps(const std::filesystem::path&, const RunResult& r) {
    // There is one row per sweep after sweep 0, so as many rows as sweep starts less one; each row
    // is read as sweep number, rays, tilt, first ray time and last ray time.
    const std::vector<std::string> rows = lines_of(r.out);
    ASSERT_EQ(rows.size(), small_flight().sweep_starts.size() - 1);
    // Starts at 0 so that the first row only needs a positive first time; each later row must
    // start after the previous row's last ray.
    double previous_last = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::istringstream row(rows[k]);
        int number = 0, rays = 0;
        double tilt = 0, first = 0, last = 0;
        row >> number >> rays >> tilt >> first >> last;
        EXPECT_EQ(number, static_cast<int>(k) + 1);
        EXPECT_GE(rays, 238);
        // Sweep 1 (k 0) is the aft beam at -20 degrees, sweep 2 the fore beam at +20, and so on
        // alternately.
        EXPECT_NEAR(tilt, k % 2 == 0 ? -20.0 : 20.0, 0.01);
        EXPECT_GT(first, previous_last);
        EXPECT_NEAR(last - first, 5.95, 0.1);
        previous_last = last;
    }
}

// These cases cover the Cartesian reader, which sweep_probe uses when given no argument, as its
// usage message says; an argument names another reader.
const ProgramCase kSweepProbeCases[] = {
    {.name = "every sweep of the flight",
     .setup = write_flight,
     .out = contains({"    1  239  -20.00", "    3  240  -20.00"}),
     .err = empty(),
     .outputs = {exists("sweep_probe.log"), exists("passeditfile.txt"), exists("inoutradazi.txt")},
     .check = check_sweeps},
    {.name = "an unknown reader",
     .args = {"extra"},
     .setup = write_flight,
     .status = 2,
     .err = lines({"sweep_probe: unknown reader \"extra\"; arguments: none (the Cartesian "
                   "reader), leg_gridder_p3 or leg_gridder (the leg reader of that program), "
                   "or a ring_gridder program (ring_gridder24_p3, ring_gridder24_p3_wide, "
                   "ring_gridder24, ring_gridder24_wide or a ring_gridder13 build: the ring "
                   "reader of that build, without a first guess); run it in the flight "
                   "directory"}),
     .outputs = {absent("sweep_probe.log")}},
    {.name = "two arguments",
     .args = {"leg_gridder", "leg_gridder_p3"},
     .status = 2,
     .err = contains({"sweep_probe: arguments: none"})},
    {.name = "no job file",
     .status = 2,
     .err = contains({"sweep_probe: jobfile_radar"}),
     .outputs = {absent("sweep_probe.log")}},
    {.name = "a window after the data",
     .files = {{"passeditfile.txt", "an earlier run\n"}, {"inoutradazi.txt", "an earlier run\n"}},
     .setup =
         [](const std::filesystem::path& dir) {
             write_flight(dir);
             std::vector<std::string> job = lines_of(read_text(dir / "jobfile_radar"));
             job[17] = "130000 131000";
             std::string text;
             for (const std::string& l : job) text += l + "\n";
             write_text(dir / "jobfile_radar", text);
         },
     .status = 2,
     .out = empty(),
     .err = contains({"start time not found"}),
     .outputs = {file_contains("sweep_probe.log", {"  Error searching for start time:    -2"}),
                 bytes("passeditfile.txt", "an earlier run\n"),
                 bytes("inoutradazi.txt", "an earlier run\n")}},
};
EYEWALL_PROGRAM_TABLE(SweepProbeProgram, run_sweep_probe, kSweepProbeCases);

// The leg-profile reader over three sweeps (the leg of 2 km): sweep 0, in progress at the
// window's start, is passed over; sweep 1 closes when sweep 2 begins, one ray short; sweep
// 2 (one empty ray) ends with the data and keeps every ray.  With 801 rays a sweep, the
// 801st ray closes sweep 1 at 800 rays and is carried: the sweep it opens closes at the
// next ray, one ray stored and none delivered.
const SampleFlight& three_sweeps(int rays_per_sweep) {
    // Both flights are planned once, on the first call: entry 0 is the 2 km leg with default rays,
    // entry 1 the 6 km leg with 801 rays a sweep.
    static const SampleFlight turns[2] = {[] {
                                              SampleFlightOptions o;
                                              o.leg_km = 2.0;
                                              return plan_sample_flight(o);
                                          }(),
                                          [] {
                                              SampleFlightOptions o;
                                              o.leg_km = 6.0;
                                              o.rays_per_sweep = 801;
                                              return plan_sample_flight(o);
                                          }()};
    // Any count but 801 picks the 2 km flight, so three_sweeps(240) names the default plan rather
    // than setting its ray count.
    return turns[rays_per_sweep == 801 ? 1 : 0];
}

// Writes the 2 km, default-ray flight that most leg-reader cases share.
void write_three_sweeps(const std::filesystem::path& dir) {
    write_sample_flight(dir, three_sweeps(240));
}

// The three sweeps with job line n replaced.
void write_three_sweeps_with(const std::filesystem::path& dir, int n, const std::string& line) {
    write_three_sweeps(dir);
    std::vector<std::string> job = lines_of(read_text(dir / "jobfile_radar"));
    // n counts job lines from 1; the file is rebuilt with a newline after every line, the last one
    // included.
    job[static_cast<std::size_t>(n - 1)] = line;
    std::string text;
    for (const std::string& l : job) text += l + "\n";
    write_text(dir / "jobfile_radar", text);
}

// The rows' first ray times: the first ray of sweeps 1 and 2.
void check_leg_sweeps(const std::filesystem::path& dir, const RunResult& r) {
    const std::vector<std::string> rows = lines_of(r.out);
    ASSERT_EQ(rows.size(), 2u);
    const SampleFlight& f = three_sweeps(240);
    for (std::size_t k = 0; k < 2; ++k) {
        std::istringstream row(rows[k]);
        int number = 0, rays = 0;
        double tilt = 0, first = 0, last = 0;
        row >> number >> rays >> tilt >> first >> last;
        // With 240 rays a sweep counted from ray 0, ray 240 opens sweep 1 and ray 480 opens sweep
        // 2; each row's first time must lie within 6 ms of its sweep's opening ray.
        EXPECT_NEAR(first, f.rays[240 * (k + 1)].time, 0.006);
    }
    const std::string log = read_text(dir / "sweep_probe.log");
    // Sweep 2 is closed by the end of the data rather than by a new sweep, so the log must report
    // that the data ran out before the window ended.
    EXPECT_NE(log.find(" END OF RADAR DATA BEFORE THE END OF THE SWEEP WINDOW"), std::string::npos);
}

// Leg-reader cases, run on the 2 km flight unless a setup writes the 801-ray one; the argument
// picks the leg_gridder_p3 or the leg_gridder build.
const ProgramCase kLegSweepProbeCases[] = {
    {.name = "the leg reader of leg_gridder_p3",
     .args = {"leg_gridder_p3"},
     .setup = write_three_sweeps,
     .out = contains({"    1  239  -20.00", "    2  239   20.00"}),
     .err = empty(),
     .outputs = {file_contains("sweep_probe.log", {" REMOVE DATA INSIDE", " SWEEP END TIME IS"}),
                 file_contains("BINOUT", {" BIN IN leg_gridder_p3\n"}), exists("inoutradazi.txt"),
                 exists("aircraftdata.txt"), exists("lastsweep.txt")},
     .check = check_leg_sweeps},
    {.name = "the leg reader of leg_gridder",
     .args = {"leg_gridder"},
     .setup = write_three_sweeps,
     .out = contains({"    1  239  -20.00", "    2  239   20.00"}),
     .outputs = {file_contains("BINOUT", {" BIN IN leg_gridder\n"})},
     .check =
         [](const std::filesystem::path& dir, const RunResult&) {
             const std::string log = read_text(dir / "sweep_probe.log");
             // The leg_gridder build logs neither edit line, whereas the leg_gridder_p3 case finds
             // REMOVE DATA INSIDE in its log.
             EXPECT_EQ(log.find("REMOVE DATA INSIDE"), std::string::npos);
             EXPECT_EQ(log.find("KEEP DATA"), std::string::npos);
         }},
    {.name = "the leg reader over sweeps of 801 rays",
     .args = {"leg_gridder_p3"},
     .setup = [](const std::filesystem::path& dir) { write_sample_flight(dir, three_sweeps(801)); },
     .out = contains({"    1  799  -20.00", "    2    0    0.00", "    3  800   20.00"})},
    {.name = "the leg reader with a window after the data",
     .args = {"leg_gridder_p3"},
     .setup =
         [](const std::filesystem::path& dir) {
             write_three_sweeps_with(dir, 18, "130000 131000");
         },
     .status = 2,
     .out = empty(),
     .err = lines({"sweep_probe: radar directory \"iris/\": start time not found (no ray of the "
                   "data reaches the sweep window)"}),
     .outputs = {file_contains("sweep_probe.log", {" End of the IRIS file list: no more data\n"
                                                   "  Error searching for start time:    -2\n"}),
                 absent("BINOUT"), absent("inoutradazi.txt")}},
    {.name = "the leg reader with tape units",
     .args = {"leg_gridder"},
     .setup = [](const std::filesystem::path& dir) { write_three_sweeps_with(dir, 10, "7"); },
     .status = 2,
     .out = empty(),
     .err = lines({"sweep_probe: radar tape (LUNRT 7 on job line 10, which reads no data): start "
                   "time not found (the data hold no ray)"}),
     .outputs = {file_contains("sweep_probe.log",
                               {" returned from radartaperead ierr =           -1\n"
                                "  Error searching for start time:    -2\n"}),
                 absent("BINOUT")}},
    {.name = "the leg reader over a cut radar file",
     .args = {"leg_gridder"},
     .setup =
         [](const std::filesystem::path& dir) {
             write_three_sweeps(dir);
             // files[0] is the plan's first IRIS file, which holds all three sweeps; halving it
             // cuts inside sweep 2.
             const std::filesystem::path file = dir / "iris" / three_sweeps(240).files[0].name;
             std::vector<std::uint8_t> bytes = read_bytes(file);
             bytes.resize(bytes.size() / 2);  // inside sweep 2 of 3
             write_bytes(file, bytes);
         },
     .out = contains({"    1  "}),
     .outputs = {file_contains("sweep_probe.log", {" Warning: IRIS file iris/"}), exists("BINOUT")},
     .check =
         [](const std::filesystem::path& dir, const RunResult& r) {
             const std::string name = three_sweeps(240).files[0].name;
             // The warning gives the cut file's size as the byte where it ends, so the size is
             // read after the truncation.
             const auto size = std::filesystem::file_size(dir / "iris" / name);
             EXPECT_EQ(r.err, "Warning: IRIS file iris/" + name + " ends early at byte " +
                                  std::to_string(size) +
                                  " (in sweep 2 of 3): the rays before the cut are used\n");
             EXPECT_EQ(lines_of(r.out).size(), 1u) << r.out;
         }},
    {.name = "the leg reader without a job file",
     .args = {"leg_gridder"},
     .status = 2,
     .err = contains({"sweep_probe: jobfile_radar"}),
     .outputs = {absent("sweep_probe.log"), absent("BINOUT")}},
};
EYEWALL_PROGRAM_TABLE(LegSweepProbeProgram, run_sweep_probe, kLegSweepProbeCases);

}  // namespace
}  // namespace eyewall::test_support
