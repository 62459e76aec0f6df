// The leg-profile analysis end to end: a sample flight through a storm of known wind, then
// for each leg in turn (as an analyst runs them) its azimuth table as "aziradinout" and its
// half of the flight as the time window of both job files, leg_gridder_p3, and leg_solver
// IN or OUT.  The tangential wind of each leg's profile, less the storm motion's share at
// the leg's azimuth, is compared with the truth vortex's azimuthal mean at the profile's
// radii and heights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

// The shortest leg whose profiles hold a fair number of points: the tangential wind needs
// gates off the leg line, which a grid column near the centre only reaches from a longer
// leg.
constexpr double kLegKm = 16.0;
constexpr float kDeg = 3.14159265f / 180.0f;

struct LegScore {
    int points = 0;
    double sum2 = 0.0;      // against the azimuthal mean, the storm motion's share removed
    double raw_sum2 = 0.0;  // against the azimuthal mean as it stands
    double rms() const { return points ? std::sqrt(sum2 / points) : 0.0; }
    double raw_rms() const { return points ? std::sqrt(raw_sum2 / points) : 0.0; }
};

// Runs the leg pass and the solver for one leg (1 inbound, 2 outbound) in the current
// directory and scores that leg's row of the leg-profile wind file.
LegScore analyse_leg(const test_support::SampleFlight& f, int leg) {
    const std::vector<float> table = test_support::sample_leg_azimuths(f, leg);
    test_support::write_text("aziradinout",
                             test_support::read_text(leg == 1 ? "aziradin" : "aziradout"));
    // The leg's half of the flight, for the reader and for the interpolation.
    ProfileJobFile profile = test_support::sample_profile_job(f);
    JobFile radar = test_support::sample_job(f);
    const ClockTime centre = profile.center_time;
    TimeWindow half = profile.time_window;
    (leg == 1 ? half.end : half.begin) = centre;
    profile.time_window = half;
    radar.sweep_window = half;
    write_job_file(kProfileJobFileName, profile);
    write_job_file(kJobFileName, radar);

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

// One test per leg, so that the two run side by side.
class SampleFlightLegChain : public ::testing::TestWithParam<int> {};

TEST_P(SampleFlightLegChain, ProfileTangentialWindWithin2MsOfTheTruthVortex) {
    const int leg = GetParam();
    test_support::ScratchDir dir;
    test_support::SampleFlightOptions o;
    o.leg_km = kLegKm;
    const test_support::SampleFlight f = test_support::plan_sample_flight(o);
    test_support::write_sample_flight(".", f);
    const LegScore s = analyse_leg(f, leg);
    std::cout << "  " << (leg == 1 ? "inbound" : "outbound") << " profile, leg " << kLegKm
              << " km: " << s.points << " points, tangential wind " << s.rms()
              << " m/s rms from the vortex's azimuthal mean (" << s.raw_rms()
              << " before the storm motion's share is removed)\n";
    EXPECT_GE(s.points, 10);
    EXPECT_LE(s.rms(), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Legs, SampleFlightLegChain, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Inbound" : "Outbound");
                         });

}  // namespace
}  // namespace eyewall::leg_solver
