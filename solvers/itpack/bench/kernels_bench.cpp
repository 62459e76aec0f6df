// The SSOR CG step's kernels on the scaled 7-point Laplacian of 400,000 unknowns.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "solvers/itpack/bench/laplacian.hpp"
#include "solvers/itpack/kernels.hpp"
#include "solvers/itpack/transform.hpp"

namespace eyewall::itpack::bench {
namespace {

// One scaled 7-point Laplacian of 400,000 unknowns, with its right-hand side, iterate and work
// vectors, shared by all four kernel benchmarks. scal is given the CSR view, rhs, u and d with
// level 0, and its output goes to a discarded stream; OMEGA 1 and ISYM 0 are then set on the solve
// state.
struct Scaled {
    SparseMatrix m;
    std::vector<double> rhs, u, d, w;
    Itcom s{std::cout};
    Scaled() {
        assemble(Grid{100, 100, 40}, m);
        rhs.assign(m.N, 1.0);
        u.assign(m.N, 0.5);
        d.assign(m.N, 0.0);
        w.assign(m.N, 0.0);
        std::ostringstream out;
        scal(m.csr(), rhs, u, d, 0, out);
        s.OMEGA = 1.0;
        s.ISYM = 0;
    }
};

Scaled& scaled() {
    // Built on the first call, before that benchmark's timed loop starts, so assembly and scaling
    // are never timed.
    static Scaled x;
    return x;
}

void BM_Pfsor(benchmark::State& state) {
    Scaled& x = scaled();
    for (auto _ : state) {
        // w is refilled from rhs before each sweep, and the copy is inside the timed loop; u is
        // not reset between iterations.
        x.w = x.rhs;
        pfsor(x.s, x.m.csr(), x.u, x.w);
        benchmark::DoNotOptimize(x.u.data());
    }
}
BENCHMARK(BM_Pfsor)->Unit(benchmark::kMillisecond);

void BM_Pbsor(benchmark::State& state) {
    Scaled& x = scaled();
    for (auto _ : state) {
        x.w = x.rhs;
        pbsor(x.s, x.m.csr(), x.u, x.w);
        benchmark::DoNotOptimize(x.u.data());
    }
}
BENCHMARK(BM_Pbsor)->Unit(benchmark::kMillisecond);

void BM_Ddot(benchmark::State& state) {
    Scaled& x = scaled();
    for (auto _ : state) benchmark::DoNotOptimize(ddot(x.m.N, x.u, x.rhs));
}
BENCHMARK(BM_Ddot)->Unit(benchmark::kMillisecond);

void BM_Sum3(benchmark::State& state) {
    Scaled& x = scaled();
    for (auto _ : state) {
        sum3(x.m.N, 0.5, x.u, 0.25, x.rhs, 0.1, x.w);
        benchmark::DoNotOptimize(x.w.data());
    }
}
BENCHMARK(BM_Sum3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eyewall::itpack::bench
