// The sweep splitters over xyz_gridder's radials file of a sample flight: scan_divider
// writes every sweep between two markers under the name its first ray and beam give, ray
// for ray as the radials file holds it; scan_divider_fr and scan_divider_orva, given the
// same rays in the edit file's layout with the elevations at the sweeps' edges set to
// their rules, cut the same sweeps and find the same beams from the flight track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "test_support/test_support.hpp"
#include "tools/superob/scan_divider.hpp"
#include "tools/superob/superob_halves.hpp"
#include "tools/superob/superob_maker.hpp"
#include "tools/superob/tests/flight_radials.hpp"
#include "tools/superob/tests/radials_fixture.hpp"

namespace eyewall::tools::superob::testing {
namespace {

namespace fs = std::filesystem;
using namespace eyewall::test_support;

struct SplitRun {
    RunResult result;
    std::map<std::string, std::string> files;  // the sweep files by name
    std::string progress;                      // "lastsweep.txt" of the flight
};

// Runs a build in the flight tree of a scratch directory: the input as
// flight/SO/Raw/tag.txt, the date directory flight/SO/090823, the run in flight/SO/work.
SplitRun split(RunFn build, const std::string& input) {
    ScratchDir dir;
    fs::create_directories("flight/SO/work");
    fs::create_directories("flight/SO/090823");
    fs::create_directories("flight/SO/Raw");
    write_text(dir / "flight/SO/Raw/tag.txt", input);
    fs::current_path("flight/SO/work");
    SplitRun run{run_program(build, {"tag"}), {}, {}};
    fs::current_path(dir.path());
    for (const auto& e : fs::directory_iterator("flight/SO/090823")) {
        run.files[e.path().filename().string()] = read_text(e.path());
    }
    if (fs::exists("flight/lastsweep.txt")) run.progress = read_text("flight/lastsweep.txt");
    return run;
}

// The sweep file of sweep s: the header with the gate count in `width` columns, the ranges
// and the ray records as the radials file holds them.
std::string sweep_text(const FlightRadials& f, const FlightSweep& s, int width) {
    std::string header = f.header.substr(0, 6);
    for (std::size_t k = 0; k < 6; k += 2) {
        if (header[k] == '0') header[k] = ' ';
    }
    const std::string count = std::to_string(f.gates);
    std::string text = header + " " +
                       std::string(static_cast<std::size_t>(width) - count.size(), ' ') + count +
                       "\n" + f.ranges;
    for (const std::string& r : s.rays) text += r;
    return text;
}

// The files a splitter should write: every sweep but the last, under its beam digit.
std::map<std::string, std::string> expected_files(const FlightRadials& f, int width) {
    std::map<std::string, std::string> files;
    for (std::size_t k = 0; k + 1 < f.sweeps.size(); ++k) {
        const FlightSweep& s = f.sweeps[k];
        if (s.rays.size() < 19) continue;
        const int beam = s.beam == "FORE" ? 1 : 0;
        files[expected_stem(f, s, beam) + ".swp"] = sweep_text(f, s, width);
    }
    return files;
}

// The flight's rays with the elevations at every sweep's edges set so that an elevation
// rule ends each sweep at its first ray: 80.1 there after a ray below 80 (fr), or 86 on the
// sweep's last ray and 85 on the next one's first (orva).
FlightRadials with_edges(FlightRadials f, bool peak) {
    for (std::size_t k = 1; k < f.sweeps.size(); ++k) {
        if (peak) {
            set_elevation(f.sweeps[k - 1].rays.back(), 86.0);
            set_elevation(f.sweeps[k].rays.front(), 85.0);
        } else {
            set_elevation(f.sweeps[k].rays.front(), 80.1);
        }
    }
    return f;
}

// One test, so that the flight is made once.
TEST(FlightSweeps, TheSplittersCutTheFlightsSweeps) {
    const FlightRadials flight = parse_radials(flight_radials());
    ASSERT_GE(flight.sweeps.size(), 5u);
    {
        SCOPED_TRACE("scan_divider");
        const SplitRun run = split(run_scan_divider, flight_radials());
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        const std::map<std::string, std::string> expected = expected_files(flight, 4);
        ASSERT_EQ(run.files.size(), expected.size());
        for (const auto& [name, text] : expected) {
            ASSERT_EQ(run.files.count(name), 1u) << name;
            EXPECT_TRUE(run.files.at(name) == text) << name;
        }
        EXPECT_TRUE(std::regex_match(
            run.progress, std::regex(" finished splitting sweeps\n superobing continues\n"
                                     "PROCESSOR TIME IS [0-9]{6} on [0-9]{8}\n")))
            << run.progress;
    }
    // The elevation builds write the same files (so find the same beams from the track),
    // but for the header's 3-column gate count.
    for (bool peak : {false, true}) {
        SCOPED_TRACE(peak ? "scan_divider_orva" : "scan_divider_fr");
        const FlightRadials f = with_edges(flight, peak);
        const SplitRun run =
            split(peak ? run_scan_divider_orva : run_scan_divider_fr, edit_layout(f));
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_TRUE(run.progress.empty());
        // The last sweep, which no boundary ends, is counted.
        EXPECT_EQ(run.result.err, std::string(peak ? "scan_divider_orva: " : "scan_divider_fr: ") +
                                      std::to_string(f.sweeps.back().rays.size()) +
                                      " rays after the last sweep boundary were not written\n");
        const std::map<std::string, std::string> expected = expected_files(f, 3);
        EXPECT_EQ(run.files.size(), expected.size());
        EXPECT_TRUE(run.files == expected);
        for (const auto& [name, text] : expected) EXPECT_EQ(run.files.count(name), 1u) << name;
    }
}

// The air's radial velocity at a super-observation's place: the truth wind at the gate
// (range along the row's azimuth and elevation from the aircraft at its latitude, longitude
// and altitude) at the middle of the row's minute, projected on the beam.  The radials
// carry the velocities with the aircraft's motion and the fall speed removed.
double truth_radial_velocity(const SampleFlight& f, const std::vector<double>& row) {
    const double k = 0.017453292;
    const double earth = 6366.0;
    const double lat = row[5];
    const double lon = row[6];
    AircraftState ac;
    ac.y = (lat - f.grid.olat) * k * earth;
    ac.x = (lon - f.grid.olon) * k * earth * std::cos(0.5 * (lat + f.grid.olat) * k);
    ac.alt_m = row[7];
    const double az = row[8] * k;
    const double el = row[9] * k;
    const Beam beam{std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    const GatePos gate = gate_position(ac, beam, row[10]);
    const double t = row[3] * 3600.0 + row[4] * 60.0 + 30.0;
    const StormPoint p = f.storm.at(gate.x, gate.y, gate.z, t);
    return p.u * beam.east + p.v * beam.north + p.w * beam.up;
}

// The rows of a half: "(I4,4I2.2,8F10.3)".
std::vector<std::vector<double>> half_rows(const fs::path& file) {
    std::vector<std::vector<double>> rows;
    for (const std::string& line : lines_of(read_text(file))) {
        EXPECT_EQ(line.size(), 92u) << line;
        std::vector<double> row;
        for (std::size_t k : {0, 4, 6, 8, 10})
            row.push_back(std::stod(line.substr(k, k == 0 ? 4 : 2)));
        for (std::size_t k = 0; k < 8; ++k) row.push_back(std::stod(line.substr(12 + 10 * k, 10)));
        rows.push_back(row);
    }
    return rows;
}

// xyz_gridder, scan_divider, superob_maker and superob_halves in a row: the
// super-observations of the flight against its truth, and their halves.
TEST(FlightSuperobs, SuperObservationsFollowTheTruthWind) {
    ScratchDir dir;
    fs::create_directories("flight/SO/work");
    fs::create_directories("flight/SO/Raw");
    fs::create_directories("flight/SO/090823");
    write_text(dir / "flight/SO/Raw/tag_radials.txt", flight_radials());
    write_text(dir / "flight/SO/work/namelist.so", sample_superob_namelist(test_flight()));
    fs::current_path("flight/SO/work");
    const RunResult split = run_program(run_scan_divider, {"tag_radials"});
    ASSERT_EQ(split.status, 0) << split.err;
    const RunResult made = run_program(run_superob_maker, {});
    ASSERT_EQ(made.status, 0) << made.err;
    fs::current_path(dir.path());

    double squares = 0.0;
    int rows = 0;
    int files = 0;
    std::string joined;
    std::vector<std::vector<double>> all;
    for (const auto& e : fs::directory_iterator("flight/SO/090823")) {
        if (e.path().extension() != ".so") continue;
        ++files;
        joined += read_text(e.path());
        for (const std::vector<double>& row : so_rows(e.path())) {
            all.push_back(row);
            const double d = row[11] - truth_radial_velocity(test_flight(), row);
            squares += d * d;
            ++rows;
        }
    }
    EXPECT_EQ(files, 4);  // two minutes, two beams
    ASSERT_GT(rows, 100);
    const double rms = std::sqrt(squares / rows);
    std::cout << "super-observations against the truth: " << rows << " rows, rms " << rms
              << " m/s\n";
    EXPECT_LT(rms, 2.0);

    // The files joined into one and split: the halves hold every record once, as values.
    write_text(dir / "flight/SO/work/flight.so", joined);
    fs::current_path("flight/SO/work");
    const RunResult halves = run_program(run_superob_halves, {"flight"});
    fs::current_path(dir.path());
    ASSERT_EQ(halves.status, 0) << halves.err;
    std::vector<std::vector<double>> both = half_rows("flight/SO/work/flight.so_ver");
    EXPECT_EQ(both.size(), all.size() / 2);
    for (const std::vector<double>& row : half_rows("flight/SO/work/flight.so_ass"))
        both.push_back(row);
    std::sort(both.begin(), both.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(both, all);
    EXPECT_EQ(lines_of(read_text("flight/lastsweep.txt")).size(), 2u);
}

}  // namespace
}  // namespace eyewall::tools::superob::testing
