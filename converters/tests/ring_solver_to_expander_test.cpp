// What ring_solver24 writes ("diverfile", "indexnorm", "solution"), coef_expander reads:
// a vortex made into a 28-value sum-file pair by the solver tests' forward model comes
// back out of "first_guess_fourier.w" at every polar point.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/coef_expander.hpp"
#include "converters/tests/converter_fixtures.hpp"
#include "foundation/errors.hpp"
#include "solvers/ring/ring_build.hpp"
#include "solvers/ring/ring_solver.hpp"
#include "solvers/ring/tests/ring_case.hpp"
#include "solvers/ring/unknowns.hpp"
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

// The solvers' own numbering of every NUMWAVE 0 to 4 against coef_expander's NUMWAVE 0 to 4,
// for both builds, on grids of 20 and 21 radii and 36 to 38 levels: taken exactly when the
// two agree.  Among them are solves whose variables end on a ring boundary of another
// layout (21 radii, 36 levels at NUMWAVE 0: 36 (3 x 21 + 2) = 2,340 slots, 260 rings of 9
// slots at NUMWAVE 1, 156 of 15 at NUMWAVE 2), where every ring of the expansion that starts
// with a variable has all of them.
TEST(RingSolverToCoefExpander, AnIndexIsTakenOnlyWithTheSolvesOwnNumwave) {
    ScratchDir dir;
    constexpr std::int32_t kAzimuths = 24;
    for (const ring_solver::RingBuild* build : {&ring_solver::kRingSolver24, &ring_solver::kRingSolver13})
        for (const std::int32_t IMAX : {20, 21})
            for (const std::int32_t KMAX : {36, 37, 38})
                for (std::int32_t solved = 0; solved <= 4; ++solved) {
                    const ring_solver::SlotLayout layout(IMAX, KMAX, solved, *build);
                    const ring_solver::Unknowns u =
                        ring_solver::number_unknowns(layout, ring_solver::every_ring(layout));
                    // One length for every solve, as the solvers write their whole capacity.
                    const ring_solver::SlotLayout widest(IMAX, KMAX, 4, *build);
                    storm_files::FourierIndex x;
                    x.index2 = u.index2;
                    x.index2.resize(static_cast<std::size_t>(widest.slots()) + 100, 0);
                    x.norm = u.norm;
                    x.mask.assign(static_cast<std::size_t>(IMAX * kAzimuths * KMAX), 1);
                    storm_files::write_fourier_index(file_names::kIndexNorm, x);
                    const auto index = storm_files::FourierIndexRecord::read(file_names::kIndexNorm);
                    for (std::int32_t asked = 0; asked <= 4; ++asked) {
                        SCOPED_TRACE(std::string(build->program) + ", " + std::to_string(IMAX) +
                                     " radii, " + std::to_string(KMAX) + " levels, solved with " +
                                     std::to_string(solved) + ", expanded with " +
                                     std::to_string(asked));
                        const ExpansionGrid g{IMAX,   kAzimuths, KMAX, 15.0f,
                                              asked, std::to_string(asked)};
                        if (asked == solved)
                            EXPECT_NO_THROW(check_wavenumbers(index, g));
                        else
                            EXPECT_THROW(check_wavenumbers(index, g), InputError);
                    }
                }
}

}  // namespace
}  // namespace eyewall::converters
