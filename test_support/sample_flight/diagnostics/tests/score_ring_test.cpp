// score_ring: small ring analyses whose scores are worked out by hand, the Fourier solver's
// stand-in of the sample flight, and pairs of files that do not belong together.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/itpack/checkpoint.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/diagnostics/ring_score.hpp"

namespace eyewall::test_support {
namespace {

namespace fs = std::filesystem;

// Turns degrees into radians for the rotation in write_case.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// 4 radii of 5 km from 10 km (the truth's maximum at 20 km is radius 3), 12 azimuths of
// 30 degrees from 30 degrees, 2 levels of 1 km from 1 km.
RingJobFile small_job() {
    RingJobFile j;
    j.flight_id = "090823H1";
    j.experiment = "RING SCORE";
    j.time_window = {{11, 57, 0}, {12, 3, 0}};
    j.OLAT = 20.0f;
    j.OLON = -70.0f;
    j.dr = 5.0;
    j.dtheta = 30.0;
    j.dz = 1.0;
    j.rmin = 10.0f;
    j.azmin = 30.0f;
    j.z0 = 1.0f;
    j.IRMAX = 4;
    j.ITMAX = 12;
    j.KMAX = 2;
    j.output_file = "purgeme.w";
    return j;
}

// The physical values of one analysis on the small grid.
struct Case {
    std::int32_t NUMWAVE = 1;
    bool level_slots = true;
    // Sum 1 and squares 1 + 1 + 4 + 1 = 7, so each level scores mean 0.25 and rms sqrt(7/4) ≈
    // 1.32. Radius 3 is 20 km, the truth's maximum.
    std::vector<double> v0_minus_truth = {1.0, -1.0, 2.0, -1.0};  // by radius
    double east = 2.0, north = 3.0;  // the uniform flow in wavenumber 1
    double level_east = 1.0, level_north = -1.0;
    std::vector<std::size_t> masked_points{};           // ring-mask points (from 0) set to 0
    std::vector<std::int32_t> slots_without_unknown{};  // index2 0 at these slots
};

// Writes "jobfile_radar_fourier", "indexnorm" (unknown m = slot m, norm(m) arbitrary) and
// "solution" (U = x D with D arbitrary) of c into dir; the coefficients density-weighted.
void write_case(const fs::path& dir, const Case& c) {
    const RingJobFile job = small_job();
    write_job_file(dir / kFourierJobFileName, job);
    // Each ring owns 3 * NT slots. With NUMWAVE 1: NT = 3, E = 3 * 3 * 4 * 2 = 72, and the two
    // level-wind slots per level make N = 76, the count the refusal messages name.
    const std::int32_t NT = 2 * c.NUMWAVE + 1;
    const std::int32_t E = 3 * NT * job.IRMAX * job.KMAX;
    const std::int32_t N = E + (c.level_slots ? 2 * job.KMAX : 0);
    std::vector<double> value(static_cast<std::size_t>(N), 0.0);
    // Slots are numbered from 1, as in index2.
    auto at = [&](std::int64_t slot) -> double& {
        return value[static_cast<std::size_t>(slot - 1)];
    };
    StormModel truth;
    const double a = job.azmin * kDegree;
    // The flow seen from the first azimuth column.
    const double e1 = c.east * std::cos(a) + c.north * std::sin(a);
    const double n1 = -c.east * std::sin(a) + c.north * std::cos(a);
    for (std::int32_t k = 1; k <= job.KMAX; ++k) {
        const double z = job.z0 + (k - 1) * job.dz;
        // Every coefficient is multiplied by the level's density, and the reader divides it out
        // again with rho(z_k).
        const double rho = analysis_files::level_density(job.z0, static_cast<float>(job.dz), k);
        for (std::int32_t i = 1; i <= job.IRMAX; ++i) {
            const double r = job.rmin + (i - 1) * job.dr;
            // Ring (i, k) starts at slot b + 1, rings running over radius first, then level; its
            // v0 sits at b + NT + 1. Ring (1, 2) with NT 3 has b = 36 and v0 slot 40.
            const std::int64_t b =
                static_cast<std::int64_t>((k - 1) * job.IRMAX + (i - 1)) * 3 * NT;
            at(b + NT + 1) = rho * (truth.tangential(r, z) + c.v0_minus_truth[i - 1]);
            at(b + 1) = rho * -2.0;  // inflow, not scored
            if (c.NUMWAVE < 1) continue;
            // The uniform flow, and a part that is not uniform (u_cos and v_sin alike).
            at(b + 2) = rho * (e1 + 0.5);
            at(b + 3) = rho * n1;
            at(b + NT + 2) = rho * n1;
            at(b + NT + 3) = rho * (-e1 + 0.5);
        }
        if (c.level_slots) {
            at(E + 2 * k - 1) = rho * c.level_east;
            at(E + 2 * k) = rho * c.level_north;
        }
    }
    storm_files::FourierIndex x;
    // Five slots more than N, whose index2 stays 0, so they have no unknown. The largest number in
    // index2 is still N = 76, which the solution's N is checked against, and the 81 slots are what
    // the NUMWAVE 6 case finds too few for 312 ring slots.
    x.index2.assign(static_cast<std::size_t>(N) + 5, 0);
    x.norm.assign(x.index2.size(), 0.0);
    std::vector<double> D(static_cast<std::size_t>(N)), U(static_cast<std::size_t>(N));
    for (std::int32_t m = 1; m <= N; ++m) {
        const auto s = static_cast<std::size_t>(m - 1);
        x.index2[s] = m;
        // norm lies in 0.5 to 1 and D in 1 to 3, so neither is ever 0. The reader's U / D * norm
        // then gives back exactly the value written.
        x.norm[s] = 0.75 + 0.25 * std::sin(m);
        D[s] = 2.0 + std::cos(0.3 * m);
        U[s] = value[s] / x.norm[s] * D[s];
    }
    // index2 0 at a ring's v0 slot drops that ring from the compared rings, while it stays counted
    // in rings_in_mask.
    for (std::int32_t s : c.slots_without_unknown) x.index2[static_cast<std::size_t>(s - 1)] = 0;
    // Only the 4 * 12 * 2 = 96 points of the grid are set to 1; the rest of the 400 stay 0.
    x.mask.assign(400, 0);
    std::fill_n(x.mask.begin(), job.IRMAX * job.ITMAX * job.KMAX, 1);
    for (std::size_t p : c.masked_points) x.mask[p] = 0;
    storm_files::write_fourier_index((dir / file_names::kIndexNorm).string(), x);
    itpack::write_checkpoint(
        itpack::CheckpointPolicy::one_record_ssorcg((dir / file_names::kSolution).string()), N, D,
        U);
}

// The points of ring (i, k) of the small grid.
std::vector<std::size_t> ring_points(std::int32_t i, std::int32_t k) {
    // Points run over radius fastest, then azimuth, then level: ring (2, 1) is points 1, 5, …, 45.
    std::vector<std::size_t> p;
    for (std::int32_t j = 1; j <= 12; ++j)
        p.push_back(static_cast<std::size_t>((i - 1) + 4 * ((j - 1) + 12 * (k - 1))));
    return p;
}

TEST(RingScore, ScoresWorkedOutByHand) {
    ScratchDir dir;
    write_case(dir.path(), Case{});
    const RingAnalysis a = read_ring_analysis(dir.path(), 1, StormModel{});
    EXPECT_TRUE(a.level_slots);
    EXPECT_FALSE(a.data_mask);
    EXPECT_EQ(a.rings_in_mask, 8);
    ASSERT_EQ(a.rings.size(), 8u);
    const std::vector<LevelScore> levels = score_levels(a);
    ASSERT_EQ(levels.size(), 2u);
    for (const LevelScore& s : levels) {
        SCOPED_TRACE(s.k);
        EXPECT_EQ(s.rings, 4);
        // Differences 1, -1, 2, -1; without the ring at 20 km 1, -1, -1.
        EXPECT_NEAR(s.mean, 0.25, 1e-4);
        EXPECT_NEAR(s.rms, std::sqrt(7.0 / 4.0), 1e-4);
        EXPECT_EQ(s.rings_off_rmw, 3);
        // Without the 20 km ring the differences are 1, -1, -1: mean -1/3 and rms 1.
        EXPECT_NEAR(s.mean_off_rmw, -1.0 / 3.0, 1e-4);
        EXPECT_NEAR(s.rms_off_rmw, 1.0, 1e-4);
        EXPECT_DOUBLE_EQ(s.rmw, 20.0);
        EXPECT_DOUBLE_EQ(s.rmw_truth, 20.0);
        // The level wind alone, and with the uniform flow of wavenumber 1 (seen from the
        // first column at 30 degrees, turned back to east and north).
        ASSERT_TRUE(s.level_wind.present);
        EXPECT_NEAR(s.level_wind.east, 1.0, 1e-4);
        EXPECT_NEAR(s.level_wind.north, -1.0, 1e-4);
        // Level wind east 1 plus uniform east 2 makes 3; north -1 plus 3 makes 2.
        EXPECT_NEAR(s.east, 3.0, 1e-4);
        EXPECT_NEAR(s.north, 2.0, 1e-4);
    }
    // A selection by radius and height.
    RingSelection inner;
    // Only radii 10 and 15 km at level 1 are left, with differences 1 and -1, so the mean is 0 and
    // the truth's maximum among them is at 15 km. Level 2 at 2 km has none.
    inner.r_max = 15.0;
    inner.z_max = 1.5;
    const std::vector<LevelScore> some = score_levels(a, inner);
    EXPECT_EQ(some[0].rings, 2);
    EXPECT_NEAR(some[0].mean, 0.0, 1e-4);
    EXPECT_NEAR(some[0].rmw_truth, 15.0, 1e-6);
    EXPECT_EQ(some[1].rings, 0);
    const std::string table = ring_score_table(a, some, score_all_levels(a, inner));
    // A level with 0 rings leaves its score and radius columns blank, 61 spaces, but still prints
    // its level wind.
    EXPECT_NE(table.find("\n     2    2.00     0" + std::string(61, ' ') + "   1.00  -1.00\n"),
              std::string::npos)
        << table;
    // Both levels together: each level's ring at 20 km left out of the second figures.
    const LevelScore all = score_all_levels(a);
    EXPECT_EQ(all.rings, 8);
    EXPECT_NEAR(all.mean, 0.25, 1e-4);
    EXPECT_EQ(all.rings_off_rmw, 6);
    EXPECT_NEAR(all.mean_off_rmw, -1.0 / 3.0, 1e-4);
    // Rings seen over part of their azimuths are not taken without the sum files.
    RingSelection seen;
    seen.min_seen = 0.5;
    // Without the sum files every ring's seen is -1, so any min_seen above 0 takes no ring.
    EXPECT_EQ(score_levels(a, seen)[0].rings, 0);
}

TEST(RingScore, RingsOutsideTheMaskOrWithoutUnknownAreNotCompared) {
    ScratchDir dir;
    Case c;
    // Ring (2, 1) is taken out of the mask and ring (1, 2) has no unknown: 7 rings in the mask, 6
    // compared. Level 1 keeps differences 0, 0, 0 (rms 0); level 2 keeps 5, 0, 0 (mean 5/3).
    c.masked_points = ring_points(2, 1);
    // Ring (1, 2): its v0 slot has no unknown.
    c.slots_without_unknown = {(1 * 4 + 0) * 9 + 3 + 1};
    c.NUMWAVE = 1;
    c.v0_minus_truth = {0.0, 5.0, 0.0, 0.0};
    write_case(dir.path(), c);
    const RingAnalysis a = read_ring_analysis(dir.path(), 1, StormModel{});
    EXPECT_EQ(a.rings_in_mask, 7);
    EXPECT_EQ(a.rings.size(), 6u);
    const std::vector<LevelScore> levels = score_levels(a);
    EXPECT_EQ(levels[0].rings, 3);
    EXPECT_NEAR(levels[0].rms, 0.0, 1e-4);
    EXPECT_EQ(levels[1].rings, 3);
    EXPECT_NEAR(levels[1].mean, 5.0 / 3.0, 1e-4);
}

TEST(RingScore, ThirteenSumBuildHasNoLevelWind) {
    ScratchDir dir;
    Case c;
    // With NUMWAVE 0 NT is 1, no wavenumber-1 slots or level slots are written, and the v0
    // differences score as in the default case.
    c.level_slots = false;
    c.NUMWAVE = 0;
    write_case(dir.path(), c);
    const RingAnalysis a = read_ring_analysis(dir.path(), 0, StormModel{});
    EXPECT_FALSE(a.level_slots);
    const std::vector<LevelScore> levels = score_levels(a);
    EXPECT_FALSE(levels[0].level_wind.present);
    EXPECT_NEAR(levels[0].rms, std::sqrt(7.0 / 4.0), 1e-4);
    const std::string table = ring_score_table(a, levels, score_all_levels(a));
    EXPECT_NE(table.find("13-sum build, NUMWAVE 0"), std::string::npos) << table;
    EXPECT_EQ(table.find("level wind"), std::string::npos) << table;
}

// A "solution" of N unknowns with the record length of another count.
void write_solution_record(const fs::path& dir, std::int32_t N, std::size_t values) {
    // The record holds N as a 32-bit integer and then `values` doubles. 151 doubles make 4 + 1208
    // = 1212 bytes, not the 2 × 76 values N announces.
    RecordWriter w((dir / file_names::kSolution).string());
    ByteWriter b;
    b.i32le(N);
    for (std::size_t v = 0; v < values; ++v) b.f64le(1.0);
    w.write(b);
    w.commit();
}

std::function<void(const fs::path&)> case_files(std::function<void(const fs::path&)> more = {}) {
    // Writes the default small case and then applies the optional change to it.
    return [more](const fs::path& dir) {
        write_case(dir, Case{});
        if (more) more(dir);
    };
}

// The sample flight's Fourier-solver stand-in: the smoothed vortex at wavenumber 0 and the
// storm motion as the level wind.
void stand_in(const fs::path& dir) {
    // --fourier has make_sample_flight write the Fourier solver's files for a 3 km leg into dir.
    const RunResult r = run_program(run_make_sample_flight, {"--out", dir.string(), "--leg-km", "3",
                                                             "--editor-jobs", "--fourier"});
    ASSERT_EQ(r.status, 0) << r.err;
}

const std::string kTitle =
    " ring analysis of indexnorm and solution against the sample flight's vortex:";

const ProgramCase kCases[] = {
    {.name = "the small case",
     .args = {"1"},
     .setup = case_files(),
     .status = 0,
     .out = lines({kTitle,
                   " 24-sum build, NUMWAVE 1, 4 radii x 12 azimuths x 2 levels, 8 rings in the "
                   "ring mask, 8 compared",
                   " level  z (km) rings  rms (m/s) mean (m/s)  without the rmw ring   rmw (km)"
                   "  level wind (m/s)  with wavenumber 1",
                   "                                            rings    rms   mean  anal truth"
                   "   east  north       east  north",
                   "     1    1.00     4       1.32       0.25      3   1.00  -0.33  20.0  20.0"
                   "   1.00  -1.00       3.00   2.00",
                   "     2    2.00     4       1.32       0.25      3   1.00  -0.33  20.0  20.0"
                   "   1.00  -1.00       3.00   2.00",
                   "   all             8       1.32       0.25      6   1.00  -0.33"}),
     .err = empty()},
    {.name = "the stand-in's smoothed vortex",
     .args = {"--smoothed", "1"},
     .setup = stand_in,
     .status = 0,
     .out = contains({kTitle, " 24-sum build, NUMWAVE 1, "}),
     .check =
         [](const fs::path& dir, const RunResult&) {
             StormModel smoothed;
             smoothed.smoothed = true;
             const RingAnalysis a = read_ring_analysis(dir, 1, smoothed);
             ASSERT_GT(a.rings.size(), 100u);
             for (const LevelScore& s : score_levels(a)) {
                 EXPECT_LT(s.rms, 1e-3) << "level " << s.k;
                 EXPECT_NEAR(s.east, 3.0, 1e-4);
                 EXPECT_NEAR(s.north, 2.0, 1e-4);
             }
         }},
    {.name = "the stand-in against the flight's own vortex",
     .args = {"1"},
     .setup = stand_in,
     .status = 0,
     .check =
         [](const fs::path& dir, const RunResult&) {
             // The smoothed vortex is broader and weaker: far from the truth near the eyewall.
             const std::vector<LevelScore> levels =
                 score_levels(read_ring_analysis(dir, 1, StormModel{}));
             // The third level, compared against the unsmoothed vortex.
             EXPECT_GT(levels[2].rms, 2.0);
             EXPECT_LT(levels[2].mean, 0.0);
             EXPECT_GT(levels[2].rmw, levels[2].rmw_truth);
         }},
    {.name = "N disagrees with index2",
     .args = {"1"},
     .setup = case_files([](const fs::path& dir) {
         // A solve of 70 unknowns against the 76 numbered in index2, which must be refused.
         const std::vector<double> one(70, 1.0);
         itpack::write_checkpoint(
             itpack::CheckpointPolicy::one_record_ssorcg((dir / file_names::kSolution).string()),
             70, one, one);
     }),
     .status = 2,
     .out = empty(),
     .err = lines({"score_ring: solution holds N = 70 unknowns, but indexnorm numbers 76 in "
                   "index2: the two files are not of one solve"})},
    {.name = "record length disagrees with N",
     .args = {"1"},
     .setup = case_files([](const fs::path& dir) { write_solution_record(dir, 76, 151); }),
     .status = 2,
     .err = lines({"score_ring: solution: solution record of 1212 bytes does not hold the 2 x 76 "
                   "values it announces (byte offset 4); indexnorm numbers 76 unknowns"})},
    {.name = "a solution cut short",
     .args = {"1"},
     .setup =
         case_files([](const fs::path& dir) { fs::resize_file(dir / file_names::kSolution, 100); }),
     .status = 2,
     .err = contains({"score_ring: solution: ", "; indexnorm numbers 76 unknowns"})},
    {.name = "no indexnorm",
     .args = {"1"},
     .setup = case_files([](const fs::path& dir) { fs::remove(dir / file_names::kIndexNorm); }),
     .status = 2,
     .err = contains({"score_ring: indexnorm: "})},
    {.name = "no job file",
     .args = {"1"},
     .setup = case_files([](const fs::path& dir) { fs::remove(dir / kFourierJobFileName); }),
     .status = 2,
     .err = contains({"score_ring: jobfile_radar_fourier: "})},
    {.name = "NUMWAVE beyond the slots",
     .args = {"6"},
     .setup = case_files(),
     .status = 2,
     .err = lines({"score_ring: indexnorm: its 81 slots do not hold the 312 ring slots of "
                   "NUMWAVE 6 on the grid of jobfile_radar_fourier"})},
    {.name = "--seen without sum files",
     .args = {"--seen", "0.5", "1"},
     .setup = case_files(),
     .status = 2,
     .err = lines({"score_ring: --seen needs the sum files SUMFILE_aft_rt_auto_first and "
                   "SUMFILE_fore_rt_auto_first"})},
    {.name = "a fraction beyond 1",
     .args = {"--seen", "1.5", "1"},
     .status = 2,
     .err = lines({"score_ring: --seen takes a fraction from 0 to 1, not \"1.5\""})},
    {.name = "NUMWAVE 7",
     .args = {"7"},
     .status = 2,
     .err = lines({"score_ring: usage: score_ring [--smoothed] [--seen F] [--rings] NUMWAVE"})},
    {.name = "no NUMWAVE",
     .status = 2,
     .err = lines({"score_ring: usage: score_ring [--smoothed] [--seen F] [--rings] NUMWAVE"})},
};
// Registers the case table as tests of run_score_ring under the name ScoreRingProgram.
EYEWALL_PROGRAM_TABLE(ScoreRingProgram, run_score_ring, kCases);

}  // namespace
}  // namespace eyewall::test_support
