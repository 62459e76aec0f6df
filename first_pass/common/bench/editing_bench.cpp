// Sweep editing on a full 2048 x 800 sweep: despeckling, the continuity test and the
// across-ray unfolding.
//
// The sweep is synthesised like a tail-radar sweep through a hurricane: rays in the plane
// across the track (rotation 0 up), gates every 150 m, a vortex with a steering flow
// folded at a Nyquist velocity of 12.8 m/s, noise, echo holes and speckles, no echo
// below the surface or above 15 km.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "first_pass/common/speckle_filter.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/common/sweep_screens.hpp"
#include "first_pass/common/unfold.hpp"

namespace {

using namespace eyewall::first_pass;

// Velocities fold into the interval of ±12.8 m/s.
constexpr float kNyquist = 12.8f;
constexpr int kGates = kSweepGates;
constexpr int kRays = kSweepRays;
// Only the first 790 rays and 2000 gates are synthesised and edited; the rest of each sweep keeps
// the -888.8 fill. The ray count also sets the rotation step of 360/790 degrees.
constexpr int kRaysInUse = 790;
constexpr int kGatesInUse = 2000;

// The three sweeps are parallel, and gates with no echo hold -888.8 in all of them. folded is the
// input to the editors, unfolded is the input to aziunfldg, and guess is the reference.
struct BenchSweep {
    Sweep folded{kGates, kRays, -888.8f};
    Sweep unfolded{kGates, kRays, -888.8f};  // truth + noise, with speckles removed
    Sweep guess{kGates, kRays, -888.8f};
    std::vector<float> ranges;
    std::vector<float> angles;

    BenchSweep() {
        // The fixed seed makes every run benchmark the same sweep.
        std::mt19937 rng(1969);
        std::normal_distribution<float> noise(0.0f, 0.8f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int g = 1; g <= kGates; ++g) ranges.push_back(0.15f * static_cast<float>(g));
        for (int j = 1; j <= kRays; ++j) {
            // Ray 1 has rotation 0 (up), and each later ray is one 360/790-degree step further
            // round.
            const float rot = 360.0f * static_cast<float>(j - 1) / kRaysInUse;
            angles.push_back(rot);
            const double th = rot * 3.14159265 / 180.0;
            for (int g = 1; g <= kGatesInUse; ++g) {
                const double r = ranges[static_cast<std::size_t>(g - 1)];
                const double x = r * std::sin(th);
                // z puts the radar at 3 km, with the beam's vertical reach growing as r
                // cos(rotation).
                const double z = 3.0 + r * std::cos(th);
                // Gates below 0.2 km or above 15 km, and a random 2% of the rest, stay at the fill
                // value as echo holes. The random draw is made only for gates that pass the height
                // test.
                if (z < 0.2 || z > 15.0 || unit(rng) < 0.02f) continue;
                const double dx = x - 60.0;
                const double dy = -15.0;
                const double rr = std::sqrt(dx * dx + dy * dy);
                // The tangential speed rises linearly to 60 m/s at 25 km from the vortex centre
                // and falls as 1/r beyond it; for example, rr = 50 gives 30 m/s.
                const double vt = rr < 25.0 ? 60.0 * rr / 25.0 : 60.0 * 25.0 / rr;
                // The x wind is the vortex's x component plus a 5 m/s steering flow.
                const double u = -vt * dy / rr + 5.0;
                // The horizontal wind is projected on the beam, and a vertical term is subtracted
                // that grows linearly with height to 5 m/s at 15 km.
                const double vr = u * std::sin(th) - 5.0 * std::cos(th) * z / 15.0;
                float t = static_cast<float>(vr) + noise(rng);
                // The speckle offset of 5 to 25 m/s is added to t, and t feeds both the folded and
                // the unfolded value.
                if (unit(rng) < 0.01f) t += 20.0f * (unit(rng) - 0.5f) + 15.0f;  // speckle
                // std::fmod keeps the sign of its dividend, so a negative remainder gets one
                // interval added. For example, t = 30 gives fmod(42.8, 25.6) = 17.2 and then 4.4,
                // while t = -30 gives -17.2, then 8.4, then -4.4.
                float f = std::fmod(t + kNyquist, 2.0f * kNyquist);
                if (f < 0.0f) f += 2.0f * kNyquist;
                folded(g, j) = f - kNyquist;
                unfolded(g, j) = t;
                // The guess differs from the truth by 10% and by a term that varies twice per
                // rotation, up to 2 m/s.
                guess(g, j) = static_cast<float>(0.9 * vr + 2.0 * std::sin(2.0 * th));
            }
        }
    }
};

// The sweep is built once, on the first benchmark's first call, before its timed loop, and every
// benchmark then shares it.
const BenchSweep& bench_sweep() {
    static const BenchSweep sweep;
    return sweep;
}

void BM_defreckle(benchmark::State& state) {
    const BenchSweep& s = bench_sweep();
    Sweep vel(kGates, kRays);
    Sweep work(kGates, kRays);
    SweepWork scratch;
    std::ostringstream out;
    for (auto _ : state) {
        // Copying the input and clearing the log stream are untimed, so each iteration edits an
        // identical folded sweep.
        state.PauseTiming();
        vel = s.folded;
        out.str("");
        state.ResumeTiming();
        defreckle(kGatesInUse, kRaysInUse, s.angles, vel, work, kNyquist, out, scratch);
        benchmark::DoNotOptimize(vel.values().data());
    }
    // Throughput is counted as edited gates: 2000 × 790 per iteration.
    state.SetItemsProcessed(state.iterations() * kGatesInUse * kRaysInUse);
}
BENCHMARK(BM_defreckle)->Unit(benchmark::kMillisecond);

// The continuity test of the leg's sweep editing on the velocities: three passes of the
// neighbour test, on the byte mask (as the filters run it) and pass by pass over the sweep
// with mark_discontinuous (as they ran it before).
void BM_continuity_mask(benchmark::State& state) {
    const BenchSweep& s = bench_sweep();
    Sweep vel(kGates, kRays);
    std::vector<std::uint8_t> work;
    for (auto _ : state) {
        state.PauseTiming();
        vel = s.folded;
        state.ResumeTiming();
        // The predicate counts a gate as echo when it is above -800, which excludes the -888.8
        // fill. The action writes kEchoRemoved into the sweep itself.
        remove_discontinuous(
            vel, kGatesInUse, kRaysInUse, 3, [](float v) { return v > -800.0f; },
            [&](int i, int j) { vel(i, j) = kEchoRemoved; }, work);
        benchmark::DoNotOptimize(vel.values().data());
    }
    state.SetItemsProcessed(state.iterations() * kGatesInUse * kRaysInUse);
}
BENCHMARK(BM_continuity_mask)->Unit(benchmark::kMillisecond);

void BM_continuity_pass_by_pass(benchmark::State& state) {
    const BenchSweep& s = bench_sweep();
    Sweep vel(kGates, kRays);
    // There is one byte per gate, ray after ray, with a stride of kGates, sized for the whole
    // sweep even though only the used part is marked.
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(kGates) * kRays);
    for (auto _ : state) {
        state.PauseTiming();
        vel = s.folded;
        state.ResumeTiming();
        // Each pass marks against the sweep as the previous pass left it, then clears the marked
        // gates.
        for (int pass = 0; pass < 3; ++pass) {
            mark_discontinuous(kGatesInUse, kRaysInUse, kGates, marks,
                               [&](int i, int j) { return vel(i, j) > -800.0f; });
            for (int j = 1; j <= kRaysInUse; ++j) {
                const std::uint8_t* mark = marks.data() + static_cast<std::size_t>(j - 1) * kGates;
                for (int i = 1; i <= kGatesInUse; ++i) {
                    if (mark[i - 1] != 0) vel(i, j) = kEchoRemoved;
                }
            }
        }
        benchmark::DoNotOptimize(vel.values().data());
    }
    state.SetItemsProcessed(state.iterations() * kGatesInUse * kRaysInUse);
}
BENCHMARK(BM_continuity_pass_by_pass)->Unit(benchmark::kMillisecond);

void BM_aziunfldg(benchmark::State& state) {
    const BenchSweep& s = bench_sweep();
    Sweep vel(kGates, kRays);
    IntSweep marks(kGates, kRays);
    IntSweep ends(kGates, kRays);
    SweepWork work;
    std::ostringstream out;
    for (auto _ : state) {
        state.PauseTiming();
        // aziunfldg starts from the unfolded sweep, not the folded one.
        vel = s.unfolded;
        out.str("");
        state.ResumeTiming();
        aziunfldg(vel, marks, ends, kGatesInUse, s.ranges, kNyquist, kRaysInUse, s.guess, 1,
                  s.angles, 8.0f, out, work);
        benchmark::DoNotOptimize(vel.values().data());
    }
    state.SetItemsProcessed(state.iterations() * kGatesInUse * kRaysInUse);
}
BENCHMARK(BM_aziunfldg)->Unit(benchmark::kMillisecond);

// The along-ray pass that precedes it in the sweep reader, for scale.
void BM_unfldnew_sweep(benchmark::State& state) {
    const BenchSweep& s = bench_sweep();
    // The buffers are allocated once outside the loop so that the timed part does no allocation.
    std::vector<float> in(kGates), ref(kGates), good;
    good.reserve(kGates);
    for (auto _ : state) {
        for (int j = 1; j <= kRaysInUse; ++j) {
            auto ray = s.folded.ray(j);
            auto guess = s.guess.ray(j);
            // Each ray and its guess are copied into the work buffers inside the timed loop, so
            // the copies count in this benchmark.
            std::copy(ray.begin(), ray.end(), in.begin());
            std::copy(guess.begin(), guess.end(), ref.begin());
            float vref = guess[0];
            unfldnew(vref, kNyquist, 10, 0, kGatesInUse, in, ref, kGatesInUse, good);
            benchmark::DoNotOptimize(ref.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kGatesInUse * kRaysInUse);
}
BENCHMARK(BM_unfldnew_sweep)->Unit(benchmark::kMillisecond);

}  // namespace
