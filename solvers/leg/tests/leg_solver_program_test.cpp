// leg_solver as a program: rows of the program table on the synthetic leg vortex, whose
// profiles must come back as the vortex's wind, and the error rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/storm/wind_file.hpp"
#include "analysis_files/wind_header.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"
#include "solvers/leg/leg_solver.hpp"
#include "solvers/leg/tests/leg_fixtures.hpp"
#include "solvers/leg/tests/leg_vortex.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using fixtures::LegCase;

// Runs the leg solver as a whole program against a table of cases built on the synthetic leg
// vortex, then reads back the files it writes. Each case writes the case's job, sum and track
// files into the working directory, sometimes edited or broken, and states the exit status,
// console text and output files expected. Successful runs are checked by decoding the profile wind
// file, the inbound text, the intermediate wind files, "indexnorm" and "solution", and comparing
// winds with the vortex's own radial, tangential and vertical functions. Failing rows check that
// each bad input is refused with its file and line named, and that earlier outputs are left in
// place.
const char* const kInbound = "AL09_200306112130_inbound_profile.txt";
const char* const kOutbound = "AL09_200306112130_outbound_profile.txt";

// A fresh case with the fixture's default job; every helper rebuilds it rather than sharing one,
// so an edit made by one row never leaks into another.
LegCase the_case() {
    LegCase c;
    c.job = fixtures::leg_case_job();
    return c;
}

// Writes the unedited case with paths relative to the working directory, which is where every
// check below reads its files back.
void write_case(const fs::path&) {
    fixtures::write_leg_case(the_case());
}

// A setup that writes the case with the job changed by edit.
template <class Edit>
std::function<void(const fs::path&)> case_with(Edit edit) {
    // The lambda holds its own copy of edit, so the returned setup stays valid after case_with
    // returns and can be stored in the static table.
    return [edit](const fs::path&) {
        LegCase c = the_case();
        edit(c);
        fixtures::write_leg_case(c);
    };
}

// The density-weighted wind of every grid point of the case as the solver sees it.
float rho_of(float z) {
    // Returns exp(-0.10437052 z): 1 at z = 0 and falling with height. Dividing a density-weighted
    // component by it gives the plain wind that the vortex functions return.
    return std::exp(-0.10437052f * z);
}

// The wind file's header and planes (u, v, w, reflectivity) read back with the storm-centred
// reader.
struct WindFile {
    analysis_files::WindHeader h;
    storm_files::WindComponentsDbz planes;
};
// The header is read first because its IMAX, JMAX, KMAX, ZZ and SZ give the plane reader the grid
// shape and levels; console text from the reader goes into a discarded stream.
WindFile read_wind_file(const std::string& name) {
    WindFile f;
    RecordReader unit(name);
    f.h = analysis_files::readheader(unit);
    std::ostringstream quiet;
    f.planes = storm_files::ldplnwd(unit, 91, GridDims{f.h.IMAX, f.h.JMAX, f.h.KMAX}, 0, f.h.ZZ,
                                    f.h.SZ, quiet);
    return f;
}

// The profiles of the leg-profile wind file and of the inbound text against the vortex.
void check_profiles(const fs::path&, const RunResult&) {
    const LegCase c = the_case();
    const StormGrid g = c.grid();
    const WindFile f = read_wind_file("leg_profile.w");
    // The profile file holds one row of 16 radii for each of the 2 legs, so JMAX is 2, not the
    // case grid's azimuth count.
    EXPECT_EQ(f.h.IMAX, 16);
    EXPECT_EQ(f.h.JMAX, 2);
    EXPECT_EQ(f.h.KEYWORD, "WIND");
    EXPECT_EQ(f.h.RADAR, "TAIL");
    EXPECT_EQ(f.h.CREATIME, fortran::fixed_text("unknown", 32));
    EXPECT_EQ(f.h.EXTRA2, -999);
    // The end time in seconds of the day: 21 h 52 min 30 s gives 78750.
    EXPECT_EQ(f.h.ETIME1, 21 * 3600.0f + 52 * 60.0f + 30.0f);
    double worst = 0.0;
    // Level 1 and radius 1 are skipped; the inbound text below confirms that level 1 carries no
    // wind after the solve.
    for (std::int32_t leg = 1; leg <= 2; ++leg)
        for (std::int32_t k = 2; k <= g.KMAX; ++k)
            for (std::int32_t i = 2; i <= g.IRMAX; ++i) {
                // Index in planes laid out radius fastest, then leg, then level, with 16 radii and
                // 2 legs: leg 2, i 3, k 2 gives 2 + 16 x (1 + 2) = 50.
                const std::size_t p =
                    static_cast<std::size_t>(i - 1) +
                    16 * (static_cast<std::size_t>(leg - 1) + 2 * static_cast<std::size_t>(k - 1));
                const float z = c.height(k), r = c.radius(i);
                const float rho = rho_of(z);
                // Packed words hold direction and speed truncated to 0.1 (degree, m/s); the
                // unpacking gives the density-weighted wind.
                EXPECT_NEAR(f.planes.v[p] / rho, c.vortex.tangential(r, z), 0.2)
                    << "leg " << leg << " i " << i << " k " << k;
                EXPECT_NEAR(f.planes.u[p] / rho, c.vortex.radial(r, z), 0.2);
                // worst keeps the largest tangential deviation seen, so one final check bounds
                // every point even if a failing point's message is lost among the others.
                worst = std::max(worst, std::fabs(static_cast<double>(f.planes.v[p] / rho -
                                                                      c.vortex.tangential(r, z))));
            }
    EXPECT_LT(worst, 0.2);

    // The inbound text: 13 head lines, the range, ceil(16 x 8 / 10) = 13 data lines of the
    // speed in knots (level 1 at 0.5 km is in the text, without a wind after the solve).
    const std::vector<std::string> text = lines_of(read_text(kInbound));
    // 13 head lines, 1 range line and 13 data lines make 27; any other count means the layout
    // changed and the fixed offsets below would read the wrong lines.
    ASSERT_EQ(text.size(), 13u + 1u + 13u);
    std::vector<float> knots;
    // Data starts at index 14, after the 13 head lines (0 to 12) and the range line (13), and each
    // value fills a field of 7 characters.
    for (std::size_t l = 14; l < text.size(); ++l)
        for (std::size_t c7 = 0; c7 + 7 <= text[l].size(); c7 += 7)
            knots.push_back(std::stof(text[l].substr(c7, 7)));
    // 16 radii times 8 levels gives 128 values, so the last data line holds only 8 of its 10
    // fields.
    ASSERT_EQ(knots.size(), 128u);
    for (std::int32_t i = 1; i <= 16; ++i)
        for (std::int32_t k = 1; k <= 8; ++k) {
            // Values run through the 8 levels of one radius before moving on: i 2, k 3 is entry 1
            // x 8 + 2 = 10.
            const float x = knots[static_cast<std::size_t>((i - 1) * 8 + (k - 1))];
            if (k == 1) {
                EXPECT_EQ(x, -9999.0f);
                continue;
            }
            const float z = c.height(k), r = c.radius(i);
            const float speed = std::hypot(c.vortex.radial(r, z), c.vortex.tangential(r, z));
            // Speed is the hypotenuse of the radial and tangential wind, scaled by 1.944 to knots
            // before comparing.
            EXPECT_NEAR(x, speed * 1.944f, 0.051f) << i << "," << k;
        }
}

// The other files of the run: the intermediate wind files, "indexnorm" and "solution".
void check_run_files(const fs::path& dir, const RunResult& r) {
    // The profile checks run first, so a full run is held to everything the shorter rows check as
    // well.
    check_profiles(dir, r);
    const LegCase c = the_case();
    const StormGrid g = c.grid();
    const std::size_t n = g.points();
    const WindFile test = read_wind_file("TESTFILE");
    const WindFile diver = read_wind_file("diverfile");
    const WindFile full = read_wind_file("profile_full.w");
    // TESTFILE spans the whole storm grid with its 24 azimuths, unlike the 2-row profile file.
    EXPECT_EQ(test.h.JMAX, 24);
    EXPECT_EQ(test.h.ETIME_, 22 * 3600.0f + 15 * 60.0f);
    for (std::size_t p = 0; p < n; ++p) {
        EXPECT_EQ(test.planes.u[p], kGridMissing);  // u = v = 0 written as missing
        EXPECT_EQ(test.planes.w[p], 0.0f);
        EXPECT_EQ(diver.planes.w[p], kGridMissing);
        // Zero tolerance makes this an exact match: both intermediate files must carry the same
        // reflectivity at every point.
        EXPECT_NEAR(test.planes.dBZ[p], diver.planes.dBZ[p], 0.0f);
    }
    // Only the first columns() points, the whole of level 1, are checked: none of them may hold a
    // radial wind.
    for (std::size_t p = 0; p < g.columns(); ++p) EXPECT_EQ(full.planes.u[p], kGridMissing);
    // Level 4, radius 8 (14 km), the solved wind before despeckling and the fall speed.
    const std::size_t q = g.index(8, 5, 4);
    EXPECT_NEAR(full.planes.v[q] / rho_of(c.height(4)), c.vortex.tangential(14.0f, 2.0f), 0.2);
    EXPECT_NEAR(full.planes.w[q] / rho_of(c.height(4)), c.vortex.vertical(14.0f, 2.0f), 0.011);

    // "indexnorm": 1 + 500,000 + 500,000 records; the flags are all 0 after the assembly.
    RecordReader index("indexnorm");
    ByteReader head = index.require("sizes", 16);
    // The first four words of the 16-byte "sizes" record; only the last is derived, as 3 unknowns
    // for each grid point.
    EXPECT_EQ(head.i32le(), 1520000);
    EXPECT_EQ(head.i32le(), 500000);
    EXPECT_EQ(head.i32le(), 1520000);
    EXPECT_EQ(head.i32le(), 3 * static_cast<std::int32_t>(n));
    // Each record takes 24 bytes on disk, which fits a 16-byte payload between two 4-byte length
    // words; one header record plus 500000 others gives 24 + 24 x 500000.
    EXPECT_EQ(fs::file_size("indexnorm"), 24u + 24u * 500000u);

    // "solution": one record, N, D, U; U / D the unknowns (u block, v block, w block).
    const std::vector<std::uint8_t> bytes = read_bytes("solution");
    const std::size_t N = 3 * n;
    // One record framed by 4-byte length words around 4 bytes of N and 16 bytes per unknown (D and
    // U as doubles): 4 + 4 + 16N + 4 = 12 + 16N.
    ASSERT_EQ(bytes.size(), 12 + 16 * N);
    ByteReader s(bytes, "solution");
    EXPECT_EQ(s.i32le(), static_cast<std::int32_t>(4 + 16 * N));
    EXPECT_EQ(s.i32le(), static_cast<std::int32_t>(N));
    std::vector<double> D(N), U(N);
    for (double& x : D) x = s.f64le();
    for (double& x : U) x = s.f64le();
    EXPECT_EQ(s.i32le(), static_cast<std::int32_t>(4 + 16 * N));
    // Unknowns lie in three blocks of n (u, then v at n + p, then w at 2n + p); the ratio U / D of
    // each is compared along azimuth column 7 for every level above the first.
    for (std::int32_t k = 2; k <= g.KMAX; ++k)
        for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
            const std::size_t p = g.index(i, 7, k);
            const float z = c.height(k), r = c.radius(i);
            EXPECT_NEAR(U[n + p] / D[n + p], rho_of(z) * c.vortex.tangential(r, z), 1e-4);
            EXPECT_NEAR(U[2 * n + p] / D[2 * n + p], rho_of(z) * c.vortex.vertical(r, z), 1e-4);
        }
    // The solver's settings as printed in the run's listing; RPARM is matched as the exact text
    // the listing prints.
    EXPECT_NE(r.out.find(" NOUT =            6\n"), std::string::npos);
    EXPECT_NE(r.out.find(" RPARM =    1.0000000133514320E-010"), std::string::npos);
}

// The case with line n of its track replaced by text.
std::function<void(const fs::path&)> track_with_line(int n, std::string text) {
    // Writes the whole case first so that only the chosen track line differs from a good run.
    return [n, text](const fs::path&) {
        fixtures::write_leg_case(the_case());
        replace_line("inoutradazi.txt", n, text);
    };
}

// The case with its track replaced by text.
std::function<void(const fs::path&)> case_with_track(std::string text) {
    // Replaces the whole track file, which allows empty tracks or tracks of a single leg.
    return [text](const fs::path&) {
        fixtures::write_leg_case(the_case());
        write_text("inoutradazi.txt", text);
    };
}

// Every file a run writes.
const std::vector<std::string> kOutputs = {
    "nulloutput", "TESTFILE", "diverfile", "profile_full.w", "leg_profile.w", "determinant",
    "indexnorm",  "solution", "fort.96",   kInbound,         kOutbound};

std::vector<std::string> outputs_but(const std::string& name) {
    std::vector<std::string> names = kOutputs;
    // std::erase removes every entry equal to name, leaving the other outputs in their order.
    std::erase(names, name);
    return names;
}

// Each row names its arguments, a setup that builds the working directory, the exit status, tests
// on standard output and error, and what must or must not exist afterwards; check then decodes the
// outputs in depth.
const ProgramCase kLegSolverCases[] = {
    {.name = "IN writes the inbound text only",
     .args = {"IN"},
     .setup = write_case,
     .status = 0,
     .out = contains({"IN     1\n", " BEGINNING SOLUTION LOOP NUMBER            1\n",
                      " SSORCG  HAS CONVERGED IN ", " calling INOROUT\n", "FLIGHT ID IS 030611H1\n",
                      "MAXIMUM ALLOWABLE RADIAL, AZIMUTHAL, AND VERTICAL \n"
                      "DISPLACEMENT OF WEIGHTED AVERAGE POSITION OF OBSERVATIONS \n"
                      "FROM NOMINAL GRID POSITION WILL BE     1.00    7.50    0.25 KM\n"}),
     .err = empty(),
     .outputs = {bytes("nulloutput", ""), exists("TESTFILE"), exists("diverfile"),
                 exists("profile_full.w"), exists("leg_profile.w"), exists("determinant"),
                 exists("indexnorm"), exists("solution"), exists("fort.96"), exists(kInbound),
                 absent(kOutbound)},
     .check = check_run_files},
    {.name = "no argument writes both texts",
     .setup = write_case,
     .status = 0,
     .out = contains({"       3\n", "     5000000\n index1(1)= ", "     5000000\n"}),
     .outputs = {exists(kInbound), exists(kOutbound)},
     .check = check_profiles},
    {.name = "OUT writes the outbound text only",
     .args = {"OUT"},
     .setup = write_case,
     .status = 0,
     .out = contains({"OUT    2\n"}),
     .outputs = {absent(kInbound), exists(kOutbound),
                 file_contains(kOutbound, {"OUTBOUND PROFILE OF HORIZONTAL WIND SPEED IN KNOTS",
                                           " 225.0 AVERAGE AZIMUTH FROM STORM CENTER"})}},
    {.name = "a window across midnight",
     .args = {"in"},
     .setup = case_with([](LegCase& c) {
         // 23:50:00 is 85800 s and 00:10:00 is 600 s; the run carries the end on to 86400 + 600 =
         // 87000 as TEND, as the expected listing line shows.
         c.job.time_window = {{23, 50, 0}, {0, 10, 0}};
         c.job.center_time = {0, 0, 0};
     }),
     .status = 0,
     .out = contains(
         {fortran::list_line("STIME,ETIME,TSTART,TEND = ", 85800.0f, 600.0f, 85800.0f, 87000.0f)}),
     .outputs = {exists("AL09_200306112350_inbound_profile.txt")},
     .check =
         [](const fs::path&, const RunResult&) {
             const WindFile f = read_wind_file("TESTFILE");
             EXPECT_EQ(f.h.STIME, 85800.0f);
             EXPECT_EQ(f.h.ETIME_, 600.0f);  // not adjusted for midnight
         }},
    {.name = "radii below the first kept one have no wind",
     .setup = case_with([](LegCase& c) {
         // With this negative start and step the check expects radii 1 and 2 of every level above
         // the first to stay missing and radius 3 on to hold a value.
         c.job.rmin = -3.0f;
         c.job.dr = 1.5;
     }),
     .status = 0,
     .check =
         [](const fs::path&, const RunResult&) {
             const WindFile f = read_wind_file("profile_full.w");
             // The shape is written out here (16 radii, 24 azimuths, 8 levels) to match the case
             // grid that index() addresses in the file.
             const StormGrid g{16, 24, 8};
             for (std::int32_t k = 2; k <= 8; ++k)
                 for (std::int32_t i = 1; i <= 4; ++i)
                     EXPECT_EQ(f.planes.u[g.index(i, 3, k)] > kGridMissing, i >= 3)
                         << i << "," << k;
         }},
    {.name = "no job file",
     .status = 2,
     .err = lines({"leg_solver: jobfile_radar_profile: cannot open: No such file or directory"}),
     .outputs = {absent("nulloutput"), absent("determinant")}},
    {.name = "bad job-file line",
     .setup =
         [](const fs::path&) {
             fixtures::write_leg_case(the_case());
             std::string job = read_text("jobfile_radar_profile");
             // Swaps one 24-character field group of the job file for text of the same length, so
             // only the number's parse fails and the line count stays the same.
             const std::size_t at = job.find("    2.00   15.00    0.50");
             ASSERT_NE(at, std::string::npos);
             // The replacement keeps the width of 24, so the surrounding columns stay in place.
             job.replace(at, 24, "    2.00   abcde    0.50");
             write_text("jobfile_radar_profile", job);
         },
     .status = 2,
     .err = contains({"leg_solver: jobfile_radar_profile, line 7: "}),
     .outputs = {absent("determinant"), absent("TESTFILE")}},
    {.name = "job-file field that is not a finite number",
     .setup =
         [](const fs::path&) {
             fixtures::write_leg_case(the_case());
             replace_line(kProfileJobFileName, 6, "       nan   -80.250");
         },
     .status = 2,
     .err = contains({"leg_solver: jobfile_radar_profile, line 6: item 1 is not a finite number"}),
     .outputs = {absent("TESTFILE")}},
    {.name = "flight id without a date",
     .setup = case_with([](LegCase& c) { c.job.flight_id = "H1030611"; }),
     .status = 2,
     .err = contains({"leg_solver: jobfile_radar_profile, line 1: "}),
     .outputs = {absent("determinant")}},
    {.name = "grid beyond the capacity refused before the sum files are read",
     .setup =
         [](const fs::path&) {
             ProfileJobFile j = fixtures::leg_case_job();
             j.IRMAX = 200;
             j.ITMAX = 100;
             j.KMAX = 26;
             write_job_file(kProfileJobFileName, j);
         },
     .status = 2,
     .err = lines({"leg_solver: jobfile_radar_profile, line 9: a grid of 520000 points is "
                   "more than the 500000 the leg solver holds"}),
     .outputs = {absent("determinant")}},
    {.name = "more levels than the assembly holds",
     .setup =
         [](const fs::path&) {
             ProfileJobFile j = fixtures::leg_case_job();
             // 201 levels alone exceed the limit of 200 named in the message, whatever the point
             // count.
             j.KMAX = 201;
             write_job_file(kProfileJobFileName, j);
         },
     .status = 2,
     .err = contains({"line 9: 201 levels are more than the 200 the leg solver holds"})},
    {.name = "missing fore sum file",
     .setup =
         [](const fs::path&) {
             fixtures::write_leg_case(the_case());
             // Removing the fore file after writing the case makes it the only missing input.
             fs::remove(kForeSumFile);
         },
     .status = 2,
     .err = lines({"leg_solver: SUMFILE_fore_rt_auto_guess_profile: cannot open: No such file or "
                   "directory"}),
     .outputs = {absent("determinant"), absent(kForeSumFile)}},
    {.name = "sum file of another grid",
     .setup =
         [](const fs::path&) {
             fixtures::write_leg_case(the_case());
             // Rewrites the sum files for a grid of 15 radii over the good ones, so they disagree
             // with the job's 16 and the run ends with status 1.
             LegCase c = the_case();
             c.job.IRMAX = 15;
             fixtures::write_leg_sums(c);
         },
     .status = 1,
     .out = contains({" SUMFILE ERROR\n"}),
     .outputs = {absent("TESTFILE")}},
    // Every input is opened before the first output is written: a missing one leaves the
    // outputs of an earlier run as they were.
    {.name = "missing track file",
     .setup =
         [](const fs::path&) {
             fixtures::write_leg_case(the_case());
             fs::remove("inoutradazi.txt");
             // Old copies of every output are put in place so untouched() can show that a refused
             // run replaces none of them.
             write_earlier_outputs(kOutputs);
         },
     .status = 2,
     .err = lines({"leg_solver: inoutradazi.txt: cannot open: No such file or directory"}),
     .outputs = untouched(kOutputs)},
    {.name = "missing aft sum file leaves the earlier outputs",
     .setup =
         [](const fs::path&) {
             fixtures::write_leg_case(the_case());
             fs::remove(kAftSumFile);
             write_earlier_outputs(kOutputs);
         },
     .status = 2,
     .err = contains({"SUMFILE_aft_rt_auto_guess_profile: cannot open"}),
     .outputs = untouched(kOutputs)},
    // A radius or azimuth that is not a finite number, or that the track's layout cannot
    // hold, is refused naming the file and the line (line 1 lies off the legs, line 2 on
    // the inbound one; a field without a decimal point has two implied decimals).
    {.name = "track radius 1e30",
     .setup = track_with_line(2, "1    1e30   45.00 213500"),
     .status = 2,
     .err = contains({"leg_solver: inoutradazi.txt, line 2: the radius 1e+28 is not a number"})},
    {.name = "track radius nan",
     .setup = track_with_line(2, "1     nan   45.00 213500"),
     .status = 2,
     .err = contains({"leg_solver: inoutradazi.txt, line 2: the radius nan is not a number"})},
    {.name = "track radius 9+1002",
     .setup = track_with_line(2, "1  9+1002   45.00 213500"),
     .status = 2,
     .err = contains({"leg_solver: inoutradazi.txt, line 2: the radius inf is not a number"})},
    {.name = "track azimuth off the layout on a line off the legs",
     .setup = track_with_line(1, "0   40.00  -1e+07 213000"),
     .status = 2,
     .err = contains({"leg_solver: inoutradazi.txt, line 1: the azimuth -100000 is not a number"}),
     .outputs = {absent("TESTFILE"), absent(kInbound)}},
    // Every track line is read in its layout; a short line, a blank field or a track
    // without the leg's records is refused naming the file (and the line).
    {.name = "empty track",
     .setup = case_with_track(""),
     .status = 2,
     .err = lines({"leg_solver: inoutradazi.txt: no record of either leg (leg flag 1 or 2)"}),
     .outputs = {absent("TESTFILE"), absent(kInbound)}},
    {.name = "track without the inbound leg",
     .args = {"IN"},
     .setup = case_with_track("2   10.00  225.00 214500\n"),
     .status = 2,
     .err = lines({"leg_solver: inoutradazi.txt: no record of the inbound leg (leg flag 1)"})},
    {.name = "track line cut short",
     .setup = track_with_line(2, "1    6.20 1"),
     .status = 2,
     .err = lines({"leg_solver: inoutradazi.txt, line 2: a track line of 24 characters (leg "
                   "flag, radius, azimuth, time) was expected, 11 found"}),
     .outputs = {absent("TESTFILE")}},
    {.name = "track line without its azimuth",
     .setup = track_with_line(2, "1   30.00         213500"),
     .status = 2,
     .err = lines({"leg_solver: inoutradazi.txt, line 2: the azimuth (columns 10 to 17) is "
                   "missing"})},
    {.name = "track line of text",
     .setup = track_with_line(3, "1   29.50   4x.00 213500"),
     .status = 2,
     .err = contains({"leg_solver: inoutradazi.txt, line 3: "})},
    {.name = "sum files of fewer levels than the job",
     .setup =
         [](const fs::path&) {
             // Sum files of 6 levels against a job of 8 fail on the aft file while reading, with
             // the byte offset in the message.
             fixtures::write_leg_case(the_case());
             LegCase c = the_case();
             c.job.KMAX = 6;
             fixtures::write_leg_sums(c);
         },
     .status = 2,
     .out = contains({" SUMFILE ERROR\n"}),
     .err = contains({"leg_solver: SUMFILE_aft_rt_auto_guess_profile: 8 levels asked for, the "
                      "file holds 6 (byte offset "}),
     .outputs = {absent("TESTFILE"), absent("solution"), absent(kInbound)}},
    // The run's files go in place together when it completes: a run stopped after the
    // assembly ("TESTFILE" and "diverfile" written by then) leaves every file of the earlier
    // run as it was.
    {.name = "no usable point",
     .setup =
         [](const fs::path&) {
             fixtures::write_leg_case(the_case());
             // A fore file without data: no point is seen by both beams.
             fixtures::write_sums(kForeSumFile, fixtures::empty_sums(the_case().grid()));
             // The earlier outputs are written after the case so the run has files to leave alone
             // when it stops with no usable point.
             write_earlier_outputs(kOutputs);
         },
     .status = 1,
     .out = contains({"NO GRID POINT IS SEEN BY BOTH SUM FILES"}),
     .outputs = untouched(kOutputs)},
    // Line 22 naming what cannot be a wind file is refused before anything is written.
    {.name = "line 22 naming a directory",
     .args = {"IN"},
     .setup =
         [](const fs::path& dir) {
             write_case(dir);
             write_earlier_outputs(kOutputs);
             fs::create_directory("adir");
             replace_line(kProfileJobFileName, 22, "adir");
         },
     .status = 2,
     .out = lacks({"i entered wzero"}),
     .err = lines({"leg_solver: jobfile_radar_profile, line 22: the output wind file \"adir\" "
                   "exists and is not a regular file (a directory, device or link); only a "
                   "regular file is created or replaced"}),
     .outputs = untouched(kOutputs)},
    // A directory where another of its files goes (one the run could not replace).
    {.name = "a directory in place of the metric listing",
     .setup =
         [](const fs::path& dir) {
             write_case(dir);
             write_earlier_outputs(kOutputs);
             // fort.96 is swapped for a directory, so it drops out of the untouched list while
             // every other earlier output must stay as written.
             fs::remove("fort.96");
             fs::create_directory("fort.96");
         },
     .status = 2,
     .out = lacks({"i entered wzero"}),
     .err = lines({"leg_solver: fort.96: is a directory, not a file the run can replace; "
                   "nothing was written"}),
     .outputs = untouched(outputs_but("fort.96"))},
    {.name = "line 22 naming the inbound text",
     .args = {"IN"},
     .setup = case_with([](LegCase& c) { c.job.output_file = kInbound; }),
     .status = 2,
     .out = lacks({"i entered wzero"}),
     .err = lines(
         {std::string("leg_solver: jobfile_radar_profile, line 22: the output wind file \"") +
          kInbound + "\" is \"" + kInbound + "\", which the run writes itself; name another file"}),
     .outputs = {absent("nulloutput"), absent("TESTFILE"), absent(kInbound)}},
    {.name = "line 22 naming the run's journal",
     .args = {"IN"},
     .setup = case_with([](LegCase& c) { c.job.output_file = "./leg_solver.commit"; }),
     .status = 2,
     .out = lacks({"i entered wzero"}),
     .err = lines({"leg_solver: jobfile_radar_profile, line 22: the output wind file "
                   "\"./leg_solver.commit\" is \"leg_solver.commit\", which the run writes "
                   "itself; name another file"}),
     .outputs = {absent("nulloutput"), absent(kInbound), absent("./leg_solver.commit")}},
    {.name = "line 22 naming the track",
     .args = {"OUT"},
     .setup = case_with([](LegCase& c) { c.job.output_file = "./inoutradazi.txt"; }),
     .status = 2,
     .err = contains({"line 22: the output wind file \"./inoutradazi.txt\" is the run's input "
                      "\"inoutradazi.txt\""}),
     .outputs = {absent("nulloutput"), absent(kOutbound)}},
};
// Ties the case table to run_leg_solver under the suite name LegSolverProgram.
EYEWALL_PROGRAM_TABLE(LegSolverProgram, run_leg_solver, kLegSolverCases);

// The selector is 1 for exactly "IN" or "in", 2 for "OUT" or "out", trailing blanks allowed; mixed
// case, longer words and no argument all give 3.
TEST(LegSelector, ArgumentsPaddedToFourCharacters) {
    struct Row {
        std::vector<std::string> args;
        std::int32_t selector;
    };
    // "IN  " matches "IN" once padded to four characters, while "INBOUND" is longer than four and
    // gives 3.
    for (const Row& r : std::vector<Row>{{{"IN"}, 1},
                                         {{"in"}, 1},
                                         {{"IN  "}, 1},
                                         {{"OUT"}, 2},
                                         {{"out"}, 2},
                                         {{"In"}, 3},
                                         {{"Out"}, 3},
                                         {{"both"}, 3},
                                         {{"INBOUND"}, 3},
                                         {{}, 3}})
        EXPECT_EQ(leg_selector(r.args), r.selector) << (r.args.empty() ? "" : r.args[0]);
}

}  // namespace
}  // namespace eyewall::leg_solver
