// The Cartesian solver alone on the sample flight's 10-minute leg (78 km, 99 sweeps, grid
// 60 x 30 x 20): the flight is written once into a scratch directory and xyz_gridder runs
// once over it for the sum files the solver reads; xyz_solver then runs over them again
// and again, its messages discarded; process CPU time.  Run it under `taskset -c 0,1` for
// the time on two cores.
#include <benchmark/benchmark.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "first_pass/xyz/xyz_gridder.hpp"
#include "solvers/xyz/xyz_solver.hpp"
#include "test_support/sample_flight/program_bench.hpp"

namespace {

using namespace eyewall;

// The flight with the first pass's sum files beside it.
struct SolverLeg {
    test_support::BenchFlight flight;
    explicit SolverLeg(const test_support::SampleFlightOptions& options) : flight(options) {
        std::ostringstream messages;  // some 80 kB
        std::istringstream no_input;
        Io io{no_input, messages, messages};
        const std::vector<std::string> args;
        if (first_pass::xyz::run_xyz_gridder(args, io) != 0)
            throw std::runtime_error("xyz_gridder failed on the sample leg:\n" + messages.str());
    }
};

void BM_XyzSolverLeg78(benchmark::State& bs) {
    test_support::SampleFlightOptions o;
    o.leg_km = 78.0;
    static SolverLeg leg(o);
    test_support::run_program_benchmark(bs, xyz_solver::run_xyz_solver);
}
BENCHMARK(BM_XyzSolverLeg78)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
