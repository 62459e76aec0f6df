// The storm-centred summation on the sample flight's leg (40 km through the storm's centre,
// 51 sweeps of 240 rays) with the settings leg_gridder_p3 takes from the flight's
// "jobfile_radar_profile" and "rtmax.txt": the gates of every sweep as the leg sweep reader
// hands them over, placed once, then summed onto the radius-azimuth-height grid with 1, 2,
// 4 and 8 threads at work on every sweep; and the whole interpolation (reader, location,
// summation with the program's choice of threads, normalisation) of the same leg.  Reports
// the time per sweep, per gate and per grid-point visit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "first_pass/leg/abcd.hpp"
#include "first_pass/leg/leg_gridder.hpp"
#include "first_pass/leg/sweep_reader_source.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::first_pass::leg;
using first_pass::SweepStart;
using first_pass::SweepStatus;
using first_pass::SweepView;

struct Leg {
    test_support::ScratchDir dir;  // the working directory of the reader
    AbcdSettings settings;
    LegAzimuthTable table{};
    std::vector<std::vector<StormGate>> sweeps;  // the placed gates of each sweep
    std::int64_t gates = 0;

    Leg() {
        const auto flight = test_support::plan_sample_flight(test_support::SampleFlightOptions{});
        test_support::write_sample_flight(dir.path(), flight);
        settings = leg_gridder_settings(read_profile_job_file(), read_rtmax());
        table = read_leg_azimuth_table();

        // The reader's sweeps, placed as the interpolation places them.
        std::ostringstream quiet;
        const FirstGuess guess = first_pass::readwind(settings.guess_file, settings.fall, quiet);
        std::istringstream in;
        std::ostringstream out, err;
        Io io{in, out, err};
        SweepReaderSource source(kP3Reader, io);
        source.start(SweepStart{&guess,
                                guess.grid,
                                {guess.OLAT, guess.OLON},
                                {settings.ustorm, settings.vstorm, settings.TCENTER}});
        const StormSums sums(settings.grid, settings.influence, table);
        RayLoopState state;
        SweepView sweep;
        std::vector<float> capped;
        bool more = true;
        while (more && !state.finished) {
            more = source.next(sweep) == SweepStatus::sweep;
            if (sweep.nrays < 1) continue;
            cap_ranges(sweep.gate_range, capped);
            std::vector<StormGate> batch;
            collect_sweep(settings, sums, sweep, capped, state, batch);
            gates += static_cast<std::int64_t>(batch.size());
            sweeps.push_back(std::move(batch));
        }
    }
};

Leg& the_leg() {
    static Leg leg;
    return leg;
}

void BM_LegSummationSampleLeg(benchmark::State& state) {
    const Leg& leg = the_leg();
    const auto threads = static_cast<unsigned>(state.range(0));
    std::uint64_t visits = 0;
    for (auto _ : state) {
        // Every thread at work on every sweep, however few its gates.
        StormSums sums(leg.settings.grid, leg.settings.influence, leg.table, threads, 1);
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
BENCHMARK(BM_LegSummationSampleLeg)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LegInterpolationSampleLeg(benchmark::State& state) {
    Leg& leg = the_leg();
    AbcdOutcome outcome;
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out, err;
        Io io{in, out, err};
        SweepReaderSource source(kP3Reader, io);
        first_pass::NoDisplay display;
        AbcdGrids grids(leg.settings.grid.dims());
        outcome = abcd(leg.settings, source, display, grids, out);
        benchmark::DoNotOptimize(grids.sums.SUM1.data());
    }
    state.counters["sweeps"] = static_cast<double>(outcome.sweeps);
    state.counters["rays"] = static_cast<double>(outcome.rays_summed);
    state.counters["summation_ms"] = 1e3 * outcome.summation_seconds;
}
BENCHMARK(BM_LegInterpolationSampleLeg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
