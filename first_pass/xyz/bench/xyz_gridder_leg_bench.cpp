// The whole Cartesian first pass on the sample flight's 10-minute leg (78 km, 99 sweeps of
// 400 gates by 240 rays): the flight is written once into a scratch directory and
// xyz_gridder runs over it again and again, its messages discarded; process CPU time.
#include <benchmark/benchmark.h>

#include "first_pass/xyz/xyz_gridder.hpp"
#include "test_support/sample_flight/program_bench.hpp"

namespace {

using namespace eyewall;

void BM_XyzGridderLeg78(benchmark::State& bs) {
    test_support::SampleFlightOptions o;
    o.leg_km = 78.0;
    static test_support::BenchFlight flight(o);
    test_support::run_program_benchmark(bs, first_pass::xyz::run_xyz_gridder);
}
BENCHMARK(BM_XyzGridderLeg78)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
