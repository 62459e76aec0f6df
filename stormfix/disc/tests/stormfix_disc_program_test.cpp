// stormfix_disc as a program: its arguments and questions, its statuses and messages and
// the files it leaves, on a pass recorded from 18:00:00 to 18:15:00 through a vortex whose
// centre the aircraft passes 0.5 km to the south at 18:07:30.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis_files/file_names.hpp"
#include "foundation/fortran_read.hpp"
#include "stormfix/disc/stormfix_disc.hpp"
#include "stormfix/disc/tests/disc_fixture.hpp"
#include "stormfix/tests/series_fixture.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::stormfix {
namespace {

namespace fs = std::filesystem;
using disc::testing::VortexPass;
using test_support::absent;
using test_support::bytes;
using test_support::contains;
using test_support::exists;
using test_support::file_contains;
using test_support::InputFile;
using test_support::lacks;
using test_support::lines;
using test_support::ProgramCase;

// The rows run with the reader's open-failure message on standard error, wherever the
// tests run: from a terminal it would go there.
int run_disc(std::span<const std::string> args, Io& io) {
    return run_centre_finder(stormfix_disc_build(DiscMessageUnit::standard_error), args, io);
}

const std::vector<InputFile> kEarlierResults = {
    {"radar_legs.dat", "earlier legs\n"},
    {"stm_centers.dat", "110000 19.90  -70.10\n"},
    {"radar_legs_estimate.txt", "earlier report\n"},
};
const std::vector<test_support::OutputCheck> kEarlierResultsKept = {
    bytes("radar_legs.dat", "earlier legs\n"),
    bytes("stm_centers.dat", "110000 19.90  -70.10\n"),
    bytes("radar_legs_estimate.txt", "earlier report\n"),
    absent("legs_diagram.ps"),
};

// What the legs map reads beside the flight, taken from the sample flight: "buoys_file" and
// the buoy list and page prologue it names.
void map_inputs(const fs::path& dir) {
    const fs::path& flight = test_support::short_flight_template();
    const fs::path list = flight / file_names::kBuoysFile;
    fs::copy_file(list, dir / file_names::kBuoysFile, fs::copy_options::overwrite_existing);
    for (const std::string& line : test_support::lines_of(test_support::read_text(list))) {
        const std::string name = fortran::trim_right(line);
        if (!name.empty() && fs::is_regular_file(flight / name))
            fs::copy_file(flight / name, dir / name, fs::copy_options::overwrite_existing);
    }
}

void pass_as(const fs::path& dir, const std::string& name, const VortexPass& pass = {}) {
    map_inputs(dir);
    pass.file().write(dir / name);
}

std::string line_of(const fs::path& file, std::size_t n) {
    const std::vector<std::string> l = test_support::lines_of(test_support::read_text(file));
    return n <= l.size() ? l[n - 1] : std::string("(no line ") + std::to_string(n) + ")";
}

// The results of a good run on the pass: the centre where the aircraft came closest to the
// vortex's, at 18:07:30, the legs along the track, the fitted centre on the vortex's.
void check_results(const fs::path& dir, const test_support::RunResult&) {
    const auto legs = test_support::lines_of(test_support::read_text(dir / "radar_legs.dat"));
    ASSERT_EQ(legs.size(), 10u);
    EXPECT_EQ(legs[0], "180000 Inbound start");
    EXPECT_EQ(legs[1], "181500 Outbound end");
    EXPECT_EQ(legs[4], "180730 Center time");
    float lat = 0, lon = 0, track = 0, az = 0, wc_lat = 0, wc_lon = 0;
    ASSERT_TRUE(fortran::read_list(legs[5], {&lat, &lon}));
    EXPECT_NEAR(lat, 20.0f, 0.003f);
    EXPECT_NEAR(lon, -70.0f, 0.003f);
    ASSERT_TRUE(fortran::read_list(legs[6], {&track, &az}));
    EXPECT_NEAR(track, 90.0f, 0.01f);
    EXPECT_NEAR(az, 270.0f, 0.01f);
    ASSERT_TRUE(fortran::read_list(legs[9], {&wc_lat, &wc_lon}));
    EXPECT_EQ(legs[9].substr(legs[9].size() - 11), " WC center.");
    EXPECT_NEAR(wc_lat, 20.0f + 0.5f / 111.2f, 0.003f);  // the vortex's centre, 0.5 km north
    EXPECT_NEAR(wc_lon, -70.0f, 0.003f);
    EXPECT_EQ(line_of(dir / "stm_centers.dat", 1).substr(0, 6), "180730");
    const auto report =
        test_support::lines_of(test_support::read_text(dir / "radar_legs_estimate.txt"));
    ASSERT_EQ(report.size(), 18u);
    EXPECT_EQ(report[1], "Searched 180000 183000");
    EXPECT_EQ(report[2], "  Sampling          901  points");
    EXPECT_EQ(report[6], "Min flight level wind:");
    // The legs map.
    if (!test_support::ghostscript()) return;
    const test_support::GhostscriptRun gs = test_support::check_page(dir / "legs_diagram.ps");
    EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
}

// Lines stormfix prints that this build does not.
const test_support::StreamCheck kFewerMessages =
    lacks({"ih,im,is = ", "n_smpl = ", "n_smpl,ws_max", "i_search_st",
           "i,ws_s(i) = ", "time_min,iptr_min", "ihm,imm,ism", "Min flight level wind:", "wd,ws = ",
           "iptr_max,rlat(iptr)", "length of mission id", "path is "});

// A run over 18:05 to 18:10 killed while its files went in place: the report and
// "radar_legs.dat" are in place, "stm_centers.dat" and the page not yet, and the earlier
// centre is still in its place.
void killed_before_the_centres_were_placed(const fs::path& dir) {
    pass_as(dir, "fix.dat");
    test_support::CapturedIo io;
    const std::vector<std::string> args = {"fix.dat", "1805", "1810"};
    ASSERT_EQ(run_disc(args, io.io), 0) << io.err.str();
    test_support::interrupt_commit(
        "stormfix_disc.commit",
        {"radar_legs_estimate.txt", "radar_legs.dat", "stm_centers.dat", "legs_diagram.ps"}, 2);
    test_support::write_text(dir / "stm_centers.dat", "180000 19.90  -70.10\n");
}

const ProgramCase kCases[] = {
    {.name = "data end before the end time",
     .args = {"fix.dat", "1800", "1830"},
     .setup = [](const fs::path& dir) { pass_as(dir, "fix.dat"); },
     .out = contains(
                {" tape header record read at 180000\n", "  -2 End of disc file occurred:181500\n",
                 "          -2  eot.\n FINISHED READING FILE\n",
                 " before close\n after close\n rlat_min, rlon_min = ",
                 " before calling fltlvl_map_sub\n", " after returning from fltlvl_map_sub\n"}) +
            kFewerMessages,
     // The end of the data ends the window.
     .err = lines({"stormfix_disc: warning: the data end at 18:15:00, before the end of the "
                   "window at 18:30; the window ends with them"}),
     .outputs = {exists("radar_legs.dat"), exists("stm_centers.dat"),
                 exists("radar_legs_estimate.txt"), exists("legs_diagram.ps"), absent("fort.33"),
                 absent("sweeps_list")},
     .check = check_results},
    {.name = "no arguments: radarfb.dat and the times asked",
     .input = "1800\n1830\n",
     .setup = [](const fs::path& dir) { pass_as(dir, "radarfb.dat"); },
     .out =
         contains({"  Radar disc file: \n  Enter start time (hhmm) \n  Enter end time (hhmm) \n"}),
     .outputs = {exists("radar_legs.dat"),
                 file_contains("radar_legs_estimate.txt", {"Searched 180000 183000\n"})}},
    {.name = "blank file name and report name",
     .args = {" ", "1800", "1830", "pass_1.txt"},
     .setup = [](const fs::path& dir) { pass_as(dir, "radarfb.dat"); },
     .out = contains({"  Radar disc file: \n"}),
     .outputs = {file_contains("pass_1.txt", {"Wind maxima:\n"}),
                 absent("radar_legs_estimate.txt")}},
    {.name = "a window inside the data",
     .args = {"fix.dat", "1805", "1810"},
     .setup = [](const fs::path& dir) { pass_as(dir, "fix.dat"); },
     .out = lacks({" eot."}),
     .outputs = {file_contains("radar_legs_estimate.txt", {" Sampling          301  points\n"}),
                 file_contains("radar_legs.dat", {"180730 Center time\n"})}},
    {.name = "missing file",
     .args = {"nofile.dat", "1800", "1830"},
     .files = kEarlierResults,
     .status = 2,
     .err = lines({"Error opening file:      2",
                   "stormfix_disc: nofile.dat: cannot open: No such file or directory"}),
     .outputs = kEarlierResultsKept},
    {.name = "missing radarfb.dat",
     .input = "1800\n1830\n",
     .files = kEarlierResults,
     .status = 2,
     .out = lines({"  Radar disc file: "}),
     .err = contains({"stormfix_disc: radarfb.dat: cannot open: No such file or directory"}),
     .outputs = kEarlierResultsKept},
    {.name = "a file copied while still being recorded: its cut last record ends it",
     .args = {"fix.dat", "1800", "1830"},
     .files = kEarlierResults,
     .setup =
         [](const fs::path& dir) {
             pass_as(dir, "fix.dat");
             fs::resize_file(dir / "fix.dat", fs::file_size(dir / "fix.dat") - 100);
         },
     .out = contains({"  -2 End of disc file occurred:18", "          -2  eot.\n",
                      " after returning from fltlvl_map_sub\n"}),
     .err = contains({"Warning: disc file fix.dat ends inside its last record, at byte ",
                      "stormfix_disc: warning: the data end at 18:"}) +
            lacks({"stormfix_disc: fix.dat"}),
     .outputs = {file_contains("radar_legs.dat", {"180730 Center time\n"}),
                 file_contains("radar_legs_estimate.txt", {"Searched 180000 183000\n"}),
                 exists("legs_diagram.ps")},
     .check =
         [](const fs::path& dir, const test_support::RunResult& r) {
             // Named once, at the start of the cut record, which lies within the file.
             const std::string key = "at byte ";
             const std::size_t at = r.err.find(key);
             ASSERT_NE(at, std::string::npos);
             EXPECT_EQ(r.err.find(key, at + 1), std::string::npos);
             const auto offset = std::stoll(r.err.substr(at + key.size()));
             EXPECT_GT(offset, 0);
             EXPECT_LT(offset, static_cast<long long>(fs::file_size(dir / "fix.dat")));
         }},
    {.name = "broken record framing",
     .args = {"fix.dat", "1800", "1830"},
     .files = kEarlierResults,
     .setup =
         [](const fs::path& dir) {
             pass_as(dir, "fix.dat");
             // The tape header's trailing length (4 + 2048 bytes in) disagrees with its
             // leading one.
             std::fstream f(dir / "fix.dat", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4 + 2048);
             f.put(static_cast<char>(0x7f));
         },
     .status = 2,
     .err = contains({"stormfix_disc: fix.dat: the record framing is broken; the disc file "
                      "cannot be read on (byte offset "}),
     .outputs = kEarlierResultsKept},
    {.name = "window after the data",
     .args = {"fix.dat", "1900", "1930"},
     .files = kEarlierResults,
     .setup = [](const fs::path& dir) { pass_as(dir, "fix.dat"); },
     .status = 1,
     .out = contains({" end of data:     -2\n", "          -2  eot.\n",
                      "\n no steady wind maximum: no legs found\n"}),
     .err = test_support::empty(),
     .outputs = kEarlierResultsKept},
    {.name = "no wind for a centre",
     .args = {"fix.dat", "1800", "1830"},
     .files = kEarlierResults,
     .setup = [](const fs::path& dir) { pass_as(dir, "fix.dat", VortexPass{.vmax = 0.0}); },
     .status = 1,
     .out = contains({"\n no flight-level wind above 0 and below 999.9 m/s: no centre found\n"}),
     .outputs = kEarlierResultsKept},
    {.name = "more tail sweeps than the index holds",
     .args = {"fix.dat", "1800", "1830"},
     .files = kEarlierResults,
     .setup =
         [](const fs::path& dir) {
             disc::testing::DiscFileWriter w = VortexPass{}.file();
             w.rays(5000, disc::testing::kTa,
                    std::vector<disc::testing::DiscRaySpec>{VortexPass{}.ray(65700.0)});
             w.write(dir / "fix.dat");
         },
     .status = 1,
     .out = contains({"\n **increase keyta size**\n"}),
     .outputs = kEarlierResultsKept},
    {.name = "unconvertible time",
     .args = {"fix.dat", "18h0", "1830"},
     .files = kEarlierResults,
     .setup = [](const fs::path& dir) { pass_as(dir, "fix.dat"); },
     .status = 2,
     .err = lines({"stormfix_disc: start time argument: \"18h0\" is not a time hhmm"}),
     .outputs = kEarlierResultsKept},
    // The killed run's commit is completed before the previous centre is read: the
    // previous centre is that run's (the same: no motion), not the one its set replaced.
    {.name = "a killed run's files are completed before the previous centre is read",
     .args = {"fix.dat", "1805", "1810"},
     .setup = killed_before_the_centres_were_placed,
     .outputs = {absent("stormfix_disc.commit"), absent("stm_centers.dat.tmpJ0urnl")},
     .check =
         [](const fs::path& dir, const test_support::RunResult&) {
             EXPECT_EQ(line_of(dir / "radar_legs.dat", 9),
                       "  -999.900024      -999.900024      Storm motion m/s");
         }},
    {.name = "a report named as the run's journal",
     .args = {"fix.dat", "1805", "1810", "./stormfix_disc.commit"},
     .files = kEarlierResults,
     .setup = [](const fs::path& dir) { pass_as(dir, "fix.dat"); },
     .status = 2,
     .out = lacks({"tape header record read"}),
     .err = lines({"stormfix_disc: argument 4: the report \"./stormfix_disc.commit\" is "
                   "\"stormfix_disc.commit\", which the run writes itself; name another file"}),
     .outputs = kEarlierResultsKept},
    // Written over the disc file, the report would lose the flight's raw data.
    {.name = "a report named as the disc file it reads",
     .args = {"fix.dat", "1805", "1810", "./fix.dat"},
     .files = kEarlierResults,
     .setup = [](const fs::path& dir) { pass_as(dir, "fix.dat"); },
     .status = 2,
     .out = lacks({"tape header record read"}),
     .err = lines({"stormfix_disc: argument 4: the report \"./fix.dat\" is the run's input "
                   "\"fix.dat\"; name another file"}),
     .outputs = kEarlierResultsKept},
    {.name = "too many arguments",
     .args = {"fix.dat", "1800", "1830", "r.txt", "extra"},
     .status = 2,
     .err = lines({"stormfix_disc: too many arguments; usage: stormfix_disc [disc-file "
                   "[start-hhmm [end-hhmm [report]]]]"})},
};
EYEWALL_PROGRAM_TABLE(StormfixDiscProgram, run_disc, kCases);

// The legs map gets this build's settings (no listing) and the run's results.
TEST(StormfixDiscProgram, TheLegsMapGetsTheResults) {
    test_support::ScratchDir dir;
    pass_as(dir.path(), "fix.dat");
    StormfixBuild build = stormfix_disc_build(DiscMessageUnit::standard_error);
    LegsMapRequest got;
    SampleSeries series;
    build.draw_map = [&](const LegsMapRequest& r, const LegsMapSettings& s, Io&) {
        got = r;
        series = *r.series;
        EXPECT_FALSE(s.listing);
    };
    test_support::CapturedIo io;
    const std::vector<std::string> args = {"fix.dat", "1800", "1830"};
    ASSERT_EQ(run_centre_finder(build, args, io.io), 0) << io.err.str();
    ASSERT_EQ(series.n_smpl(), 901);  // one sample a second of two rays a second
    EXPECT_EQ(series.time(1), 64800.0f);
    EXPECT_EQ(series.time(901), 65700.0f);
    EXPECT_EQ(got.i_centre, 451);
    EXPECT_EQ(got.i_in, 1);
    EXPECT_EQ(got.i_out, 901);
    EXPECT_LT(got.i_max1, 451);
    EXPECT_GT(got.i_max2, 451);
    EXPECT_EQ(got.centre_lat, series.lat(451));
    EXPECT_NE(got.fit_lat, -999.9f);
}

// The minimum-wind search of this build starts from 999.9 m/s: a 150 m/s wind between the
// two maxima, with no lower speed above 0, is the centre (stormfix keeps sample 1).
TEST(StormfixDiscProgram, ACentreOfAHundredAndFiftyMetresASecond) {
    const SampleSeries s =
        testing::winds({5, 6, 7, 8, 9, 160, 150, 0, 0, 0, 0, 0, 0, 170},
                       {90, 90, 90, 90, 90, 90, 200, 270, 270, 270, 270, 270, 270, 270});
    std::ostringstream out;
    const LegEstimate disc_estimate = estimate_legs(s, stormfix_disc_build().estimate, out);
    EXPECT_EQ(disc_estimate.max1.index, 6);
    EXPECT_EQ(disc_estimate.max2.index, 14);
    EXPECT_EQ(disc_estimate.centre.index, 7);
    EXPECT_EQ(disc_estimate.centre.ws, 150.0f);
    EXPECT_EQ(out.str(), "");  // no diagnostic lines
    const LegEstimate iris_estimate = estimate_legs(s, stormfix_build().estimate, out);
    EXPECT_EQ(iris_estimate.centre.index, 1);
    EXPECT_EQ(iris_estimate.centre.time, -999.9f);
}

}  // namespace
}  // namespace eyewall::stormfix
