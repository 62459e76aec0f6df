// The ring reader's editing sequence on one sweep, per build: a full sample-flight sweep
// (240 rays of 400 gates with the flight's echo, Nyquist velocity 12.8 m/s, decoded from
// the generator's rays as the reader would see them) and a worst case of 2048 gates by 800
// rays, every gate with a smooth folded wind.  The sweep is restored before each run (not
// timed).  Apart, despeckling (defreckle) and the across-ray unfolding (aziunfld) alone on
// the same sample sweep, so that their share of the sequence can be read off; and the
// allocations of a run of the sequence after the first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <streambuf>
#include <vector>

#include "first_pass/common/speckle_filter.hpp"
#include "first_pass/ring/aziunfld.hpp"
#include "first_pass/ring/sweep_edits.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

// Running count of operator new calls, kept by the counting operator new of this benchmark program
// (sweepin_bench.cpp).
extern std::int64_t ring_bench_allocations();

namespace {

using namespace eyewall;
using namespace eyewall::first_pass;
using namespace eyewall::first_pass::ring;
namespace ts = eyewall::test_support;

// Discards every character while reporting success, so the edits' messages are formatted but the
// stream never enters a failed state.
class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// One benchmark sweep: input holds the sweep as built, b is the copy each run edits, and restore
// copies input back into b.
struct EditBench {
    NullBuffer null;
    std::ostream quiet{&null};
    std::unique_ptr<SweepBuffers> input = std::make_unique<SweepBuffers>();
    std::unique_ptr<SweepBuffers> b = std::make_unique<SweepBuffers>();
    // Height of every gate; the sample sweep overwrites gates 5 and up of its rays, and the worst
    // case keeps the fill.
    std::unique_ptr<Sweep> zrsweep = std::make_unique<Sweep>(kMaxBins, kMaxRays, 5.0f);
    // Only gates above 4 are overwritten by the builders, so gates 1 to 4 keep this value.
    std::vector<float> ranges = std::vector<float>(kMaxBins, 1000.0f);
    std::vector<float> tape_ranges = std::vector<float>(kMaxBins, 0.0f);
    std::vector<float> rotation, raw_tilt, heading, track, vref, vws;
    SweepEditInputs in;
    SweepOut out;

    // Every per-ray list gets kMaxRays zeros; the ray count is not used.
    void lists(int rays) {
        for (auto* v : {&rotation, &raw_tilt, &heading, &track, &vref, &vws}) {
            v->assign(kMaxRays, 0.0f);
        }
        (void)rays;
    }
    // The spans point into this object's vectors, so lists must run before this and the vectors
    // must not be reassigned afterwards; raw_rotation shares rotation.
    void inputs(int rays, int gates, float vnyq) {
        in.rays = rays;
        in.nbins = gates;
        in.altitude_km = 3.0f;
        in.vnyq = vnyq;
        in.INOB = 10;
        in.ranges = ranges;
        in.tape_ranges = tape_ranges;
        in.rotation = rotation;
        in.raw_tilt = raw_tilt;
        in.raw_rotation = rotation;
        in.heading = heading;
        in.track = track;
        in.vref = vref;
        in.vws = vws;
        in.zrsweep = zrsweep.get();
    }
    // Only rays 1..in.rays of velocity and reflectivity are copied back, each over all its gates;
    // the other buffers of b carry over between runs.
    void restore() {
        for (int j = 1; j <= in.rays; ++j) {
            std::copy(input->vrswp.ray(j).begin(), input->vrswp.ray(j).end(),
                      b->vrswp.ray(j).begin());
            std::copy(input->refswp.ray(j).begin(), input->refswp.ray(j).end(),
                      b->refswp.ray(j).begin());
        }
    }
};

// Sweep 2 of a sample flight of Nyquist velocity 12.8 m/s passing 12 km from the centre.
EditBench& sample_sweep() {
    // Built on first call and never deleted, so every benchmark of the program shares one sweep.
    static EditBench* bench = [] {
        auto* e = new EditBench;
        ts::SampleFlightOptions o;
        o.leg_km = 8.0;
        o.offset_km = 12.0;
        o.nyquist = 12.8;
        const ts::SampleFlight f = ts::plan_sample_flight(o);
        e->lists(kMaxRays);
        for (int g = 1; g <= f.gates; ++g) {
            e->tape_ranges[static_cast<std::size_t>(g - 1)] = static_cast<float>(g * f.gate_km);
            if (g > 4)
                e->ranges[static_cast<std::size_t>(g - 1)] = static_cast<float>(g * f.gate_km);
        }
        int j = 0;
        for (const ts::FlightRay& r : f.rays) {
            // Only the non-empty rays of sweep 2 are taken, numbered 1..j in flight order.
            if (r.sweep != 2 || r.empty) continue;
            ++j;
            const auto k = static_cast<std::size_t>(j - 1);
            const ts::AircraftState& ac = r.aircraft;
            const ts::Beam beam =
                ts::beam_direction(ac.heading, ac.pitch, ac.roll, r.rotation, r.tilt);
            // The aircraft's own velocity along the beam, added to each gate's velocity.
            const double own = ac.ve * beam.east + ac.vn * beam.north + ac.vu * beam.up;
            e->rotation[k] = static_cast<float>(r.rotation);
            e->raw_tilt[k] = static_cast<float>(r.tilt);
            e->heading[k] = static_cast<float>(ac.heading);
            e->track[k] = static_cast<float>(ac.heading + ac.drift);
            // Reference velocity: minus the wind's east and north components projected on the
            // beam, with the direction turned to radians.
            const double wd = r.wind_dir * 3.14159265 / 180.0;
            e->vref[k] = static_cast<float>(-r.wind_speed * std::sin(wd) * beam.east -
                                            r.wind_speed * std::cos(wd) * beam.north);
            for (int g = 5; g <= f.gates; ++g) {
                const auto gi = static_cast<std::size_t>(g - 1);
                (*e->zrsweep)(g, j) =
                    static_cast<float>(ts::gate_position(ac, beam, g * f.gate_km).z);
                // A raw velocity of 0 leaves the gate as SweepBuffers holds it.
                if (r.vel[gi] == 0) continue;
                // A raw value of 33768 gives (33768 - 32768) / 100 = 10 m/s before the aircraft's
                // motion is added and the sum folded.
                const double v = (static_cast<double>(r.vel[gi]) - 32768.0) / 100.0 + own;
                e->input->vrswp(g, j) = static_cast<float>(ts::fold_velocity(v, f.nyquist));
                e->input->refswp(g, j) =
                    static_cast<float>((static_cast<double>(r.dbz[gi]) - 32768.0) / 100.0);
            }
        }
        // Uses the number of rays actually taken, not the flight's total.
        e->inputs(j, f.gates, static_cast<float>(f.nyquist));
        return e;
    }();
    return *bench;
}

// 2048 gates by 800 rays, 0.15 km gates, a smooth wind of 30 m/s folded at 12.8 m/s.
EditBench& worst_sweep() {
    static EditBench* bench = [] {
        auto* e = new EditBench;
        e->lists(kMaxRays);
        for (int g = 1; g <= kMaxBins; ++g) {
            e->tape_ranges[static_cast<std::size_t>(g - 1)] = 0.15f * static_cast<float>(g);
            if (g > 4) e->ranges[static_cast<std::size_t>(g - 1)] = 0.15f * static_cast<float>(g);
        }
        for (int j = 1; j <= kMaxRays; ++j) {
            const auto k = static_cast<std::size_t>(j - 1);
            // 800 rays spaced 0.45 degrees cover 0 to 359.55 degrees.
            e->rotation[k] = 0.45f * static_cast<float>(j - 1);
            e->raw_tilt[k] = 20.0f;
            e->heading[k] = 10.0f;
            e->track[k] = 12.0f;
            const float a = e->rotation[k] * 0.017453292f;
            e->vref[k] = 30.0f * std::sin(a);
            for (int g = 5; g <= kMaxBins; ++g) {
                // Speed grows 0.02 % a gate, so gate 2048 reaches 30 × 1.4096 ≈ 42.3 m/s at most,
                // several Nyquist intervals past 12.8.
                const float v = 30.0f * std::sin(a) * (1.0f + 0.0002f * static_cast<float>(g));
                e->input->vrswp(g, j) = static_cast<float>(ts::fold_velocity(v, 12.8));
                e->input->refswp(g, j) = 30.0f;
            }
        }
        e->inputs(kMaxRays, kMaxBins, 12.8f);
        return e;
    }();
    return *bench;
}

// Indexed by the benchmark's first argument.
const ReaderBuild* const kBuilds[] = {&kRingP3, &kRingP3Wide, &kRingPlain, &kRingPlainWide};

void run_edits(benchmark::State& state, EditBench& e) {
    const ReaderBuild& build = *kBuilds[state.range(0)];
    state.SetLabel(build.program);
    // Made once outside the loop, so later runs reuse what the first run sized.
    SweepEditWork work;
    std::ostringstream changes;
    std::int64_t allocations = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.restore();
        changes.str(std::string());
        // Read while timing is paused, so the count covers only edit_sweep.
        const std::int64_t before = ring_bench_allocations();
        state.ResumeTiming();
        edit_sweep(build, e.in, *e.b, e.out, work, changes, e.quiet);
        state.PauseTiming();
        // The first run is left out, since it may size the work buffers.
        if (runs++ > 0) allocations += ring_bench_allocations() - before;
        state.ResumeTiming();
    }
    // Mean allocations per run after the first; 0 when only one run happened.
    state.counters["allocs_per_sweep_after_first"] =
        runs > 1 ? static_cast<double>(allocations) / static_cast<double>(runs - 1) : 0.0;
}

void BM_RingEditsSampleSweep(benchmark::State& state) {
    run_edits(state, sample_sweep());
}
BENCHMARK(BM_RingEditsSampleSweep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_RingEditsWorstCase(benchmark::State& state) {
    run_edits(state, worst_sweep());
}
// Only builds 0 and 3, three runs each.
BENCHMARK(BM_RingEditsWorstCase)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RingDefreckleSampleSweep(benchmark::State& state) {
    EditBench& e = sample_sweep();
    SweepEditWork work;
    for (auto _ : state) {
        state.PauseTiming();
        e.restore();
        state.ResumeTiming();
        // Despeckles b's velocity into the work buffers; only the restore is untimed.
        defreckle(e.in.nbins, e.in.rays, e.rotation, e.b->vrswp, work.vrout, e.in.vnyq, e.quiet,
                  work.sweep_work);
    }
}
BENCHMARK(BM_RingDefreckleSampleSweep)->Unit(benchmark::kMillisecond);

void BM_RingAziunfldSampleSweep(benchmark::State& state) {
    EditBench& e = sample_sweep();
    SweepEditWork work;
    std::ostringstream changes;
    AziunfldInputs a;
    a.nbins = e.in.nbins;
    a.rays = e.in.rays;
    a.vnyq = e.in.vnyq;
    a.ranges = e.ranges;
    a.rotation = e.rotation;
    // Points at b's vrrad, which restore does not reset; iguess stays 0, so after any guess shift
    // aziunfld also aligns against the sweep on entry.
    a.guess = &e.b->vrrad;
    for (auto _ : state) {
        state.PauseTiming();
        e.restore();
        state.ResumeTiming();
        // changes is never cleared, so right-group change lines pile up across runs.
        aziunfld(e.b->vrswp, work.iseg, work.isege, a, work.azi, changes, e.quiet);
    }
}
BENCHMARK(BM_RingAziunfldSampleSweep)->Unit(benchmark::kMillisecond);

}  // namespace
