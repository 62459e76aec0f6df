// scan_divider_fr and scan_divider_orva over small edit files: the elevation rules, the
// 8-second rule and what switches it off, the beam from the flight track, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/fortran_format.hpp"
#include "test_support/program_table.hpp"
#include "tools/superob/scan_divider.hpp"
#include "tools/superob/tests/radials_fixture.hpp"

namespace eyewall::tools::superob::testing {
namespace {

namespace fs = std::filesystem;
using namespace eyewall::test_support;

int fr_in_work(std::span<const std::string> args, Io& io) {
    return run_in_work(kScanDividerFr, args, io, wall_clock_now);
}

int orva_in_work(std::span<const std::string> args, Io& io) {
    return run_in_work(kScanDividerOrva, args, io, wall_clock_now);
}

const std::string kRaw = "flight/SO/Raw/e.txt";
const std::string kDay = "flight/SO/090823/";
const InputFile kDateDirectory{kDay + ".keep", ""};

// An edit file of 3 gates whose rays have these times and elevations (azimuth 45 degrees:
// fore, wherever the track goes).
struct EditRays {
    std::vector<double> times;
    std::vector<double> elevations;
    double azimuth = 45.0;

    EditRays& add(double t, double el) {
        times.push_back(t);
        elevations.push_back(el);
        return *this;
    }
    // n rays 0.025 s apart from t0, the elevation going from el0 by step.
    EditRays& run(int n, double t0, double el0, double step) {
        for (int k = 0; k < n; ++k) add(t0 + 0.025 * k, el0 + step * k);
        return *this;
    }
    FixtureRay ray(std::size_t k) const {
        return {.time = times[k], .azimuth = azimuth, .elevation = elevations[k]};
    }
    std::string text() const {
        RadialsFixture f(9, 8, 23, 3, 3);
        for (std::size_t k = 0; k < times.size(); ++k) f.ray(ray(k));
        return f.text();
    }
    // The sweep file of rays from..to-1.
    std::string sweep(std::size_t from, std::size_t to) const {
        RadialsFixture f(9, 8, 23, 3, 3);
        std::vector<std::string> rays;
        for (std::size_t k = from; k < to; ++k) rays.push_back(f.ray_text(ray(k)));
        return sweep_file_text(9, 8, 23, 3, f.ranges(), rays);
    }
};

// 20 rays rising to 79.9, a ray at 80.1 (a crossing), then a sweep whose elevations reach
// exactly 80.0 and then 80.5: 80.0 is not above 80, and after it 80.5 crosses nothing.
EditRays crossing() {
    EditRays e;
    e.run(19, 100.0, 60.0, 1.0).add(100.475, 79.9).add(100.5, 80.1);
    e.run(20, 100.525, 79.0, -1.0).add(101.1, 80.0).add(101.125, 80.5).add(101.15, 79.0);
    return e;
}

// Rising to 86, then 85: the peak rule ends the sweep at 85.  In the next sweep a peak of
// exactly 80 (79, 80, 79.5) ends nothing.
EditRays peak() {
    EditRays e;
    e.run(27, 200.0, 60.0, 1.0).add(200.675, 85.0);
    e.run(20, 200.7, 84.0, -1.0).add(201.3, 79.0).add(201.325, 80.0).add(201.35, 79.5);
    return e;
}

// A first sweep ended by a crossing at t = 90, then rays 0.4 s apart: the ray 8.0 s after
// the sweep's first ray (t = 98) opens the next sweep.
EditRays eight_seconds() {
    EditRays e;
    e.run(19, 89.5, 0.0, 1.0).add(90.0, 81.0);
    for (int k = 1; k <= 21; ++k) e.add(90.0 + 0.4 * k, 10.0);
    return e;
}

// The first boundary's ray has the time 0: no later time ends that sweep.
EditRays time_zero() {
    EditRays e;
    e.run(19, 10.0, 0.0, 1.0).add(0.0, 81.0);
    for (int k = 1; k <= 25; ++k) e.add(0.5 * k, 10.0);
    return e.add(20.0, 81.0).add(20.025, 10.0);
}

// Beams that never pass 80 degrees, as in an edit file of a flight whose tail radar scans
// no higher: 40 rays rising from 30 to 69 degrees.
EditRays below_eighty() {
    EditRays e;
    return e.run(40, 100.0, 30.0, 1.0);
}

// A sweep of 9 rays ended by a crossing (79.5 then 80.5), then 6 rays after it.
EditRays one_short_sweep() {
    EditRays e;
    return e.run(10, 100.0, 71.5, 1.0).run(5, 100.25, 70.0, 1.0);
}

// The sweep files in the date directory.
std::vector<std::string> sweep_files(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / kDay)) {
        if (e.path().extension() == ".swp") names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const ProgramCase kFrCases[] = {
    {.name = "79.9 then 80.1 ends a sweep, 80.0 does not",
     .args = {"e"},
     .files = {{kRaw, crossing().text()}, kDateDirectory},
     .status = 0,
     .out =
         contains({fortran::list_line("ia,timerad1,timerad,timeraddiff = ", 21, 0.0f, 100.5f, 0.0f),
                   fortran::list_line("elv1,eev(ia),azi1,eazm,azitest = ", 79.9f, 80.1f, 45.0f,
                                      45.0f, 1.0f),
                   // 21 rays of cos(45 degrees)
                   " trackeazm,sumazm =    0.00000000       14.84925",
                   " before outfile print\n 090823000140_1\n after outfile print\n"}) +
         lacks({"           9           8          23"}),
     // The sweep opened by the 80.1 ray has no boundary after it.
     .err = lines({"scan_divider_fr: 24 rays after the last sweep boundary were not written"}),
     .check =
         [](const fs::path& dir, const RunResult&) {
             EXPECT_EQ(sweep_files(dir), std::vector<std::string>{"090823000140_1.swp"});
             EXPECT_EQ(read_text(dir / kDay / "090823000140_1.swp"), crossing().sweep(0, 20));
         }},
    {.name = "8 s after the first ray opens a sweep",
     .args = {"e"},
     .files = {{kRaw, eight_seconds().text()}, kDateDirectory},
     .status = 0,
     .check =
         [](const fs::path& dir, const RunResult&) {
             EXPECT_EQ(sweep_files(dir),
                       (std::vector<std::string>{"090823000129_1.swp", "090823000130_1.swp"}));
             EXPECT_EQ(read_text(dir / kDay / "090823000130_1.swp"), eight_seconds().sweep(19, 39));
         }},
    {.name = "a sweep whose first ray has the time 0 has no time limit",
     .args = {"e"},
     .files = {{kRaw, time_zero().text()}, kDateDirectory},
     .status = 0,
     .check =
         [](const fs::path& dir, const RunResult&) {
             EXPECT_EQ(sweep_files(dir),
                       (std::vector<std::string>{"090823000000_1.swp", "090823000010_1.swp"}));
             EXPECT_EQ(read_text(dir / kDay / "090823000000_1.swp"), time_zero().sweep(19, 45));
         }},
    {.name = "the beam of rays looking against the track is aft",
     .args = {"e"},
     .files = {{kRaw,
                [] {
                    EditRays e = crossing();
                    e.azimuth = 135.0;
                    return e.text();
                }()},
               kDateDirectory},
     .status = 0,
     .outputs = {exists(kDay + "090823000140_0.swp")}},
    {.name = "beams that never cross 80 degrees write no sweep",
     .args = {"e"},
     .files = {{kRaw, below_eighty().text()}, kDateDirectory},
     .status = 1,
     .out = lines({" no sweep file written: the elevation never crossed 80 degrees upwards, so "
                   "none of the 40 rays read ended a sweep, and the rays after the last sweep "
                   "boundary are never written"}),
     .check = [](const fs::path& dir,
                 const RunResult&) { EXPECT_EQ(sweep_files(dir), std::vector<std::string>{}); }},
    {.name = "sweeps too short to be written",
     .args = {"e"},
     .files = {{kRaw, one_short_sweep().text()}, kDateDirectory},
     .status = 1,
     .out = contains({"\n no sweep file written: 15 rays not written, 9 of them in 1 sweep of "
                      "fewer than 19 rays and 6 after the last sweep boundary, which are never "
                      "written\n"}),
     .check = [](const fs::path& dir,
                 const RunResult&) { EXPECT_EQ(sweep_files(dir), std::vector<std::string>{}); }},
    {.name = "a gate count above 512",
     .args = {"e"},
     .files = {{kRaw, "090823 513\n"}, kDateDirectory},
     .status = 2,
     .err = lines({"scan_divider_fr: ../Raw/e.txt, line 1: gate count 513 outside 1 to 512"})},
    {.name = "a radials file, whose beam texts are not ray records",
     .args = {"e"},
     .files = {{kRaw, RadialsFixture(9, 8, 23, 3, 3).marker("FORE").rays(2, 1.0).text()},
               kDateDirectory},
     .status = 2,
     .err = lines({"scan_divider_fr: ../Raw/e.txt, line 5: a line that does not fit the ray record "
                   "of 9 fields from line 5"})},
};
EYEWALL_PROGRAM_TABLE(ScanDividerFrProgram, fr_in_work, kFrCases);

const ProgramCase kOrvaCases[] = {
    {.name = "a peak above 80 ends a sweep, one of 80 does not",
     .args = {"e"},
     .files = {{kRaw, peak().text()}, kDateDirectory},
     .status = 0,
     .out = lines({"           9           8          23           3",
                   "     0.150     0.300     0.450", " 090823000320_1"}),
     .err = lines({"scan_divider_orva: 24 rays after the last sweep boundary were not written"}),
     .check =
         [](const fs::path& dir, const RunResult&) {
             EXPECT_EQ(sweep_files(dir), std::vector<std::string>{"090823000320_1.swp"});
             EXPECT_EQ(read_text(dir / kDay / "090823000320_1.swp"), peak().sweep(0, 27));
         }},
    {.name = "beams that never pass a peak above 80 degrees write no sweep",
     .args = {"e"},
     .files = {{kRaw, below_eighty().text()}, kDateDirectory},
     .status = 1,
     .out = lines({"           9           8          23           3",
                   "     0.150     0.300     0.450",
                   " no sweep file written: the elevation never passed a peak above 80 degrees, "
                   "so none of the 40 rays read ended a sweep, and the rays after the last sweep "
                   "boundary are never written"}),
     .check = [](const fs::path& dir,
                 const RunResult&) { EXPECT_EQ(sweep_files(dir), std::vector<std::string>{}); }},
};
EYEWALL_PROGRAM_TABLE(ScanDividerOrvaProgram, orva_in_work, kOrvaCases);

}  // namespace
}  // namespace eyewall::tools::superob::testing
