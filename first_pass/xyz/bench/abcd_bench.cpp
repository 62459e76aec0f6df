// The interpolation on the sample flight: a 10-minute leg (78 km), its job grid, the sweeps
// as the sweep reader hands them over.  Reports the time per sweep and per grid-point visit
// (a point of a gate's box) for 1 and 2 summation threads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "first_pass/xyz/abcd.hpp"
#include "first_pass/xyz/tests/flight_sweeps.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::first_pass::xyz;

struct Flight {
    test_support::SampleFlight plan;
    std::filesystem::path dir;
    Flight() {
        test_support::SampleFlightOptions o;
        o.leg_km = 78.0;
        plan = test_support::plan_sample_flight(o);
        dir = std::filesystem::temp_directory_path() / "eyewall-abcd-bench";
        test_support::write_sample_flight(dir, plan);
    }
};

const Flight& flight() {
    static const Flight f;
    return f;
}

AbcdSettings settings_of(const Flight& f, unsigned threads) {
    AbcdSettings s = flight_sweeps::flight_settings(f.plan);
    s.guess_file = (f.dir / "first_guess_fourier_xy.w").string();
    s.listing_file = (f.dir / "SUMS").string();
    s.threads = threads;
    return s;
}

void BM_abcd_sample_flight(benchmark::State& state) {
    const Flight& f = flight();
    const AbcdSettings s = settings_of(f, static_cast<unsigned>(state.range(0)));
    AbcdOutcome outcome;
    double summation = 0.0;
    flight_sweeps::FlightSweeps source(f.plan);
    for (auto _ : state) {
        first_pass::NoDisplay display;
        AbcdGrids grids(s.grid.dims());
        std::ostringstream out;
        outcome = abcd(s, source, display, grids, out);
        summation += outcome.summation_seconds;
        benchmark::DoNotOptimize(grids.sums.SUM1.data());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sweeps"] = static_cast<double>(outcome.sweeps);
    state.counters["gates"] = static_cast<double>(outcome.gates_summed);
    state.counters["visits"] = static_cast<double>(outcome.visits);
    state.counters["pairs"] = static_cast<double>(outcome.pairs);
    state.counters["per_sweep"] =
        benchmark::Counter(runs * static_cast<double>(outcome.sweeps),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_visit"] =
        benchmark::Counter(runs * static_cast<double>(outcome.visits),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The Gaussian summation alone (the rest of a run: the first guess, the sweep buffers,
    // the ray loop with the gate location, normalisation and the listing).
    state.counters["sum_per_sweep_ms"] =
        1e3 * summation / (runs * static_cast<double>(outcome.sweeps));
    state.counters["sum_per_visit_ns"] =
        1e9 * summation / (runs * static_cast<double>(outcome.visits));
}
BENCHMARK(BM_abcd_sample_flight)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
