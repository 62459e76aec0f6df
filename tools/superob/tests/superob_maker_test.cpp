// superob_maker over sweep files written here: which gates become raw observations, the
// outlier and spread checks, the averages and their places, rays of files of other gate
// spacings in one pass, the minutes' names across midnight, and bad input.
#include "tools/superob/superob_maker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/program_table.hpp"
#include "tools/superob/tests/radials_fixture.hpp"

namespace eyewall::tools::superob::testing {
namespace {

namespace fs = std::filesystem;
using namespace eyewall::test_support;

int maker_in_work(std::span<const std::string> args, Io& io) {
    const fs::path back = fs::current_path();
    fs::create_directories("flight/SO/work");
    fs::current_path("flight/SO/work");
    const int status = run_superob_maker(args, io);
    fs::current_path(back);
    return status;
}

const std::string kWork = "flight/SO/work/";
const std::string kDay = "flight/SO/090823/";

// One ring of 20 km about 10 km, twelve sectors of 30 degrees (centres 0, 30, ... 330).
std::string namelist(int hour, int minute, int minutes, float stdrv = 2.0f) {
    return "&so_attribute elevmax = 80.0, mindis = 0.0, maxdis = 0.0, ddis = 20.0, dazm = 30.0,\n"
           "  stdrv = " +
           f10(stdrv) +
           ", threshold_r = 0.0, threshold_a = 30.0, minrv = 0.1,\n"
           "  maxrv = 80.0 /\n"
           "&so_time start_year = 2009, start_month = 8, start_day = 23, start_hour = " +
           std::to_string(hour) + ",\n  start_minute = " + std::to_string(minute) +
           ", start_second = 0, minutes = " + std::to_string(minutes) + " /\n";
}

// The namelist of minute 11:59 with the value of key replaced by text.
std::string namelist_with(const std::string& key, const std::string& text) {
    std::string n = namelist(11, 59, 1);
    const std::size_t at = n.find(key + " = ");
    const std::size_t value = at + key.size() + 3;
    return n.replace(value, n.find(',', value) - value, text);
}

// A ray of the tail radar tilted 20 degrees fore of an aircraft flying east, at rotation
// angle rho from the zenith towards the north: its rotation angle in the scan plane is rho.
FixtureRay scan_ray(double time, double rho) {
    const double k = 3.14159265358979 / 180.0;
    const double tilt = 20.0 * k;
    const double north = std::sin(rho * k) * std::cos(tilt);
    const double up = std::cos(rho * k) * std::cos(tilt);
    return {.time = time,
            .azimuth = std::atan2(north, std::sin(tilt)) / k,
            .elevation = std::asin(up) / k};
}

struct SweepRay {
    double rho;
    std::vector<double> velocities;  // -888.8 is written missing
};

std::string sweep_file(const std::vector<float>& ranges, double time,
                       const std::vector<SweepRay>& rays) {
    std::string text = fortran::format("(3I2,X,I4)", {9, 8, 23, static_cast<int>(ranges.size())}) +
                       "\n" + ranges_text(ranges);
    for (const SweepRay& r : rays) {
        std::vector<std::string> gates;
        for (double v : r.velocities) gates.push_back(v == -888.8 ? "  -888.800" : f10(v));
        text += record(time, scan_ray(time, r.rho), gates);
        time += 0.025;
    }
    return text;
}

// A minute of two sweep files of the fore beam (10 gates 1 km apart, then 5 gates 2 km
// apart), and a file of the next minute:
//   60 degrees   ten velocities near 1 m/s and one of 30 (an outlier)
//   120          near 2 m/s, a spread of 0.1 and 0.2 (outliers of the narrow spread)
//   180          -20 to 20: a spread far above the others, the bin is rejected
//   300          3, 3, 0.1 (minrv: used), 0.05, 80 (maxrv), missing: three observations
//   240          four of 5 m/s (second file): averaged without the checks
const std::vector<InputFile> kMinute = {
    {kDay + "090823115900_1.swp",
     sweep_file(spaced_ranges(10, 1.0, 1.0), 43140.0,
                {{60.0, {1.0, 1.1, 0.9, 1.0, 30.0, 0.8, 1.0, 1.1, 0.9, 1.2}},
                 {120.0, {2.0, 2.1, 1.9, 2.0, 2.2, 1.8, 2.0, 2.1, 1.9, 2.0}},
                 {180.0, {-20.0, 20.0, -15.0, 15.0, -10.0, 10.0, -5.0, 5.0, -1.0, 1.0}},
                 {300.0, {3.0, 3.0, -888.8, 80.0, 0.05, -888.8, -888.8, -888.8, -888.8, 0.1}}})},
    {kDay + "090823115959_1.swp",
     sweep_file(spaced_ranges(5, 2.0, 2.0), 43199.0, {{240.0, {5.0, 5.0, 5.0, 5.0, -888.8}}})},
    {kDay + "090823120000_1.swp",
     sweep_file(spaced_ranges(5, 2.0, 2.0), 43200.0, {{90.0, {7.0, 7.0, 7.0, 7.0, 7.0}}})},
};

std::vector<InputFile> with(std::vector<InputFile> files, const InputFile& extra) {
    files.push_back(extra);
    return files;
}

void check_minute(const fs::path& dir, const RunResult&) {
    // Raw observations: every used gate, numbered, in ray and gate order.
    const std::vector<std::string> ass = lines_of(read_text(dir / kDay / "0908231159_1.ass"));
    ASSERT_EQ(ass.size(), 10u + 10u + 10u + 3u + 4u);
    for (std::size_t p = 0; p < ass.size(); ++p) {
        ASSERT_EQ(ass[p].size(), 120u);
        EXPECT_EQ(std::stoi(ass[p].substr(108)), static_cast<int>(p + 1));
    }
    EXPECT_EQ(ass[9].substr(72, 36), "      10.000       1.200      60.000");
    EXPECT_EQ(ass[32].substr(72, 24), "      10.000       0.100");  // minrv is used
    EXPECT_EQ(ass[33].substr(72, 24), "       2.000       5.000");  // its own file's ranges
    // Super-observations of the bins at 60, 120 and 240 degrees: at the observation
    // nearest the centre (10 km, the sector's middle), the mean of the usable velocities.
    const std::vector<std::vector<double>> so = so_rows(dir / kDay / "0908231159_1.so");
    ASSERT_EQ(so.size(), 3u);
    const double expected[3][4] = {
        {10.0, 1.0, 60.0, 43140.0}, {10.0, 2.0, 120.0, 43140.025}, {8.0, 5.0, 240.0, 43199.0}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(std::vector<double>(so[k].begin(), so[k].begin() + 8),
                  (std::vector<double>{2009, 8, 23, 11, 59, 20.0, -70.0, 3000.0}));
        EXPECT_EQ(so[k][10], expected[k][0]);
        EXPECT_NEAR(so[k][11], expected[k][1], 0.0005);
        EXPECT_NEAR(so[k][12], expected[k][2], 0.01);
    }
    // The aft pass had no files.
    EXPECT_EQ(read_text(dir / kDay / "0908231159_0.ass"), "");
    EXPECT_EQ(read_text(dir / kDay / "0908231159_0.so"), "");
}

const ProgramCase kCases[] = {
    {.name = "a minute of sweep files",
     .files = with(kMinute, {kWork + "namelist.so", namelist(11, 59, 1)}),
     .status = 0,
     .out = contains(
         {" so_num,n =           12          12\n", " 090823115959_1\n", " raw obs          37\n",
          " ======= raw data qulity control =====\n ======= so bin spread check  =====\n"
          " ======= so bin average  =====\n"}),
     .outputs = {absent(kDay + "0908231200_1.so")},
     .check = check_minute},
    {.name = "a window past midnight",
     .files = {{kWork + "namelist.so", namelist(23, 59, 2)},
               {kDay + "090823240010_1.swp", sweep_file(spaced_ranges(5, 2.0, 2.0), 86410.0,
                                                        {{240.0, {5.0, 5.0, 5.0, 5.0, -888.8}}})}},
     .status = 0,
     .outputs = {bytes(kDay + "0908232359_0.so", ""), bytes(kDay + "0908232400_0.ass", ""),
                 file_contains(kDay + "0908232400_1.so", {"200908240000"})}},
    {.name = "a single checked bin has no average spread and is rejected",
     .files = {{kWork + "namelist.so", namelist(11, 59, 1)},
               {kDay + "090823115930_1.swp", sweep_file(spaced_ranges(5, 2.0, 2.0), 43170.0,
                                                        {{240.0, {5.0, 5.0, 5.0, 5.0, 5.1}}})}},
     .status = 0,
     .outputs = {bytes(kDay + "0908231159_1.so", "")},
     .check =
         [](const fs::path& dir, const RunResult&) {
             EXPECT_EQ(lines_of(read_text(dir / kDay / "0908231159_1.ass")).size(), 5u);
         }},
    {.name = "no namelist",
     .files = {{kDay + ".keep", ""}},
     .status = 2,
     .err = lines({"superob_maker: namelist.so: cannot open: No such file or directory"})},
    {.name = "a missing key",
     .files = {{kWork + "namelist.so", "&so_attribute elevmax = 80.0 /\n&so_time /\n"}},
     .status = 2,
     .err = lines({"superob_maker: namelist.so: mindis missing in group &so_attribute"})},
    // "NaN" and "Inf" read as numbers but screen nothing: refused, naming the key.
    {.name = "elevmax NaN",
     .files = with(kMinute, {kWork + "namelist.so", namelist_with("elevmax", "NaN")}),
     .status = 2,
     .err = lines({"superob_maker: namelist.so: elevmax is not a finite number (nan)"}),
     .outputs = {absent(kDay + "0908231159_1.so"), absent(kDay + "0908231159_0.ass")}},
    {.name = "stdrv NaN",
     .files = with(kMinute, {kWork + "namelist.so", namelist_with("stdrv", "nan")}),
     .status = 2,
     .err = lines({"superob_maker: namelist.so: stdrv is not a finite number (nan)"}),
     .outputs = {absent(kDay + "0908231159_1.so")}},
    {.name = "minrv -Inf",
     .files = with(kMinute, {kWork + "namelist.so", namelist_with("minrv", "-Infinity")}),
     .status = 2,
     .err = lines({"superob_maker: namelist.so: minrv is not a finite number (-inf)"}),
     .outputs = {absent(kDay + "0908231159_1.so")}},
    {.name = "a sweep file whose header cannot be read",
     .files = {{kWork + "namelist.so", namelist(11, 59, 1)},
               {kDay + "090823115930_0.swp", "a sweep file\n"}},
     .status = 2,
     .err =
         lines({"superob_maker: ../090823/090823115930_0.swp, line 1: bad header \"a sweep file\" "
                "(yymmdd and the gate count)"})},
    {.name = "a missing date directory",
     .files = {{kWork + "namelist.so", namelist(11, 59, 1)}},
     .status = 2,
     .err =
         lines({"superob_maker: ../090823: the date directory of the sweep files does not exist"})},
};
EYEWALL_PROGRAM_TABLE(SuperobMakerProgram, maker_in_work, kCases);

}  // namespace
}  // namespace eyewall::tools::superob::testing
