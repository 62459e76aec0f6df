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
#include "first_pass/xyz/tests/truth_check.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::xyz {
namespace {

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

    truth_check::Residuals r;
    for (int half = 1; half <= 2; ++half)
        truth_check::add_residuals(s.grid, grids.sums, half, f, "truth_ruv.w", r);
    EXPECT_TRUE(r.unit_beams);  // the beams are unit vectors
    ASSERT_GT(r.along_beam.size(), 1000u);
    using truth_check::percentile;
    // Noise of 0.7 m/s per gate averaged over the gates that reach a point, and the field's
    // curvature over the weights' e-folding radii: a median under 0.2 m/s, a 95th
    // percentile under 0.75 m/s.  (Against the truth at the grid point instead of the
    // observations' mean position the vortex's gradients alone give medians above 2 m/s.)
    EXPECT_LT(percentile(r.along_beam, 0.5), 0.2);
    EXPECT_LT(percentile(r.along_beam, 0.95), 0.75);
    EXPECT_LT(percentile(r.along_x, 0.5), 0.2);
    EXPECT_LT(percentile(r.along_x, 0.95), 0.75);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
