// The ring sweep reader over a ten-minute sample-flight leg (78 km, about 100 sweeps of
// 240 rays, 400 gates), per build, without a first guess: every sweep read, checked,
// stored and handed back, with "fort.96", "fort.97" and "lastsweep.txt" written.  The
// allocations made after the first sweep are counted (per ray read) through a counting
// operator new of this benchmark program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>

#include "first_pass/ring/sweepin.hpp"
#include "foundation/job_file.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace {
std::atomic<std::int64_t> g_allocations{0};
}  // namespace

// Replacements of operators new and delete that both use malloc and free: the compiler's
// pairing warning does not apply.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

// The count for the other benchmarks of this program.
std::int64_t ring_bench_allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

namespace {

using namespace eyewall;
using namespace eyewall::first_pass;

struct Leg {
    test_support::ScratchDir dir;
    test_support::SampleFlight flight;
    Leg() {
        test_support::SampleFlightOptions o;
        o.leg_km = 78.0;
        flight = test_support::plan_sample_flight(o);
        test_support::write_sample_flight(dir.path(), flight);
    }
};

Leg& the_leg() {
    static Leg leg;
    return leg;
}

const ReaderBuild* const kBuilds[] = {&ring::kRingP3, &ring::kRingP3Wide, &ring::kRingPlain,
                                      &ring::kRingPlainWide};

void BM_RingReaderTenMinuteLeg(benchmark::State& state) {
    Leg& leg = the_leg();
    const ReaderBuild& build = *kBuilds[state.range(0)];
    state.SetLabel(build.program);
    auto buffers = std::make_unique<ring::SweepBuffers>();
    ring::SweepOut sweep;
    std::int64_t sweeps = 0;
    std::int64_t later_allocations = 0;
    for (auto _ : state) {
        FirstPassRecords records;
        std::istringstream in;
        std::ostringstream out, err;
        Io io{in, out, err};
        ring::SweepinSettings s;
        s.build = build;
        ring::Sweepin reader(s, records, io);
        std::int64_t after_first = -1;
        for (;;) {
            const SweepStatus status = reader.sweepin(*buffers, sweep);
            if (after_first < 0) after_first = g_allocations.load();
            ++sweeps;
            if (status == SweepStatus::end_of_data) break;
        }
        later_allocations += g_allocations.load() - after_first;
        reader.finish();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["sweeps"] = static_cast<double>(sweeps) / iterations;
    state.counters["per_sweep"] = benchmark::Counter(
        static_cast<double>(sweeps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Allocations after the first sweep, per later sweep (the progress file and the
    // messages of the sweep end) and per ray read.
    state.counters["allocs_per_sweep"] =
        static_cast<double>(later_allocations) / (static_cast<double>(sweeps) - iterations);
    state.counters["allocs_per_ray"] = static_cast<double>(later_allocations) /
                                       (iterations * static_cast<double>(leg.flight.rays.size()));
}
BENCHMARK(BM_RingReaderTenMinuteLeg)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
