// Matrix build of a 7-point 3-D Laplacian of 400,000 unknowns through sbini/sbsij/sbend.
#include <benchmark/benchmark.h>

#include "solvers/itpack/bench/laplacian.hpp"

namespace eyewall::itpack::bench {
namespace {

void BM_AssembleLaplacian400k(benchmark::State& state) {
    const Grid g{100, 100, 40};
    for (auto _ : state) {
        SparseMatrix m;
        assemble(g, m);
        benchmark::DoNotOptimize(m.A.data());
    }
    state.counters["unknowns"] = g.unknowns();
}
BENCHMARK(BM_AssembleLaplacian400k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eyewall::itpack::bench
