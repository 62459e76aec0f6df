// The interpolation on the sample flight against the flight's truth: at every filled point
// the mean observation is the truth wind (with the fall speed), at the observations' mean
// position, projected on the mean beam, within the noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "first_pass/xyz/abcd.hpp"
#include "first_pass/xyz/tests/flight_sweeps.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::xyz {
namespace {

struct Wind {
    bool present = false;
    double u = 0, v = 0, w = 0;  // physical, m/s
};

// Trilinear interpolation of the truth grid's physical winds (ROT 0) at (x, y, z).
Wind truth_at(const analysis_files::GridSpec& g, const analysis_files::WindComponents& t, double x,
              double y, double z) {
    const double fi = (x + g.XZ) / g.SX + 0.5, fj = (y + g.YZ) / g.SY + 0.5;
    const double fk = (z - g.ZZ) / g.SZ + 1.0;
    const int i = static_cast<int>(std::floor(fi)), j = static_cast<int>(std::floor(fj));
    const int k = static_cast<int>(std::floor(fk));
    Wind out;
    if (i < 1 || j < 1 || k < 1 || i >= g.IMAX || j >= g.JMAX || k >= g.KMAX) return out;
    const double a = fi - i, b = fj - j, c = fk - k;
    for (int dk = 0; dk < 2; ++dk)
        for (int dj = 0; dj < 2; ++dj)
            for (int di = 0; di < 2; ++di) {
                const double wt = (di ? a : 1 - a) * (dj ? b : 1 - b) * (dk ? c : 1 - c);
                const std::size_t n = g.index(i + di, j + dj, k + dk);
                if (t.u[n] <= analysis_files::kGridMissing) return out;
                const double r = std::exp(-0.10437052 * g.z_of(k + dk));
                out.u += wt * t.u[n] / r;
                out.v += wt * t.v[n] / r;
                out.w += wt * t.w[n] / r;
            }
    out.present = true;
    return out;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

TEST(FlightTruth, MeanObservationsAreTheTruthOnTheMeanBeam) {
    test_support::ScratchDir dir;
    test_support::SampleFlightOptions o;
    o.leg_km = 6.0;
    test_support::SampleFlight f = test_support::plan_sample_flight(o);
    test_support::write_sample_flight(".", f);
    const AbcdSettings s = flight_sweeps::flight_settings(f);
    flight_sweeps::FlightSweeps source(f);
    NoDisplay display;
    AbcdGrids grids(s.grid.dims());
    std::ostringstream out;
    const AbcdOutcome outcome = abcd(s, source, display, grids, out);
    EXPECT_FALSE(outcome.data_ended);
    EXPECT_GT(outcome.gates_summed, 10000);

    // The truth, density-weighted, on the job grid.
    analysis_files::OpenedWindFile truth = analysis_files::readheader("truth_ruv.w");
    const analysis_files::WindComponents t = analysis_files::ldplnw(
        truth.unit, s.grid.IMAX, s.grid.JMAX, s.grid.KMAX, 1, s.grid.ZZ, s.grid.SZ, out);

    const analysis_files::SumGrids& g = grids.sums;
    const auto gi = static_cast<std::size_t>(s.grid.IMAX);
    const auto gj = static_cast<std::size_t>(s.grid.JMAX);
    std::vector<double> along_beam, along_x;
    for (int half = 1; half <= 2; ++half) {
        for (std::size_t p = 0; p < s.grid.points(); ++p) {
            const std::size_t n = p + s.grid.points() * static_cast<std::size_t>(half - 1);
            const float trace = g.SUM3[n] + g.SUM5[n] + g.SUM8[n];
            if (!(trace > 0.0f)) continue;
            ASSERT_NEAR(trace, 1.0f, 1e-4f);  // the beams are unit vectors
            // The truth at the mean position of the observations (grid point minus the mean
            // displacement), trilinear in the truth grid.
            const int i = static_cast<int>(p % gi) + 1;
            const int j = static_cast<int>((p / gi) % gj) + 1;
            const int k = static_cast<int>(p / (gi * gj)) + 1;
            const double x = s.grid.x_of(i) - g.vels[0][n], y = s.grid.y_of(j) - g.vels[1][n];
            const double z = s.grid.z_of(k) + g.vels[2][n];
            const Wind wind = truth_at(s.grid, t, x, y, z);
            if (!wind.present) continue;
            // The observations carry the hydrometeors' fall speed along the beam: that of the
            // storm's reflectivity there.
            const double dbz = f.storm.at(x, y, z, f.storm.t_center).dbz;
            const double fall =
                test_support::sample_fall_speed(static_cast<float>(dbz), static_cast<float>(z));
            // d carries the density of level k.
            const double rho = std::exp(-0.10437052 * s.grid.z_of(k));
            const double u = wind.u * rho, v = wind.v * rho, w = (wind.w + fall) * rho;
            along_beam.push_back(g.SUM13[n] - (g.SUM10[n] * u + g.SUM11[n] * v + g.SUM12[n] * w));
            along_x.push_back(g.SUM4[n] - (g.SUM5[n] * u + g.SUM1[n] * v + g.SUM6[n] * w));
        }
    }
    ASSERT_GT(along_beam.size(), 1000u);
    for (auto& r : along_beam) r = std::fabs(r);
    for (auto& r : along_x) r = std::fabs(r);
    // Noise of 0.7 m/s per gate averaged over the gates that reach a point, and the field's
    // curvature over the weights' e-folding radii: a median under 0.2 m/s, a 95th
    // percentile under 0.75 m/s.  (Against the truth at the grid point instead of the
    // observations' mean position the vortex's gradients alone give medians above 2 m/s.)
    EXPECT_LT(percentile(along_beam, 0.5), 0.2);
    EXPECT_LT(percentile(along_beam, 0.95), 0.75);
    EXPECT_LT(percentile(along_x, 0.5), 0.2);
    EXPECT_LT(percentile(along_x, 0.95), 0.75);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
