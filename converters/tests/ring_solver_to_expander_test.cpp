// What ring_solver24 writes ("diverfile", "indexnorm", "solution"), coef_expander reads:
// a vortex made into a 28-value sum-file pair by the solver tests' forward model comes
// back out of "first_guess_fourier.w" at every polar point.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/coef_expander.hpp"
#include "converters/tests/converter_fixtures.hpp"
#include "solvers/ring/ring_solver.hpp"
#include "solvers/ring/tests/ring_case.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters {
namespace {

using namespace eyewall::test_support;

// rho u and rho v with wavenumbers 0, 1 and 2, no vertical wind: constant in radius and
// height, so the solver's smoothing leaves them alone, and without continuity (line 19 0)
// the solve recovers them up to its stopping test (ZETA 1e-4 on the package's estimate,
// which leaves a few tenths of a percent here).  A slot, term or component out of place
// between the two programs moves the wind by metres per second.
double rho_u(double theta) {
    return 0.8 * std::sin(theta) + 1.5 * std::cos(2.0 * theta);
}
double rho_v(double theta) {
    return 30.0 - std::cos(theta) + 2.0 * std::sin(2.0 * theta) - std::cos(2.0 * theta);
}
// 1% of the wind scale.
constexpr double kTolerance = 0.3;

TEST(RingSolverToCoefExpander, TheVortexComesBackAtEveryPolarPoint) {
    ScratchDir dir;
    RingJobFile j = ring_solver::testing::ring_case_job();
    j.FACTZ = 0.0f;
    write_job_file(kFourierJobFileName, j);
    const storm_files::StormGrid g = storm_files::grid_of_job(j);
    ring_solver::testing::write_ring_pair(
        g,
        [](double, double th, std::int32_t) {
            return ring_solver::testing::RingWind{rho_u(th), rho_v(th), 0.0};
        },
        [](std::int32_t) { return ring_solver::testing::LevelWind{}; }, false,
        file_names::kRingAftSumFile, file_names::kRingForeSumFile);

    const RunResult solver = run_program(ring_solver::run_ring_solver24, {"2"});
    ASSERT_EQ(solver.status, 0) << solver.err;
    const RunResult expander = run_program(run_coef_expander, {"2"});
    ASSERT_EQ(expander.status, 0) << expander.err;

    const auto f = testing::read_plain_wind_file(file_names::kPolarFirstGuess);
    ASSERT_EQ(f.IMAX, g.IRMAX);
    ASSERT_EQ(f.JMAX, g.ITMAX);
    ASSERT_EQ(f.KMAX, g.KMAX);
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        const float rho = analysis_files::level_density(g.z0, static_cast<float>(g.dz), k);
        for (std::int32_t jj = 1; jj <= g.ITMAX; ++jj) {
            const double th = (jj - 1) * g.dtheta * std::numbers::pi / 180.0;
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const std::size_t p = f.index(i, jj, k);
                EXPECT_NEAR(f.u[p] * rho, rho_u(th), kTolerance) << i << "," << jj << "," << k;
                EXPECT_NEAR(f.v[p] * rho, rho_v(th), kTolerance) << i << "," << jj << "," << k;
            }
        }
    }
}

}  // namespace
}  // namespace eyewall::converters
