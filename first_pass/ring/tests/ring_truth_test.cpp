// The ring first pass against the sample flight's truth: the sum files of a whole run hold,
// at every point with velocities in both halves, a mean density-weighted radial velocity d
// that equals the truth wind projected on the point's mean beam, d / rho(z_k) = <a> u_r +
// <b> u_t + <c> (w + Vt) (u_r radial outward, u_t tangential counter-clockwise, Vt the
// particles' fall speed, which the ring first pass leaves in), within a stated error; the
// direction cosines are unit vectors; and the bearing sums turn back into the azimuth of
// the observations: s a + m b = cos e cos A and m a - s b = cos e sin A at an observation at
// azimuth A, so atan2(SUM19 - SUM17, SUM14 + SUM20) lies near the grid azimuth plus the
// mean azimuthal offset.  A sign error in a, b, d or the bearing sums breaks one of these.
// The same holds on the flight across midnight, with a window that starts after midnight.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/storm/sum_file.hpp"
#include "first_pass/ring/ring_gridder.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace ts = test_support;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

analysis_files::SumGrids read_half(const std::string& file, const StormGrid& g) {
    analysis_files::SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f,
                                  analysis_files::kRingSumValues);
    std::ostringstream quiet;
    storm_files::readabcd24(RecordReader(file), sums, g.KMAX, quiet);
    return sums;
}

struct TruthScore {
    int points = 0;
    double sum = 0, sum2 = 0;
    double worst_unit = 0;     // |SUM5 + SUM3 + SUM8 - 1|
    double worst_bearing = 0;  // degrees
    double sum_bearing = 0;    // of the absolute differences
    int dominant = 0;          // points where one beam direction dominates
    double worst_mean_unit = 0;
    double mean() const { return sum / points; }
    double rms() const { return std::sqrt(sum2 / points); }
};

bool has_velocity(const analysis_files::SumGrids& s, std::size_t n) {
    return s.SUM3[n] + s.SUM5[n] > 0.0f && s.SUMDBZ[n] > -1e9f;
}

void score_half(const ts::SampleFlight& f, const StormGrid& g, const analysis_files::SumGrids& s,
                const analysis_files::SumGrids& other, TruthScore& score) {
    const ts::StormModel& m = f.storm;
    for (int k = 1; k <= g.KMAX; ++k) {
        const double z = g.z_of(k);
        const double rho = ring_level_density(g, k);
        for (int j = 1; j <= g.ITMAX; ++j) {
            const double th = g.theta_of(j) * kDeg;
            for (int i = 1; i <= g.IRMAX; ++i) {
                const std::size_t n = s.index(i, j, k);
                if (!has_velocity(s, n) || !has_velocity(other, n)) continue;
                const double r = g.r_of(i);
                const ts::StormPoint p = m.at(m.center_x + r * std::cos(th),
                                              m.center_y + r * std::sin(th), z, m.t_center);
                if (p.dbz < -30.0) continue;
                const double ur = p.u * std::cos(th) + p.v * std::sin(th);
                const double ut = -p.u * std::sin(th) + p.v * std::cos(th);
                const double vt = ts::sample_fall_speed(static_cast<float>(p.dbz),
                                                        static_cast<float>(z));
                const double truth = s.SUM10[n] * ur + s.SUM11[n] * ut + s.SUM12[n] * (p.w + vt);
                const double e = s.SUM13[n] / rho - truth;
                ++score.points;
                score.sum += e;
                score.sum2 += e * e;
                score.worst_unit = std::max(
                    score.worst_unit, std::fabs(s.SUM5[n] + s.SUM3[n] + s.SUM8[n] - 1.0));
                const double mean_unit = s.SUM10[n] * s.SUM10[n] + s.SUM11[n] * s.SUM11[n] +
                                         s.SUM12[n] * s.SUM12[n];
                // One direction dominates where the mean of the squares equals the square of
                // the means.
                const double spread = (s.SUM5[n] - s.SUM10[n] * s.SUM10[n]) +
                                      (s.SUM3[n] - s.SUM11[n] * s.SUM11[n]) +
                                      (s.SUM8[n] - s.SUM12[n] * s.SUM12[n]);
                if (spread < 1e-4) {
                    ++score.dominant;
                    score.worst_mean_unit =
                        std::max(score.worst_mean_unit, std::fabs(mean_unit - 1.0));
                }
                const double a = std::atan2(s.SUM19[n] - s.SUM17[n], s.SUM14[n] + s.SUM20[n]) / kDeg;
                double d = a - (g.theta_of(j) + s.vels[1][n]);
                d = std::remainder(d, 360.0);
                score.worst_bearing = std::max(score.worst_bearing, std::fabs(d));
                score.sum_bearing += std::fabs(d);
            }
        }
    }
}

TruthScore score_run(const ts::SampleFlight& f, const RingJobFile& job) {
    const StormGrid g = storm_files::grid_of_job(job);
    const analysis_files::SumGrids aft = read_half(kAftSumFile, g);
    const analysis_files::SumGrids fore = read_half(kForeSumFile, g);
    TruthScore score;
    score_half(f, g, aft, fore, score);
    score_half(f, g, fore, aft, score);
    return score;
}

void expect_truth(const TruthScore& s, int least_points) {
    EXPECT_GE(s.points, least_points);
    EXPECT_LE(std::fabs(s.mean()), 0.5) << "mean of d / rho minus the truth along the mean beam";
    EXPECT_LE(s.rms(), 2.0) << "rms of d / rho minus the truth along the mean beam";
    EXPECT_LT(s.worst_unit, 1e-3) << "SUM5 + SUM3 + SUM8 is the mean of a unit vector's square";
    EXPECT_GT(s.dominant, 0);
    EXPECT_LT(s.worst_mean_unit, 1e-3) << "<a>, <b>, <c> of one beam direction";
    // The angle of the mean direction is not the mean angle: a few degrees apart where the
    // observations spread over the azimuthal radius; a sign error would be tens of degrees.
    EXPECT_LT(s.sum_bearing / s.points, 1.0) << "the bearing sums' azimuth against the grid's";
    EXPECT_LT(s.worst_bearing, 15.0) << "the bearing sums' azimuth against the grid's";
}

TEST(RingGridderTruth, SumsOfTheSampleFlightMatchTheStormAlongTheMeanBeam) {
    ts::ScratchDir dir;
    const ts::SampleFlight f = ts::plan_sample_flight(ts::SampleFlightOptions{});
    ts::write_sample_flight(dir.path(), f);
    const ts::RunResult r = ts::run_program(run_ring_gridder24_p3, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const TruthScore s = score_run(f, ts::sample_ring_job(f));
    expect_truth(s, 2000);
}

// The flight across midnight with a window from one second after midnight to the end of
// the job's window: only rays after midnight are summed, their times counted on from the
// data's first day, and they match the storm as well as on the default flight.
TEST(RingGridderTruth, AWindowAfterMidnightSumsTheRaysAfterMidnight) {
    ts::ScratchDir dir;
    ts::SampleFlightOptions o;
    o.cross_midnight = true;
    const ts::SampleFlight f = ts::plan_sample_flight(o);
    ts::write_sample_flight(dir.path(), f);
    RingJobFile ring = ts::sample_ring_job(f);
    ring.time_window.begin = ClockTime{0, 0, 1};
    ring.sweep_window = ring.time_window;
    write_job_file(dir / kRingJobFileName, ring);
    JobFile job = ts::sample_job(f);
    job.sweep_window = ring.time_window;
    write_job_file(dir / kJobFileName, job);
    const ts::RunResult r = ts::run_program(run_ring_gridder24_p3, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const TruthScore s = score_run(f, ring);
    expect_truth(s, 1000);
}

}  // namespace
}  // namespace eyewall::first_pass::ring
