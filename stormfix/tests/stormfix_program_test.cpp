// stormfix as a program: its arguments and questions, its statuses and messages, and the
// files it leaves, on the short sample flight (a 2 km leg through the storm at 12:00:00).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "stormfix/stormfix.hpp"
#include "stormfix/tests/scripted_source.hpp"
#include "stormfix/tests/series_fixture.hpp"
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

// The files of an earlier run, which a failed run must leave as they were.
const std::vector<InputFile> kEarlierResults = {
    {"radar_legs.dat", "earlier legs\n"},
    {"stm_centers.dat", "110000 19.90  -70.10\n"},
    {"radar_legs_estimate.txt", "earlier report\n"},
    {"fort.33", "earlier listing\n"},
    {"sweeps_list", "iris/earlier.RAW\n"},
    {"legs_diagram.ps", "%!PS earlier page\n"},
};
std::vector<test_support::OutputCheck> kept(const std::vector<InputFile>& files) {
    std::vector<test_support::OutputCheck> checks;
    for (const InputFile& f : files) checks.push_back(bytes(f.path, f.content));
    return checks;
}
const std::vector<test_support::OutputCheck> kEarlierResultsKept = kept(kEarlierResults);

// The earlier files with "stm_centers.dat" holding text.
std::vector<InputFile> with_centres(const std::string& text) {
    std::vector<InputFile> files = kEarlierResults;
    files[1].content = text;
    return files;
}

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

// A report named as one of the run's other files (by another spelling, or a link made by
// setup) is refused before anything is read or written: "<what>" completes the message
// "the report \"<name>\" is <what>; name another file".
ProgramCase report_named(const std::string& name, const std::string& what,
                         std::function<void(const fs::path&)> setup = short_flight) {
    std::vector<test_support::OutputCheck> outputs = kEarlierResultsKept;
    outputs.push_back(absent("stormfix.commit"));
    return {.name = "report named " + name,
            .args = {"short", "1159", "1201", name},
            .input = "iris/\n",
            .files = kEarlierResults,
            .setup = std::move(setup),
            .status = 2,
            .out = lacks({"length of mission id"}),
            .err = lines({"stormfix: argument 4: the report \"" + name + "\" is " + what +
                          "; name another file"}),
            .outputs = outputs};
}

// The files of a run of the short flight, in the order its set puts them in place.
const std::vector<std::string> kRunFiles = {
    "radar_legs_estimate.txt", "radar_legs.dat", "stm_centers.dat",
    "legs_diagram.ps",         "fort.33",        "sweeps_list"};

// A run over 11:59 to 12:01 killed while its files went in place: the report and
// "radar_legs.dat" are in place, "stm_centers.dat" (and the rest) not yet, and the earlier
// centre is still in its place.
void killed_before_the_centres_were_placed(const fs::path& dir) {
    short_flight(dir);
    test_support::CapturedIo io("iris/\n");
    const std::vector<std::string> args = {"short", "1159", "1201"};
    ASSERT_EQ(run_stormfix(args, io.io), 0) << io.err.str();
    test_support::interrupt_commit("stormfix.commit", kRunFiles, 2);
    test_support::write_text(dir / "stm_centers.dat", "115000 19.90  -60.10\n");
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
     .err = lines({"stormfix: warning: the data end at 12:00:09, before the end of the window "
                   "at 12:01; the window ends with them"}),
     .outputs = {exists("radar_legs.dat"), exists("stm_centers.dat"),
                 exists("radar_legs_estimate.txt"), exists("fort.33"), exists("sweeps_list"),
                 exists("legs_diagram.ps")},
     .check = check_results},
    {.name = "the next run removes its own stale temporaries and no other's",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .setup = test_support::with_stale_temporaries(
         short_flight, {"radar_legs.dat", "stm_centers.dat", "radar_legs_estimate.txt", "fort.33",
                        "sweeps_list", "legs_diagram.ps"}),
     .outputs = test_support::stale_temporaries_removed({"radar_legs.dat", "stm_centers.dat",
                                                         "radar_legs_estimate.txt", "fort.33",
                                                         "sweeps_list", "legs_diagram.ps"})},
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
     .err = lines({"stormfix: warning: the data end at 00:00:22, before the end of the window "
                   "at 00:01; the window ends with them"}),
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
    // The end of the data ends the window, and a warning gives the data's last time; the
    // searched file is read from its first ray, and the centre found lies before the
    // window's start, which the warning says too.
    {.name = "window that ends after the data",
     .args = {"short", "1200", "1210"},
     .input = "iris/\n",
     .setup = short_flight,
     .status = 0,
     .out = contains({" eot.\n FINISHED READING FILE\n"}),
     .err = lines({"stormfix: warning: the data end at 12:00:09, before the end of the window "
                   "at 12:10; the window ends with them, and the centre found at 11:59:52 lies "
                   "before its start at 12:00"}),
     .outputs = {file_contains("radar_legs_estimate.txt", {"Searched 120000 121000\n"})}},
    // The previous centre is read and checked before anything is written.
    {.name = "a previous centre that lies nowhere",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .files = with_centres("115000 nan -70.00\n"),
     .setup = short_flight,
     .status = 2,
     .out = lacks({"radar directory opened"}),
     .err = lines({"stormfix: stm_centers.dat, line 1: the centre's latitude is not a position "
                   "on the earth"}),
     .outputs = kept(with_centres("115000 nan -70.00\n"))},
    // The run's files go in place together once the map's page is complete: a run refused
    // at the map (an input missing, a page that cannot be written) leaves every file of the
    // earlier run.
    {.name = "no buoys_file",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .files = kEarlierResults,
     .setup =
         [](const fs::path& dir) {
             short_flight(dir);
             fs::remove(dir / "buoys_file");
         },
     .status = 2,
     .out = contains({" before calling fltlvl_map_sub\n"}),
     .err = lines({"stormfix: warning: the data end at 12:00:09, before the end of the window "
                   "at 12:01; the window ends with them",
                   "stormfix: buoys_file: cannot open: No such file or directory"}),
     .outputs = kEarlierResultsKept},
    {.name = "no prologue template",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .files = kEarlierResults,
     .setup =
         [](const fs::path& dir) {
             short_flight(dir);
             fs::remove(dir / "legs_prologue.ps");
         },
     .status = 2,
     .err = contains({"legs_prologue.ps"}),
     .outputs = kEarlierResultsKept},
    {.name = "a directory in place of the page",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .files = {kEarlierResults.begin(), kEarlierResults.end() - 1},
     .setup =
         [](const fs::path& dir) {
             short_flight(dir);
             fs::create_directory(dir / "legs_diagram.ps");
         },
     .status = 2,
     .out = lacks({"radar directory opened"}),
     .err = lines({"stormfix: legs_diagram.ps: is a directory, not a file the run can replace; "
                   "nothing was written"}),
     .outputs = kept({kEarlierResults.begin(), kEarlierResults.end() - 1})},
    report_named("stormfix.commit", "\"stormfix.commit\", which the run writes itself"),
    report_named("fort.33", "\"fort.33\", which the run writes itself"),
    report_named("./fort.33", "\"fort.33\", which the run writes itself"),
    report_named("iris/../radar_legs.dat", "\"radar_legs.dat\", which the run writes itself"),
    report_named("buoys_file", "the run's input \"buoys_file\""),
    report_named("pass.txt", "\"legs_diagram.ps\", which the run writes itself",
                 [](const fs::path& dir) {
                     short_flight(dir);
                     fs::create_hard_link(dir / "legs_diagram.ps", dir / "pass.txt");
                 }),
    // A run killed while its files went in place left its journal: this run completes that
    // commit before it reads the previous centre, which is then the killed run's (the same
    // centre: no motion), not the one its set replaced.
    {.name = "a killed run's files are completed before the previous centre is read",
     .args = {"short", "1159", "1201"},
     .input = "iris/\n",
     .setup = killed_before_the_centres_were_placed,
     .outputs = {absent("stormfix.commit"), absent("stm_centers.dat.tmpJ0urnl"),
                 absent("sweeps_list.tmpJ0urnl")},
     .check =
         [](const fs::path& dir, const test_support::RunResult&) {
             EXPECT_EQ(line_of(dir / "radar_legs.dat", 9),
                       "  -999.900024      -999.900024      Storm motion m/s");
         }},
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

// Data that end inside the window: the window ends with them.  Rays of a vortex leg up to
// 11:59:20, then rays without a navigation fix (or, the second time, with one) from
// 12:00:00 to the end of the data at 12:00:30; the window 12:00 to 12:05.  Without a sample
// inside the window, the legs would be found among the samples before it: no legs are
// found, and the earlier run's files stay.
TEST(StormfixProgram, DataThatEndInsideTheWindowWithoutASampleThereFindNoLegs) {
    for (const bool fixes_in_window : {false, true}) {
        SCOPED_TRACE(fixes_in_window ? "samples inside the window" : "no sample inside");
        test_support::ScratchDir dir;
        for (const InputFile& f : kEarlierResults) test_support::write_text(dir / f.path, f.content);
        std::vector<ScriptedSource::Step> steps;
        const SampleSeries leg = testing::vortex_leg({});
        for (int i = 1; i <= leg.n_smpl(); ++i) {
            const FlightSample x = leg.sample(i);
            steps.push_back({kRayRead, ray_at(x.time - 100.0f, x.lat, x.lon, x.wd, x.ws)});
        }
        for (int t = 0; t <= 30; ++t) {
            const float no_fix = fixes_in_window ? 20.3f : -999.0f;
            steps.push_back({kRayRead, ray_at(43200.0f + static_cast<float>(t), no_fix, -60.0f)});
        }
        StormfixBuild build = stormfix_build();
        build.open_source = [&](const std::string&, Io&) {
            return std::make_unique<ScriptedSource>(steps);
        };
        build.draw_map = {};
        test_support::CapturedIo io("");
        const std::vector<std::string> args = {"short", "1200", "1205"};
        const int status = run_centre_finder(build, args, io.io);
        const std::string err = io.err.str();
        if (fixes_in_window) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(err,
                      "stormfix: warning: the data end at 12:00:30, before the end of the "
                      "window at 12:05; the window ends with them, and the centre found at "
                      "11:58:50 lies before its start at 12:00\n");
            EXPECT_NE(test_support::read_text(dir / "radar_legs.dat"), "earlier legs\n");
            continue;
        }
        EXPECT_EQ(status, 1) << err;
        EXPECT_EQ(err, "");
        EXPECT_NE(io.out.str().find(
                      "\n the data end at 120030 with no sample inside the window: no legs found\n"),
                  std::string::npos)
            << io.out.str();
        for (const InputFile& f : kEarlierResults)
            EXPECT_EQ(test_support::read_text(dir / f.path), f.content) << f.path;
    }
}

}  // namespace
}  // namespace eyewall::stormfix
