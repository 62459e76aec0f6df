// The exponentials of the ring sums' weights: a level's worth of arguments at a time (n of
// them, spread over -17 .. 0 as the Gaussian weights' exponents are), by the path exp_floats
// chooses (0), the four-lane path (1) and the eight-lane path (2) alone, and std::exp one by
// one (3).  Reports the time per value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "first_pass/ring/weight_exp.hpp"

namespace {

using namespace eyewall::first_pass::ring;

void BM_WeightExp(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(1));
    constexpr std::size_t kLists = 1024;
    std::vector<float> x(n * kLists);
    for (std::size_t q = 0; q < x.size(); ++q)
        x[q] = -17.0f * static_cast<float>((q * 7919) % 10007) / 10007.0f;
    std::vector<float> y(x.size());
    for (auto _ : state) {
        for (std::size_t l = 0; l < kLists; ++l) {
            const float* xs = x.data() + l * n;
            float* ys = y.data() + l * n;
            switch (state.range(0)) {
                case 0:
                    exp_floats(xs, ys, n);
                    break;
                case 1:
                    if (!exp_floats_fast(xs, ys, n)) state.SkipWithError("no AVX2");
                    break;
                case 2:
                    if (!exp_floats_eight(xs, ys, n)) state.SkipWithError("no AVX-512F");
                    break;
                default:
                    for (std::size_t q = 0; q < n; ++q) ys[q] = std::exp(xs[q]);
            }
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(x.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WeightExp)->ArgsProduct({{0, 1, 2, 3}, {30, 256}});

}  // namespace
