// The leg solver's hot paths on synthetic sum files of a known wind seen by two beams: the
// screening (both sum files read, the determinant of every point, the "determinant"
// listing), the assembly (both files read again, six entries per usable point) and the
// solve to 1e-10 (the driver with "indexnorm" and the one-record checkpoint every 10
// steps) on a grid of 100 radii x 72 azimuths x 40 levels, with data on the 12 azimuths
// around the two legs (48,000 usable points, 144,000 unknowns); and a whole leg_solver run
// on the synthetic leg vortex of the tests scaled to that grid, data everywhere (288,000
// usable points, 864,000 unknowns).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "solvers/itpack/checkpoint.hpp"
#include "solvers/leg/assembly.hpp"
#include "solvers/leg/leg_solver.hpp"
#include "solvers/leg/screening.hpp"
#include "solvers/leg/tests/leg_fixtures.hpp"
#include "solvers/leg/tests/leg_vortex.hpp"
#include "solvers/variational/solve_driver.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver::bench {
namespace {

namespace fs = std::filesystem;

// A scratch folder that is the working directory while it lives.
using Scratch = test_support::ScratchDir;

const StormGrid kGrid{100, 72, 40, 1.5, 5.0, 0.25, 0.0f, 0.0f, 0.0f};
const std::vector<std::string> kNames = {kAftSumFile, kForeSumFile};
const std::vector<fixtures::Dir> kAft = {{0.6f, -0.7f, 0.3f}, {0.5f, -0.6f, -0.4f}};
const std::vector<fixtures::Dir> kFore = {{0.6f, 0.7f, 0.2f}, {-0.5f, 0.8f, -0.3f}};

// Writes the two sum files: data on azimuths 1-6 and 37-42.
void write_inputs() {
    SumGrids aft = fixtures::empty_sums(kGrid), fore = fixtures::empty_sums(kGrid);
    for (std::int32_t k = 1; k <= kGrid.KMAX; ++k)
        for (std::int32_t j = 1; j <= kGrid.ITMAX; ++j) {
            if (!((j >= 1 && j <= 6) || (j >= 37 && j <= 42))) continue;
            for (std::int32_t i = 1; i <= kGrid.IRMAX; ++i) {
                const std::size_t p = kGrid.index(i, j, k);
                const float U = -2.0f, V = 30.0f + 0.1f * static_cast<float>(i), W = 1.0f;
                fixtures::set_point(aft, p, fixtures::observed(kAft, U, V, W));
                fixtures::set_point(fore, p, fixtures::observed(kFore, U, V, W));
            }
        }
    fixtures::write_sums(kAftSumFile, aft);
    fixtures::write_sums(kForeSumFile, fore);
}

ScreeningSettings screening_settings() {
    ScreeningSettings s;
    s.levels = kGrid.KMAX;
    s.limits = {0.75f, 2.5f, 0.125f};
    return s;
}

void BM_Screening(benchmark::State& state) {
    Scratch dir;
    write_inputs();
    std::ostream quiet(nullptr);
    SumGrids sums(kGrid.IRMAX, kGrid.ITMAX, kGrid.KMAX);
    for (auto _ : state) {
        Screening r = wzero(kNames, screening_settings(), sums, quiet);
        benchmark::DoNotOptimize(r.pointflag.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kGrid.points()));
}
BENCHMARK(BM_Screening)->Unit(benchmark::kMillisecond);

void BM_Assembly(benchmark::State& state) {
    Scratch dir;
    write_inputs();
    std::ostream quiet(nullptr);
    SumGrids sums(kGrid.IRMAX, kGrid.ITMAX, kGrid.KMAX);
    const Screening screened = wzero(kNames, screening_settings(), sums, quiet);
    const std::size_t n = kGrid.points();
    std::vector<float> u(n), v(n), w(n), ug(n), vg(n), wg(n), div(n, kGridMissing);
    std::vector<std::int32_t> keep(n), kt(kGrid.columns(), 0);
    std::vector<std::int16_t> pruning(n);
    AssemblySettings s;
    s.levels = kGrid.KMAX;
    s.limits = screening_settings().limits;
    std::int32_t ipos = 0;
    for (auto _ : state) {
        std::vector<std::int32_t> pointflag = screened.pointflag;
        AssemblyGrids a{u, v, w, ug, vg, wg, div, screened.dbzmax, pointflag, keep, kt, pruning};
        LegSystem sys = sparse(kGrid, kNames, s, a, sums, quiet);
        ipos = sys.IPOS;
        benchmark::DoNotOptimize(sys.matrix.A.data());
    }
    state.counters["unknowns"] = ipos;
    state.SetItemsProcessed(state.iterations() * ipos);
}
BENCHMARK(BM_Assembly)->Unit(benchmark::kMillisecond);

void BM_Solve(benchmark::State& state) {
    Scratch dir;
    write_inputs();
    std::ostream quiet(nullptr);
    SumGrids sums(kGrid.IRMAX, kGrid.ITMAX, kGrid.KMAX);
    const Screening screened = wzero(kNames, screening_settings(), sums, quiet);
    const std::size_t n = kGrid.points();
    std::vector<float> u(n), v(n), w(n), ug(n), vg(n), wg(n), div(n, kGridMissing);
    std::vector<std::int32_t> pointflag = screened.pointflag, keep(n), kt(kGrid.columns(), 0);
    std::vector<std::int16_t> pruning(n);
    AssemblySettings s;
    s.levels = kGrid.KMAX;
    s.limits = screening_settings().limits;
    AssemblyGrids a{u, v, w, ug, vg, wg, div, screened.dbzmax, pointflag, keep, kt, pruning};
    LegSystem sys = sparse(kGrid, kNames, s, a, sums, quiet);
    const variational::SolveSystem ss = leg_solve_system(sys);
    const variational::SolveSettings st = leg_solve_settings();
    std::vector<float> gridsol(static_cast<std::size_t>(kPositions));
    std::vector<double> U(static_cast<std::size_t>(sys.IPOS));
    std::int32_t iterations = 0;
    for (auto _ : state) {
        std::fill(gridsol.begin(), gridsol.end(), 0.0f);
        const variational::SolveOutcome r =
            variational::solvesparse(ss, gridsol, U, pointflag, st, quiet);
        iterations = r.iterations;
    }
    state.counters["unknowns"] = sys.IPOS;
    state.counters["iterations"] = iterations;
}
BENCHMARK(BM_Solve)->Unit(benchmark::kMillisecond);

void BM_LegSolverRun(benchmark::State& state) {
    Scratch dir;
    fixtures::LegCase c;
    c.job = fixtures::leg_case_job();
    c.job.IRMAX = kGrid.IRMAX;
    c.job.ITMAX = kGrid.ITMAX;
    c.job.KMAX = kGrid.KMAX;
    c.job.dr = kGrid.dr;
    c.job.dtheta = kGrid.dtheta;
    c.job.dz = kGrid.dz;
    c.leg_km = 140.0f;
    fixtures::write_leg_case(c);
    for (auto _ : state) {
        const test_support::RunResult r = test_support::run_program(run_leg_solver, {"IN"});
        if (r.status != 0) state.SkipWithError("leg_solver failed");
    }
    state.counters["unknowns"] = 3 * static_cast<double>(kGrid.points());
}
BENCHMARK(BM_LegSolverRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace eyewall::leg_solver::bench
