/*
 * Drives the two ring-solver builds through tables of program cases on a synthetic 10 x 24 x 19
 * vortex: run_ring_solver24 on 28-value sum files and run_ring_solver13 on 17-value ones. A setup
 * writes the job file and sum pair into the working directory, then often edits one job line or
 * one level of a sum file in place. Each case checks the exit status, the listing and error text,
 * and which output files exist or still hold an earlier run's bytes. In these cases status 2 is
 * input refused before writing and status 1 a stop during the run. A cross-build test reads the
 * solved coefficients back from indexnorm and solution, and smaller tests pin the wavenumber
 * argument and writeint's line order.
 */
#include "solvers/ring/ring_solver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/wind_file.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/ring/tests/ring_case.hpp"
#include "solvers/ring/unknowns.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::ring_solver {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

// Setup for cases that need a complete valid input: the unchanged job file and its 28-value sum
// pair.
void ring_case(const fs::path&) {
    testing::write_ring_case();
}

// The job file of the case with one change, and no sum file: a refusal of the job file
// comes before any sum file is opened.
template <class Change>
std::function<void(const fs::path&)> ring_job_with(Change change) {
    return [change](const fs::path&) {
        RingJobFile j = testing::ring_case_job();
        change(j);
        write_job_file(kFourierJobFileName, j);
    };
}

void nothing_written(const fs::path&, const RunResult&) {
    // These setups lay down none of the four outputs, so any of them existing afterwards was
    // written by the refused run.
    for (const char* f : {file_names::kDiverFile, file_names::kIndexNorm, file_names::kSolution,
                          "purgeme_ring.w"})
        EXPECT_FALSE(fs::exists(f)) << f;
}

// Sets word n (1 = SUM1) of every point of level k of a sum file to what value(n) gives,
// where it gives a value.
template <class Value>
void set_level_words(const std::string& file, std::int32_t k, Value value) {
    std::vector<std::uint8_t> b = read_bytes(file);
    // Each record of the file sits between two 4-byte lengths; skipping the header's leading
    // length reaches IMAX and JMAX.
    ByteReader head(b);
    head.skip(4);
    const std::int32_t IMAX = head.i32le(), JMAX = head.i32le();
    // Skips the header's third value and its trailing length, landing on the leading length of the
    // first row record at byte 20.
    head.skip(8);
    const std::int32_t row_bytes = head.i32le();
    // That length is the row's data size, from which words per point follow: 10 points of 28
    // floats give 1120 bytes, and 1120 / (4 x 10) = 28.
    const std::int32_t words = row_bytes / (4 * IMAX);
    for (std::int32_t j = 1; j <= JMAX; ++j) {
        // Row records run level by level, azimuth fastest, each row_bytes + 8 long; for k = 2, j =
        // 1 on a 10 x 24 grid of 28 words the row starts at 20 + 24 x 1128 = 27092.
        const std::size_t row = 20 + static_cast<std::size_t>((k - 1) * JMAX + (j - 1)) *
                                         static_cast<std::size_t>(row_bytes + 8);
        for (std::int32_t i = 1; i <= IMAX; ++i)
            for (std::int32_t n = 1; n <= words; ++n) {
                // A nullopt leaves the word as it is, so a caller rewrites only the words it
                // names.
                const std::optional<float> v = value(n, words);
                if (!v) continue;
                ByteWriter w;
                w.f32le(*v);
                // Word n of point i lies past the leading 4-byte length at 4 x (words x (i - 1) +
                // (n - 1)); each point's words are stored together.
                std::copy(w.data().begin(), w.data().end(),
                          b.begin() + static_cast<std::ptrdiff_t>(
                                          row + 4 +
                                          4 * static_cast<std::size_t>(words * (i - 1) + (n - 1))));
            }
    }
    // Only float bytes were overwritten, so the record lengths and file size stay as they were.
    write_bytes(file, b);
}

// Level k of a sum file without observations at any point: every sum and mean offset 0, the
// reflectivity kept.
void empty_level(const std::string& file, std::int32_t k) {
    set_level_words(file, k, [](std::int32_t n, std::int32_t words) -> std::optional<float> {
        // For 28 words this is word 25, right after SUM24.
        if (n == words - 3) return std::nullopt;  // SUMDBZ
        return 0.0f;
    });
}

// The case for the build of the words with levels of its sum files emptied.
std::function<void(const fs::path&)> case_without(
    std::vector<std::pair<const char*, int>> levels,
    std::int32_t words = analysis_files::kRingSumValues) {
    return [levels, words](const fs::path&) {
        testing::write_ring_case(testing::ring_case_job(), words);
        // Each pair empties one level of one beam's file; naming a level under both files empties
        // it in both.
        for (const auto& [file, k] : levels) empty_level(file, k);
    };
}

// The case for the build of the words beside a "jobfile_radar_rt" of the case's grid with
// one change.
template <class Change>
std::function<void(const fs::path&)> case_beside_first_pass_job(
    Change change, std::int32_t words = analysis_files::kRingSumValues) {
    return [change, words](const fs::path&) {
        // The Fourier job and sums stay the case's own, and only jobfile_radar_rt gets the change,
        // so the two grids disagree in exactly one field.
        testing::write_ring_case(testing::ring_case_job(), words);
        RingJobFile j = testing::ring_case_job();
        change(j);
        write_job_file(kRingJobFileName, j);
    };
}

// The files of an earlier run, which a run that stops must leave as they are.
const std::vector<InputFile> kEarlierRun = {{file_names::kDiverFile, "earlier diverfile"},
                                            {file_names::kIndexNorm, "earlier indexnorm"},
                                            {file_names::kSolution, "earlier solution"},
                                            {"purgeme_ring.w", "earlier template"}};
std::vector<OutputCheck> earlier_run_kept() {
    std::vector<OutputCheck> c;
    // One check per earlier file that it still holds exactly the text it had before the run.
    for (const InputFile& f : kEarlierRun) c.push_back(bytes(f.path, f.content));
    return c;
}

// The case with line 22 naming another file; then more of the setup.
std::function<void(const fs::path&)> case_writing_to(
    std::string name, std::int32_t words = analysis_files::kRingSumValues,
    std::function<void()> then = {}) {
    return [name, words, then](const fs::path&) {
        testing::write_ring_case(testing::ring_case_job(), words);
        replace_line(kFourierJobFileName, 22, name);
        if (then) then();
    };
}

// The files of a successful run of the 10 x 24 x 19 case at NUMWAVE 1.
void check_outputs(const fs::path&, const RunResult& r) {
    // Sizes fixed by the 10 x 24 x 19 grid at NUMWAVE 1; a change in the record layout or in the
    // count of unknowns moves them.
    EXPECT_EQ(fs::file_size(file_names::kIndexNorm), 30784020u);
    EXPECT_EQ(fs::file_size(file_names::kSolution), 27980u);
    EXPECT_EQ(fs::file_size(file_names::kDiverFile), 49512u);
    EXPECT_EQ(fs::file_size("purgeme_ring.w"), 85992u);
    // The window 23:50:00 to 00:10:00 crosses midnight: STIME is 23 x 3600 + 50 x 60 = 85800 s,
    // ETIME 600 s, and TEND 600 + 86400 = 87000 keeps the end after the start.
    EXPECT_NE(r.out.find(fortran::list_line("STIME,ETIME,TSTART,TEND = ", 85800.0f, 600.0f,
                                            85800.0f, 87000.0f)),
              std::string::npos);
    // "diverfile": words 1 and 2 (no wind) -32000 at every point, the reflectivity word 200.
    {
        RecordReader unit(file_names::kDiverFile);
        std::vector<std::uint8_t> rec;
        // The header comes first; each later record is one azimuth row of one level.
        ASSERT_TRUE(unit.next(rec));  // the header
        std::int32_t rows = 0;
        while (unit.next(rec)) {
            ++rows;
            // 10 points of five 2-byte words make 100 bytes.
            ASSERT_EQ(rec.size(), 10u * 10u);
            ByteReader r(rec);
            for (int i = 0; i < 10; ++i) {
                std::array<std::int16_t, 5> w{};
                for (std::int16_t& v : w) v = r.i16le();
                EXPECT_EQ(w[0], -32000);
                EXPECT_EQ(w[1], -32000);
                // Exactly one of words 3 to 5 holds 200; which one is left open.
                EXPECT_EQ(std::count(w.begin() + 2, w.end(), std::int16_t{200}), 1);
            }
        }
        // One row per azimuth per level: 24 x 19 = 456.
        EXPECT_EQ(rows, 24 * 19);
    }
    std::ostringstream quiet;
    for (const char* name : {file_names::kDiverFile, "purgeme_ring.w"}) {
        RecordReader unit(name);
        const analysis_files::WindHeader h = analysis_files::readheader(unit);
        EXPECT_EQ(h.STIME, 85800.0f) << name;
        EXPECT_EQ(h.ETIME_, 600.0f) << name;
        // The job's dr, dtheta and dz: 2, 15 and 0.5.
        EXPECT_EQ(h.SX, 2.0f);
        EXPECT_EQ(h.SY, 15.0f);
        EXPECT_EQ(h.SZ, 0.5f);
        EXPECT_EQ(h.ROT, 0.0f);
        // Only purgeme_ring.w carries the RUV keyword; the diverfile has the same header values
        // otherwise.
        const bool ruv = h.KEYWORD == "RUV ";
        EXPECT_EQ(ruv, std::string(name) == "purgeme_ring.w");
        const storm_files::WindComponentsDbz w =
            storm_files::ldplnwd(unit, 91, {10, 24, 19}, ruv ? 1 : 0, 1.0f, 0.5f, quiet);
        // 20 is the SUMDBZ the forward model writes at every point, carried through to both files.
        EXPECT_EQ(w.dBZ[0], 20.0f) << name;
        if (ruv) {
            // The RUV file holds -1e10 as u at point 0 and as v at point 100.
            EXPECT_EQ(w.u[0], -1e10f);
            EXPECT_EQ(w.v[100], -1e10f);
        }
    }
}

// Each case gives arguments, a setup that writes the inputs, the expected status, stdout and
// stderr matchers, and either a check function or a list of expected output files.
const ProgramCase kRingSolver24Cases[] = {
    {.name = "NUMWAVE 1 on the synthetic case",
     .args = {"1"},
     .setup = ring_case,
     .status = 0,
     .out = contains({"NUMWAVE =            1", "SSORCG  HAS CONVERGED IN"}),
     .check = check_outputs},
    {.name = "no argument is wavenumber 0",
     .setup = ring_case,
     .status = 0,
     .out = contains({"NUMWAVE =            0"})},
    {.name = "wavenumber 7 refused",
     .args = {"7"},
     .setup = ring_case,
     .status = 2,
     .err = contains({"ring_solver24: the highest wavenumber must be one digit 0 to 6, not \"7\""}),
     .check = nothing_written},
    {.name = "text refused",
     .args = {"x"},
     .setup = ring_case,
     .status = 2,
     .err = contains({"not \"x\""}),
     .check = nothing_written},
    {.name = "too many points",
     .setup = ring_job_with([](RingJobFile& j) {
         j.IRMAX = 200;
         j.ITMAX = 360;
         j.KMAX = 10;
     }),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = contains({"jobfile_radar_fourier, line 9"}),
     .check = nothing_written},
    {.name = "more than 360 azimuths",
     .setup = ring_job_with([](RingJobFile& j) {
         // 5 x 361 x 5 is few points, yet ITMAX 361 alone is refused.
         j.IRMAX = 5;
         j.ITMAX = 361;
         j.KMAX = 5;
     }),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = contains({"jobfile_radar_fourier, line 9", "ITMAX at most 360"}),
     .check = nothing_written},
    {.name = "fewer than five azimuths",
     .setup = ring_job_with([](RingJobFile& j) { j.ITMAX = 4; }),
     .status = 2,
     .err = contains({"jobfile_radar_fourier, line 9"}),
     .check = nothing_written},
    {.name = "a spacing not above zero",
     .setup = ring_job_with([](RingJobFile& j) { j.dz = 0.0; }),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = contains({"jobfile_radar_fourier, line 7"}),
     .check = nothing_written},
    {.name = "azimuths that are not a whole circle",
     .setup = ring_job_with([](RingJobFile& j) { j.dtheta = 10.0; }),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = contains({"jobfile_radar_fourier, line 7: 24 azimuths (line 9) of 10.00 degrees "
                      "cover 240.00 degrees, not the whole circle of 360"}),
     .check = nothing_written},
    {.name = "6 is thirteen terms",
     .args = {"6"},
     .setup = [](const fs::path&) {
         // ITMAX 8 of 45 degrees still covers the whole circle, and the continuity factor is 0; on
         // 5 x 5 rings the 13 terms give 3 x 13 x 25 + 2 x 5 = 985 slots, the ipos the listing
         // prints.
         RingJobFile j = testing::ring_case_job();
         j.IRMAX = 5;
         j.ITMAX = 8;
         j.dtheta = 45.0;
         j.KMAX = 5;
         j.FACTZ = 0.0f;
         testing::write_ring_case(j);
     },
     .status = 0,
     // 3 x 13 slots on each of 25 rings, and two level slots on each of 5 levels.
     .out = contains({"NUMWAVE =            6", fortran::list_line("NM,NSY = ", 6, 8),
                      fortran::list_line("ipos,nz = ", 3 * 13 * 25 + 10, 0)})},
    {.name = "fewer than five levels",
     .setup = ring_job_with([](RingJobFile& j) { j.KMAX = 4; }),
     .status = 2,
     .err = contains({"jobfile_radar_fourier, line 9"}),
     .check = nothing_written},
    {.name = "more slots than the build holds",
     .args = {"6"},
     .setup = ring_job_with([](RingJobFile& j) {
         // 200 x 320 = 64,000 rings of 3 x 13 slots is 2,496,000, plus 2 level slots on each of
         // 320 levels: 2,496,640.
         j.IRMAX = 200;  // 320,000 points, 2,496,640 slots at NUMWAVE 6
         j.ITMAX = 5;
         j.KMAX = 320;
     }),
     .status = 2,
     .err = contains({"jobfile_radar_fourier, line 9", "coefficient slots"}),
     .check = nothing_written},
    {.name = "zero minimum radius with continuity",
     .setup = ring_job_with([](RingJobFile& j) { j.rmin = 0.0f; }),
     .status = 2,
     .err = contains({"jobfile_radar_fourier, lines 8 and 19"}),
     .check = nothing_written},
    {.name = "missing fore sum file",
     .setup = [](const fs::path&) {
         // A missing sum file is refused with status 2 before any output exists, while wrong-grid
         // sums below are only found once reading starts, with status 1.
         testing::write_ring_case();
         fs::remove(file_names::kRingForeSumFile);
     },
     .status = 2,
     .err = contains({file_names::kRingForeSumFile}),
     .check = nothing_written},
    {.name = "missing line 22",
     .setup = [](const fs::path&) {
         testing::write_ring_case();
         replace_line(kFourierJobFileName, 22, "");
     },
     .status = 2,
     .err = contains({"jobfile_radar_fourier, line 22"}),
     .check = nothing_written},
    // Line 22 naming one of the run's own files, compared as files.
    {.name = "line 22 naming a sum file by another path",
     .setup = case_writing_to("./SUMFILE_aft_rt_auto_first"),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = lines({"ring_solver24: jobfile_radar_fourier, line 22: the output wind file "
                   "\"./SUMFILE_aft_rt_auto_first\" is the run's input "
                   "\"SUMFILE_aft_rt_auto_first\"; name another file"}),
     .check = nothing_written},
    {.name = "line 22 naming a link to an earlier solution",
     .files = kEarlierRun,
     .setup = case_writing_to("analysis.w", analysis_files::kRingSumValues,
                              [] { fs::create_hard_link(file_names::kSolution, "analysis.w"); }),
     .status = 2,
     .err = lines({"ring_solver24: jobfile_radar_fourier, line 22: the output wind file "
                   "\"analysis.w\" is \"solution\", which the run writes itself; name another "
                   "file"}),
     .outputs = earlier_run_kept()},
    {.name = "line 22 naming the run's journal",
     .files = kEarlierRun,
     .setup = case_writing_to("ring_solver24.commit"),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = lines({"ring_solver24: jobfile_radar_fourier, line 22: the output wind file "
                   "\"ring_solver24.commit\" is \"ring_solver24.commit\", which the run writes "
                   "itself; name another file"}),
     .outputs = earlier_run_kept()},
    {.name = "line 22 naming the job file",
     .setup = case_writing_to("jobfile_radar_fourier"),
     .status = 2,
     .err = contains({"line 22: the output wind file \"jobfile_radar_fourier\" is the run's "
                      "input \"jobfile_radar_fourier\""}),
     .check = nothing_written},
    // A refusal once the run's files are under way (the sums are read after the set of
    // outputs is opened) leaves the earlier run's set.
    {.name = "sum files of another grid",
     .files = kEarlierRun,
     .setup =
         [](const fs::path&) {
             // The sums are made on IRMAX 10, but the job says 9; the mismatch is found on
             // reading, and the earlier set still survives.
             testing::write_ring_case();
             RingJobFile j = testing::ring_case_job();
             j.IRMAX = 9;
             write_job_file(kFourierJobFileName, j);
         },
     .status = 1,
     .out = contains({" SUMFILE ERROR\n"}) + lacks({"SSORCG"}),
     .outputs = earlier_run_kept()},
    // A directory where one of the run's files goes is found before anything is written
    // (the set could not be put in place whole).
    {.name = "a directory in place of indexnorm",
     .files = {{file_names::kDiverFile, "earlier diverfile"},
               {file_names::kSolution, "earlier solution"},
               {"purgeme_ring.w", "earlier template"}},
     .setup =
         [](const fs::path&) {
             // indexnorm is not among the earlier files because a directory takes its place; the
             // three that exist must keep their bytes.
             testing::write_ring_case();
             fs::create_directory(file_names::kIndexNorm);
         },
     .status = 2,
     .out = lacks({"SSORCG"}),
     .err = lines({"ring_solver24: indexnorm: is a directory, not a file the run can replace; "
                   "nothing was written"}),
     .outputs = {bytes(file_names::kDiverFile, "earlier diverfile"),
                 bytes(file_names::kSolution, "earlier solution"),
                 bytes("purgeme_ring.w", "earlier template")}},
    // The sum files carry only the counts of the grid the first pass was given.
    {.name = "a first-pass job file of another radial spacing",
     .files = kEarlierRun,
     .setup = case_beside_first_pass_job([](RingJobFile& j) { j.dr = 2.5; }),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = lines({"ring_solver24: jobfile_radar_fourier, line 7: 2.00 15.00 0.50 is not the "
                   "grid of jobfile_radar_rt, line 7: 2.50 15.00 0.50; the sum files of the ring "
                   "first pass are made on the grid of jobfile_radar_rt: give both files one "
                   "grid"}),
     .outputs = earlier_run_kept()},
    // The radial-velocity fit takes the levels up to KTMAX, the top of the tallest column of
    // two-beam data unbroken from level 1.
    {.name = "a level without data in one beam leaves the levels above it out",
     .args = {"1"},
     .setup = case_without({{file_names::kRingForeSumFile, 10}}),
     .status = 0,
     .out = contains({fortran::list_line("KTMAX = ", 9),
                      fortran::list_line("LEVELS ABOVE KTMAX LEFT OUT OF THE FIT: KTMAX, TOP "
                                         "LEVEL WITH BOTH BEAMS = ",
                                         9, 19)}),
     .err = lines({"ring_solver24: warning: the radial velocities above level 9 are left out of "
                   "the fit (KTMAX 9, the top of the tallest column with data from both beams "
                   "unbroken from level 1), though level 19 has data from both beams"})},
    // Without a column of two-beam data at level 1 the fit has nothing to start from: the
    // run stops before the assembly, whatever the levels above hold.
    {.name = "no column with data from both beams at level 1",
     .args = {"1"},
     .files = kEarlierRun,
     .setup = case_without({{file_names::kRingForeSumFile, 1}}),
     .status = 1,
     .out = contains({" NO COLUMN HAS DATA FROM BOTH BEAMS AT LEVEL 1, WHERE THE FIT'S COLUMNS "
                      "START; NOTHING TO SOLVE\n"}) +
            lacks({"NM,NSY = ", "SSORCG"}),
     .err = empty(),
     .outputs = earlier_run_kept()},
    {.name = "no data from either beam at level 1",
     .args = {"1"},
     .files = kEarlierRun,
     .setup = case_without({{file_names::kRingAftSumFile, 1}, {file_names::kRingForeSumFile, 1}}),
     .status = 1,
     .out = contains({" NO COLUMN HAS DATA FROM BOTH BEAMS AT LEVEL 1, WHERE THE FIT'S COLUMNS "
                      "START; NOTHING TO SOLVE\n"}) +
            lacks({"SSORCG"}),
     .err = empty(),
     .outputs = earlier_run_kept()},
    // Sums that the data mask counts (above 0) but the fit's screen does not (their a.a +
    // b.b + c.c not above 0.1) at every point of both files.
    {.name = "no point passes the radial-velocity screen",
     .args = {"1"},
     .files = kEarlierRun,
     .setup =
         [](const fs::path&) {
             // 0.03 in each of words 3, 5 and 8 (b.b, a.a and c.c in fill_sums' order) totals
             // 0.09; every other word keeps its value.
             testing::write_ring_case();
             for (const char* f : {file_names::kRingAftSumFile, file_names::kRingForeSumFile})
                 for (std::int32_t k = 1; k <= 19; ++k)
                     set_level_words(f, k, [](std::int32_t n, std::int32_t) {
                         return n == 3 || n == 5 || n == 8 ? std::optional<float>(0.03f)
                                                           : std::nullopt;
                     });
         },
     .status = 1,
     .out = contains({" NO POINT AT OR BELOW KTMAX = 19 PASSES THE RADIAL-VELOCITY SCREEN; "
                      "NOTHING TO SOLVE\n"}) +
            lacks({"SSORCG"}),
     .err = empty(),
     .outputs = earlier_run_kept()},
};
// Hands the table above to the program-case harness with run_ring_solver24 as the program under
// test.
EYEWALL_PROGRAM_TABLE(RingSolver24Program, run_ring_solver24, kRingSolver24Cases);

void ring_case13(const fs::path&) {
    // The 13 build reads 17-value sum pairs, so the case is written with kSumValues words.
    testing::write_ring_case(testing::ring_case_job(), analysis_files::kSumValues);
}

// The files of ring_solver13 on the 10 x 24 x 19 case at NUMWAVE 1: every ring slot is an
// unknown (1,710), no level slots.
void check_outputs13(const fs::path&, const RunResult&) {
    EXPECT_EQ(fs::file_size(file_names::kIndexNorm), 32800020u);
    // One record: its 4-byte length, N, then D and U at 8 bytes each for 1,710 unknowns, and the
    // closing length. 1,710 is 10 x 19 = 190 rings x 3 x 3 slots.
    EXPECT_EQ(fs::file_size(file_names::kSolution), 4u + 4u + 16u * 1710u + 4u);
    EXPECT_EQ(fs::file_size(file_names::kDiverFile), 49512u);
    EXPECT_EQ(fs::file_size("purgeme_ring.w"), 85992u);
    const std::vector<std::string> listing = lines_of(read_text("DIAGONALSETTINGS"));
    ASSERT_FALSE(listing.empty());
    // The listing opens with the FACTZZ line, here the job's 1. It has 1 + 10 x 24 x 19 x (1 + 55
    // x 3) = 1 + 4560 x 166 = 756,961 lines in all.
    EXPECT_EQ(listing[0], fortran::list_line("FACTZZ = ", 1.0f));
    // One continuity equation per point, 1 + 55 NT lines each.
    EXPECT_EQ(listing.size(), 1u + 10u * 24u * 19u * (1u + 55u * 3u));
}

// NTOTAL counts unknowns: 190 rings x 9 slots = 1,710 at NUMWAVE 1, and 190 x 3 = 570 at NUMWAVE
// 0.
const ProgramCase kRingSolver13Cases[] = {
    {.name = "NUMWAVE 1 on the synthetic case",
     .args = {"1"},
     .setup = ring_case13,
     .status = 0,
     .out = contains({"NUMWAVE =            1", fortran::list_line("NTOTAL = ", 1710),
                      "SSORCG  HAS CONVERGED IN"}),
     .check = check_outputs13},
    {.name = "no argument is wavenumber 0",
     .setup = ring_case13,
     .status = 0,
     .out = contains({"NUMWAVE =            0", fortran::list_line("NTOTAL = ", 570)})},
    {.name = "wavenumber 8 refused",
     .args = {"8"},
     .setup = ring_case13,
     .status = 2,
     .err = contains({"ring_solver13: the highest wavenumber must be one digit 0 to 6, not \"8\""}),
     .check = nothing_written},
    {.name = "more slots than the build holds",
     .args = {"6"},
     .setup = ring_job_with([](RingJobFile& j) {
         // 200 x 340 = 68,000 rings x 39 = 2,652,000, with no level slots in this build.
         j.IRMAX = 200;  // 2,652,000 slots at NUMWAVE 6
         j.ITMAX = 5;
         j.KMAX = 340;
     }),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = contains({"jobfile_radar_fourier, line 9", "coefficient slots"}),
     .check = nothing_written},
    {.name = "a 28-value pair is not read as a 17-value pair",
     .args = {"1"},
     .setup = ring_case,
     .status = 2,
     .err = contains({file_names::kRingAftSumFile}),
     .check = nothing_written},
    {.name = "missing aft sum file",
     .setup = [](const fs::path&) {
         // Written with 17 words so that the refusal comes from the missing aft file rather than
         // from a word-count mismatch.
         testing::write_ring_case(testing::ring_case_job(), analysis_files::kSumValues);
         fs::remove(file_names::kRingAftSumFile);
     },
     .status = 2,
     .err = contains({file_names::kRingAftSumFile}),
     .check = nothing_written},
    {.name = "line 22 naming the listing",
     .setup = case_writing_to("DIAGONALSETTINGS", analysis_files::kSumValues),
     .status = 2,
     .err = lines({"ring_solver13: jobfile_radar_fourier, line 22: the output wind file "
                   "\"DIAGONALSETTINGS\" is \"DIAGONALSETTINGS\", which the run writes "
                   "itself; name another file"}),
     .check = nothing_written},
    {.name = "line 22 naming the run's journal",
     .setup = case_writing_to("./ring_solver13.commit", analysis_files::kSumValues),
     .status = 2,
     .err = lines({"ring_solver13: jobfile_radar_fourier, line 22: the output wind file "
                   "\"./ring_solver13.commit\" is \"ring_solver13.commit\", which the run "
                   "writes itself; name another file"}),
     .check = nothing_written},
    {.name = "a first-pass job file of another level-1 height",
     .files = kEarlierRun,
     .setup = case_beside_first_pass_job([](RingJobFile& j) { j.z0 = 1.5f; },
                                         analysis_files::kSumValues),
     .status = 2,
     .out = lacks({"kmax2 = "}),
     .err = lines({"ring_solver13: jobfile_radar_fourier, line 8: 10.00 0.00 1.00 is not the "
                   "grid of jobfile_radar_rt, line 8: 10.00 0.00 1.50; the sum files of the ring "
                   "first pass are made on the grid of jobfile_radar_rt: give both files one "
                   "grid"}),
     .outputs = earlier_run_kept()},
    // Its screening has no KTMAX of unbroken columns: levels without data in one or both
    // beams cost it only their own rings.
    {.name = "levels without data in one or both beams",
     .args = {"1"},
     .setup = case_without({{file_names::kRingAftSumFile, 1},
                            {file_names::kRingForeSumFile, 1},
                            {file_names::kRingForeSumFile, 10}},
                           analysis_files::kSumValues),
     .status = 0,
     .out = contains({"SSORCG  HAS CONVERGED IN"}),
     .err = empty()},
};
EYEWALL_PROGRAM_TABLE(RingSolver13Program, run_ring_solver13, kRingSolver13Cases);

// The coefficients of slots read back from what a run leaves: "indexnorm" (slot -> unknown,
// norm) and the checkpoint "solution" (N, D, the scaled iterate U; x = U / D).
std::vector<double> coefficients_on_disc(const std::vector<std::int32_t>& slots) {
    // index2 maps a slot to its 1-based unknown, and norm gives that unknown's scale; both come
    // from the indexnorm the run wrote.
    const storm_files::FourierIndexRecord index = storm_files::FourierIndexRecord::read(file_names::kIndexNorm);
    const std::vector<std::uint8_t> bytes = read_bytes(file_names::kSolution);
    // The solution file is one framed record; dropping its first and last 4 bytes leaves N, D[N]
    // and U[N].
    ByteReader r(std::span<const std::uint8_t>(bytes).subspan(4, bytes.size() - 8));
    const std::int32_t N = r.i32le();
    std::vector<double> D(static_cast<std::size_t>(N)), U(static_cast<std::size_t>(N));
    for (double& v : D) v = r.f64le();
    for (double& v : U) v = r.f64le();
    std::vector<double> c;
    for (const std::int32_t s : slots) {
        const std::int32_t p = index.index2(static_cast<std::size_t>(s));
        // A slot with no unknown (0), or one past N, fails the test but still pushes 0, so the
        // result stays aligned with slots.
        if (p <= 0 || p > N) {
            ADD_FAILURE() << "slot " << s << " has unknown " << p;
            c.push_back(0.0);
            continue;
        }
        const auto q = static_cast<std::size_t>(p - 1);
        // U / D is the unknown's value, and times its norm it is the slot's coefficient compared
        // with 30 below.
        c.push_back(index.norm(static_cast<std::size_t>(p)) * U[q] / D[q]);
    }
    return c;
}

// One analytic vortex (rho v_0 = 30 everywhere, u = w = 0, no level wind) as a 28-value and
// as a 17-value pair: both builds recover its wavenumber-0 tangential wind at every ring.
TEST(RingSolverCrossBuild, BothBuildsRecoverTheMeanTangentialWind) {
    struct Build {
        int (*run)(std::span<const std::string>, Io&);
        std::int32_t words;
    };
    for (const Build b : {Build{run_ring_solver24, analysis_files::kRingSumValues},
                          Build{run_ring_solver13, analysis_files::kSumValues}}) {
        // Each build gets its own directory, so its inputs and outputs never meet the other's.
        ScratchDir dir;
        RingJobFile j = testing::ring_case_job();
        // Continuity factor 0 for both builds; the field is rho v = 30 with no u, w or level wind.
        j.FACTZ = 0.0f;
        write_job_file(kFourierJobFileName, j);
        const storm_files::StormGrid g = storm_files::grid_of_job(j);
        auto field = [](double, double, std::int32_t) { return testing::RingWind{0.0, 30.0, 0.0}; };
        auto level = [](std::int32_t) { return testing::LevelWind{}; };
        if (b.words == analysis_files::kRingSumValues)
            testing::write_ring_pair(g, field, level, false, file_names::kRingAftSumFile,
                                     file_names::kRingForeSumFile);
        else
            testing::write_ring_pair17(g, field, level, false, file_names::kRingAftSumFile,
                                       file_names::kRingForeSumFile);
        CapturedIo cap;
        // Argument 2 solves up to wavenumber 2, though the field has only wavenumber 0.
        ASSERT_EQ(b.run(std::vector<std::string>{"2"}, cap.io), 0) << cap.err.str();
        SCOPED_TRACE(b.words);
        // The layout must follow the build that ran, since ring_solver13 has no level slots.
        const SlotLayout L(g.IRMAX, g.KMAX, 2, b.words == analysis_files::kSumValues ? kRingSolver13 : kRingSolver24);
        std::vector<std::int32_t> slots;
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) slots.push_back(L.slot(i, k, Component::v, 1));
        const std::vector<double> v0 = coefficients_on_disc(slots);
        for (std::size_t q = 0; q < v0.size(); ++q)
            EXPECT_NEAR(v0[q], 30.0, 30.0 * 1e-3) << "ring " << q;
    }
}

TEST(RingSolverArgument, DigitsZeroToSixAndBlanks) {
    const std::vector<std::pair<std::vector<std::string>, std::int32_t>> ok = {
        {{}, 0}, {{" "}, 0}, {{"0"}, 0}, {{"6"}, 6}, {{" 3"}, 3}};
    for (const auto& [args, want] : ok) EXPECT_EQ(numwave_argument(args, kRingSolver24), want);
    // 7 and 9 exceed 6, 12 is two digits, and -1 has a sign; each is an InputError rather than a
    // fatal stop.
    for (const char* bad : {"7", "9", "x", "12", "-1"})
        EXPECT_THROW(numwave_argument(std::vector<std::string>{bad}, kRingSolver24), InputError)
            << bad;
}

TEST(RingSolverWriteint, OneLinePerPointRadiusFastest) {
    storm_files::StormGrid g;
    g.IRMAX = 2;
    g.ITMAX = 1;
    g.KMAX = 2;
    std::ostringstream out;
    // On a 2 x 1 x 2 grid the values 1 to 4 come out in order, with radius varying fastest, then
    // level.
    writeint(std::vector<std::int32_t>{1, 2, 3, 4}, g, out);
    EXPECT_EQ(lines_of(out.str()),
              (std::vector<std::string>{fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 1, 1, 1, 1),
                                        fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 2, 1, 1, 2),
                                        fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 1, 1, 2, 3),
                                        fortran::list_line("WRITEINT I,J,K,INDEX4 = ", 2, 1, 2, 4)}));
}

}  // namespace
}  // namespace eyewall::ring_solver
