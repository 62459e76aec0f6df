// superob_maker's inputs: "namelist.so" and a sweep file of the minute it names, run
// in-process in a flight tree.  Input: the namelist and the sweep file, joined by the
// harness's part separator.
//
// A namelist whose rings and sectors make more than kQuickBins bins, within the program's
// own limit, is binned like any other, only printing a line per bin (threshold_a = 30-5,
// read as 3e-4 degrees, makes 1.2 million, a hundred megabytes of standard output); one of
// more than kQuickMinutes minutes repeats the same pass for minutes whose sweep files the
// input cannot hold (only one is written), writing two files for each.  Such inputs are
// passed by, so that the target keeps its thousands of executions a second.  Namelists
// beyond the limits, or that do not read, still run (their refusal is fuzzed).
#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/fortran_format.hpp"
#include "test_support/fuzz_harness.hpp"
#include "tools/superob/bin_grid.hpp"
#include "tools/superob/superob_maker.hpp"
#include "tools/superob/superob_settings.hpp"
#include "tools/superob/tests/radials_fixture.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::tools::superob;
namespace fs = std::filesystem;
namespace fuzz = test_support::fuzz;

const std::string kSweep = "../090823/090823115900_1.swp";
constexpr double kQuickBins = 20000;
constexpr int kQuickMinutes = 3;

// Whether "namelist.so" reads and asks for bins or minutes that are valid but slow.
bool slow_settings() {
    try {
        const SuperobSettings s = read_superob_settings("namelist.so");
        const double narrowest = std::min({s.threshold_a, s.dazm, 89.0f});
        return static_cast<double>(ring_count(s)) * (360.0 / narrowest) > kQuickBins ||
               s.minutes > kQuickMinutes;
    } catch (const std::exception&) {
        return false;  // refused: the program says why
    }
}

std::string namelist() {
    return "&so_attribute elevmax = 80.0, mindis = 0.0, maxdis = 0.0, ddis = 20.0, dazm = 30.0,\n"
           "  stdrv = 2.0, threshold_r = 0.0, threshold_a = 30.0, minrv = 0.1,\n"
           "  maxrv = 80.0 /\n"
           "&so_time start_year = 2009, start_month = 8, start_day = 23, start_hour = 11,\n"
           "  start_minute = 59, start_second = 0, minutes = 1 /\n";
}

std::string sweep_file() {
    const std::vector<float> ranges = testing::spaced_ranges(5, 1.0, 1.0);
    std::string text =
        fortran::format("(3I2,X,I4)", {9, 8, 23, 5}) + "\n" + testing::ranges_text(ranges);
    for (int r = 0; r < 4; ++r) {
        testing::FixtureRay ray{
            .time = 43140.0 + 0.025 * r, .azimuth = 30.0 + 60.0 * r, .elevation = 5.0};
        text += testing::record(ray.time, ray, testing::gate_fields(ray, 5));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        return std::vector<std::string>{fuzz::joined_parts({namelist(), sweep_file()})};
    });
    fs::create_directories("flight/SO/work");
    fs::create_directories("flight/SO/090823");
    fs::current_path("flight/SO/work");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 2);
    // The super-observation files of earlier executions, named by their namelists' times.
    fuzz::clear_folder();
    fuzz::clear_folder("../090823");
    fuzz::write_input("namelist.so", parts[0]);
    if (slow_settings()) return 0;
    fuzz::write_input(kSweep, parts[1]);
    fuzz::expect_typed_outcome(run_superob_maker, {}, "", {"namelist.so", "../"});
    return 0;
}
