// leg_gridder_p3 and leg_gridder as programs: rows of the program table in sample-flight
// directories (the two sum files, the time window, the display switch, the grid checks
// before any input, the read-only inputs), and one scripted ray through the whole program
// against the literal gate step.
#include "first_pass/leg/leg_gridder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "analysis_files/sum_file.hpp"
#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/leg/tests/abcd_fixture.hpp"
#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

namespace fs = std::filesystem;
using test_support::absent;
using test_support::contains;
using test_support::exists;
using test_support::lacks;
using test_support::ProgramCase;
using test_support::ScratchDir;

using test_support::short_sample_leg;

using Setup = std::function<void(const fs::path&)>;

// The short sample flight in the row's directory, its leg job file changed by edit.
Setup flight(std::function<void(ProfileJobFile&)> edit = {}) {
    // fs::copy with recursive copies the template's files into the existing row directory. When
    // edit is given, the profile job file is read, changed and written back, so a row differs from
    // the template only in the fields it edits.
    return [edit](const fs::path& dir) {
        fs::copy(test_support::short_flight_template(), dir, fs::copy_options::recursive);
        if (edit) {
            ProfileJobFile j = read_profile_job_file(dir / kProfileJobFileName);
            edit(j);
            write_job_file(dir / kProfileJobFileName, j);
        }
    };
}

// Every file a run writes in the flight's directory.
const std::vector<std::string> kGridderOutputs = {
    kAftSumFile, kForeSumFile, "SUMMINGS", "inoutradazi.txt", "lastsweep.txt", "sweeps_list",
    "aircraftdata.txt", "fort.96"};

// The flight without one of its inputs, beside the outputs of an earlier run.
Setup earlier_outputs_without(std::string input) {
    // The whole flight is built first, then one input is removed. Files from an earlier run are
    // then placed at every path in kGridderOutputs, so the row's untouched check can show that a
    // run failing on the missing input rewrote or removed none of them.
    return [input](const fs::path& dir) {
        flight()(dir);
        fs::remove(dir / input);
        std::vector<std::string> paths;
        for (const std::string& o : kGridderOutputs) paths.push_back((dir / o).string());
        test_support::write_earlier_outputs(paths);
    };
}

// The flight with one of its files replaced by text, or removed when remove is set.
Setup flight_with_file(std::string name, std::string text, bool remove = false) {
    // With remove false and empty text, the file exists but is empty, as in the "empty rtmax" row.
    // That is a different failure from a missing file.
    return [name, text, remove](const fs::path& dir) {
        flight()(dir);
        if (remove) {
            fs::remove(dir / name);
        } else {
            test_support::write_text(dir / name, text);
        }
    };
}

// The flight with line n of its leg job file replaced by text (or the file cut before
// line n when text is empty).
Setup flight_with_line(int n, std::string text) {
    return [n, text](const fs::path& dir) {
        flight()(dir);
        test_support::replace_line(dir / kProfileJobFileName, n, text);
    };
}

std::function<void(ProfileJobFile&)> grid(int i, int j, int k) {
    return [=](ProfileJobFile& job) {
        job.IRMAX = i;
        job.ITMAX = j;
        job.KMAX = k;
    };
}

// Both sum files of the run's grid, read back.
struct SumFiles {
    analysis_files::SumGrids aft, fore;
};

// Both grids are sized from the job's IRMAX, ITMAX and KMAX before readabcdold fills them, the aft
// grid from kAftSumFile and the fore grid from kForeSumFile. The reader's printed messages go into
// a stream that is then dropped.
SumFiles read_sum_files(const fs::path& dir, const ProfileJobFile& j) {
    SumFiles s{analysis_files::SumGrids(j.IRMAX, j.ITMAX, j.KMAX),
               analysis_files::SumGrids(j.IRMAX, j.ITMAX, j.KMAX)};
    std::ostringstream quiet;
    analysis_files::readabcdold(RecordReader((dir / kAftSumFile).string()), s.aft, j.KMAX, quiet);
    analysis_files::readabcdold(RecordReader((dir / kForeSumFile).string()), s.fore, j.KMAX, quiet);
    return s;
}

// Points with velocity means and with reflectivity.
struct Filled {
    int velocity = 0;
    int reflectivity = 0;
};
Filled filled(const analysis_files::SumGrids& s) {
    Filled f;
    for (std::size_t n = 0; n < s.points(); ++n) {
        // A point counts for velocity when SUM3 + SUM5 + SUM8 is positive; each bool adds 1 or 0.
        // It counts for reflectivity when SUMDBZ is above -1e9, because -1e10 marks a point with
        // no echo.
        f.velocity += s.SUM3[n] + s.SUM5[n] + s.SUM8[n] > 0.0f;
        f.reflectivity += s.SUMDBZ[n] > -1e9f;
    }
    return f;
}

// Both sum files of exactly 20 + KMAX ITMAX (8 + 68 IRMAX) bytes; with data in both
// (have_data) or empty: SUM1 .. SUM13 0 and SUMDBZ -1e10 everywhere.
std::function<void(const fs::path&, const test_support::RunResult&)> sum_files(bool have_data) {
    // For the template's 8 x 12 x 20 grid, the expected size is 20 + 20 x 12 x (8 + 68 x 8) =
    // 132500 bytes. With data, each beam needs more than 30 points of each kind. Empty files need
    // fields 0 to 12 to be exactly 0 and SUMDBZ to be -1e10 at every point; the first mismatch
    // stops the check.
    return [have_data](const fs::path& dir, const test_support::RunResult&) {
        const ProfileJobFile j = read_profile_job_file(dir / kProfileJobFileName);
        const std::uintmax_t bytes =
            20u + static_cast<std::uintmax_t>(j.KMAX) * j.ITMAX * (8u + 68u * j.IRMAX);
        for (const char* name : {kAftSumFile, kForeSumFile})
            EXPECT_EQ(fs::file_size(dir / name), bytes) << name;
        const SumFiles s = read_sum_files(dir, j);
        for (const analysis_files::SumGrids* beam : {&s.aft, &s.fore}) {
            const Filled f = filled(*beam);
            if (have_data) {
                EXPECT_GT(f.velocity, 30);
                EXPECT_GT(f.reflectivity, 30);
                continue;
            }
            EXPECT_EQ(f.reflectivity, 0);
            auto fields = beam->fields();
            for (std::size_t n = 0; n < beam->points(); ++n) {
                for (int v = 0; v < 13; ++v) ASSERT_EQ((*fields[v])[n], 0.0f);
                ASSERT_EQ(beam->SUMDBZ[n], -1e10f);
            }
        }
    };
}

// The sample flight's leg files as the program reads them.
TEST(LegGridder, SampleFlightLegFiles) {
    ScratchDir dir;
    test_support::SampleFlightOptions o;
    o.leg_km = 6.0;
    const test_support::SampleFlight f = test_support::plan_sample_flight(o);
    test_support::write_sample_flight(dir.path(), f);
    // The job file read back must equal the one the sample plan describes, field for field.
    const ProfileJobFile j = read_profile_job_file();
    EXPECT_EQ(j, test_support::sample_profile_job(f));
    EXPECT_EQ(j.IRMAX, 9);  // 1.5 km bins out to 10 km beyond the leg's ends
    EXPECT_NO_THROW(check_job_grid(j));
    EXPECT_EQ(read_rtmax(), 6.0f);
    // The inbound half runs west of the centre, 3 km long: bins 1 and 2 at about 180
    // degrees (the storm's motion turns the track a little), none beyond the leg.
    const LegAzimuthTable table = read_leg_azimuth_table();
    EXPECT_NEAR(table[0], 180.0f, 10.0f);
    EXPECT_NEAR(table[1], 180.0f, 10.0f);
    // n is a 1-based bin number, hence n - 1. Bin 3 is left unchecked, and every bin from 4 on
    // must be empty.
    for (int n = 4; n <= 200; ++n) EXPECT_EQ(table[static_cast<std::size_t>(n - 1)], -99.9f) << n;
    // The inbound table aziradin must match the table file the program reads byte for byte.
    EXPECT_EQ(test_support::read_text("aziradin"), test_support::read_text(kLegAzimuthFile));
    // The outbound half east of it.
    const LegAzimuthTable outbound = read_leg_azimuth_table("aziradout");
    for (std::size_t n = 0; n < 2; ++n)
        EXPECT_LT(std::fabs(std::remainder(outbound[n], 360.0f)), 10.0f) << outbound[n];
    EXPECT_EQ(outbound[4], -99.9f);
}

// The grid limits, checked as soon as line 9 is read.
TEST(LegGridder, GridLimits) {
    struct Case {
        int i, j, k;
        bool fits;
    };
    // KMAX 50 fits at 100 x 100, while KMAX 21 at 200 x 125 does not, so the limit is not on KMAX
    // alone. Both accepted large grids hold 500000 points and the refused one holds 525000. IRMAX
    // 201 is refused even with a 2 x 2 rest, and a zero or negative count is refused as well.
    for (const Case& c : {Case{200, 125, 20, true}, Case{200, 125, 21, false},
                          Case{201, 2, 2, false}, Case{1, 1, 1, true}, Case{0, 72, 20, false},
                          Case{8, -1, 20, false}, Case{100, 100, 50, true}}) {
        ProfileJobFile j;
        j.IRMAX = c.i;
        j.ITMAX = c.j;
        j.KMAX = c.k;
        // Spacings of 1 keep these cases decided by the counts alone; the "zero spacing" row shows
        // a spacing of 0 is refused on its own.
        j.dr = j.dtheta = j.dz = 1.0;
        if (c.fits) {
            EXPECT_NO_THROW(check_job_grid(j)) << c.i << " " << c.j << " " << c.k;
        } else {
            EXPECT_THROW(check_job_grid(j), InputError) << c.i << " " << c.j << " " << c.k;
        }
    }
}

// The window in seconds of day, the centre time across midnight and the fixed settings.
TEST(LegGridder, SettingsOfTheJob) {
    struct Case {
        TimeWindow window;
        ClockTime centre;
        float begin, end, centre_seconds;
    };
    // Times are seconds of day. When the window crosses midnight, the end gets 86400 added:
    // 00:10:00 becomes 600 + 86400 = 87000. A centre after midnight is shifted the same way
    // (00:00:30 becomes 86430), while 23:59:00 stays 86340. A centre of 11:00 before a noon window
    // stays at 39600, and a window of zero length keeps 43200 at both ends.
    for (const Case& c : {
             Case{{{23, 50, 0}, {0, 10, 0}}, {0, 0, 30}, 85800.0f, 87000.0f, 86430.0f},
             Case{{{23, 50, 0}, {0, 10, 0}}, {23, 59, 0}, 85800.0f, 87000.0f, 86340.0f},
             Case{{{12, 0, 0}, {12, 30, 0}}, {11, 0, 0}, 43200.0f, 45000.0f, 39600.0f},
             Case{{{12, 0, 0}, {12, 0, 0}}, {12, 0, 0}, 43200.0f, 43200.0f, 43200.0f},
         }) {
        ProfileJobFile j = test_support::sample_profile_job(short_sample_leg());
        j.time_window = c.window;
        j.center_time = c.centre;
        const AbcdSettings s = leg_gridder_settings(j, 4.0f);
        EXPECT_EQ(s.TSTART, c.begin);
        EXPECT_EQ(s.TEND, c.end);
        EXPECT_EQ(s.TCENTER, c.centre_seconds);
    }
    const ProfileJobFile j = test_support::sample_profile_job(short_sample_leg());
    // The 4.0 passed in becomes only the azimuthal radius. The other radii, e-folds, level range
    // and elevation limit are fixed, and the fall settings come from the job file.
    const AbcdSettings s = leg_gridder_settings(j, 4.0f);
    const StormInfluence& in = s.influence;
    EXPECT_EQ(in.radial_radius, 1.5f);
    EXPECT_EQ(in.azimuthal_radius, 4.0f);
    EXPECT_EQ(in.vertical_radius, 0.5f);
    EXPECT_EQ(in.radial_efold, 0.75f);
    EXPECT_EQ(in.azimuthal_efold, 30.0f);
    EXPECT_EQ(in.vertical_efold, 0.25f);
    EXPECT_EQ(in.level_min, 1);
    EXPECT_EQ(in.level_max, j.KMAX);
    EXPECT_EQ(s.max_sin_elevation, 1.0f);
    EXPECT_EQ(s.fall.HTBB, j.HTBB);
    EXPECT_EQ(s.fall.dbz_rain, j.dbz_all_water);
    EXPECT_EQ(s.offsets[1].xoff, 0.0f);
}

// Each row builds a directory with setup, runs run_leg_gridder_p3 with args, and checks the exit
// status, the printed text, the files present or absent, and finally check.
const ProgramCase kCases[] = {
    // Rays of differing gate counts within a sweep, and a sweep of shorter rays between
    // sweeps of longer ones.
    {.name = "sample flight of rays of differing gate counts",
     .setup =
         [](const fs::path& dir) {
             test_support::write_sample_flight(dir, short_sample_leg(false, true));
         },
     .status = 0,
     .out = contains(
         {" returned from abcd\n", " closing sumfile and returning\n ended writeabcd for file "}),
     .err = lacks({"ended before the end of the time window"}),
     .outputs = {exists("inoutradazi.txt"), exists("aircraftdata.txt"), exists("BINOUT")},
     .check = sum_files(true)},
    {.name = "sample flight",
     .setup = flight(),
     .status = 0,
     .out = contains({"FLIGHT ID IS 090823H1\n",
                      "NUMBER OF UF FILES TO BE INTERPOLATED IN THIS RUN \nBE   2\n",
                      "SCAN TYPE WILL BE TA\n", "SCAN TYPE WILL BE TF\n", "WILL BE    8  12  20\n",
                      "INFLUENCE OF DOPPLER DATA WILL BE     1.50    6.00    0.50\n",
                      "FOR GAUSSIAN INTERPOLATION WILL BE     0.75   30.00    0.25 KM\n",
                      " J=1 AND J=JMAX WILL BE CONSIDERED ADJACENT\n",
                      "ACCEPTABLE FOR INTERPOLATION WILL BE    90.00 DEGREES\n",
                      " NTOTALCHECK =         1920\n", " returned from abcd\n",
                      " closing sumfile and returning\n ended writeabcd for file "}),
     .err = lacks({"ended before the end of the time window", "sweep display"}),
     .outputs = {exists(kAftSumFile), exists(kForeSumFile), exists("inoutradazi.txt"),
                 exists("aircraftdata.txt"), exists("BINOUT"), test_support::bytes("SUMMINGS", "")},
     .check = sum_files(true)},
    {.name = "flight across midnight",
     .setup =
         [](const fs::path& dir) {
             // The window runs from 23:59:59 (86399 s) to 00:00:19 (19 s). TEND is 19 + 86400 =
             // 86419, so the window stays 20 s long across the day boundary.
             test_support::write_sample_flight(dir, short_sample_leg(true));
         },
     .status = 0,
     .out = contains({"BEGINNING TIME FOR FILE NO.   1 WILL BE 235959\n",
                      "ENDING TIME FOR FILE NO.   1 WILL BE  0 019\n",
                      " STIME,ETIME,TSTART,TEND =    86399.0000       19.0000000       86399.0000 "
                      "      86419.0000    \n"}),
     .err = lacks({"ended before the end of the time window"}),
     .check = sum_files(true)},
    {.name = "window past the end of the data",
     .setup = flight([](ProfileJobFile& j) {
         // Moving only the end to 13:00 keeps the data inside the window. The run warns that the
         // data ended early, but it still fills the sums and exits with 0.
         j.time_window.end = ClockTime{13, 0, 0};
     }),
     .status = 0,
     .err = contains({"leg_gridder_p3: warning: the radar data ended before the end of the time "
                      "window"}),
     .check = sum_files(true)},
    {.name = "window after the data",
     .setup = flight([](ProfileJobFile& j) {
         // No ray falls in the window, yet the run still exits with 0. It writes both sum files
         // with every point empty and says on stderr that they hold 0 rays.
         j.time_window = TimeWindow{ClockTime{13, 0, 0}, ClockTime{13, 10, 0}};
         j.center_time = ClockTime{13, 5, 0};
     }),
     .status = 0,
     .out = contains({" SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE =    0.00000000       0.00000000       "
                      "0.00000000      -1.00000000E+10   0.00000000    \n"}),
     .err = contains({"the sum files hold the 0 rays read up to then"}),
     .check = sum_files(false)},
    {.name = "window across midnight",
     .setup = flight([](ProfileJobFile& j) {
         // The window spans 85800 to 87000 s after the midnight shift, and the flight's data are
         // not in it, so both sum files are empty.
         j.time_window = TimeWindow{ClockTime{23, 50, 0}, ClockTime{0, 10, 0}};
         j.center_time = ClockTime{0, 0, 30};
     }),
     .status = 0,
     .out = contains({" STIME,ETIME,TSTART,TEND =    85800.0000       600.000000       "
                      "85800.0000       87000.0000    \n",
                      "TIME OF ZERO ADVECTION IN COMPOSITE WILL BE  0 030\n"}),
     .check = sum_files(false)},
    {.name = "display switch without a display",
     .args = {"g"},
     .setup =
         [](const fs::path& dir) {
             ::setenv("DISPLAY", ":987654", 1);  // no X server there
             flight()(dir);
         },
     .status = 0,
     .out = contains({first_pass::kNoDisplayMessage}),
     .check =
         [](const fs::path& dir, const test_support::RunResult& r) {
             sum_files(true)(dir, r);
             const std::string m = first_pass::kNoDisplayMessage;
             // find and rfind return the same position only when the message occurs once; contains
             // already requires at least one occurrence.
             EXPECT_EQ(r.out.find(m), r.out.rfind(m));  // once
         }},
    {.name = "another first argument leaves the display off",
     .args = {"x", "G"},
     .setup = flight(),
     .status = 0,
     .out = lacks({"sweep display"})},
    {.name = "too many radii",
     .setup = flight(grid(201, 2, 2)),
     .status = 2,
     .out = contains({"WILL BE  201   2   2\n"}),
     .err = contains({"jobfile_radar_profile, line 9: a grid of 201 x 2 x 2 points cannot be "
                      "processed"}),
     .outputs = {absent(kAftSumFile), absent(kForeSumFile), absent("SUMMINGS")}},
    {.name = "grid beyond the work arrays",
     .setup = flight(grid(200, 125, 21)),
     .status = 2,
     .err = contains({"200 x 125 x 21"}),
     .outputs = {absent(kAftSumFile)}},
    {.name = "grid checked before the other inputs",
     .setup =
         [](const fs::path& dir) {
             flight(grid(8, 0, 20))(dir);
             for (const char* f : {kRtmaxFile, kLegAzimuthFile, "first_guess_fourier_xy.w"})
                 fs::remove(dir / f);
         },
     .status = 2,
     .out = lacks({"RADII (KM) OF"}),
     .err = contains({"8 x 0 x 20"}) + lacks({"rtmax.txt", "aziradinout"}),
     .outputs = {absent(kRtmaxFile), absent(kLegAzimuthFile)}},
    {.name = "zero spacing",
     .setup = flight_with_line(7, "1.5 0.0 0.5"),
     .status = 2,
     .err = contains({"jobfile_radar_profile, line 7: the grid spacings must be greater than 0"})},
    {.name = "no rtmax",
     .setup = flight_with_file(kRtmaxFile, "", true),
     .status = 2,
     .err = contains({"leg_gridder_p3: rtmax.txt: cannot open"}),
     .outputs = {absent(kRtmaxFile), absent(kAftSumFile), absent(kForeSumFile)}},
    {.name = "empty rtmax",
     .setup = flight_with_file(kRtmaxFile, ""),
     .status = 2,
     .err = contains({"leg_gridder_p3: rtmax.txt"}),
     .outputs = {absent(kAftSumFile)}},
    {.name = "rtmax not a number",
     .setup = flight_with_file(kRtmaxFile, "six\n"),
     .status = 2,
     .err = contains({"leg_gridder_p3: rtmax.txt"})},
    {.name = "rtmax of 0",
     .setup = flight_with_file(kRtmaxFile, "0.0\n"),
     .status = 2,
     .err = contains({"leg_gridder_p3: rtmax.txt: an azimuthal radius of influence of 0 km cannot "
                      "be used (it must be greater than 0)"})},
    {.name = "no leg azimuth table",
     .setup = flight_with_file(kLegAzimuthFile, "", true),
     .status = 2,
     .err = contains({"leg_gridder_p3: aziradinout: cannot open"}),
     .outputs = {absent(kLegAzimuthFile), absent(kAftSumFile), absent(kForeSumFile)}},
    {.name = "leg azimuth table of 199 values",
     .setup =
         [](const fs::path& dir) {
             flight()(dir);
             auto lines = test_support::lines_of(test_support::read_text(dir / kLegAzimuthFile));
             lines.back().resize(lines.back().size() - 6);
             std::string text;
             for (const auto& l : lines) text += l + "\n";
             test_support::write_text(dir / kLegAzimuthFile, text);
         },
     .status = 2,
     .err = contains({"leg_gridder_p3: aziradinout"}),
     .outputs = {absent(kAftSumFile), absent(kForeSumFile)}},
    {.name = "no first guess",
     .setup = flight_with_file("first_guess_fourier_xy.w", "", true),
     .status = 2,
     .err = contains({"leg_gridder_p3: first_guess_fourier_xy.w"}),
     .outputs = {absent("first_guess_fourier_xy.w"), absent(kAftSumFile)}},
    // Every input is opened before the first output is written: a missing one leaves the
    // outputs of an earlier run as they were.
    {.name = "missing inputs leave the earlier outputs: leg azimuth table",
     .setup = earlier_outputs_without(kLegAzimuthFile),
     .status = 2,
     .outputs = test_support::untouched(kGridderOutputs)},
    {.name = "missing inputs leave the earlier outputs: first guess",
     .setup = earlier_outputs_without("first_guess_fourier_xy.w"),
     .status = 2,
     .outputs = test_support::untouched(kGridderOutputs)},
    {.name = "missing inputs leave the earlier outputs: rtmax",
     .setup = earlier_outputs_without(kRtmaxFile),
     .status = 2,
     .outputs = test_support::untouched(kGridderOutputs)},
    {.name = "a file list that cannot be written",
     .setup =
         [](const fs::path& dir) {
             flight()(dir);
             // A directory at the list's path makes the rename into place fail. The run must
             // report that error, not a later "start time not found", and it writes no sum file.
             fs::create_directory(dir / "sweeps_list");
         },
     .status = 2,
     .err = contains({"leg_gridder_p3: sweeps_list: cannot rename output into place: Is a directory"}) +
            lacks({"start time not found"}),
     .outputs = {absent(kAftSumFile), absent(kForeSumFile)}},
    {.name = "no radar job file",
     .setup = flight_with_file(kJobFileName, "", true),
     .status = 2,
     .err = contains({"leg_gridder_p3: jobfile_radar: cannot open"}),
     .outputs = {absent(kAftSumFile), absent(kForeSumFile)}},
    {.name = "bad grid size line",
     .setup = flight_with_line(9, "8 x 20"),
     .status = 2,
     .err = contains({"jobfile_radar_profile, line 9"})},
    {.name = "job file cut before line 21",
     .setup = flight_with_line(21, ""),
     .status = 2,
     .err = contains({"jobfile_radar_profile, line 21"})},
    {.name = "job file cut in the skipped lines",
     .setup = flight_with_line(15, ""),
     .status = 2,
     .err = contains({"jobfile_radar_profile, line 15"})},
    {.name = "no job file",
     .status = 2,
     .err = contains({"leg_gridder_p3: jobfile_radar_profile: cannot open"}),
     .outputs = {absent(kProfileJobFileName)}},
};
// Binds kCases to run_leg_gridder_p3 under the suite name LegGridderP3Program.
EYEWALL_PROGRAM_TABLE(LegGridderP3Program, run_leg_gridder_p3, kCases);

// The plain build: the same program over the reader without the near-aircraft edit.
const ProgramCase kPlainCases[] = {
    {.name = "sample flight",
     .setup = flight(),
     .status = 0,
     .out = contains({" NTOTALCHECK =         1920\n", " returned from abcd\n"}) +
            lacks({"REMOVE DATA INSIDE"}),
     .check = sum_files(true)},
    {.name = "no job file",
     .status = 2,
     .err = contains({"leg_gridder: jobfile_radar_profile: cannot open"})},
};
// Binds the plain build's rows to run_leg_gridder. The same template run must not print "REMOVE
// DATA INSIDE".
EYEWALL_PROGRAM_TABLE(LegGridderProgram, run_leg_gridder, kPlainCases);

// One scripted ray through the whole program: the sum files it writes hold the literal
// gate step's weighted means at every point.
namespace one_ray {

using namespace abcd_fixture;

const TestRay& the_ray() {
    // The ray is built once and shared by the scripted run and the literal computation, so both
    // see the same gates. Its time of 43400 s lies inside the fixture window of 43000 to 44000 s.
    // Each gate's two values change linearly with the gate number, so no two gates are alike.
    static const TestRay ray = [] {
        TestRay r;
        r.time = 43400.0f;
        r.azimuth = 10.0f;
        r.elevation = -3.0f;
        r.tilt = 20.0f;  // fore
        for (int g = 1; g <= kTestGates; ++g)
            r.gates.emplace_back(10.0f + 0.01f * g, 20.0f + 0.05f * g);
        return r;
    }();
    return ray;
}

int run_scripted(std::span<const std::string> args, Io& io) {
    GridderBuild build = leg_gridder_build(kP3Reader);
    // The radar source is replaced by one scripted sweep holding the_ray. The job file, rtmax,
    // azimuth table and first guess are still read from the files the test writes.
    build.make_source = [](Io&) {
        return std::make_unique<ScriptedSweeps>(std::vector<TestSweep>{TestSweep{{the_ray()}}});
    };
    return run_gridder(build, args, io);
}

// The job file of the fixture's settings: 43000 s is 11:56:40, 44000 s 12:13:20, the
// centre time 43500 s 12:05:00.
ProfileJobFile fixture_job(const AbcdSettings& s) {
    // The grid, origin and fall values are copied from the settings, so the program reading this
    // job file works on the same grid as test_settings.
    ProfileJobFile j;
    j.flight_id = "090823H1";
    j.experiment = "ONE RAY";
    j.time_window = TimeWindow{ClockTime{11, 56, 40}, ClockTime{12, 13, 20}};
    j.center_time = ClockTime{12, 5, 0};
    j.OLAT = s.OLAT;
    j.OLON = s.OLON;
    const StormGrid& g = s.grid;
    j.dr = g.radius_step();
    j.dtheta = g.azimuth_step();
    j.dz = g.level_step();
    j.rmin = g.rmin;
    j.azmin = g.azmin;
    j.z0 = g.z0;
    j.IRMAX = g.IRMAX;
    j.ITMAX = g.ITMAX;
    j.KMAX = g.KMAX;
    j.HTBB = s.fall.HTBB;
    j.DBB = s.fall.DBB;
    j.dbz_all_ice = s.fall.dbz_ice;
    j.dbz_all_water = s.fall.dbz_rain;
    return j;
}

TEST(LegGridder, OneScriptedRayAgreesWithTheLiteralGateStep) {
    ScratchDir dir;
    // test_settings(7.5f) and the "  7.5" written to rtmax must agree, since rtmax supplies the
    // azimuthal radius the program uses.
    const AbcdSettings s = test_settings(7.5f);
    const LegAzimuthTable table = uniform_table(12.0f);
    write_test_inputs(s, table);
    write_job_file(kProfileJobFileName, fixture_job(s));
    test_support::write_text(kRtmaxFile, "  7.5\n");
    const auto run = test_support::run_program(run_scripted, {});
    ASSERT_EQ(run.status, 0) << run.err;
    // "file 2" shows that both sum files were written.
    EXPECT_THAT(run.out, ::testing::HasSubstr(" ended writeabcd for file            2\n"));

    // The literal step, with the ray placed by the storm-centred gate location.
    const std::vector<LiteralGate> gates = literal_ray_gates(s, the_ray());
    const LiteralSums literal = literal_sums(s, table, gates);

    const SumFiles files = read_sum_files(dir.path(), fixture_job(s));
    // The ray's tilt of 20 makes it a fore ray, so the aft file must have no reflectivity
    // anywhere.
    EXPECT_EQ(filled(files.aft).reflectivity, 0);
    const StormGrid& g = s.grid;
    const analysis_files::SumGrids& r = files.fore;
    auto fields = r.fields();
    int compared = 0;
    for (int k = 1; k <= g.KMAX; ++k)
        for (int j = 1; j <= g.ITMAX; ++j)
            for (int i = 1; i <= g.IRMAX; ++i) {
                // The slot block for the point with beam index 2, compared against the fore file.
                const float* q = &literal.slots[literal.at(g, i, j, k, 2) * kSlotCount];
                const std::size_t n = r.index(i, j, k);
                const float wt = q[kSlotWeight], dw = q[kSlotEchoWeight];
                // Mean reflectivity is 10 log10(dbz sum / echo weight). A mean of 100 gives 20
                // dBZ, and a point with no echo weight gives -1e10.
                const float dbz = dw > 0.0f ? 10.0f * std::log10(q[kSlotDbz] / dw) : -1e10f;
                ASSERT_EQ(r.SUMDBZ[n], dbz) << i << " " << j << " " << k;
                // Means are taken only where both the weight and the echo weight are positive;
                // elsewhere the file's 13 sum fields must be 0.
                const bool means = wt > 0.0f && dw > 0.0f;
                compared += means;
                for (int v = 0; v < 13; ++v)
                    ASSERT_EQ((*fields[v])[n], means ? q[kSlotSum1 + v] / wt : 0.0f) << v;
                // Fields 14 to 16 hold the velocity slots divided by the weight where means exist
                // and left raw elsewhere. ASSERT_EQ compares floats exactly, so the program must
                // do the same arithmetic as the literal step.
                for (int v = 0; v < 3; ++v)
                    ASSERT_EQ((*fields[14 + v])[n],
                              means ? q[kSlotVelsX + v] / wt : q[kSlotVelsX + v]);
            }
    // More than 20 points with means must be compared, so the ray must actually reach the grid.
    EXPECT_GT(compared, 20);
}

}  // namespace one_ray

}  // namespace
}  // namespace eyewall::first_pass::leg
