// coef_expander: the generator's known expansion comes back out of "first_guess_fourier.w"
// (read independently), with the masks, the missing mean flow and the argument table.
#include "converters/coef_expander.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/converter_files.hpp"
#include "converters/solution_file.hpp"
#include "converters/tests/converter_fixtures.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"
#include "solvers/itpack/checkpoint.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters {
namespace {

using namespace eyewall::test_support;
using testing::expected_polar;
using testing::read_plain_wind_file;
using testing::small_ring_job;

// The tolerance is relative, with a floor of 1. For want = 0.001 it is 1e-5; for want = 200 it is
// 2e-3.
void expect_close(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-5 * std::max(1.0, std::fabs(want))) << what;
}

// The generator's files for the small ring grid in the current directory.
void small_fixture(const FourierFixtureOptions& o = {}) {
    // Writes the generator's diverfile, indexnorm and solution for the small ring grid (4 radii,
    // 24 azimuths, 5 levels).
    write_fourier_solution(".", small_ring_job(), FourierTruth{}, o);
}

TEST(CoefExpander, TheKnownExpansionComesBack) {
    ScratchDir dir;
    FourierFixtureOptions o;
    o.NUMWAVE = 1;
    // Only three levels get mean-flow slots.
    o.mean_flow_levels = 3;  // levels 4 and 5 without a mean flow
    o.masked_points = {5};   // (i 2, j 2, k 1)
    // A ring's first slot is ((k - 1) IMAX + (i - 1)) 9 + 1, since NUMWAVE 1 gives 9 slots per
    // ring. For k 2, i 3 that is (4 + 2) 9 + 1 = 55.
    o.slots_without_variable = {((2 - 1) * 4 + (3 - 1)) * 9 + 1};  // wavenumber-0 u, k 2, i 3
    small_fixture(o);
    // The single argument "1" sets NUMWAVE.
    const RunResult r = run_program(run_coef_expander, {"1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" Disk file has been stored."), std::string::npos);
    EXPECT_NE(r.out.find(" filter across jmax y(1)/n(0)?"), std::string::npos);

    const auto in = read_plain_wind_file("diverfile");
    const auto f = read_plain_wind_file(file_names::kPolarFirstGuess);
    EXPECT_EQ(f.keyword, "RUV ");
    // Every header word after the first four must match the template's header.
    EXPECT_TRUE(std::equal(in.header.begin() + 4, in.header.end(), f.header.begin() + 4));
    // 264 header bytes, then for each of the 5 levels and 24 azimuths a record of 18 four-byte
    // values plus 8 bytes.
    EXPECT_EQ(std::filesystem::file_size(file_names::kPolarFirstGuess),
              264u + 5 * 24 * (18 * 4 + 8));

    const FourierTruth truth;
    const RingJobFile job = small_ring_job();
    for (int k = 1; k <= 5; ++k) {
        const float rho = analysis_files::level_density(0.5f, 0.5f, k);
        for (int j = 1; j <= 24; ++j)
            for (int i = 1; i <= 4; ++i) {
                const std::size_t p = f.index(i, j, k);
                const std::string at =
                    std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
                // The masked point (index 5) and every azimuth of the ring (k 2, i 3), whose
                // wavenumber-0 radial slot has no variable, come out as -1e10 in all three winds.
                if (p == 5 || (k == 2 && i == 3)) {
                    EXPECT_EQ(f.u[p], -1e10f) << at;
                    EXPECT_EQ(f.v[p], -1e10f) << at;
                    EXPECT_EQ(f.w[p], -1e10f) << at;
                    continue;
                }
                // The last argument tells whether the level has a mean flow; here only levels 1 to
                // 3 do.
                const auto e = expected_polar(truth, job, 3, i, j, k, k <= 3);
                expect_close(f.u[p], e.u, "u " + at);
                expect_close(f.v[p], e.v, "v " + at);
                expect_close(f.w[p], e.w, "w " + at);
                // The template's reflectivity, not divided by the density.
                EXPECT_EQ(f.dbz[p], in.words[p][3]) << at;
            }
        // Four radii give no radial stencil: the template's divergence everywhere, divided
        // by the density where u is present.
        for (int j = 1; j <= 24; ++j) {
            // Only the first radius is checked, at every azimuth.
            const std::size_t p = f.index(1, j, k);
            EXPECT_FLOAT_EQ(f.div[p], static_cast<float>(in.words[p][4]) / 100000.0f / rho);
        }
    }
    // The test expects the printed mean volume divergence to be NaN, right-justified in its field.
    EXPECT_NE(r.out.find(" MEAN VOLUME DIVERGENCE IS               NaN"), std::string::npos);
}

// A mean-flow slot that the solver gave no variable holds -1e10: its level then has no
// mean flow at all (not a wind of 1e10 m/s), even with the northward slot present; the
// other levels keep theirs.
TEST(CoefExpander, AMeanFlowSlotWithoutAVariableGivesNoMeanFlow) {
    ScratchDir dir;
    FourierFixtureOptions o;
    o.NUMWAVE = 1;
    // NC = 180 Fourier slots. The mean-flow slots follow them, two per level.
    const std::int32_t NC = 3 * 3 * 4 * 5;  // 3 NT IMAX KMAX
    // Level k's eastward mean flow sits at slot NC + 2k - 1, so level 2's is slot 183.
    o.slots_without_variable = {NC + 2 * 2 - 1};  // level 2's eastward mean flow
    small_fixture(o);
    const RunResult r = run_program(run_coef_expander, {"1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto f = read_plain_wind_file(file_names::kPolarFirstGuess);
    const FourierTruth truth;
    const RingJobFile job = small_ring_job();
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 24; ++j)
            for (int i = 1; i <= 4; ++i) {
                const std::size_t p = f.index(i, j, k);
                // Only level 2 should lose its mean flow; levels 1 and 3 keep theirs.
                const auto e = expected_polar(truth, job, 3, i, j, k, k != 2);
                const std::string at =
                    std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
                expect_close(f.u[p], e.u, "u " + at);
                expect_close(f.v[p], e.v, "v " + at);
            }
}

TEST(CoefExpander, TempcoefHoldsTheFourierSlots) {
    // Covers the case with no waves (nt 1) and the case with nine terms (nt 9).
    for (int numwave : {0, 4}) {
        ScratchDir dir;
        FourierFixtureOptions o;
        o.NUMWAVE = numwave;
        small_fixture(o);
        const RunResult r = run_program(run_coef_expander, {std::to_string(numwave)});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::uint8_t> bytes = read_bytes(file_names::kTempCoef);
        const int nt = 2 * numwave + 1;
        // NUMWAVE 0 gives nc = 3 x 1 x 4 x 5 = 60; NUMWAVE 4 gives nc = 540.
        const std::size_t nc = static_cast<std::size_t>(3 * nt * 4 * 5);
        // A 12-byte record and a 4 nc-byte record, each with a 4-byte marker on both sides, make
        // 28 + 4 nc bytes.
        ASSERT_EQ(bytes.size(), 8 + 12 + 8 + 4 * nc);
        ByteReader b(bytes);
        // The leading marker of the first record, which holds IMAX 4, KMAX 5 and NUMWAVE.
        EXPECT_EQ(b.i32le(), 12);
        EXPECT_EQ(b.i32le(), 4);
        EXPECT_EQ(b.i32le(), 5);
        EXPECT_EQ(b.i32le(), numwave);
        // Skips the first record's closing marker; the next word is the second record's opening
        // marker.
        b.skip(4);
        EXPECT_EQ(b.i32le(), static_cast<std::int32_t>(4 * nc));
        // Slot 1: the wavenumber-0 radial wind of (k 1, i 1), density-weighted.
        const FourierTruth t;
        const float rho = analysis_files::level_density(0.5f, 0.5f, 1);
        // The coefficient is multiplied by level 1's density.
        expect_close(b.f32le(), t.coefficient(0, 1, 2.0, 0.5) * rho, "slot 1");
        if (numwave == 4) {
            // Nine terms: the tangential wavenumber-2 sine of (k 1, i 1) is slot 9 + 5.
            b.seek(8 + 12 + 4 + 4 * 13);
            expect_close(b.f32le(), t.coefficient(1, 5, 2.0, 0.5) * rho, "slot 14");
        }
    }
}

// The argument decides before any input is read.
const ProgramCase kArgumentCases[] = {
    {.name = "no argument is wavenumber 0",
     .setup = [](const std::filesystem::path&) { small_fixture({.NUMWAVE = 0}); },
     .out =
         contains({" NUMWAVE =            0", " INCLUDE WAVE NUMBER            0 ? YES(1)/NO(0)"}) +
         lacks({"WAVE NUMBER            1"}),
     .outputs = {exists("first_guess_fourier.w"), exists("tempcoef")}},
    {.name = "blank argument is wavenumber 0",
     .args = {" 3"},
     .setup = [](const std::filesystem::path&) { small_fixture({.NUMWAVE = 0}); },
     .out = contains({" NUMWAVE =            0"}),
     .outputs = {exists("first_guess_fourier.w")}},
    {.name = "4 takes nine terms",
     .args = {"4"},
     .setup = [](const std::filesystem::path&) { small_fixture({.NUMWAVE = 4}); },
     .out = contains({" INCLUDE WAVE NUMBER            4 ? YES(1)/NO(0)"}),
     .outputs = {exists("first_guess_fourier.w")}},
    {.name = "5 stops in fun",
     .args = {"5"},
     .setup = [](const std::filesystem::path&) { small_fixture(); },
     .status = 1,
     .out = lines({" PROBLEM IN FUN, I =           10"}),
     .outputs = {absent("first_guess_fourier.w"), absent("tempcoef")}},
    {.name = "not a digit",
     .args = {"x"},
     .setup = [](const std::filesystem::path&) { small_fixture(); },
     .status = 2,
     .out = empty(),
     .err = lines({"coef_expander: NUMWAVE argument \"x\" does not start with a digit"}),
     .outputs = {absent("first_guess_fourier.w"), absent("tempcoef")}},
    {.name = "no diverfile",
     .status = 2,
     .err = contains({"coef_expander: diverfile"}),
     .outputs = {absent("first_guess_fourier.w")}},
    {.name = "no solution",
     .setup =
         [](const std::filesystem::path& d) {
             // The solution file is deleted after generation, so the only thing missing is that
             // input.
             small_fixture({.NUMWAVE = 0});
             std::filesystem::remove(d / "solution");
         },
     .status = 2,
     .err = contains({"coef_expander: solution"}),
     .outputs = {absent("first_guess_fourier.w"), absent("tempcoef")}},
    {.name = "a slot names a variable beyond N",
     .setup =
         [](const std::filesystem::path&) {
             // NUMWAVE 0 with no level slots gives 60 variables and 60 + 2 x 5 = 70 slots.
             small_fixture({.NUMWAVE = 0, .mean_flow_levels = 0});
             storm_files::FourierIndex x = storm_files::read_fourier_index("indexnorm");
             // Index 60 is slot 61, here pointed at variable 61, one beyond N.
             x.index2[60] = 61;
             storm_files::write_fourier_index("indexnorm", x);
         },
     .status = 2,
     .err = lines({"coef_expander: indexnorm: slot 61 names variable 61, beyond the 60 "
                   "variables of solution and the 70 normalisation factors"}),
     .outputs = {absent("first_guess_fourier.w"), absent("tempcoef")}},
    {.name = "mask shorter than the grid",
     .setup =
         [](const std::filesystem::path&) {
             small_fixture({.NUMWAVE = 0});
             storm_files::FourierIndex x = storm_files::read_fourier_index("indexnorm");
             // The grid has 4 x 24 x 5 = 480 points, so a 100-point mask is short.
             x.mask.resize(100);
             storm_files::write_fourier_index("indexnorm", x);
         },
     .status = 2,
     .err = lines({"coef_expander: indexnorm: the data mask holds 100 points, the polar grid "
                   "has 480"}),
     .outputs = {absent("first_guess_fourier.w")}},
    // The wavenumbers of the solve, as "indexnorm" shows them, against the argument.
    {.name = "a solve of more wavenumbers than the argument",
     .setup = [](const std::filesystem::path&) { small_fixture({.NUMWAVE = 2}); },
     .status = 2,
     .out = lacks({"VEL(6706) = "}),
     .err = lines({"coef_expander: indexnorm: slot 71 has a variable, beyond the 70 slots of the "
                   "expansion for no argument (NUMWAVE 0): the coefficients were solved with "
                   "more wavenumbers; give coef_expander the solver's NUMWAVE"}),
     .outputs = {absent("first_guess_fourier.w"), absent("tempcoef")}},
    {.name = "a solve of fewer wavenumbers than the argument",
     .args = {"4"},
     .setup = [](const std::filesystem::path&) { small_fixture({.NUMWAVE = 0}); },
     .status = 2,
     .err = lines({"coef_expander: indexnorm: slot 71 (radius 3, level 1) has no variable while "
                   "its ring's wavenumber-0 radial wind, slot 55, has one, for the argument \"4\" "
                   "(NUMWAVE 4): the coefficients were solved with fewer wavenumbers; give "
                   "coef_expander the solver's NUMWAVE"}),
     .outputs = {absent("first_guess_fourier.w"), absent("tempcoef")}},
    // A Fourier solve at NUMWAVE 1 killed while its files went in place ("diverfile" in
    // place, "indexnorm" and "solution" not yet): they are put in place before they are
    // read, not taken from the earlier solve at NUMWAVE 0 beside them.
    {.name = "a killed solve's files are put in place before they are read",
     .args = {"1"},
     .setup =
         [](const std::filesystem::path& d) {
             // A complete NUMWAVE 0 solve is kept in a subdirectory so its files can be copied in
             // as stale ones.
             std::filesystem::create_directory(d / "earlier");
             write_fourier_solution(d / "earlier", small_ring_job(), FourierTruth{},
                                    {.NUMWAVE = 0});
             small_fixture({.NUMWAVE = 1});
             // Leaves the commit journal with one of the three files in place.
             interrupt_commit("ring_solver24.commit", {"diverfile", "indexnorm", "solution"}, 1);
             // Stale NUMWAVE 0 copies stand where the journal's files belong. The run only
             // succeeds at NUMWAVE 1 if the journal replaces them.
             for (const char* name : {"indexnorm", "solution"})
                 std::filesystem::copy_file(d / "earlier" / name, d / name);
         },
     .status = 0,
     .out = contains({" NUMWAVE =            1"}),
     .outputs = {exists("first_guess_fourier.w"), absent("ring_solver24.commit"),
                 absent("solution.tmpJ0urnl")}},
    // 36 levels of 21 radii at NUMWAVE 0: the 2,340 slots end on a ring of NUMWAVE 1's
    // layout (260 rings of 9 slots), so every ring that starts with a variable has all nine.
    {.name = "a solve of fewer wavenumbers ending on a ring boundary",
     .args = {"1"},
     .setup =
         [](const std::filesystem::path&) {
             RingJobFile j = testing::sample_ring_job();
             // NUMWAVE 0 gives 3 x 21 x 36 = 2268 Fourier slots plus 2 x 36 = 72 level slots, or
             // 2340. NUMWAVE 1 needs 3 x 3 x 21 x 36 = 6804.
             j.KMAX = 36;
             write_fourier_solution(".", j, FourierTruth{}, {.NUMWAVE = 0});
         },
     .status = 2,
     .err = lines({"coef_expander: indexnorm: the last slot with a variable is 2340, short of "
                   "the 6804 Fourier slots of the expansion for the argument \"1\" (NUMWAVE 1): "
                   "the coefficients were solved with fewer wavenumbers (the slots of NUMWAVE "
                   "0); give coef_expander the solver's NUMWAVE"}),
     .outputs = {absent("first_guess_fourier.w"), absent("tempcoef")}},
    {.name = "level slots and whole rings without variables are no mismatch",
     .args = {"1"},
     .setup =
         [](const std::filesystem::path&) {
             // ring_solver13's layout: no level slots; the ring (i 2, k 3) without unknowns.
             small_fixture({.NUMWAVE = 1, .mean_flow_levels = 0});
             storm_files::FourierIndex x = storm_files::read_fourier_index("indexnorm");
             // The zero-based start of ring (i 2, k 3) is (2 x 4 + 1) x 9 = 81, so slots 82 to 90
             // are cleared.
             const std::size_t b = ((3 - 1) * 4 + (2 - 1)) * 9;
             std::fill_n(x.index2.begin() + static_cast<std::ptrdiff_t>(b), 9, 0);
             storm_files::write_fourier_index("indexnorm", x);
         },
     .status = 0,
     .outputs = {exists("first_guess_fourier.w"), exists("tempcoef")}},
    {.name = "polar grid beyond 360 azimuths",
     .setup =
         [](const std::filesystem::path&) {
             analysis_files::WindHeader h;
             h.KEYWORD = "WIND";
             h.IMAX = 4;
             // One azimuth above the limit of 360, with every other size inside its range.
             h.JMAX = 361;
             h.KMAX = 5;
             h.SX = h.SY = h.SZ = 1.0f;
             std::vector<std::uint8_t> file;
             append_record(file, analysis_files::encode_wind_header(h));
             // Only the header record is written, so the test expects the size check to fail
             // before any plane is read.
             write_bytes("diverfile", file);
         },
     .status = 2,
     .err = lines({"coef_expander: diverfile: polar grid 4 x 361 x 5 is outside 1 .. 200 radii, "
                   "1 .. 360 azimuths, 1 .. 200 levels and 1,600,000 points"})},
    // Sizes whose product overflows 64 bits are refused before they are multiplied.
    {.name = "absurd polar grid sizes",
     .setup =
         [](const std::filesystem::path&) {
             analysis_files::WindHeader h;
             h.KEYWORD = "WIND";
             // Each size is the int32 maximum, so any product of two or three of them would not
             // fit in int32.
             h.IMAX = h.JMAX = h.KMAX = 2147483647;
             std::vector<std::uint8_t> file;
             append_record(file, analysis_files::encode_wind_header(h));
             write_bytes("diverfile", file);
         },
     .status = 2,
     .err = lines({"coef_expander: diverfile: polar grid 2147483647 x 2147483647 x 2147483647 is "
                   "outside 1 .. 200 radii, 1 .. 360 azimuths, 1 .. 200 levels and 1,600,000 "
                   "points"})},
};
// Turns the table into one test per case, each running run_coef_expander with that case's setup
// and arguments.
EYEWALL_PROGRAM_TABLE(CoefExpanderProgram, run_coef_expander, kArgumentCases);

}  // namespace
}  // namespace eyewall::converters
