// The leg-profile analysis end to end: a sample flight through a storm of known wind, then
// for each leg in turn (as an analyst runs them) its azimuth table as "aziradinout" and its
// half of the flight as the time window of both job files, leg_gridder_p3, and leg_solver
// IN or OUT.  The tangential wind of each leg's profile, less the storm motion's share at
// the leg's azimuth, is compared with the truth vortex's azimuthal mean at the profile's
// radii and heights.  The same on the job files that the job-file editor's write_jobfiles
// makes of the flight's parameter files, each leg run on the editor's files of its window
// ("jobfile_radar_profile_in" and "jobfile_radar_in" as "jobfile_radar_profile" and
// "jobfile_radar" for the inbound leg, the "_out" files for the outbound one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/storm/wind_file.hpp"
#include "analysis_files/wind_header.hpp"
#include "first_pass/leg/leg_gridder.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/leg/leg_solver.hpp"
#include "test_support/sample_flight/editor_files.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

// The shortest leg whose profiles hold a fair number of points: the tangential wind needs
// gates off the leg line, which a grid column near the centre only reaches from a longer
// leg.
constexpr double kLegKm = 16.0;
// write_jobfiles' profile grid has 24 azimuths of 15 degrees, whose columns near the centre
// lie closer to the leg's line: they see gates off it only from a leg of the demo's length.
constexpr double kEditorLegKm = 40.0;
constexpr float kDeg = 3.14159265f / 180.0f;

struct LegScore {
    int points = 0;
    double sum2 = 0.0;      // against the azimuthal mean, the storm motion's share removed
    double raw_sum2 = 0.0;  // against the azimuthal mean as it stands
    double rms() const { return points ? std::sqrt(sum2 / points) : 0.0; }
    double raw_rms() const { return points ? std::sqrt(raw_sum2 / points) : 0.0; }
};

// The job files of one leg (1 inbound, 2 outbound): the flight's own over the leg's half
// of the flight, for the reader and for the interpolation.
void write_leg_job_files(const test_support::SampleFlight& f, int leg) {
    ProfileJobFile profile = test_support::sample_profile_job(f);
    JobFile radar = test_support::sample_job(f);
    const ClockTime centre = profile.center_time;
    TimeWindow half = profile.time_window;
    (leg == 1 ? half.end : half.begin) = centre;
    profile.time_window = half;
    radar.sweep_window = half;
    write_job_file(kProfileJobFileName, profile);
    write_job_file(kJobFileName, radar);
}

// The editor's files of the leg's window under the names the leg pass reads.
void use_editor_leg_job_files(int leg) {
    namespace fs = std::filesystem;
    const auto copy = [](const char* from, const char* to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    };
    copy(leg == 1 ? kProfileJobFileInName : kProfileJobFileOutName, kProfileJobFileName);
    copy(leg == 1 ? kJobFileInName : kJobFileOutName, kJobFileName);
}

// Runs the leg pass and the solver for one leg (1 inbound, 2 outbound) in the current
// directory and scores that leg's row of the leg-profile wind file.
LegScore analyse_leg(const test_support::SampleFlight& f, int leg, bool editor_jobs) {
    const std::vector<float> table = test_support::sample_leg_azimuths(f, leg);
    test_support::write_text("aziradinout",
                             test_support::read_text(leg == 1 ? "aziradin" : "aziradout"));
    if (editor_jobs)
        use_editor_leg_job_files(leg);
    else
        write_leg_job_files(f, leg);
    const ProfileJobFile profile = read_profile_job_file();

    const auto gridder = test_support::run_program(first_pass::leg::run_leg_gridder_p3, {});
    EXPECT_EQ(gridder.status, 0) << gridder.err;
    const auto solver = test_support::run_program(run_leg_solver, {leg == 1 ? "IN" : "OUT"});
    EXPECT_EQ(solver.status, 0) << solver.err;
    EXPECT_NE(solver.out.find("SSORCG  HAS CONVERGED"), std::string::npos);

    RecordReader unit(profile.output_file);
    const analysis_files::WindHeader h = analysis_files::readheader(unit);
    std::ostringstream quiet;
    const storm_files::WindComponentsDbz planes = storm_files::ldplnwd(
        unit, 91, analysis_files::GridDims{h.IMAX, h.JMAX, h.KMAX}, 0, h.ZZ, h.SZ, quiet);
    EXPECT_EQ(h.IMAX, profile.IRMAX);
    EXPECT_EQ(h.JMAX, 2);

    const test_support::StormModel& storm = f.storm;
    LegScore score;
    for (std::int32_t k = 1; k <= h.KMAX; ++k) {
        const float z = profile.z0 + static_cast<float>(k - 1) * static_cast<float>(profile.dz);
        const float rho = std::exp(-0.10437052f * z);
        for (std::int32_t i = 1; i <= h.IMAX; ++i) {
            const std::size_t p =
                static_cast<std::size_t>(i - 1) +
                static_cast<std::size_t>(h.IMAX) *
                    (static_cast<std::size_t>(leg - 1) + 2 * static_cast<std::size_t>(k - 1));
            const float azimuth = table[static_cast<std::size_t>(i - 1)];
            if (planes.v[p] < -1e9f || azimuth < -99.0f) continue;
            const float r =
                profile.rmin + static_cast<float>(i - 1) * static_cast<float>(profile.dr);
            const double mean = storm.tangential(r, z);
            // The storm motion along the counter-clockwise direction at the leg's azimuth.
            const double motion = -storm.motion_u * std::sin(azimuth * kDeg) +
                                  storm.motion_v * std::cos(azimuth * kDeg);
            const double v = planes.v[p] / rho;
            ++score.points;
            score.sum2 += (v - motion - mean) * (v - motion - mean);
            score.raw_sum2 += (v - mean) * (v - mean);
        }
    }
    return score;
}

struct Run {
    int leg;           // 1 inbound, 2 outbound
    bool editor_jobs;  // the job files of write_jobfiles
};

// One test per leg, so that the two run side by side.
class SampleFlightLegChain : public ::testing::TestWithParam<Run> {};

TEST_P(SampleFlightLegChain, ProfileTangentialWindWithin2MsOfTheTruthVortex) {
    const int leg = GetParam().leg;
    const bool editor = GetParam().editor_jobs;
    test_support::ScratchDir dir;
    test_support::SampleFlightOptions o;
    o.leg_km = editor ? kEditorLegKm : kLegKm;
    const test_support::SampleFlight f =
        editor ? test_support::plan_editor_sample_flight(o) : test_support::plan_sample_flight(o);
    test_support::write_sample_flight(".", f);
    if (editor) {
        std::ostringstream log;
        test_support::write_editor_job_files(".", log);
    }
    const LegScore s = analyse_leg(f, leg, editor);
    std::cout << "  " << (leg == 1 ? "inbound" : "outbound") << " profile"
              << (editor ? " on write_jobfiles' job files" : "") << ", leg " << o.leg_km
              << " km: " << s.points << " points, tangential wind " << s.rms()
              << " m/s rms from the vortex's azimuthal mean (" << s.raw_rms()
              << " before the storm motion's share is removed)\n";
    EXPECT_GE(s.points, 10);
    EXPECT_LE(s.rms(), 2.0);
}

// The sanitizers' build, which checks memory rather than scores and runs several times
// slower, runs the legs on the flight's own job files; the other build of the test command
// runs them on the editor's job files as well.
#if defined(__SANITIZE_ADDRESS__)  // g++
constexpr bool kSanitized = true;
#elif defined(__has_feature)  // clang++
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

std::vector<Run> runs() {
    if (kSanitized) return {{1, false}, {2, false}};
    return {{1, false}, {2, false}, {1, true}, {2, true}};
}

INSTANTIATE_TEST_SUITE_P(Legs, SampleFlightLegChain, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             return std::string(info.param.leg == 1 ? "Inbound" : "Outbound") +
                                    (info.param.editor_jobs ? "EditorJobFiles" : "");
                         });

}  // namespace
}  // namespace eyewall::leg_solver
