#include "first_pass/xyz/xyz_gridder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "analysis_files/sum_file.hpp"
#include "first_pass/xyz/tests/truth_check.hpp"
#include "foundation/job_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::xyz {
namespace {

using test_support::ScratchDir;

namespace fs = std::filesystem;
using test_support::contains;
using test_support::lacks;
using test_support::ProgramCase;

using test_support::short_sample_leg;

void edit_job(const fs::path& dir, const std::function<void(JobFile&)>& edit) {
    if (!edit) return;
    JobFile j = read_job_file(dir / kJobFileName);
    edit(j);
    write_job_file(dir / kJobFileName, j);
}

// The short sample flight in the row's directory, its job file changed by edit.
std::function<void(const fs::path&)> flight(std::function<void(JobFile&)> edit = {}) {
    return [edit](const fs::path& dir) {
        fs::copy(test_support::short_flight_template(), dir, fs::copy_options::recursive);
        edit_job(dir, edit);
    };
}

// The short flight across midnight (23:59:58 to 00:00:22, the storm passed at 00:00:10),
// its job file changed by edit.
std::function<void(const fs::path&)> midnight_flight(std::function<void(JobFile&)> edit = {}) {
    return [edit](const fs::path& dir) {
        test_support::write_sample_flight(dir, short_sample_leg(true));
        edit_job(dir, edit);
    };
}

// The job's window, for the program (line 3) and for its sweep reader (line 18).
std::function<void(JobFile&)> window(ClockTime begin, ClockTime end) {
    return [=](JobFile& j) { j.time_window = j.sweep_window = TimeWindow{begin, end}; };
}

// The flight with line n of its job file replaced by text (or the file cut before line n
// when text is empty).
std::function<void(const fs::path&)> flight_with_line(int n, std::string text) {
    return [n, text](const fs::path& dir) {
        flight()(dir);
        test_support::replace_line(dir / kJobFileName, n, text);
    };
}

// Every file a run writes in the flight's directory.
const std::vector<std::string> kGridderOutputs = {
    kAftSumFile,        kForeSumFile, kSumsListing,     "inoutradazi.txt", "passeditfile",
    "passeditfile.txt", "editfile",   "editfile.txt",   "realtimefile.txt", "lastsweep.txt",
    "fort.96",          "sweeps_list"};

// The flight without one of its inputs, beside the outputs of an earlier run.
std::function<void(const fs::path&)> earlier_outputs_without(std::string input) {
    return [input](const fs::path& dir) {
        flight()(dir);
        fs::remove_all(dir / input);
        std::vector<std::string> paths;
        for (const std::string& o : kGridderOutputs) paths.push_back((dir / o).string());
        test_support::write_earlier_outputs(paths);
    };
}

std::function<void(JobFile&)> grid(int i, int j, int k) {
    return [=](JobFile& job) {
        job.IMAX = i;
        job.JMAX = j;
        job.KMAX = k;
    };
}

// The test process's DISPLAY while a row points it at a display that is not there; the
// row's check puts it back, so that the rows after it see the process's own.
std::optional<std::string> g_saved_display;

void point_display_nowhere() {
    const char* d = std::getenv("DISPLAY");
    g_saved_display = d == nullptr ? std::nullopt : std::optional<std::string>(d);
    ::setenv("DISPLAY", ":987654", 1);  // no X server there
}

void restore_display() {
    if (g_saved_display)
        ::setenv("DISPLAY", g_saved_display->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

// Both sum files, 20 + KMAX JMAX (68 IMAX + 8) bytes each, read back by the solver's
// reader with the job's sizes.
void check_sum_files(const fs::path& dir, const test_support::RunResult&) {
    const JobFile j = read_job_file(dir / kJobFileName);
    const std::uintmax_t bytes =
        20u + static_cast<std::uintmax_t>(j.KMAX) * j.JMAX * (68u * j.IMAX + 8u);
    for (const char* name : {kAftSumFile, kForeSumFile}) {
        EXPECT_EQ(fs::file_size(dir / name), bytes) << name;
        analysis_files::SumGrids sums(j.IMAX, j.JMAX, j.KMAX, 1);
        std::ostringstream quiet;
        analysis_files::readabcdold(RecordReader((dir / name).string()), sums, j.KMAX, quiet);
        EXPECT_EQ(sums.vels[0].size(), sums.points());
    }
}

// The sum files against the flight's truth (the interpolation's whole chain: IRIS files,
// sweep reader, Gaussian sums, sum files): the mean observation of every filled point is
// the truth wind plus fall speed on the mean beam, within the noise.
std::function<void(const fs::path&, const test_support::RunResult&)> check_truth(bool midnight) {
    return [midnight](const fs::path& dir, const test_support::RunResult& result) {
        check_sum_files(dir, result);
        const JobFile j = read_job_file(dir / kJobFileName);
        const analysis_files::GridSpec g = analysis_files::grid_of_job(j);
        const test_support::SampleFlight f = short_sample_leg(midnight);
        truth_check::Residuals r;
        for (const char* name : {kAftSumFile, kForeSumFile}) {
            analysis_files::SumGrids sums(j.IMAX, j.JMAX, j.KMAX, 1);
            std::ostringstream quiet;
            analysis_files::readabcdold(RecordReader((dir / name).string()), sums, j.KMAX, quiet);
            truth_check::add_residuals(g, sums, 1, f, dir / "truth_ruv.w", r);
        }
        EXPECT_TRUE(r.unit_beams);
        EXPECT_GT(r.along_beam.size(), 500u);
        EXPECT_LT(truth_check::percentile(r.along_beam, 0.5), 0.2);
        EXPECT_LT(truth_check::percentile(r.along_beam, 0.95), 0.75);
        EXPECT_LT(truth_check::percentile(r.along_x, 0.5), 0.2);
        EXPECT_LT(truth_check::percentile(r.along_x, 0.95), 0.75);
    };
}

// The settings lines, from the first line through "other side of open", byte for byte
// as the program prints them for the short sample flight's job file.
void check_settings_lines(const test_support::RunResult& result) {
    auto a80 = [](const std::string& name) { return name + std::string(80 - name.size(), ' '); };
    const std::vector<std::string> expected = {
        " FLIGHT NAME IS 090823H1",
        " EXPERIMENT NAME IS SAMPLE STORM" + std::string(20, ' '),
        " NUMBER OF INPUT UF FILES IS   2",
        " BEGIN TIME IS 115952",
        " END TIME IS 12 0 6",
        " STIME,ETIME,TSTART,TEND =    43192.0000       43206.0000       43192.0000       "
        "43206.0000    ",
        " FILE NO.   1 IS " + a80("SUMFILE_aft_helped"),
        " DBZ FOR FILE NO.   1 WILL BE MULTIPLIED BY   1.00",
        " OBSERVATIONS FOR FILE NO.   1 WILL BE SHIFTED",
        "     0.00 AND     0.00 KM IN X AND Y DIRECTION",
        " OUTPUT SUMFILE FILE NAME FOR UF FILE NO.   1 IS ",
        " " + a80("SUMFILE_aft_helped"),
        " FILE NO.   2 IS " + a80("SUMFILE_fore_helped"),
        " DBZ FOR FILE NO.   2 WILL BE MULTIPLIED BY   1.00",
        " OBSERVATIONS FOR FILE NO.   2 WILL BE SHIFTED",
        "     0.00 AND     0.00 KM IN X AND Y DIRECTION",
        " OUTPUT SUMFILE FILE NAME FOR UF FILE NO.   2 IS ",
        " " + a80("SUMFILE_fore_helped"),
        " STORM VELOCITY (U,V) IN M/S TO BE USED AS COMPOSITE ",
        " ADVECTION VELOCITY IS     3.00    2.00",
        " ADVECTION CENTER TIME FOR INTERPOLATION COMPOSITE IS ",
        " 12 0 0",
        " LATITUDE AND LONGITUDE FOR ORIGIN WILL BE   20.000 AND  -70.000",
        " X-, Y-, AND Z-RESOLUTIONS OF INTERPOLATION GRID WILL BE ",
        "     2.00    2.00    0.50",
        " POSITION OF ORIGIN RELATIVE TO LOWER-LEFT CORNER OF ",
        " COMPOSITE WILL BE    30.00,    30.00 KM",
        " HEIGHT OF FIRST VERTICAL LEVEL WILL BE     0.50 KM",
        " Y-AXIS OF INTERPOLATION GRID WILL BE ROTATED ",
        "     0.00 DEGREES CLOCKWISE FROM DUE NORTH",
        " INTEGER DOMAIN OF INTERPOLATION ARRAY IN X,Y,Z ",
        " WILL BE   30  30  20",
        " HORIZONTAL AND VERTICAL MAXIMUM RADII OF INFLUENCE ",
        " WILL BE    12.00    1.00",
        " HORIZONTAL AND VERTICAL E-FOLDING RADII FOR ",
        " INTERPOLATION WILL BE     2.00    0.50",
        " MAXIMUM X-, Y-, AND Z-DISPLACEMENT OF WEIGHTED MEAN ",
        " POSITION OF INTERPOLATED OBSERVATIONS FROM GRID POINT ",
        " LOCATION WILL BE    50.00   50.00   50.00",
        " ENTERED MINIMUM AND MAXIMUM LEVEL TO ACTUALLY DO ",
        " INTERPOLATION WERE    1  20",
        " MINIMUM AND MAXIMUM LEVEL TO ACTUALLY DO ",
        " INTERPOLATION WILL BE    1  20",
        " MAXIMUM ANGLE RELATIVE TO HORIZONTAL TO INCLUDE ",
        " OBSERVATIONS IN INTERPOLATION WILL BE    90.00 DEGREES",
        " Max abs(sin(elev)) =    1.00000000    ",
        " i got here",
        " Is there a starting-guess wind3d file? y(1)/n(0)",
        " Gaussian distance weighted interpolation will be used",
        " at the beginning of nfile do loop nf =            1",
        " CALLING ABCD",
        " about to open file " + a80("SUMFILE_aft_helped"),
        " other side of open",
    };
    const std::vector<std::string> out = test_support::lines_of(result.out);
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(out.begin(),
                                       out.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

const ProgramCase kCases[] = {
    // Rays of differing gate counts within a sweep, and a sweep of shorter rays between
    // sweeps of longer ones: every ray's gates summed as read (the sums against the truth),
    // the radials' gate ranges following the sweeps'.
    {.name = "sample flight of rays of differing gate counts",
     .setup =
         [](const fs::path& dir) {
             test_support::write_sample_flight(dir, short_sample_leg(false, true));
         },
     .status = 0,
     .out = contains({" MAXI2 =          400\n", " MAXI2 =          340\n",
                      " closing sumfile and returning\n ended writeabcd for file            1\n"}),
     .err = lacks({"ended before the end of the time window"}),
     .check = check_truth(false)},
    {.name = "sample flight",
     .setup = flight(),
     .status = 0,
     .out = contains({" closing sumfile and returning\n ended writeabcd for file            1\n"}),
     .err = lacks({"ended before the end of the time window"}),
     .outputs = {test_support::exists(kAftSumFile), test_support::exists(kForeSumFile),
                 test_support::exists(kSumsListing)},
     .check =
         [](const fs::path& dir, const test_support::RunResult& result) {
             check_settings_lines(result);
             check_truth(false)(dir, result);
         }},
    {.name = "flight across midnight",
     .setup = midnight_flight(),
     .status = 0,
     .out = contains({" BEGIN TIME IS 235959\n END TIME IS  0 019\n",
                      " STIME,ETIME,TSTART,TEND =    86399.0000       19.0000000       86399.0000 "
                      "      86419.0000    \n",
                      // A sweep ending after midnight: the hours run on past 24.
                      " SWEEP END TIME IS\n24 0"}),
     .err = lacks({"ended before the end of the time window"}),
     .outputs = {test_support::file_contains(
         "lastsweep.txt", {"3D PROCESSING COMPLETED ON SWEEP ENDING AT 2400"})},
     .check = check_truth(true)},
    {.name = "window past the data",
     .setup = flight([](JobFile& j) {
         j.time_window.end = ClockTime{13, 0, 0};
     }),
     .status = 0,
     .err = contains({"xyz_gridder: warning: the radar data ended before the end of the time "
                      "window"}),
     .check = check_sum_files},
    // The window 23:00 to 00:30 on the flight across midnight: the sweep in progress at
    // the first ray (the only one before midnight) is passed over, so every ray summed
    // lies after midnight; the centre time 00:00:10 moves on a day with them (left on the
    // first day, a day of storm motion would carry the rays 260 km off the grid).
    {.name = "window across midnight",
     .setup = midnight_flight(window({23, 0, 0}, {0, 30, 0})),
     .status = 0,
     .out = contains({" BEGIN TIME IS 23 0 0\n END TIME IS  030 0\n",
                      " STIME,ETIME,TSTART,TEND =    82800.0000       1800.00000       "
                      "82800.0000       88200.0000    \n",
                      " ADVECTION CENTER TIME FOR INTERPOLATION COMPOSITE IS \n  0 010\n"}),
     .err = contains({"xyz_gridder: warning: the radar data ended before the end of the time "
                      "window"}),
     .check = check_truth(true)},
    // A window wholly after midnight of the flight's first day lies on the day after, as
    // the rays after midnight do.
    {.name = "window after midnight",
     .setup = midnight_flight(window({0, 0, 1}, {0, 0, 21})),
     .status = 0,
     .out = contains({" STIME,ETIME,TSTART,TEND =    1.00000000       21.0000000       "
                      "1.00000000       21.0000000    \n"}),
     .err = lacks({"ended before the end of the time window"}),
     .check = check_truth(true)},
    {.name = "display switch without a display",
     .args = {"grid"},
     .setup =
         [](const fs::path& dir) {
             flight()(dir);
             point_display_nowhere();
         },
     .status = 0,
     .out = contains({"sweep display: no X display could be opened"}),
     .check =
         [](const fs::path& dir, const test_support::RunResult& result) {
             restore_display();
             check_sum_files(dir, result);
         }},
    {.name = "another first argument leaves the display off",
     .args = {"x"},
     .setup = flight(),
     .status = 0,
     .out = lacks({"sweep display"})},
    {.name = "grid too wide",
     .setup = flight(grid(201, 30, 20)),
     .status = 2,
     .out = contains({" WILL BE  201  30  20\n"}),
     .err = test_support::lines(
         {"xyz_gridder: jobfile_radar, line 9: a grid of 201 x 30 x 20 points cannot be "
          "processed (at least 5 and at most 200 x 200 x 100 points, 1600000 in all)"}),
     .outputs = {test_support::absent(kAftSumFile), test_support::absent(kForeSumFile)}},
    {.name = "grid of too many points",
     .setup = flight(grid(200, 200, 41)),
     .status = 2,
     .err = contains({"200 x 200 x 41"}),
     .outputs = {test_support::absent(kAftSumFile)}},
    {.name = "grid of too few levels",
     .setup = flight(grid(30, 30, 4)),
     .status = 2,
     .err = contains({"30 x 30 x 4"}),
     .outputs = {test_support::absent(kAftSumFile)}},
    {.name = "first guess of another grid",
     .setup = flight(grid(30, 28, 20)),
     .status = 2,
     .out = contains({" JMXG,JMAXB =           30          28\n KMXG,KMAXB =           20        "
                      "  20\n SINCE MASKING IS DONE WITH GUESS FIELD\n AND FIELDS DONT MATCH I "
                      "AM SUSPENDING\n"}),
     .err = contains({"first_guess_fourier_xy.w"}),
     .outputs = {test_support::absent(kAftSumFile), test_support::absent(kForeSumFile)}},
    {.name = "text among the reader lines",
     .setup = flight_with_line(12, "aft corrections"),
     .status = 2,
     .err = contains({"jobfile_radar, line 12"}),
     .outputs = {test_support::absent(kAftSumFile)}},
    {.name = "a reader line with text among its numbers",
     .setup = flight_with_line(14, "1.0 abc 0.0"),
     .status = 2,
     .out = contains({"\n Bad Input Data5010\n"}),
     .err = contains({"xyz_gridder: jobfile_radar, line 14"}),
     .outputs = {test_support::absent(kAftSumFile), test_support::absent(kForeSumFile)}},
    {.name = "a reader line of numbers that are not finite",
     .setup = flight_with_line(12, "nan nan nan"),
     .status = 2,
     .err = contains({"xyz_gridder: jobfile_radar, line 12: item 1 is not a finite number"}),
     .outputs = {test_support::absent(kAftSumFile), test_support::absent(kForeSumFile)}},
    {.name = "a reader line with too few numbers",
     .setup = flight_with_line(16, "-10.0 0.0 0.0"),
     .status = 2,
     .out = contains({"\n Bad Input Data  -1\n"}),
     .err = contains({"xyz_gridder: jobfile_radar, line 16"}),
     .outputs = {test_support::absent(kAftSumFile), test_support::absent(kForeSumFile)}},
    {.name = "an output file that cannot be created",
     .setup =
         [](const fs::path& dir) {
             flight()(dir);
             fs::create_directory(dir / "editfile");
         },
     .status = 2,
     .out = contains(
         {"\n Error on Creating Output File=    21 editfile" + std::string(72, ' ') + "\n"}),
     .err = contains({"xyz_gridder: editfile: cannot create the output file: Is a directory"}),
     .outputs = {test_support::absent(kAftSumFile), test_support::absent(kForeSumFile)}},
    // Every input is opened before the first output is written: a missing one leaves the
    // outputs of an earlier run as they were.
    {.name = "missing first guess leaves the earlier outputs",
     .setup = earlier_outputs_without("first_guess_fourier_xy.w"),
     .status = 2,
     .outputs = test_support::untouched(kGridderOutputs)},
    {.name = "missing radar files leave the earlier outputs",
     .setup = earlier_outputs_without("iris"),
     .status = 2,
     .outputs = test_support::untouched(kGridderOutputs)},
    // The file list that cannot be written (here a directory holds its name) is named,
    // with the system's reason, rather than reported as a start time that is not found.
    {.name = "a file list that cannot be written",
     .setup =
         [](const fs::path& dir) {
             flight()(dir);
             fs::create_directory(dir / "sweeps_list");
         },
     .status = 2,
     .err = contains({"xyz_gridder: sweeps_list: cannot rename output into place: Is a directory"}) +
            lacks({"start time not found"}),
     .outputs = {test_support::absent(kAftSumFile), test_support::absent(kForeSumFile)}},
    {.name = "bad grid size line",
     .setup = flight_with_line(9, "30 x 20"),
     .status = 2,
     .err = contains({"jobfile_radar, line 9"})},
    {.name = "zero spacing",
     .setup = flight_with_line(7, "0.0 2.0 0.5"),
     .status = 2,
     .err = contains({"jobfile_radar, line 7: the grid spacings must be greater than 0"})},
    {.name = "job file cut before line 21",
     .setup = flight_with_line(21, ""),
     .status = 2,
     .err = contains({"jobfile_radar, line 21"})},
    {.name = "no job file", .status = 2, .err = contains({"jobfile_radar"})},
};
EYEWALL_PROGRAM_TABLE(XyzGridderProgram, run_xyz_gridder, kCases);

// Runs killed at random points never leave a partial output: every file is the previous
// run's or a whole one (the runs are alike, so the same bytes), and the next run removes
// the temporaries of the killed ones.
TEST(XyzGridder, AKilledRunLeavesNoPartialOutput) {
    ScratchDir dir;
    flight()(dir.path());
    auto run_child = [&]() -> pid_t {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::ostringstream out, err;
            std::istringstream in;
            Io io{in, out, err};
            ::_exit(run_xyz_gridder({}, io));
        }
        return pid;
    };
    auto wait_for = [](pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    };
    const auto started = std::chrono::steady_clock::now();
    const int status = wait_for(run_child());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole = std::chrono::steady_clock::now() - started;
    std::vector<std::string> names = kGridderOutputs;
    std::erase(names, std::string("lastsweep.txt"));  // the processor's time changes
    std::map<std::string, std::string> good;
    for (const std::string& n : names) good[n] = test_support::read_text(dir.path() / n);

    std::mt19937 rng(36);
    std::uniform_int_distribution<long long> at(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    for (int trial = 0; trial < 12; ++trial) {
        const pid_t pid = run_child();
        std::this_thread::sleep_for(std::chrono::microseconds(at(rng)));
        ::kill(pid, SIGKILL);
        wait_for(pid);
        for (const std::string& n : names)
            ASSERT_EQ(test_support::read_text(dir.path() / n), good[n]) << n << ", trial " << trial;
        const auto progress = test_support::lines_of(test_support::read_text(dir.path() / "lastsweep.txt"));
        ASSERT_EQ(progress.size(), 2u) << "trial " << trial;
    }
    ASSERT_EQ(wait_for(run_child()), 0);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The merging aid: two sum files of one grid, one with a second look direction.
TEST(XyzGridder, WzeroCountsLooksFromDifferentDirections) {
    ScratchDir dir;
    analysis_files::SumGrids a(3, 3, 1, 1), b(3, 3, 1, 1);
    for (analysis_files::SumGrids* g : {&a, &b}) {
        for (std::size_t n = 0; n < g->points(); ++n) {
            g->SUM3[n] = 0.5f;
            g->SUM5[n] = 0.5f;
            g->SUMDBZ[n] = 30.0f;
        }
    }
    for (std::size_t n = 0; n < a.points(); ++n) {
        a.SUM4[n] = 1.0f;  // looking along x
        b.SUM4[n] = 1.0f;
    }
    b.SUM4[4] = 0.0f;  // the centre point seen along y by the second file
    b.SUM2[4] = 2.0f;
    b.SUMDBZ[4] = 80.0f;
    b.vels[0][8] = 60.0f;  // the last point's second view lies too far away
    // Looks without a direction ((SUM4, SUM2) = (0, 0), a calm mean velocity): the first
    // file's at point 1, the second file's at point 2 (and a direction along y at point 1).
    a.SUM4[1] = 0.0f;
    b.SUM4[1] = 0.0f;
    b.SUM2[1] = 2.0f;
    b.SUM4[2] = 0.0f;
    // Point 3 is not seen by the first file: the second file's look counts.
    a.SUM3[3] = a.SUM5[3] = 0.0f;
    std::ostringstream quiet;
    analysis_files::writeabcd(RecordWriter("one"), a, 1, quiet);
    analysis_files::writeabcd(RecordWriter("two"), b, 1, quiet);
    analysis_files::SumGrids work(3, 3, 1, 1);
    const LookCounts c = wzero(work, 1, {"one", "two"}, 50.0f, 50.0f, 50.0f, 2, quiet);
    EXPECT_EQ(c.looks[4], 1);   // two directions
    EXPECT_EQ(c.looks[0], -1);  // one direction seen twice
    EXPECT_FLOAT_EQ(c.trace[0], 2.0f);
    EXPECT_FLOAT_EQ(c.trace[8], 1.0f);
    EXPECT_EQ(c.max_dbz[4], 75.0f);
    EXPECT_EQ(c.max_dbz[0], 30.0f);
    // A look without a direction shows no second direction, whichever file it is.
    EXPECT_EQ(c.looks[1], -1);
    EXPECT_EQ(c.looks[2], -1);
    EXPECT_FLOAT_EQ(c.trace[1], 2.0f);
    EXPECT_FLOAT_EQ(c.trace[2], 2.0f);
    EXPECT_EQ(c.looks[3], -1);  // one look, the second file's
    EXPECT_FLOAT_EQ(c.trace[3], 1.0f);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
