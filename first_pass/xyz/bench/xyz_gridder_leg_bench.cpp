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
    test_support::count_per_gate(bs, flight);
}
BENCHMARK(BM_XyzGridderLeg78)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// The same on the 20-km and 150-km legs (the argument), with the time per stored gate:
// the part of the run that does not grow with the leg shows as the gap between the legs'
// figures per gate.  Each leg's flight is written once, when its run begins.
void BM_XyzGridderLeg(benchmark::State& bs) {
    test_support::SampleFlightOptions o;
    o.leg_km = static_cast<double>(bs.range(0));
    test_support::BenchFlight flight(o);
    test_support::run_program_benchmark(bs, first_pass::xyz::run_xyz_gridder);
    test_support::count_per_gate(bs, flight);
}
BENCHMARK(BM_XyzGridderLeg)
    ->Arg(20)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
