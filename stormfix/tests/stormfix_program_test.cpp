// stormfix as a program: its arguments and questions, its statuses and messages, and the
// files it leaves, on the short sample flight (a 2 km leg through the storm at 12:00:00).
#include <gtest/gtest.h>

#include <filesystem>

#include "stormfix/stormfix.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix {
namespace {

namespace fs = std::filesystem;
using test_support::absent;
using test_support::bytes;
using test_support::contains;
using test_support::exists;
using test_support::file_contains;
using test_support::InputFile;
using test_support::lacks;
using test_support::lines;
using test_support::ProgramCase;

// Result files of an earlier run, which a failed run must leave as they were.
const std::vector<InputFile> kEarlierResults = {
    {"radar_legs.dat", "earlier legs\n"},
    {"stm_centers.dat", "110000 19.90  -70.10\n"},
    {"radar_legs_estimate.txt", "earlier report\n"},
    {"fort.33", "earlier listing\n"},
};
const std::vector<test_support::OutputCheck> kEarlierResultsKept = {
    bytes("radar_legs.dat", "earlier legs\n"),
    bytes("stm_centers.dat", "110000 19.90  -70.10\n"),
    bytes("radar_legs_estimate.txt", "earlier report\n"),
    bytes("fort.33", "earlier listing\n"),
};

// The flight's own "radar_legs.dat" (the editor's parameter file) gives way to a row's
// earlier result files.
void short_flight(const fs::path& dir) {
    fs::copy(test_support::short_flight_template(), dir,
             fs::copy_options::recursive | fs::copy_options::skip_existing);
}

void midnight_flight(const fs::path& dir) {
    test_support::write_sample_flight(dir, test_support::short_sample_leg(true));
}

// The short leg in three files of one sweep each, the middle one cut in half.
void flight_with_cut_file(const fs::path& dir) {
    test_support::SampleFlightOptions o;
    o.leg_km = 2.0;
    o.sweeps_per_file = 1;
    const test_support::SampleFlight f = test_support::plan_sample_flight(o);
    test_support::write_sample_flight(dir, f);
    const fs::path middle = dir / "iris" / f.files.at(1).name;
    fs::resize_file(middle, fs::file_size(middle) / 2);
}

// A line of a file in the row's directory (from 1).
std::string line_of(const fs::path& file, std::size_t n) {
    const std::vector<std::string> l = test_support::lines_of(test_support::read_text(file));
    return n <= l.size() ? l[n - 1] : std::string("(no line ") + std::to_string(n) + ")";
}

// The questions for a short mission id.
const std::vector<std::string> kPathQuestions = {
    " you did not enter a proper mission id", " You can now enter the full path to the data",
    " ending with a forward slash",           " for example /home/zav/20030611H1/",
    "  Enter full path followed by slash",
};

std::vector<std::string> with_length(int length, std::vector<std::string> rest) {
    char text[64];
    std::snprintf(text, sizeof text, " length of mission id %11d", length);
    rest.insert(rest.begin(), text);
    return rest;
}

// The result files of a good run on the short flight.
void check_results(const fs::path& dir, const test_support::RunResult& r) {
    const auto legs = test_support::lines_of(test_support::read_text(dir / "radar_legs.dat"));
    ASSERT_EQ(legs.size(), 10u);
    EXPECT_EQ(legs[0].substr(6), " Inbound start");
    EXPECT_EQ(legs[4].substr(6), " Center time");
    EXPECT_EQ(legs[9].substr(legs[9].size() - 11), " WC center.");
    EXPECT_EQ(legs[8], "  -999.900024      -999.900024      Storm motion m/s");
    EXPECT_EQ(
        test_support::lines_of(test_support::read_text(dir / "radar_legs_estimate.txt")).size(),
        18u);
    // One listing line per sample, as many as the estimation counted.
    const std::size_t at = r.out.find(" n_smpl = ");
    ASSERT_NE(at, std::string::npos);
    const int n = std::stoi(r.out.substr(at + 10));
    EXPECT_EQ(test_support::lines_of(test_support::read_text(dir / "fort.33")).size(),
              static_cast<std::size_t>(n));
    EXPECT_GT(n, 10);
    // The current centre for the next run: the time and position of line 5 and line 6.
    EXPECT_EQ(line_of(dir / "stm_centers.dat", 1).substr(0, 6), legs[4].substr(0, 6));
}

const ProgramCase kCases[] = {
    {.name = "short flight, path typed",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .setup = short_flight,
     .out = contains(with_length(5, kPathQuestions)) +
            contains({" path is iris/" + std::string(75, ' ') +
                          "\n opening directory\n"
                          " yes, I changed the program\n iris/" +
                          std::string(75, ' ') + "\n          80\n radar directory opened\n",
                      " FINISHED READING FILE\n", "\n before close\n after close\n",
                      " before calling fltlvl_map_sub\n iptr_max,rlat(iptr),rlon(iptr) = ",
                      " after returning from fltlvl_map_sub\n"}),
     .err = test_support::empty(),
     .outputs = {exists("radar_legs.dat"), exists("stm_centers.dat"),
                 exists("radar_legs_estimate.txt"), exists("fort.33"), exists("sweeps_list"),
                 exists("legs_diagram.ps")},
     .check = check_results},
    {.name = "the next run removes its own stale temporaries and no other's",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .setup = test_support::with_stale_temporaries(short_flight, {"radar_legs.dat", "stm_centers.dat", "radar_legs_estimate.txt", "fort.33", "sweeps_list", "legs_diagram.ps"}),
     .outputs = test_support::stale_temporaries_removed({"radar_legs.dat", "stm_centers.dat", "radar_legs_estimate.txt", "fort.33", "sweeps_list", "legs_diagram.ps"})},
    {.name = "times and path asked",
     .args = {"", " "},
     .input = "iris/\n1159\n1201\n",
     .setup = short_flight,
     .out = contains({"  Enter start time (hhmm) \n", "  Enter end time (hhmm) \n"}),
     .outputs = {file_contains("radar_legs_estimate.txt", {"Searched 115900 120100\n"})}},
    {.name = "report name",
     .args = {"short", "1159", "1201", "pass_1.txt"},
     .input = "iris/\n",
     .setup = short_flight,
     .outputs = {file_contains("pass_1.txt", {"Wind maxima:\n"}),
                 absent("radar_legs_estimate.txt")}},
    {.name = "window across midnight",
     .args = {"short", "2359", "0001"},
     .input = "iris/\n",
     .setup = midnight_flight,
     .outputs = {file_contains("radar_legs.dat", {"240002 Center time\n"}),
                 file_contains("radar_legs_estimate.txt", {"Searched 235900 000100\n"})}},
    {.name = "a cut file is read up to its cut",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .setup = flight_with_cut_file,
     .out = contains({"ends early at byte"}),
     .outputs = {file_contains("fort.33", {"\n          12           0           8 "})}},
    {.name = "mission id of 10 characters",
     .args = {"20030611H1", "1200", "1201"},
     .files = kEarlierResults,
     .status = 2,
     .out = contains({" length of mission id          10\n path is /home/zav/20030611H1/ "}),
     .err = contains({"/home/zav/20030611H1/"}),
     .outputs = kEarlierResultsKept},
    {.name = "mission id of 8 characters",
     .args = {"2003061H  ", "1200", "1201"},
     .status = 2,
     .out = contains({" length of mission id           8\n path is /home/zav/2003061H/ "}),
     .err = contains({"/home/zav/2003061H/"})},
    {.name = "no arguments and no answers",
     .status = 2,
     .out = lines(with_length(0, kPathQuestions)),
     .err = lines({"stormfix: standard input: no path to the data was given"})},
    {.name = "empty directory",
     .args = {"short", "1159", "1201"},
     .input = "empty/\n",
     .files = kEarlierResults,
     .setup = [](const fs::path& dir) { fs::create_directory(dir / "empty"); },
     .status = 2,
     .out = contains({" No IRIS raw files (names containing RAW) in directory empty/\n"}),
     .err = lines({"stormfix: empty/: no IRIS raw files to read"}),
     .outputs = kEarlierResultsKept},
    {.name = "unconvertible time",
     .args = {"short", "12x0", "1201"},
     .input = "iris/\n",
     .files = kEarlierResults,
     .setup = short_flight,
     .status = 2,
     .err = lines({"stormfix: start time argument: \"12x0\" is not a time hhmm"}),
     .outputs = kEarlierResultsKept},
    {.name = "unconvertible answer",
     .args = {"short", "1159"},
     .input = "iris/\n1x01\n",
     .setup = short_flight,
     .status = 2,
     .err = lines({"stormfix: standard input: the end time: \"1x01\" is not a time hhmm"})},
    {.name = "no steady maximum",
     .args = {"short", "1159", "1159"},  // the window ends before the data: one ray is read
     .input = "iris/\n",
     .files = kEarlierResults,
     .setup = short_flight,
     .status = 1,
     .out = contains({" n_smpl =            1\n", "\n no steady wind maximum: no legs found\n"}),
     .err = test_support::empty(),
     .outputs = kEarlierResultsKept},
    // The searched file is read from its first ray: over a window after the end of the data
    // every ray read lies before the window, and no legs are found among them.
    {.name = "window after the data",
     .args = {"short", "1215", "1230"},
     .input = "iris/\n",
     .files = kEarlierResults,
     .setup = short_flight,
     .status = 1,
     .out = contains({" eot.\n FINISHED READING FILE\n the data end at 1200",
                      ", before the window: no legs found\n"}) +
            lacks({"n_smpl = ", "before close"}),
     .err = test_support::empty(),
     .outputs = kEarlierResultsKept},
    // The legs map's inputs: the result files are written before the map is drawn, and
    // stay; no page.
    {.name = "no buoys_file",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .setup =
         [](const fs::path& dir) {
             short_flight(dir);
             fs::remove(dir / "buoys_file");
         },
     .status = 2,
     .out = contains({" before calling fltlvl_map_sub\n"}),
     .err = lines({"stormfix: buoys_file: cannot open: No such file or directory"}),
     .outputs = {exists("radar_legs.dat"), exists("stm_centers.dat"), absent("legs_diagram.ps")}},
    {.name = "no prologue template",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .setup =
         [](const fs::path& dir) {
             short_flight(dir);
             fs::remove(dir / "legs_prologue.ps");
         },
     .status = 2,
     .err = contains({"legs_prologue.ps"}),
     .outputs = {exists("radar_legs.dat"), absent("legs_diagram.ps")}},
    {.name = "too many arguments",
     .args = {"short", "1159", "1201", "r.txt", "extra"},
     .status = 2,
     .err = contains({"too many arguments"})},
};
EYEWALL_PROGRAM_TABLE(StormfixProgram, run_stormfix, kCases);

// The legs map gets the run's results: the centre, the series, the five sample numbers and
// the fitted centre; the lines around the call are printed in order.  On the short flight
// the wind turns too fast for a second maximum: one leg.
TEST(StormfixProgram, TheLegsMapGetsTheResults) {
    test_support::ScratchDir dir;
    short_flight(dir.path());
    StormfixBuild build = stormfix_build();
    LegsMapRequest got;
    SampleSeries series;
    build.draw_map = [&](const LegsMapRequest& r, const LegsMapSettings& s, Io& io) {
        got = r;
        series = *r.series;
        EXPECT_TRUE(s.listing);
        io.out << "(map)\n";
    };
    test_support::CapturedIo io("iris/\n");
    const std::vector<std::string> args = {"short", "1159", "1201"};
    ASSERT_EQ(run_centre_finder(build, args, io.io), 0) << io.err.str();
    const std::string out = io.out.str();
    const std::size_t before = out.find(" before calling fltlvl_map_sub\n");
    ASSERT_NE(before, std::string::npos);
    EXPECT_LT(out.find(" rlat_min, rlon_min = "), before);
    EXPECT_LT(before, out.find("(map)\n after returning from fltlvl_map_sub\n"));
    ASSERT_EQ(series.n_smpl(), 20);
    EXPECT_EQ(got.extent_ew_km, 450.0f);
    EXPECT_EQ(got.extent_ns_km, 450.0f);
    EXPECT_EQ(got.file_name, "legs_diagram.ps");
    EXPECT_EQ(got.i_max1, 2);
    EXPECT_EQ(got.i_max2, -1);
    EXPECT_EQ(got.i_centre, 3);  // the first of the two slowest samples
    EXPECT_EQ(got.i_in, 1);
    EXPECT_EQ(got.i_out, 20);
    EXPECT_EQ(got.centre_lat, series.lat(3));
    EXPECT_EQ(got.centre_lon, series.lon(3));
    EXPECT_NEAR(got.fit_lat, 20.0139f, 1e-3f);
    EXPECT_NEAR(got.fit_lon, series.lon(3), 1e-4f);  // on the line across the track
}

// A failed fit: the map gets no fitted centre, and line 10 repeats the centre.
TEST(StormfixProgram, AFailedFitGivesTheMapNoFittedCentre) {
    test_support::ScratchDir dir;
    short_flight(dir.path());
    StormfixBuild build = stormfix_build();
    LegsMapRequest got;
    build.draw_map = [&](const LegsMapRequest& r, const LegsMapSettings&, Io&) { got = r; };
    test_support::CapturedIo io("iris/\n");
    // To 12:00:05: every wind at or below the fit's 5 m/s.
    const std::vector<std::string> args = {"short", "1159", "1200"};
    ASSERT_EQ(run_centre_finder(build, args, io.io), 0) << io.err.str();
    EXPECT_EQ(got.fit_lat, -999.9f);
    EXPECT_EQ(got.fit_lon, -999.9f);
    EXPECT_NE(io.out.str().find(" WC center failed. err code: "), std::string::npos);
    const std::string legs = test_support::read_text(dir / "radar_legs.dat");
    const std::vector<std::string> l = test_support::lines_of(legs);
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[9], l[5].substr(0, l[5].size() - 19) + " WC center");
}

}  // namespace
}  // namespace eyewall::stormfix
