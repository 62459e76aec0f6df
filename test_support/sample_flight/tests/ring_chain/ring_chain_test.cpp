// The ring analysis end to end: a sample flight through a storm of known wind, the ring
// first pass (ring_gridder24_p3 or ring_gridder13_p3) over the window of "jobfile_radar_rt",
// the Fourier solver (ring_solver24 or ring_solver13) with NUMWAVE 4, each as a process of its
// own in the flight's directory, then the wavenumber-0 tangential wind of every ring and the
// level wind scored against the truth vortex (score_ring's reading).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/job_file.hpp"
#include "test_support/process_run.hpp"
#include "test_support/sample_flight/diagnostics/ring_score.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

namespace fs = std::filesystem;

// The ten-minute leg, whose rings are seen over enough azimuths.
constexpr double kTenMinuteLegKm = 78.0;

// The sanitizers' build checks memory rather than scores and runs several times slower: it
// runs the default flight only.
#if defined(__SANITIZE_ADDRESS__)  // g++
constexpr bool kSanitized = true;
#elif defined(__has_feature)  // clang++
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

struct Build {
    const char* gridder;
    const char* solver;
    bool level_wind;     // the 24-sum build solves for it
    std::int64_t words;  // values per point of its sum files
};
const Build kBuild24{EYEWALL_RING_GRIDDER24, EYEWALL_RING_SOLVER24, true, 28};
#ifdef EYEWALL_RING_SOLVER13
const Build kBuild13{EYEWALL_RING_GRIDDER13, EYEWALL_RING_SOLVER13, false, 17};
#endif

// The gridder's command line: no sweep display; no first guess.
const std::vector<std::string> kGridderArgs{};

struct Chain {
    SampleFlight flight;
    ProcessRun gridder, solver;
};

// Writes the flight into dir and runs the first pass there; the solver too when the first
// pass ended well.
Chain run_chain(const fs::path& dir, const SampleFlightOptions& o, const Build& b,
                std::int32_t NUMWAVE) {
    Chain c{plan_sample_flight(o), {}, {}};
    write_sample_flight(dir, c.flight);
    c.gridder = run_process(b.gridder, kGridderArgs, dir, "gridder.out");
    if (c.gridder.status == 0)
        c.solver = run_process(b.solver, {std::to_string(NUMWAVE)}, dir, "solver.out");
    return c;
}

std::uintmax_t size_of(const fs::path& p) {
    return fs::exists(p) ? fs::file_size(p) : 0;
}

// The files of a good run and their sizes.
void expect_files(const fs::path& dir, const Build& b, const RingAnalysis& a) {
    const storm_files::StormGrid& g = a.grid;
    const std::uintmax_t sums = 20 + static_cast<std::uintmax_t>(g.KMAX) * g.ITMAX *
                                         (4 * static_cast<std::uintmax_t>(b.words) * g.IRMAX + 8);
    EXPECT_EQ(size_of(dir / file_names::kRingAftSumFile), sums);
    EXPECT_EQ(size_of(dir / file_names::kRingForeSumFile), sums);
    EXPECT_EQ(size_of(dir / file_names::kIndexNorm), b.level_wind ? 30784020u : 32800020u);
    EXPECT_EQ(size_of(dir / file_names::kSolution), 12 + 16 * static_cast<std::uintmax_t>(a.N));
    EXPECT_GT(size_of(dir / file_names::kDiverFile), 0u);
    EXPECT_GT(size_of(dir / file_names::kPolarFirstGuess), 0u);
}

// The rings of the truth check: radii 10 to 40 km, heights 0.5 to 4 km, at least half of
// their azimuths in the data mask.
RingSelection truth_check() {
    RingSelection s;
    s.r_min = 10.0;
    s.r_max = 40.0;
    s.z_min = 0.5;
    s.z_max = 4.0;
    s.min_seen = 0.5;
    return s;
}

// The rings of the same window that the data reach at all.
std::int32_t rings_with_data(const RingAnalysis& a) {
    RingSelection s = truth_check();
    s.min_seen = 0.0;
    std::int32_t n = 0;
    for (const RingValue& v : a.rings)
        if (s.takes(a, v) && v.seen > 0) ++n;
    return n;
}

void report(const std::string& what, const RingAnalysis& a) {
    std::cout << "  " << what << ", rings of the truth check:\n"
              << ring_score_table(a, score_levels(a, truth_check()),
                                  score_all_levels(a, truth_check()));
}

struct Bounds {
    double rms = 1.5, mean = 0.75;
    bool motion = true;  // the level wind plus wavenumber 1 against the storm motion
};

// The bounds over the rings of the truth check together; the radius of maximum wind and the
// storm motion at every level with compared rings.
void expect_truth(const RingAnalysis& a, const SampleFlight& f, const Bounds& b) {
    const LevelScore all = score_all_levels(a, truth_check());
    EXPECT_LE(all.rms, b.rms);
    EXPECT_LE(std::fabs(all.mean), b.mean);
    std::int32_t compared = 0;
    for (const LevelScore& s : score_levels(a, truth_check())) {
        if (s.rings == 0) continue;
        compared += s.rings;
        SCOPED_TRACE("level " + std::to_string(s.k));
        EXPECT_LE(std::fabs(s.rmw - s.rmw_truth), a.grid.dr + 1e-6);
        if (b.motion && a.level_slots) {
            EXPECT_NEAR(s.east, f.storm.motion_u, 1.0);
            EXPECT_NEAR(s.north, f.storm.motion_v, 1.0);
        }
    }
    // An analysis that masks everything fails here.
    EXPECT_GE(2 * compared, rings_with_data(a));
    EXPECT_GT(compared, 0);
}

struct Case {
    const char* name;
    double leg_km;
    std::uint32_t seed;
    bool midnight;
};

class SampleFlightRingChain : public ::testing::TestWithParam<Case> {};

TEST_P(SampleFlightRingChain, VortexWithinBoundsOfTheTruth) {
    const Case& c = GetParam();
    ScratchDir dir;
    SampleFlightOptions o;
    o.leg_km = c.leg_km;
    o.seed = c.seed;
    o.cross_midnight = c.midnight;
    const Chain run = run_chain(dir.path(), o, kBuild24, 4);
    ASSERT_EQ(run.gridder.status, 0) << run.gridder.out;
    ASSERT_EQ(run.solver.status, 0) << run.solver.out;
    const RingAnalysis a = read_ring_analysis(dir.path(), 4, run.flight.storm);
    expect_files(dir.path(), kBuild24, a);
    report(c.name, a);
    if (c.leg_km >= kTenMinuteLegKm) expect_truth(a, run.flight, {});
}

std::vector<Case> cases() {
    if (kSanitized) return {{"default flight", 40.0, 1, false}};
    return {{"default flight", 40.0, 1, false},
            {"seed 7", 40.0, 7, false},
            {"ten-minute leg", kTenMinuteLegKm, 1, false},
            {"ten-minute leg, seed 7", kTenMinuteLegKm, 7, false},
            {"ten-minute leg across midnight", kTenMinuteLegKm, 1, true}};
}

INSTANTIATE_TEST_SUITE_P(Flights, SampleFlightRingChain, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n;
                             for (const char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
                             return n;
                         });

// The flight across midnight scores as the flight of the same day.
TEST(SampleFlightRingChainMidnight, SameScoreAsTheFlightOfOneDay) {
    if (kSanitized) GTEST_SKIP() << "two ten-minute flights: run in the build without sanitizers";
    double rms[2] = {0, 0};
    for (const bool midnight : {false, true}) {
        ScratchDir dir;
        SampleFlightOptions o;
        o.leg_km = kTenMinuteLegKm;
        o.cross_midnight = midnight;
        const Chain run = run_chain(dir.path(), o, kBuild24, 4);
        ASSERT_EQ(run.solver.status, 0) << run.gridder.out << run.solver.out;
        const RingAnalysis a = read_ring_analysis(dir.path(), 4, run.flight.storm);
        const LevelScore all = score_all_levels(a, truth_check());
        ASSERT_GT(all.rings, 0);
        rms[midnight ? 1 : 0] = all.rms;
    }
    std::cout << "  rms of v0 - truth: " << rms[0] << " m/s, across midnight " << rms[1]
              << " m/s\n";
    EXPECT_NEAR(rms[1], rms[0], 0.5);
}

// A window after the last file: the first pass writes both files with its message, the
// solver stops on the empty data mask.
TEST(SampleFlightRingChainWindow, AfterTheDataTheSolverStops) {
    ScratchDir dir;
    SampleFlightOptions o;
    o.leg_km = 3.0;
    const SampleFlight f = plan_sample_flight(o);
    write_sample_flight(dir.path(), f);
    RingJobFile job = read_ring_job_file(dir / kRingJobFileName);
    // Ten minutes after the last ray, one minute long.
    auto clock = [](std::int32_t t) { return ClockTime{t / 3600 % 24, t / 60 % 60, t % 60}; };
    const auto begin = static_cast<std::int32_t>(f.t_end) + 600;
    job.time_window = {clock(begin), clock(begin + 60)};
    write_job_file(dir / kRingJobFileName, job);
    const ProcessRun g = run_process(kBuild24.gridder, kGridderArgs, dir.path(), "gridder.out");
    EXPECT_EQ(g.status, 0) << g.out;
    EXPECT_NE(g.out.find("the radar data ended before the end of the time window"),
              std::string::npos)
        << g.out;
    EXPECT_TRUE(fs::exists(dir / file_names::kRingAftSumFile));
    EXPECT_TRUE(fs::exists(dir / file_names::kRingForeSumFile));
    const ProcessRun s = run_process(kBuild24.solver, {"4"}, dir.path(), "solver.out");
    EXPECT_EQ(s.status, 1) << s.out;
    EXPECT_NE(s.out.find("NO GRID POINT HAS USABLE SUMS FROM BOTH BEAMS; NOTHING TO SOLVE"),
              std::string::npos)
        << s.out;
    EXPECT_FALSE(fs::exists(dir / file_names::kSolution));
}

#ifdef EYEWALL_RING_SOLVER13
// The 13-sum chain: no level wind, so the storm motion goes into wavenumber 1.
class SampleFlightRingChain13 : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(SampleFlightRingChain13, VortexWithinBoundsOfTheTruth) {
    if (kSanitized) GTEST_SKIP() << "a ten-minute flight: run in the build without sanitizers";
    const std::int32_t NUMWAVE = GetParam();
    ScratchDir dir;
    SampleFlightOptions o;
    o.leg_km = kTenMinuteLegKm;
    const Chain run = run_chain(dir.path(), o, kBuild13, NUMWAVE);
    ASSERT_EQ(run.gridder.status, 0) << run.gridder.out;
    ASSERT_EQ(run.solver.status, 0) << run.solver.out;
    const RingAnalysis a = read_ring_analysis(dir.path(), NUMWAVE, run.flight.storm);
    EXPECT_FALSE(a.level_slots);
    expect_files(dir.path(), kBuild13, a);
    report("13-sum build, NUMWAVE " + std::to_string(NUMWAVE), a);
    expect_truth(a, run.flight, {});
}

INSTANTIATE_TEST_SUITE_P(Flight, SampleFlightRingChain13, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return "Numwave" + std::to_string(info.param);
                         });
#endif

}  // namespace
}  // namespace eyewall::test_support
