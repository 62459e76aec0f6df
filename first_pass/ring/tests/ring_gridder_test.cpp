// The eight ring_gridder builds as programs: rows of the program table in sample-flight
// directories (the sum files' sizes, the job echo, the grid checks before any input, the
// first-guess switch, a window past the data), the settings of a job, and the 13-sum files
// against the 24-sum files of the same flight, bit for bit, for each sweep-reader build.
#include "first_pass/ring/ring_gridder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace fs = std::filesystem;
namespace ts = test_support;
using ts::absent;
using ts::contains;
using ts::exists;
using ts::lacks;
using ts::ProgramCase;

using Setup = std::function<void(const fs::path&)>;

// The short sample flight in the row's directory, its ring job file changed by edit.
Setup flight(std::function<void(RingJobFile&)> edit = {}) {
    // The template is copied recursively into the row's directory; only when edit is set is the
    // ring job file read, changed and written back, so flight() with no edit leaves the template's
    // job file exactly as it was.
    return [edit](const fs::path& dir) {
        fs::copy(ts::short_flight_template(), dir, fs::copy_options::recursive);
        if (edit) {
            RingJobFile j = read_ring_job_file(dir / kRingJobFileName);
            edit(j);
            write_job_file(dir / kRingJobFileName, j);
        }
    };
}

// The flight with line n of its ring job file replaced by text (cut before it when empty).
Setup flight_with_line(int n, std::string text) {
    return [n, text](const fs::path& dir) {
        flight()(dir);
        ts::replace_line(dir / kRingJobFileName, n, text);
    };
}

// The flight with the first guess replaced by text, or removed.
Setup flight_with_guess(std::string text, bool remove = false) {
    // With remove the first guess is deleted and text is ignored; without it the file is
    // overwritten, so an empty text leaves an empty first guess rather than none.
    return [text, remove](const fs::path& dir) {
        flight()(dir);
        if (remove) {
            fs::remove(dir / kFirstGuessFile);
        } else {
            ts::write_text(dir / kFirstGuessFile, text);
        }
    };
}

std::function<void(RingJobFile&)> grid(int i, int j, int k) {
    return [=](RingJobFile& job) {
        job.IRMAX = i;
        job.ITMAX = j;
        job.KMAX = k;
    };
}

// Both sum files of exactly 20 + KMAX JMAX (words 4 IMAX + 8) bytes, with velocities.
std::function<void(const fs::path&, const ts::RunResult&)> sum_files(int words) {
    // The expected size is 20 header bytes plus, for each of the KMAX × ITMAX rows, 8 bytes beside
    // IRMAX points of words 4-byte words: a 20 × 24 × 20 grid with 28 words gives 20 + 480 × (8 +
    // 2240) = 1,079,060 bytes. The job file is read back from the directory, so an edit made by
    // the row's setup is counted.
    return [words](const fs::path& dir, const ts::RunResult&) {
        const RingJobFile j = read_ring_job_file(dir / kRingJobFileName);
        const std::uintmax_t bytes =
            20u + static_cast<std::uintmax_t>(j.KMAX) * j.ITMAX * (8u + 4u * words * j.IRMAX);
        for (const char* name : {kAftSumFile, kForeSumFile})
            EXPECT_EQ(fs::file_size(dir / name), bytes) << name;
    };
}

const std::vector<std::string> kNoOutput{kAftSumFile, kForeSumFile};

std::vector<ProgramCase> ring_gridder_cases() {
    // The failing rows all expect status 2 and name the job file and its line in the error; the
    // successful rows measure both sum files with sum_files(28), the 24-sum build's 28 words per
    // point.
    std::vector<ProgramCase> rows = {
        {.name = "no job file",
         .status = 2,
         .err = contains({"ring_gridder24_p3: jobfile_radar_rt"}),
         .outputs = {absent(kAftSumFile), absent(kForeSumFile)}},
        {.name = "sample flight",
         .setup = flight(),
         .out = contains({"FLIGHT ID IS 090823H1",
                          "WILL BE   20  24  20",
                          "INFLUENCE OF DOPPLER DATA WILL BE     4.00   45.00    1.00",
                          "FOR GAUSSIAN INTERPOLATION WILL BE     2.00   15.00    0.50 KM",
                          " INCLUDED IN THE WEIGHTED AVERAGE WILL BE    45.00",
                          " IGUESS =            0", " calling sweepin iusewind =            0",
                          " nbins = ", " JUST FINISHED VR SUMMATION",
                          " SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE = ", " ended writeabcd for file "}) +
                lacks({"READWIND"}),
         .err = ts::empty(),
         .outputs = {exists("lastsweep.txt"), absent(kSumsListingFile)},
         .check = sum_files(28)},
        {.name = "the next run removes its own stale temporaries and no other's",
         .setup = ts::with_stale_temporaries(
             flight(), {kAftSumFile, kForeSumFile, "lastsweep.txt", "fort.96", "fort.97", "fort.77"}),
         .outputs = ts::stale_temporaries_removed(
             {kAftSumFile, kForeSumFile, "lastsweep.txt", "fort.96", "fort.97", "fort.77"})},
        {.name = "display switch without a display runs on",
         .args = {"G"},
         .setup =
             [](const fs::path& dir) {
                 // DISPLAY is unset inside the setup, after the flight is copied, so the G switch
                 // finds no X server; the run prints its notice on standard output and still
                 // writes both sum files at full size.
                 flight()(dir);
                 ::unsetenv("DISPLAY");
             },
         .out = contains({"no X display could be opened"}),
         .check = sum_files(28)},
        {.name = "dtheta 10 prints 45 but uses 30",
         .setup = flight([](RingJobFile& j) {
             // dtheta 10 alone would fail the whole-circle check (24 × 10 = 240 degrees); with 36
             // azimuths it covers 360. The expected influence line then reads 30 where the default
             // reads 45, three steps of 10 against three of 15, while the weighted-average line
             // keeps 45.
             j.dtheta = 10.0;
             j.ITMAX = 36;
         }),
         .out = contains({"INFLUENCE OF DOPPLER DATA WILL BE     4.00   30.00    1.00",
                          " INCLUDED IN THE WEIGHTED AVERAGE WILL BE    45.00"}),
         .check = sum_files(28)},
        {.name = "window across midnight",
         .setup = flight([](RingJobFile& j) {
             // 23:30 is 84600 s and 00:15 is 900 s; the expected echo keeps ETIME at 900 but TEND
             // at 87300, the end carried one day on (900 + 86400), so the window is 45 minutes
             // long rather than negative.
             j.time_window = TimeWindow{{23, 30, 0}, {0, 15, 0}};
             // The centre time just after midnight is echoed as written, 0 5 0, not as seconds.
             j.center_time = ClockTime{0, 5, 0};
         }),
         .out = contains({" STIME,ETIME,TSTART,TEND =    84600.0000       900.000000       "
                          "84600.0000       87300.0000    ",
                          "TIME OF ZERO ADVECTION IN COMPOSITE WILL BE  0 5 0"})},
        {.name = "window past the data",
         .setup = flight([](RingJobFile& j) { j.time_window.end = ClockTime{13, 0, 0}; }),
         .err = contains({"ring_gridder24_p3: warning: the radar data ended before the end of "
                          "the time window"}),
         .check = sum_files(28)},
        {.name = "grid of more than 100 radii",
         .setup = flight(grid(101, 24, 20)),
         .status = 2,
         .err = contains({"jobfile_radar_rt, line 9: a ring grid of 101 x 24 x 20 points cannot "
                          "be processed"}),
         .outputs = {absent(kAftSumFile), absent("lastsweep.txt")}},
        {.name = "grid of 4 azimuths",
         .setup = flight(grid(20, 4, 20)),
         .status = 2,
         .err = contains({"jobfile_radar_rt, line 9: a ring grid of 20 x 4 x 20 points"})},
        {.name = "grid of 51 levels",
         .setup = flight(grid(20, 24, 51)),
         .status = 2,
         .err = contains({"line 9: a ring grid of 20 x 24 x 51 points"})},
        {.name = "grid of more than 800000 points",
         .setup = flight(grid(100, 200, 41)),
         .status = 2,
         .err = contains({"line 9: a ring grid of 100 x 200 x 41 points"})},
        {.name = "radius step 0",
         .setup = flight([](RingJobFile& j) { j.dr = 0.0; }),
         .status = 2,
         .err = contains({"jobfile_radar_rt, line 7: the grid spacings must be greater than 0"}),
         .outputs = {absent(kAftSumFile)}},
        {.name = "azimuths that are not a whole circle",
         .setup = flight([](RingJobFile& j) { j.dtheta = 10.0; }),
         .status = 2,
         .err = contains({"jobfile_radar_rt, line 7: 24 azimuths (line 9) of 10.00 degrees cover "
                          "240.00 degrees, not the whole circle of 360"}),
         .outputs = {absent(kAftSumFile), absent(kForeSumFile), absent("lastsweep.txt")}},
        {.name = "bad line 4",
         .setup = flight_with_line(4, "  fast"),
         .status = 2,
         .err = contains({"jobfile_radar_rt, line 4"}),
         .outputs = {absent(kAftSumFile)}},
        {.name = "job file cut after line 19",
         .setup = flight_with_line(20, ""),
         .status = 2,
         .err = contains({"jobfile_radar_rt, line 20"}),
         .outputs = {absent(kAftSumFile)}},
        {.name = "first guess",
         .args = {"n", "g"},
         .setup = flight(),
         .out = contains({" IGUESS =            1", " Enter mask wind file name",
                          " calling readheaders", " returned from readheaders",
                          " INSIDE LDPLNW", " calling sweepin iusewind =            1"}),
         .check = sum_files(28)},
        {.name = "missing first guess",
         .args = {"n", "G"},
         .setup = flight_with_guess("", true),
         .status = 2,
         .err = contains({"first_guess_fourier_xy.w"}),
         .outputs = {absent(kAftSumFile), absent(kForeSumFile)}},
        {.name = "first guess without the switch is not read",
         .args = {"n", "x"},
         .setup = flight_with_guess("", true),
         .check = sum_files(28)},
    };
    return rows;
}

// Pairs the rows with run_ring_gridder24_p3, the program whose name the error messages carry.
EYEWALL_PROGRAM_TABLE(RingGridder24P3Program, run_ring_gridder24_p3, ring_gridder_cases());

// The 13-sum build keeps its sums off standard output: the nbins and SUM lines must be absent, and
// the sums appear in the listing file instead. Its points hold 17 words, hence sum_files(17).
const ProgramCase k13Cases[] = {
    {.name = "sample flight",
     .setup = flight(),
     .out = contains({" ended writeabcd for file "}) +
            lacks({" nbins = ", "SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE"}),
     .err = ts::empty(),
     .outputs = {ts::file_contains("lastsweep.txt", {" wavenumber 1 pass"}),
                 ts::file_contains(kSumsListingFile,
                                   {" SUMWTSAVE,L,K,J =            1           1           1",
                                    " SUM8,L,K,J =            2          20          24"})},
     .check = sum_files(17)},
    {.name = "first guess lines",
     .args = {"n", "g"},
     .setup = flight(),
     .out = contains({" CALLING READWIND", " IJKMAX =      1600000",
                      " ZLOW,ZHIGH,HB2,DPB2 = ", " RETURNED FROM READWIND"}),
     .check = sum_files(17)},
};

EYEWALL_PROGRAM_TABLE(RingGridder13P3Program, run_ring_gridder13_p3, k13Cases);

// The eight programs by name, each with its reader and its sums.
TEST(RingGridder, EightBuildsByName) {
    // Each case pairs a program name with the reader build it must use and the sum set it must
    // write; reader builds are compared by their program strings, not by address.
    struct Case {
        const char* program;
        const ReaderBuild* reader;
        SumSet sums;
    };
    // Each of the four reader builds appears once with 24 sums and once with 13, and ring_build
    // must resolve every gridder name to the same reader that the gridder build carries.
    for (const Case& c : {Case{"ring_gridder24_p3", &kRingP3, SumSet::sums24},
                          Case{"ring_gridder24_p3_wide", &kRingP3Wide, SumSet::sums24},
                          Case{"ring_gridder24", &kRingPlain, SumSet::sums24},
                          Case{"ring_gridder24_wide", &kRingPlainWide, SumSet::sums24},
                          Case{"ring_gridder13_p3", &kRingP3, SumSet::sums13},
                          Case{"ring_gridder13_p3_wide", &kRingP3Wide, SumSet::sums13},
                          Case{"ring_gridder13", &kRingPlain, SumSet::sums13},
                          Case{"ring_gridder13_wide", &kRingPlainWide, SumSet::sums13}}) {
        const RingGridderBuild* b = ring_gridder_build(c.program);
        ASSERT_NE(b, nullptr) << c.program;
        EXPECT_STREQ(b->program, c.program);
        EXPECT_STREQ(b->reader.program, c.reader->program) << c.program;
        EXPECT_EQ(b->sums, c.sums) << c.program;
        ASSERT_NE(ring_build(c.program), nullptr) << c.program;
        EXPECT_STREQ(ring_build(c.program)->program, c.reader->program) << c.program;
    }
    // The name without a sum count is not a build and gives null.
    EXPECT_EQ(ring_gridder_build("ring_gridder"), nullptr);
}

// The window in seconds of day, the centre time across midnight and the fixed settings.
TEST(RingGridder, SettingsOfTheJob) {
    struct Case {
        TimeWindow window;
        ClockTime centre;
        float begin, end, centre_seconds;
    };
    // Seconds of day are hour × 3600 + minute × 60 + second, so 23:30 is 84600. When the window
    // crosses midnight its end gains 86400 (00:15 → 87300), and so does a centre after midnight
    // (00:05 → 86700) but not one before it (23:59 → 86340). An end written as 24:15 is already
    // 87300, and a centre before a window that stays within one day is left as it is (11:00 →
    // 39600).
    for (const Case& c : {
             // Across midnight: the end on the next day, a centre time after midnight too.
             Case{{{23, 30, 0}, {0, 15, 0}}, {0, 5, 0}, 84600.0f, 87300.0f, 86700.0f},
             Case{{{23, 30, 0}, {0, 15, 0}}, {23, 59, 0}, 84600.0f, 87300.0f, 86340.0f},
             // The end written as 24 h 15 min: the same.
             Case{{{23, 30, 0}, {24, 15, 0}}, {0, 5, 0}, 84600.0f, 87300.0f, 86700.0f},
             Case{{{12, 0, 0}, {12, 30, 0}}, {11, 0, 0}, 43200.0f, 45000.0f, 39600.0f},
             Case{{{12, 0, 0}, {12, 0, 0}}, {12, 0, 0}, 43200.0f, 43200.0f, 43200.0f},
         }) {
        RingJobFile j = ts::sample_ring_job(ts::short_sample_leg());
        j.time_window = c.window;
        j.center_time = c.centre;
        // The times are checked with the 24-sum set and the guess switch off; the fixed settings
        // below use the other two choices.
        const AbcdSettings s = ring_gridder_settings(j, SumSet::sums24, false);
        EXPECT_EQ(s.TSTART, c.begin);
        EXPECT_EQ(s.TEND, c.end);
        EXPECT_EQ(s.TCENTER, c.centre_seconds);
    }
    // With dtheta 10 the azimuthal radius is 30 and its e-folding 10, one azimuth step; the radial
    // and vertical values 4, 2, 1 and 0.5 are the ones the sample flight's echo prints.
    RingJobFile j = ts::sample_ring_job(ts::short_sample_leg());
    j.dtheta = 10.0;
    const AbcdSettings s = ring_gridder_settings(j, SumSet::sums13, true);
    const RingInfluence& in = s.influence;
    EXPECT_EQ(in.radial_radius, 4.0f);
    EXPECT_EQ(in.azimuthal_radius, 30.0f);
    EXPECT_EQ(in.vertical_radius, 1.0f);
    EXPECT_EQ(in.radial_efold, 2.0f);
    EXPECT_EQ(in.azimuthal_efold, 10.0f);
    EXPECT_EQ(in.vertical_efold, 0.5f);
    EXPECT_EQ(in.level_min, 1);
    EXPECT_EQ(in.level_max, j.KMAX);
    EXPECT_EQ(s.max_sin_elevation, 1.0f);
    EXPECT_EQ(s.grid.ROT, 0.0f);
    // use_guess follows the third argument, given as true here, and the listing file is set for
    // the 13-sum set.
    EXPECT_TRUE(s.use_guess);
    EXPECT_EQ(s.listing_file, kSumsListingFile);
    // The fall settings take HTBB and dbz_all_water from the job unchanged.
    EXPECT_EQ(s.fall.HTBB, j.HTBB);
    EXPECT_EQ(s.fall.dbz_rain, j.dbz_all_water);
}

// The grid limits, checked as soon as line 9 is read.
TEST(RingGridder, GridLimits) {
    struct Case {
        int i, j, k;
        bool fits;
    };
    // The cases put the limits at 1 to 100 radii, 5 to 200 azimuths, at most 50 levels and at most
    // 800000 points in all. Both 100 × 160 × 50 and 100 × 200 × 40 are exactly 800000 and fit,
    // while 100 × 161 × 50 is 805000 and fails.
    for (const Case& c : {Case{100, 160, 50, true}, Case{100, 161, 50, false},
                          Case{100, 200, 40, true}, Case{101, 5, 1, false},
                          Case{1, 5, 1, true}, Case{1, 4, 1, false}, Case{20, 201, 1, false},
                          Case{20, 24, 51, false}, Case{0, 24, 20, false}}) {
        RingJobFile j;
        j.IRMAX = c.i;
        j.ITMAX = c.j;
        j.KMAX = c.k;
        // The spacings are set to 1 so that only the counts decide; a zero spacing is an error of
        // its own.
        j.dr = j.dtheta = j.dz = 1.0;
        if (c.fits) {
            EXPECT_NO_THROW(check_job_grid(j)) << c.i << " " << c.j << " " << c.k;
        } else {
            EXPECT_THROW(check_job_grid(j), InputError) << c.i << " " << c.j << " " << c.k;
        }
    }
}

// The 13-sum build of a reader against the 24-sum build of the same reader on the same
// flight: words 1 to 13 and 14 to 17 of every point equal words 1 to 13 and 25 to 28, bit
// for bit, in both files.  An 8 km leg, so that every build sums velocities into both.
struct BuildPair {
    // The two program entry points of one reader build, run in turn on one flight; name becomes
    // the test's suffix.
    ts::RunFn run24;
    ts::RunFn run13;
    const char* name;
    // Whether the reader leaves velocities on this flight: the narrow build without the
    // P-3 edit cuts every ray at its first gap and keeps reflectivity only.
    bool velocities;
};

class RingGridderSumSets : public ::testing::TestWithParam<BuildPair> {};

TEST_P(RingGridderSumSets, ThirteenSumFilesAreWordsOfTheTwentyFourSumFiles) {
    ts::ScratchDir dir;
    ts::SampleFlightOptions o;
    o.leg_km = 8.0;
    ts::write_sample_flight(dir.path(), ts::plan_sample_flight(o));
    const ts::RunResult r24 = ts::run_program(GetParam().run24, {});
    ASSERT_EQ(r24.status, 0) << r24.err;
    // The 24-sum files are read into memory before the 13-sum run, which writes files of the same
    // names over them.
    const std::vector<std::uint8_t> aft24 = ts::read_bytes(kAftSumFile);
    const std::vector<std::uint8_t> fore24 = ts::read_bytes(kForeSumFile);
    const ts::RunResult r13 = ts::run_program(GetParam().run13, {});
    ASSERT_EQ(r13.status, 0) << r13.err;
    const RingJobFile j = read_ring_job_file();
    const auto imax = static_cast<std::size_t>(j.IRMAX);
    // Each row is one azimuth and level pair holding IRMAX points, so a file has ITMAX × KMAX
    // rows.
    const auto rows = static_cast<std::size_t>(j.ITMAX) * static_cast<std::size_t>(j.KMAX);
    for (const auto& [name, words24] :
         {std::pair{kAftSumFile, &aft24}, std::pair{kForeSumFile, &fore24}}) {
        const std::vector<std::uint8_t> words13 = ts::read_bytes(name);
        // A 24-sum point is 28 four-byte words (112 bytes) and a 13-sum point 17 words (68 bytes);
        // with 20 radii a row is 2248 or 1368 bytes, counting the 8 bytes beside the points.
        ASSERT_EQ(words24->size(), 20 + rows * (112 * imax + 8)) << name;
        ASSERT_EQ(words13.size(), 20 + rows * (68 * imax + 8)) << name;
        EXPECT_EQ(0, std::memcmp(words24->data(), words13.data(), 4)) << "the header: 12 bytes";
        std::size_t filled = 0, echo = 0, differing = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            // The points of a row start 4 bytes in; a and b then step one point at a time, each in
            // its own width.
            const std::uint8_t* a = words24->data() + 20 + row * (112 * imax + 8) + 4;
            const std::uint8_t* b = words13.data() + 20 + row * (68 * imax + 8) + 4;
            for (std::size_t i = 0; i < imax; ++i, a += 112, b += 68) {
                // A point counts as differing if its first 13 words (52 bytes) differ, or if words
                // 25 to 28 of the 24-sum point, from byte 96, differ from words 14 to 17 of the
                // 13-sum point, from byte 52; the comparison adds 1 or 0.
                differing += std::memcmp(a, b, 52) != 0 || std::memcmp(a + 96, b + 52, 16) != 0;
                float sum5 = 0, dbz = 0;
                // Word 5 (byte 16) and word 25 (byte 96) show that the flight left data: a
                // positive word 5 counts a point with velocities, and a word 25 above -1e9 counts
                // a point with reflectivity.
                std::memcpy(&sum5, a + 16, 4);
                std::memcpy(&dbz, a + 96, 4);
                filled += sum5 > 0.0f;
                echo += dbz > -1e9f;
            }
        }
        EXPECT_EQ(differing, 0u) << name;
        // At least 51 points with reflectivity are required in each file, so the equality does not
        // rest on two empty files.
        EXPECT_GT(echo, 50u) << name << ": points with reflectivity";
        // The plain narrow build is checked for reflectivity alone.
        if (GetParam().velocities) {
            EXPECT_GT(filled, 50u) << name << ": points with velocities";
        }
    }
}

// Each reader build is paired with its 13-sum counterpart; the name field gives readable test
// names such as p3_wide.
INSTANTIATE_TEST_SUITE_P(
    ReaderBuilds, RingGridderSumSets,
    ::testing::Values(BuildPair{run_ring_gridder24_p3, run_ring_gridder13_p3, "p3", true},
                      BuildPair{run_ring_gridder24_p3_wide, run_ring_gridder13_p3_wide, "p3_wide",
                                true},
                      BuildPair{run_ring_gridder24, run_ring_gridder13, "plain", false},
                      BuildPair{run_ring_gridder24_wide, run_ring_gridder13_wide, "plain_wide",
                                true}),
    [](const ::testing::TestParamInfo<BuildPair>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eyewall::first_pass::ring
