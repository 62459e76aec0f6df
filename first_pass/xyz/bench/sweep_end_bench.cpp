// The sweep reader's sweep-end work on one full sample-flight sweep: the rays ordered by
// rotation, the vertical-wind screen, the altitude ring, the speckle filters, the
// unfolding along and across the rays against the first guess, the fall-speed removal,
// the radials and real-time records, the averaging for the caller and the edit records.
// The sweep is assembled once by the reader over a sample flight (Nyquist velocity
// 12.8 m/s, 400 gates of 150 m, 240 rays) and restored before every run; the counter
// allocs_per_sweep counts the heap allocations of one run of the sweep-end work.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <streambuf>

#include "first_pass/xyz/sweepin_state.hpp"
#include "test_support/sample_flight/diagnostics/sweep_probe.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Every allocation of the benchmark program is counted (replacing operators new and
// delete is what the language provides for this; the compiler's pairing warning does not
// apply to replacements that both use malloc and free).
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

namespace {

using namespace eyewall;
using namespace eyewall::first_pass::xyz;

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A reader that has assembled the second sweep of a sample flight, and a copy of what
// the sweep-end work changes.
struct Bench {
    NullBuffer null;
    std::ostream quiet{&null};
    std::istringstream no_input;
    Io io{no_input, quiet, quiet};
    test_support::ScratchDir dir;
    std::unique_ptr<test_support::SweepReaderSetup> setup;
    first_pass::FirstPassRecords records;
    std::unique_ptr<Sweepin::State> state;
    std::unique_ptr<SweepBuffers> buffers = std::make_unique<SweepBuffers>();
    std::unique_ptr<SweepOut> out = std::make_unique<SweepOut>();

    std::unique_ptr<SweepBuffers> saved_buffers;
    SweepOut saved_out;
    std::unique_ptr<ReaderArrays> saved_arrays;
    std::vector<float> saved_vws, saved_vref, saved_rotation;
    radar_input::GateArray saved_ranges{};
    int saved_gates = 0;
    int saved_nbins = 0;

    Bench() {
        test_support::SampleFlightOptions o;
        o.leg_km = 3.0;
        o.nyquist = 12.8;
        test_support::write_sample_flight(dir.path(), test_support::plan_sample_flight(o));
        setup = test_support::sweep_reader_setup(quiet);
        state = std::make_unique<Sweepin::State>(setup->settings, records, io);
        finish_sweep(*state, *buffers, *out, assemble_sweep(*state, *buffers, *out));
        (void)assemble_sweep(*state, *buffers, *out);
        saved_buffers = std::make_unique<SweepBuffers>(*buffers);
        saved_out = *out;
        saved_arrays = std::make_unique<ReaderArrays>(*state->arrays);
        saved_vws = state->ray_vws;
        saved_vref = state->ray_vref;
        saved_rotation = state->ray_raw_rotation;
        saved_ranges = state->gate_ranges;
        saved_gates = state->largest_gates;
        saved_nbins = state->rays->tape.nbins;
    }

    void restore() {
        *buffers = *saved_buffers;
        *out = saved_out;
        state->arrays->gate_height = saved_arrays->gate_height;
        state->arrays->gate_distance = saved_arrays->gate_distance;
        state->ray_vws = saved_vws;
        state->ray_vref = saved_vref;
        state->ray_raw_rotation = saved_rotation;
        state->gate_ranges = saved_ranges;
        state->largest_gates = saved_gates;
        state->rays->tape.nbins = saved_nbins;
    }
};

void BM_SweepEndWork(benchmark::State& bs) {
    static Bench bench;
    long allocations = 0;
    long runs = 0;
    for (auto _ : bs) {
        bs.PauseTiming();
        bench.restore();
        const long before = g_allocations.load();
        bs.ResumeTiming();
        finish_sweep(*bench.state, *bench.buffers, *bench.out, true);
        bs.PauseTiming();
        allocations += g_allocations.load() - before;
        ++runs;
        bs.ResumeTiming();
    }
    bs.counters["rays"] = bench.out->nrays;
    bs.counters["allocs_per_sweep"] =
        runs > 0 ? static_cast<double>(allocations) / static_cast<double>(runs) : 0.0;
}
BENCHMARK(BM_SweepEndWork)->Unit(benchmark::kMillisecond);

}  // namespace
