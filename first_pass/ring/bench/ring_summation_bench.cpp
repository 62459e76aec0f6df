// The ring summation on the sample flight's leg (40 km through the storm's centre, 51
// sweeps of 240 rays) with the settings ring_gridder24_p3 takes from the flight's
// "jobfile_radar_rt": the gates of every sweep as the ring sweep reader hands them over,
// placed once, then summed onto the radius-azimuth-height grid, 24 and 13 sums, with 1, 2,
// 4 and 8 threads at work on every sweep (the third argument the widest row form allowed:
// 2 sixteen slots a vector where the processor has AVX-512F; with one thread also 0, four
// slots at a time, and 1, eight with AVX); and the whole interpolation
// (reader, location, summation with the program's choice of threads, normalisation) of the
// same leg.  Reports the time per sweep, per gate and per grid-point visit, beside the leg
// summation's benchmark (first_pass/leg/bench/leg_summation_bench.cpp).
#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

#include "first_pass/ring/abcd.hpp"
#include "first_pass/ring/ring_gridder.hpp"
#include "first_pass/ring/sweep_reader_source.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::first_pass::ring;
using first_pass::SweepStart;
using first_pass::SweepStatus;
using first_pass::SweepView;
using first_pass::SweepWindow;

struct Leg {
    test_support::ScratchDir dir;  // the working directory of the reader
    AbcdSettings settings;
    std::vector<std::vector<RingGate>> sweeps;  // the placed gates of each sweep
    std::int64_t gates = 0;

    Leg() {
        const auto flight = test_support::plan_sample_flight(test_support::SampleFlightOptions{});
        test_support::write_sample_flight(dir.path(), flight);
        settings = ring_gridder_settings(read_ring_job_file(), SumSet::sums24, false);
        std::istringstream in;
        std::ostringstream out, err;
        Io io{in, out, err};
        SweepReaderSource source(kRingP3, io);
        SweepStart start;
        start.motion = {settings.ustorm, settings.vstorm, settings.TCENTER};
        source.start(start);
        const RingSums sums(settings.grid, settings.influence, SumSet::sums24);
        RayLoopState state;
        SweepView sweep;
        bool more = true;
        const SweepWindow window{settings.TSTART, settings.TEND, settings.TCENTER};
        while (more && !state.finished) {
            more = source.next(sweep) == SweepStatus::sweep;
            if (sweep.nrays < 1) continue;
            std::vector<RingGate> batch;
            collect_sweep(settings, sums, sweep, window, state, batch);
            gates += static_cast<std::int64_t>(batch.size());
            sweeps.push_back(std::move(batch));
        }
    }
};

Leg& the_leg() {
    static Leg leg;
    return leg;
}

void BM_RingSummationSampleLeg(benchmark::State& state) {
    const Leg& leg = the_leg();
    const auto threads = static_cast<unsigned>(state.range(0));
    const SumSet set = state.range(1) == 24 ? SumSet::sums24 : SumSet::sums13;
    std::uint64_t visits = 0;
    for (auto _ : state) {
        // Every thread at work on every sweep, however few its gates.
        RingSums sums(leg.settings.grid, leg.settings.influence, set, threads, 1);
        sums.use_rows(static_cast<RingSums::RowForm>(state.range(2)));
        for (const auto& batch : leg.sweeps) sums.add(batch);
        visits = sums.visits();
        benchmark::DoNotOptimize(sums.point(1, 1, 1, 1).data());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sweeps"] = static_cast<double>(leg.sweeps.size());
    state.counters["gates"] = static_cast<double>(leg.gates);
    state.counters["visits"] = static_cast<double>(visits);
    state.counters["per_sweep"] =
        benchmark::Counter(runs * static_cast<double>(leg.sweeps.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_gate"] =
        benchmark::Counter(runs * static_cast<double>(leg.gates),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_visit"] =
        benchmark::Counter(runs * static_cast<double>(visits),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RingSummationSampleLeg)
    ->ArgsProduct({{1, 2, 4, 8}, {24, 13}, {2}})
    ->ArgsProduct({{1}, {24, 13}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RingInterpolationSampleLeg(benchmark::State& state) {
    Leg& leg = the_leg();
    AbcdOutcome outcome;
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out, err;
        Io io{in, out, err};
        SweepReaderSource source(kRingP3, io);
        first_pass::NoDisplay display;
        AbcdGrids grids(leg.settings.grid, leg.settings.sums);
        outcome = abcd(leg.settings, source, display, grids, out);
        benchmark::DoNotOptimize(grids.sums.SUM1.data());
    }
    state.counters["sweeps"] = static_cast<double>(outcome.sweeps);
    state.counters["rays"] = static_cast<double>(outcome.rays_summed);
    state.counters["summation_ms"] = 1e3 * outcome.summation_seconds;
}
BENCHMARK(BM_RingInterpolationSampleLeg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
