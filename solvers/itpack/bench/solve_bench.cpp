// SSOR conjugate gradients against Eigen's conjugate gradients (diagonal and incomplete
// Cholesky preconditioners) on 7-point 3-D Laplacians of 400,000 unknowns, isotropic and
// anisotropic, to the same relative residual ||b - A x|| / ||b||.
//
// ssorcg stops on its own pseudo-residual test (ZETA 1e-6); the relative residual it
// reaches is measured once and given to Eigen as its tolerance.  Counters: iterations and
// the relative residual reached; per_iter_ms is the time of one iteration.  The stream
// benchmark reads the matrix and six vectors once, the memory traffic of one iteration.
#include <benchmark/benchmark.h>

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

// One solve on a fresh copy of the matrix.
SsorRun run_ssorcg(const Problem& p, int iadapt, double omega) {
    SparseMatrix m = p.m;
    std::vector<double> rhs = p.rhs;
    SsorRun r;
    r.u.assign(p.m.N, 0.0);
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    ip[ip::ITMAX] = 2000;
    ip[ip::IADAPT] = iadapt;
    ip[ip::IDGTS] = -1;
    rp[rp::OMEGA] = omega;
    rp[rp::ZETA] = 1e-6;
    const std::int32_t nw = 6 * m.N + 2 * ip[ip::ITMAX];
    std::vector<double> wksp(nw);
    std::vector<std::int32_t> iwksp(1);
    std::ostringstream out;
    ssorcg(m.csr(), rhs, r.u, iwksp, nw, wksp, ip, rp, r.ier, out, CheckpointPolicy::none());
    r.iterations = ip[ip::ITMAX];
    return r;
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
        SparseMatrix m = p.m;  // the copy is not timed
        state.ResumeTiming();
        last = run_ssorcg(p, iadapt, omega);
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
