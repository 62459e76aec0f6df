// The first analysis chain end to end: a sample flight through a storm of known wind,
// xyz_gridder, xyz_solver, and the analysed wind scored against the flight's truth; on the
// flight's own job file, and on the job files the job-file editor's write_jobfiles makes
// of the flight's parameter files (the editor's square grid, levels from 0 to 18 km).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/xyz/xyz_gridder.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/xyz/xyz_solver.hpp"
#include "test_support/sample_flight/diagnostics/wind_score.hpp"
#include "test_support/sample_flight/editor_files.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using test_support::WindScore;

// A leg long enough that most of the points both beams see lie away from the leg's ends,
// where one beam reaches a point only from further off than the other.
constexpr double kLegKm = 50.0;

void print(const char* what, const WindScore& s) {
    std::cout << "  " << what << ": u " << s.u.rms << " (" << s.u.points << " points), v "
              << s.v.rms << ", w " << s.w.rms << " (" << s.w.points << " points) m/s rms\n";
}

struct Run {
    std::uint32_t seed;
    bool editor_jobs;  // the job files of write_jobfiles
};

class SampleFlightChain : public ::testing::TestWithParam<Run> {};

TEST_P(SampleFlightChain, AnalysisScoresWithinBoundsOverMostOfTheCoverage) {
    test_support::ScratchDir dir;
    test_support::SampleFlightOptions o;
    o.seed = GetParam().seed;
    o.leg_km = kLegKm;
    const bool editor = GetParam().editor_jobs;
    const test_support::SampleFlight f =
        editor ? test_support::plan_editor_sample_flight(o) : test_support::plan_sample_flight(o);
    test_support::write_sample_flight(".", f);
    if (editor) {
        std::ostringstream log;
        test_support::write_editor_job_files(".", log);
        ASSERT_EQ(read_job_file().IMAX, f.grid.imax);
    }

    const auto gridder = test_support::run_program(first_pass::xyz::run_xyz_gridder, {});
    ASSERT_EQ(gridder.status, 0) << gridder.err;
    const auto solver = test_support::run_program(run_xyz_solver, {});
    ASSERT_EQ(solver.status, 0) << solver.err;
    EXPECT_NE(solver.out.find("SSORCG  HAS CONVERGED"), std::string::npos);

    const std::string analysis = read_job_file().output_file;
    const WindScore a = test_support::score_wind(analysis, "truth_ruv.w");
    // The first guess where the analysis has a wind.
    const WindScore g = test_support::score_wind(kFirstGuessFile, "truth_ruv.w",
                                                 test_support::wind_points(analysis));
    const std::vector<std::uint8_t> coverage = test_support::dual_beam_coverage(f);
    const WindScore c = test_support::score_wind(analysis, "truth_ruv.w", coverage);
    std::cout << "  seed " << o.seed << (editor ? ", write_jobfiles' job files" : "") << ", leg "
              << kLegKm << " km: " << c.truth_echo
              << " grid points with echo in both beams' reach, " << c.u.points
              << " of them analysed\n";
    print("analysis   ", a);
    print("first guess", g);
    print("analysis within both beams' reach", c);

    EXPECT_LE(a.u.rms, 2.0);
    EXPECT_LE(a.v.rms, 2.0);
    EXPECT_LE(a.w.rms, 1.5);
    EXPECT_GE(c.u.points, c.truth_echo / 2);
    EXPECT_GT(c.truth_echo, 1000);
}

// Seed 7 changes only the noise: its scores agree with seed 1's to a few hundredths of
// a m/s.  The sanitizers' build, which checks memory rather than scores and runs several
// times slower, runs seed 1 on the flight's own job file alone; the other build of the
// test command runs both seeds, and seed 1 on the editor's job files (a grid of 46 x 46
// x 37 points).
#if defined(__SANITIZE_ADDRESS__)  // g++
constexpr bool kSanitized = true;
#elif defined(__has_feature)  // clang++
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

std::vector<Run> runs() {
    if (kSanitized) return {{1u, false}};
    return {{1u, false}, {7u, false}, {1u, true}};
}

INSTANTIATE_TEST_SUITE_P(Seeds, SampleFlightChain, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             return "Seed" + std::to_string(info.param.seed) +
                                    (info.param.editor_jobs ? "EditorJobFiles" : "");
                         });

// Sets the w word of first-guess point (i, j, k) of a packed wind file to the
// converters' missing word -9999, its direction and speed left as they are.
void punch_w_hole(const std::string& file, std::int32_t i, std::int32_t j, std::int32_t k) {
    const JobFile job = read_job_file();
    std::vector<std::vector<std::uint8_t>> records;
    {
        RecordReader in(file);
        std::vector<std::uint8_t> payload;
        while (in.next(payload)) records.push_back(payload);
    }
    const std::size_t rows = static_cast<std::size_t>(job.JMAX) * job.KMAX;
    ASSERT_GT(records.size(), rows);
    std::vector<std::uint8_t>& row =
        records[records.size() - rows + static_cast<std::size_t>((k - 1) * job.JMAX + (j - 1))];
    ASSERT_EQ(row.size(), 10u * static_cast<std::size_t>(job.IMAX));
    const std::size_t at = 10u * static_cast<std::size_t>(i - 1);
    ASSERT_GE(static_cast<std::int16_t>(row[at] | (row[at + 1] << 8)), 0);  // a direction
    const auto hole = static_cast<std::uint16_t>(std::int16_t{-9999});
    row[at + 4] = static_cast<std::uint8_t>(hole & 0xff);
    row[at + 5] = static_cast<std::uint8_t>(hole >> 8);
    RecordWriter out(file);
    for (const auto& r : records) out.write(r);
    out.commit();
}

// A first-guess point with a direction but a missing w leaves the w term out there: the
// analysis scores as it does without the hole.
TEST(SampleFlightChainGuess, AGuessPointWithoutWLeavesTheAnalysisAsItWas) {
    test_support::ScratchDir dir;
    std::filesystem::copy(test_support::short_flight_template(), ".",
                          std::filesystem::copy_options::recursive);
    ASSERT_EQ(test_support::run_program(first_pass::xyz::run_xyz_gridder, {}).status, 0);
    const std::string analysis = read_job_file().output_file;
    auto solve = [&] {
        const auto solver = test_support::run_program(run_xyz_solver, {});
        EXPECT_EQ(solver.status, 0) << solver.err;
        EXPECT_NE(solver.out.find("SSORCG  HAS CONVERGED"), std::string::npos);
        return test_support::score_wind(analysis, "truth_ruv.w");
    };
    const WindScore plain = solve();
    const JobFile job = read_job_file();
    punch_w_hole(kFirstGuessFile, job.IMAX / 2, job.JMAX / 2, 3);
    const WindScore holed = solve();
    print("without the hole", plain);
    print("with the hole   ", holed);
    EXPECT_GT(plain.u.points, 100);
    EXPECT_EQ(holed.u.points, plain.u.points);
    EXPECT_NEAR(holed.u.rms, plain.u.rms, 0.05);
    EXPECT_NEAR(holed.v.rms, plain.v.rms, 0.05);
    EXPECT_NEAR(holed.w.rms, plain.w.rms, 0.05);
}

}  // namespace
}  // namespace eyewall::xyz_solver
