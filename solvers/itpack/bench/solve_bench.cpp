// SSOR conjugate gradients against Eigen's conjugate gradients (diagonal and incomplete
// Cholesky preconditioners) on 7-point 3-D Laplacians of 400,000 unknowns, isotropic and
// anisotropic, to the same relative residual ||b - A x|| / ||b||.
//
// ssorcg stops on its own pseudo-residual test (ZETA 1e-6); the relative residual it
// reaches is measured once and given to Eigen as its tolerance.  Counters: iterations and
// the relative residual reached.  BM_SsorcgStep gives the time of one iteration; the
// stream benchmarks read the matrix and six vectors once, for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "solvers/itpack/bench/laplacian.hpp"
#include "solvers/itpack/ssorcg.hpp"

#ifdef EYEWALL_HAVE_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace eyewall::itpack::bench {
namespace {

struct Problem {
    Grid g;
    SparseMatrix m;  // symmetric storage as built (diagonal first in every row)
    std::vector<double> rhs;
    double reached = 0.0;  // relative residual ssorcg reaches (fixed OMEGA 1)
};

Grid grid_of(int variant) {
    Grid g{100, 100, 40};
    if (variant == 1) g.cz = 10.0;  // anisotropic: strong vertical coupling
    return g;
}

double relative_residual(const SparseMatrix& m, const std::vector<double>& b,
                         const std::vector<double>& x) {
    std::vector<double> r(b);
    for (int i = 0; i < m.N; ++i)
        for (int k = m.IA[i] - 1; k < m.IA[i + 1] - 1; ++k) {
            const int j = m.JA[k] - 1;
            r[i] -= m.A[k] * x[j];
            if (j != i) r[j] -= m.A[k] * x[i];
        }
    double rr = 0.0, bb = 0.0;
    for (int i = 0; i < m.N; ++i) {
        rr += r[i] * r[i];
        bb += b[i] * b[i];
    }
    return std::sqrt(rr / bb);
}

struct SsorRun {
    int ier = 0;
    int iterations = 0;
    std::vector<double> u;
};

// The caller's arrays of one solve: a fresh copy of the matrix and right-hand side, a
// zero start and the workspace, made before the clock starts.
struct SolveInput {
    SparseMatrix m;
    std::vector<double> rhs;
    std::vector<double> u;
    std::vector<double> wksp;
    std::vector<std::int32_t> iwksp = std::vector<std::int32_t>(1);
    SolveInput(const Problem& p, int itmax)
        : m(p.m), rhs(p.rhs), u(p.m.N, 0.0), wksp(6 * std::size_t(p.m.N) + 2 * itmax) {}
};

// One solve of the prepared input (only ssorcg itself runs here).
SsorRun solve(SolveInput& in, int iadapt, double omega, int itmax = 2000, double zeta = 1e-6) {
    SsorRun r;
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    ip[ip::ITMAX] = itmax;
    ip[ip::IADAPT] = iadapt;
    ip[ip::IDGTS] = -1;
    rp[rp::OMEGA] = omega;
    rp[rp::ZETA] = zeta;
    const std::int32_t nw = static_cast<std::int32_t>(in.wksp.size());
    std::ostringstream out;
    ssorcg(in.m.csr(), in.rhs, in.u, in.iwksp, nw, in.wksp, ip, rp, r.ier, out,
           CheckpointPolicy::none());
    r.iterations = ip[ip::ITMAX];
    r.u = in.u;
    return r;
}

SsorRun run_ssorcg(const Problem& p, int iadapt, double omega) {
    SolveInput in(p, 2000);
    return solve(in, iadapt, omega);
}

Problem& problem(int variant) {
    static std::map<int, Problem> cache;
    auto it = cache.find(variant);
    if (it != cache.end()) return it->second;
    Problem& p = cache[variant];
    p.g = grid_of(variant);
    assemble(p.g, p.m);
    p.rhs.resize(p.m.N);
    for (int i = 0; i < p.m.N; ++i) p.rhs[i] = 1.0 + 0.5 * std::sin(0.001 * i);
    const SsorRun r = run_ssorcg(p, 0, 1.0);
    p.reached = relative_residual(p.m, p.rhs, r.u);
    return p;
}

void BM_Ssorcg(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    const int iadapt = static_cast<int>(state.range(1));
    const double omega = static_cast<double>(state.range(2)) / 100.0;
    Problem& p = problem(variant);
    SsorRun last;
    for (auto _ : state) {
        state.PauseTiming();
        SolveInput in(p, 2000);  // copies and workspace are not timed
        state.ResumeTiming();
        last = solve(in, iadapt, omega);
        benchmark::DoNotOptimize(last.u.data());
    }
    state.counters["iterations"] = last.iterations;
    state.counters["rel_residual"] = relative_residual(p.m, p.rhs, last.u);
    state.counters["ier"] = last.ier;
}
BENCHMARK(BM_Ssorcg)
    ->ArgNames({"aniso", "iadapt", "omega100"})
    ->Args({0, 0, 100})
    ->Args({0, 1, 100})
    ->Args({1, 0, 100})
    ->Args({1, 1, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Reads the stored matrix and six vectors once: the memory traffic of one SSOR CG step.
void BM_StreamOnce(benchmark::State& state) {
    Problem& p = problem(static_cast<int>(state.range(0)));
    std::vector<std::vector<double>> v(6, std::vector<double>(p.m.N, 1.0));
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t k = 0; k < p.m.A.size(); ++k) sum += p.m.A[k] + p.m.JA[k];
        for (auto& w : v)
            for (double x : w) sum += x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StreamOnce)->ArgName("aniso")->Arg(0)->Unit(benchmark::kMillisecond);

// The same traffic read at the memory system's pace: eight independent sums per array,
// so that no chain of additions sets the time (BM_StreamOnce above adds everything into
// one sum and measures that chain more than the reads).
template <class T>
double stream_sum(const std::vector<T>& v) {
    double acc[8] = {};
    const std::size_t n = v.size() / 8 * 8;
    for (std::size_t k = 0; k < n; k += 8)
        for (int t = 0; t < 8; ++t) acc[t] += static_cast<double>(v[k + t]);
    for (std::size_t k = n; k < v.size(); ++k) acc[0] += static_cast<double>(v[k]);
    return acc[0] + acc[1] + acc[2] + acc[3] + acc[4] + acc[5] + acc[6] + acc[7];
}

double stream_once(const Problem& p, const std::vector<std::vector<double>>& v) {
    double sum = stream_sum(p.m.IA) + stream_sum(p.m.JA) + stream_sum(p.m.A);
    for (const auto& w : v) sum += stream_sum(w);
    return sum;
}

void BM_StreamOnceBandwidth(benchmark::State& state) {
    Problem& p = problem(static_cast<int>(state.range(0)));
    std::vector<std::vector<double>> v(6, std::vector<double>(p.m.N, 1.0));
    for (auto _ : state) benchmark::DoNotOptimize(stream_once(p, v));
}
BENCHMARK(BM_StreamOnceBandwidth)->ArgName("aniso")->Arg(0)->Unit(benchmark::kMillisecond);

// The time of one SSOR CG step: two solves that do not converge (ZETA at its floor), of
// 10 and 50 steps, differ by 40 steps; set-up, scaling and restoring cancel out.
void BM_SsorcgStep(benchmark::State& state) {
    Problem& p = problem(static_cast<int>(state.range(0)));
    const double omega = static_cast<double>(state.range(1)) / 100.0;
    constexpr int kShort = 10;
    constexpr int kLong = 50;
    for (auto _ : state) {
        SolveInput a(p, kShort);
        SolveInput b(p, kLong);
        const auto t0 = std::chrono::steady_clock::now();
        const SsorRun ra = solve(a, 0, omega, kShort, 1e-20);
        const auto t1 = std::chrono::steady_clock::now();
        const SsorRun rb = solve(b, 0, omega, kLong, 1e-20);
        const auto t2 = std::chrono::steady_clock::now();
        if (ra.ier != 43 || rb.ier != 43) state.SkipWithError("a short solve converged");
        const double step = (std::chrono::duration<double>(t2 - t1).count() -
                             std::chrono::duration<double>(t1 - t0).count()) /
                            (kLong - kShort);
        state.SetIterationTime(step);
    }
}
BENCHMARK(BM_SsorcgStep)
    ->ArgNames({"aniso", "omega100"})
    ->Args({0, 100})
    ->Args({0, 150})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

#ifdef EYEWALL_HAVE_EIGEN
using SpMat = Eigen::SparseMatrix<double, Eigen::RowMajor>;

SpMat eigen_matrix(const SparseMatrix& m) {
    std::vector<Eigen::Triplet<double>> t;
    for (int i = 0; i < m.N; ++i)
        for (int k = m.IA[i] - 1; k < m.IA[i + 1] - 1; ++k) {
            const int j = m.JA[k] - 1;
            t.emplace_back(i, j, m.A[k]);
            if (j != i) t.emplace_back(j, i, m.A[k]);
        }
    SpMat a(m.N, m.N);
    a.setFromTriplets(t.begin(), t.end());
    return a;
}

template <class Solver>
void eigen_bench(benchmark::State& state) {
    Problem& p = problem(static_cast<int>(state.range(0)));
    const SpMat a = eigen_matrix(p.m);
    const Eigen::Map<const Eigen::VectorXd> b(p.rhs.data(), p.m.N);
    Eigen::VectorXd x;
    long iterations = 0;
    for (auto _ : state) {
        Solver cg;
        cg.setTolerance(p.reached);
        cg.setMaxIterations(20000);
        cg.compute(a);
        x = cg.solve(b);
        iterations = cg.iterations();
        benchmark::DoNotOptimize(x.data());
    }
    std::vector<double> xs(x.data(), x.data() + x.size());
    state.counters["iterations"] = static_cast<double>(iterations);
    state.counters["rel_residual"] = relative_residual(p.m, p.rhs, xs);
}

void BM_EigenCgDiagonal(benchmark::State& state) {
    eigen_bench<Eigen::ConjugateGradient<SpMat, Eigen::Lower | Eigen::Upper,
                                         Eigen::DiagonalPreconditioner<double>>>(state);
}
BENCHMARK(BM_EigenCgDiagonal)
    ->ArgName("aniso")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_EigenCgIncompleteCholesky(benchmark::State& state) {
    eigen_bench<Eigen::ConjugateGradient<SpMat, Eigen::Lower | Eigen::Upper,
                                         Eigen::IncompleteCholesky<double>>>(state);
}
BENCHMARK(BM_EigenCgIncompleteCholesky)
    ->ArgName("aniso")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif

}  // namespace
}  // namespace eyewall::itpack::bench
