// SSOR conjugate gradients against Eigen's conjugate gradients (diagonal and incomplete
// Cholesky preconditioners) on 7-point 3-D Laplacians of 400,000 unknowns, isotropic and
// anisotropic, to the same relative residual ||b - A x|| / ||b||.
//
// ssorcg stops on its own pseudo-residual test (ZETA 1e-6); the relative residual it
// reaches is measured once and given to Eigen as its tolerance.  Counters: iterations and
// the relative residual reached.  BM_SsorcgStep gives the time of one iteration; the
// stream benchmarks read the matrix and six vectors once, for comparison.
//
// The step against memory: BM_SsorcgStep gives beside the step the triad bandwidth measured
// in the same iteration (a = b + s c over arrays far larger than the caches) and the
// streaming bound of the step, the bytes it must move (its three reads of the matrix's
// stored half and the vectors each pass reads and writes) at that bandwidth.
// BM_SsorStepForms runs the step's passes side by side, alternating, in their current form,
// in the form before the backward sweep formed the forward sweep's row sums on wide rows
// ("before": the same library calls without the vector for the sums, which is also the
// current form on the Laplacians) and in the earlier forms kept in ssor_step_variants.hpp;
// BM_SsorStepPasses times each pass of the current form on its own (on rows in pieces, in
// turn with the same passes reading JA: ja_*).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "solvers/itpack/bench/laplacian.hpp"
#include "solvers/itpack/bench/ssor_step_variants.hpp"
#include "solvers/itpack/ssor_step.hpp"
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

// 0: 400,000 unknowns; 1: the same, anisotropic; 2: 2,000,000 unknowns (3 and 4: wide
// rows, assemble_wide below).
Grid grid_of(int variant) {
    if (variant == 2) return Grid{200, 100, 100};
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

// 3: rows of the ring solvers' width (30,000 unknowns, 36 to 116 stored entries a row
// right of the diagonal): each row couples to the 35 rows after it and to groups of nine
// rows further on, every group in descending order of column, the neighbour's column
// (i + 1) last in the row.  On such rows the sweeps' time goes in adding up the rows and
// in reading them, not in the chain from row to row.  4: rows as the ring solvers' are
// on the 78-km leg (about 180 entries, the neighbour's about the 30th): 170 entries, in
// groups of nine, three far ones first, then the nine rows after the row (the
// neighbour's the 36th entry), the 26 rows after those and twelve more groups.
void assemble_wide(SparseMatrix& m, int variant) {
    constexpr std::int32_t n = 30000;
    std::vector<std::int32_t> offsets;
    auto group = [&](std::int32_t top) {
        for (std::int32_t o = top; o > top - 9; --o) offsets.push_back(o);
    };
    if (variant == 4) {
        for (const std::int32_t top : {3266, 2456, 1646}) group(top);
        for (std::int32_t o = 9; o >= 1; --o) offsets.push_back(o);
        for (std::int32_t o = 35; o >= 10; --o) offsets.push_back(o);
        for (const std::int32_t top :
             {3236, 3206, 2426, 2396, 1616, 1586, 806, 776, 746, 206, 176, 146})
            group(top);
    } else {
        for (const std::int32_t top : {3266, 2456, 1646, 836, 116, 89, 62}) group(top);
        for (std::int32_t o = 35; o >= 1; --o) offsets.push_back(o);
    }
    auto coupling = [](std::int32_t o) { return -1.0 + 0.5 / static_cast<double>(o); };
    // The diagonal of a row with all its couplings (the rows near either end have fewer).
    // (Rows this wide reach across the system in a few steps: a solve settles in fewer
    // than BM_SsorcgStep's steps, which therefore leaves this system out.)
    double diagonal = 0.0;
    for (const std::int32_t o : offsets) diagonal -= 2.0 * coupling(o);
    sbini(n, n * static_cast<std::int32_t>(offsets.size() + 1), m);
    std::ostringstream sink;
    for (std::int32_t i = 1; i <= n; ++i) {
        sbsij(m, i, i, diagonal, 1, 0, sink);
        for (const std::int32_t o : offsets)
            if (i + o <= n) sbsij(m, i, i + o, coupling(o), 1, 0, sink);
    }
    sbend(m);
}

Problem& problem(int variant) {
    static std::map<int, Problem> cache;
    auto it = cache.find(variant);
    if (it != cache.end()) return it->second;
    Problem& p = cache[variant];
    if (variant >= 3) {
        assemble_wide(p.m, variant);
    } else {
        p.g = grid_of(variant);
        assemble(p.g, p.m);
    }
    p.rhs.resize(p.m.N);
    for (int i = 0; i < p.m.N; ++i) p.rhs[i] = 1.0 + 0.5 * std::sin(0.001 * i);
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

// One of the triad's arrays: n values starting `offset` bytes into a page.  Where the heap
// happens to put the three arrays decides whether their elements share the low address
// bits that the processor compares between a store and the loads after it, which moved
// the triad by a fifth from one build to the next; set apart like this, it does not.
class TriadArray {
  public:
    TriadArray(std::size_t n, std::size_t offset, double value)
        : store_(n + kPage / sizeof(double) * 2, value) {
        const auto at = reinterpret_cast<std::uintptr_t>(store_.data());
        const std::uintptr_t start = (at + kPage - 1) / kPage * kPage + offset;
        data_ = store_.data() + (start - at) / sizeof(double);
    }
    double* data() { return data_; }

  private:
    static constexpr std::size_t kPage = 4096;
    std::vector<double> store_;
    double* data_;
};

// The triad a = b + s c over three arrays of 4 Mi values (96 MiB in all), their starts a
// third of a page apart, the best of three runs; bytes per second counting one read of b
// and c and one write of a.
double triad_bandwidth() {
    constexpr std::size_t n = std::size_t{1} << 22;
    static TriadArray ta(n, 0, 0.0), tb(n, 1344, 1.0), tc(n, 2688, 2.0);
    double* const a = ta.data();
    const double* const b = tb.data();
    const double* const c = tc.data();
    double best = 1e30;
    for (int rep = 0; rep < 3; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        const double s = 1.0 + 1e-3 * rep;
        for (std::size_t i = 0; i < n; ++i) a[i] = b[i] + s * c[i];
        benchmark::DoNotOptimize(a);
        benchmark::ClobberMemory();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return 24.0 * static_cast<double>(n) / best;
}

// The system the step works on: the matrix scaled to unit diagonal, its strict upper part
// in compressed rows (what ssorcg hands the step).
struct StepSystem {
    std::vector<std::int32_t> ia, ja;
    std::vector<double> a;
    std::int32_t n = 0;
    std::int32_t reach = 0;
    std::vector<std::int32_t> next;  // wide rows: where each row's neighbour stands
    LowerColumns lower;              // narrow rows: the stored half by columns
    ColumnPieces pieces;             // wide rows, where they pay: the rows in pieces
    Csr csr() {
        return Csr{n, std::span<std::int32_t>(ia), std::span<std::int32_t>(ja),
                   std::span<double>(a)};
    }
    // Bytes a step moves at the least: the stored half read three times, and the vectors
    // each pass reads or writes once.  Wide rows: the stored half by rows in every pass;
    // pass 1: x read and written, u, dl, wk read and cleared; pass 2: dl read and written,
    // wk read and written, c; pass 3: x read and written, u, u1, c, c1, dl, the right-hand
    // side and wk; with the neighbours known, pass 1 also writes the forward sweep's row
    // sums and pass 2 reads them.  Narrow rows: pass 1 reads the stored half by rows and by
    // columns and the right-hand side in place of wk, and pass 3 reads no matrix,
    // right-hand side or wk.  With T3 not 0 (`three`), pass 3 also reads the u1 and c1 it
    // writes: ssorcg's T3 is 1 - RHO, 0 only where RHO is 1 (its first step; some -0.5 on
    // the Laplacians after it).
    double step_bytes(bool three) const {
        const double matrix =
            4.0 * static_cast<double>(ia.size()) + 12.0 * static_cast<double>(a.size());
        const double vectors = (!lower.start.empty() ? 18.0 : next.empty() ? 20.0 : 22.0) +
                               (three ? 2.0 : 0.0);
        return 3.0 * matrix + vectors * 8.0 * static_cast<double>(n);
    }
};

StepSystem step_system(const SparseMatrix& m) {
    StepSystem s;
    s.n = m.N;
    std::vector<double> diag(static_cast<std::size_t>(m.N), 1.0);
    for (int i = 0; i < m.N; ++i)
        for (int k = m.IA[i] - 1; k < m.IA[i + 1] - 1; ++k)
            if (m.JA[k] - 1 == i) diag[static_cast<std::size_t>(i)] = m.A[k];
    s.ia.push_back(1);
    for (int i = 0; i < m.N; ++i) {
        for (int k = m.IA[i] - 1; k < m.IA[i + 1] - 1; ++k) {
            const int j = m.JA[k] - 1;
            if (j == i) continue;
            s.ja.push_back(j + 1);
            s.a.push_back(m.A[k] / std::sqrt(diag[static_cast<std::size_t>(i)] *
                                             diag[static_cast<std::size_t>(j)]));
            s.reach = std::max(s.reach, j - i);
        }
        s.ia.push_back(static_cast<std::int32_t>(s.ja.size()) + 1);
    }
    // As ssorcg hands the step its matrix.
    const ssor_step::Rows r(s.csr());
    if (ssor_step::wide(r)) {
        s.next.resize(static_cast<std::size_t>(s.n));
        ssor_step::neighbours(r, s.next.data());
        if (ssor_step::pieces_pay(r)) s.pieces = ssor_step::pieces_of(r);
    } else {
        s.lower = ssor_step::lower_of(r);
    }
    return s;
}

// The time of one SSOR CG step: two solves that do not converge (ZETA at its floor), of
// 10 and 50 steps, differ by 40 steps; set-up, scaling and restoring cancel out.  They
// cancel only if both solves find memory alike: a page the process touches for the first
// time costs tens of microseconds on some hosts, and the allocator by default hands large
// blocks back to the system on release, or not, depending on what was released before.
// So here freed memory stays with the process, and an untimed solve first touches what
// the timed ones then reuse.  Each iteration also measures the triad, for the streaming
// bound of the step.
void BM_SsorcgStep(benchmark::State& state) {
    Problem& p = problem(static_cast<int>(state.range(0)));
    const double omega = static_cast<double>(state.range(1)) / 100.0;
    // The steps timed come after ssorcg's first: T3 is not 0.
    const double bytes = step_system(p.m).step_bytes(true);
    constexpr int kShort = 10;
    constexpr int kLong = 50;
    double steps = 0.0;
    double bound = 0.0;
    double bandwidth = 0.0;
#ifdef M_MMAP_MAX
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
    for (auto _ : state) {
        {
            SolveInput warm(p, kShort);
            benchmark::DoNotOptimize(solve(warm, 0, omega, kShort, 1e-20).ier);
        }
        SolveInput a(p, kShort);
        SolveInput b(p, kLong);
        const double bw = triad_bandwidth();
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
        steps += step;
        bound += bytes / bw;
        bandwidth += bw;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["triad_GBs"] = bandwidth / n * 1e-9;
    state.counters["bound_ms"] = bound / n * 1e3;
    state.counters["step_over_bound"] = steps / bound;
}
BENCHMARK(BM_SsorcgStep)
    ->ArgNames({"system", "omega100"})
    ->Args({0, 100})
    ->Args({0, 150})
    ->Args({2, 100})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// before: the passes as they were before pass 1 formed pass 2's sums on wide rows and
// read the stored half by columns on narrow rows (pass 3 scattering wk by rows).
enum class StepForm { current, before, earlier, ahead, registers };

struct StepVectors {
    std::vector<double> rhs, u, u1, c, c1, x, dl, wk, fsum;
    explicit StepVectors(std::size_t n)
        : rhs(n), u(n, 0.0), u1(n, 0.0), c(n), c1(n, 0.0), x(n), dl(n), wk(n), fsum(n) {
        for (std::size_t i = 0; i < n; ++i) {
            rhs[i] = 1.0 + 0.5 * std::sin(0.001 * static_cast<double>(i));
            c[i] = 0.25 * rhs[i];
        }
    }
};

// Seconds per step of `steps` steps of the passes of one form, the parameters held fixed
// (T1 0.9, T2 0.1, T3 0: the step's vector work is that of a fixed-parameter step).
// As ssorcg hands the step its matrix.
ssor_step::Rows step_rows(StepSystem& sys) {
    ssor_step::Rows r(sys.csr());
    if (!sys.next.empty()) r.next = sys.next.data();
    if (!sys.lower.start.empty()) r.lower = &sys.lower;
    if (!sys.pieces.row.empty()) r.pieces = &sys.pieces;
    return r;
}

// Pass 1 as ssorcg takes it.
void backward_pass(const ssor_step::Rows& r, double omega, const double* rhs, const double* u,
                   double* x, double* dl, double* wk, double* fsum) {
    if (r.lower != nullptr)
        ssor_step::backward_columns(r, omega, rhs, u, x, dl, wk);
    else
        ssor_step::backward(r, omega, u, x, dl, wk, fsum);
}

double time_steps(StepForm form, StepSystem& sys, StepVectors& v, double omega, int steps) {
    ssor_step::Rows r = step_rows(sys);
    if (form != StepForm::current) {
        r.lower = nullptr;
        r.pieces = nullptr;
    }
    double* u = v.u.data();
    double* u1 = v.u1.data();
    double* c = v.c.data();
    double* c1 = v.c1.data();
    double* x = v.x.data();
    double* dl = v.dl.data();
    double* wk = v.wk.data();
    ssor_step::start(r, v.rhs.data(), u, c, x, wk);
    double cc = 0.0, cdl = 0.0, dd = 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < steps; ++s) {
        switch (form) {
            case StepForm::current:
                backward_pass(r, omega, v.rhs.data(), u, x, dl, wk, v.fsum.data());
                ssor_step::forward(r, omega, c, dl, wk, cc, cdl, dd, v.fsum.data());
                break;
            case StepForm::before:
                ssor_step::backward(r, omega, u, x, dl, wk);
                ssor_step::forward(r, omega, c, dl, wk, cc, cdl, dd);
                break;
            case StepForm::earlier:
                earlier::backward(r, omega, u, x, dl, wk);
                earlier::forward(r, omega, c, dl, wk, nullptr, cc, cdl, dd);
                break;
            case StepForm::registers:
                register_form::backward(r, omega, u, x, dl, wk);
                register_form::forward(r, omega, c, dl, wk, cc, cdl, dd);
                break;
            case StepForm::ahead:
                ahead::backward(r, omega, u, x, dl, wk, v.fsum.data());
                earlier::forward(r, omega, c, dl, wk, v.fsum.data(), cc, cdl, dd);
                break;
        }
        const ssor_step::Update up{v.rhs.data(), u, u1, c, c1, x, dl, wk, 0.9, 0.1, 0.0};
        ssor_step::update(r, up, true, true, sys.reach);
        std::swap(u, u1);
        std::swap(c, c1);
    }
    benchmark::DoNotOptimize(cc + cdl + dd);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / steps;
}

// The step's passes in the current form and the earlier forms, alternating within every
// iteration on the same system, and the triad between them: milliseconds per step of each
// form and the current form's ratios.
void BM_SsorStepForms(benchmark::State& state) {
    Problem& p = problem(static_cast<int>(state.range(0)));
    const double omega = static_cast<double>(state.range(1)) / 100.0;
    StepSystem sys = step_system(p.m);
    StepVectors v(static_cast<std::size_t>(sys.n));
    constexpr int kSteps = 10;
    double current = 0.0, before_t = 0.0, earlier_t = 0.0, ahead_t = 0.0, register_t = 0.0,
           bound = 0.0;
    bool current_first = false;
    for (auto _ : state) {
        earlier_t += time_steps(StepForm::earlier, sys, v, omega, kSteps);
        register_t += time_steps(StepForm::registers, sys, v, omega, kSteps);
        // The current form and the one before it each go first every other iteration (the
        // one that follows another form runs measurably faster on the Laplacians).
        double now = 0.0;
        if (current_first) now = time_steps(StepForm::current, sys, v, omega, kSteps);
        before_t += time_steps(StepForm::before, sys, v, omega, kSteps);
        if (!current_first) now = time_steps(StepForm::current, sys, v, omega, kSteps);
        current_first = !current_first;
        current += now;
        ahead_t += time_steps(StepForm::ahead, sys, v, omega, kSteps);
        bound += sys.step_bytes(false) / triad_bandwidth();  // T3 0
        state.SetIterationTime(now);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["current_ms"] = current / n * 1e3;
    state.counters["before_ms"] = before_t / n * 1e3;
    state.counters["current_over_before"] = current / before_t;
    state.counters["earlier_ms"] = earlier_t / n * 1e3;
    state.counters["ahead_ms"] = ahead_t / n * 1e3;
    state.counters["register_ms"] = register_t / n * 1e3;
    state.counters["current_over_register"] = current / register_t;
    state.counters["bound_ms"] = bound / n * 1e3;
    state.counters["current_over_earlier"] = current / earlier_t;
    state.counters["current_over_bound"] = current / bound;
}
BENCHMARK(BM_SsorStepForms)
    ->ArgNames({"system", "omega100"})
    ->Args({0, 100})
    ->Args({0, 150})
    ->Args({2, 100})
    ->Args({3, 100})
    ->Args({3, 130})
    ->Args({4, 100})
    ->Args({4, 130})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The time of each pass of the step on its own (milliseconds per pass, the mean of ten
// steps), to see which pass stands furthest from its share of the bound.
void BM_SsorStepPasses(benchmark::State& state) {
    Problem& p = problem(static_cast<int>(state.range(0)));
    const double omega = static_cast<double>(state.range(1)) / 100.0;
    StepSystem sys = step_system(p.m);
    StepVectors v(static_cast<std::size_t>(sys.n));
    const ssor_step::Rows r = step_rows(sys);
    // On rows in pieces, the same passes reading JA instead, in turn with them.
    ssor_step::Rows by_ja = r;
    by_ja.pieces = nullptr;
    constexpr int kSteps = 10;
    struct Times {
        double back = 0.0, fwd = 0.0, up = 0.0;
    } with_rows, with_ja;
    using clock = std::chrono::steady_clock;
    auto steps = [&](const ssor_step::Rows& rows, Times& t) {
        double* u = v.u.data();
        double* u1 = v.u1.data();
        double* c = v.c.data();
        double* c1 = v.c1.data();
        ssor_step::start(rows, v.rhs.data(), u, c, v.x.data(), v.wk.data());
        double cc = 0.0, cdl = 0.0, dd = 0.0;
        double all = 0.0;
        for (int s = 0; s < kSteps; ++s) {
            const auto t0 = clock::now();
            backward_pass(rows, omega, v.rhs.data(), u, v.x.data(), v.dl.data(), v.wk.data(),
                          v.fsum.data());
            const auto t1 = clock::now();
            ssor_step::forward(rows, omega, c, v.dl.data(), v.wk.data(), cc, cdl, dd,
                               v.fsum.data());
            const auto t2 = clock::now();
            const ssor_step::Update up{v.rhs.data(), u,           u1,  c,   c1, v.x.data(),
                                       v.dl.data(),  v.wk.data(), 0.9, 0.1, 0.0};
            ssor_step::update(rows, up, true, true, sys.reach);
            const auto t3 = clock::now();
            std::swap(u, u1);
            std::swap(c, c1);
            t.back += std::chrono::duration<double>(t1 - t0).count();
            t.fwd += std::chrono::duration<double>(t2 - t1).count();
            t.up += std::chrono::duration<double>(t3 - t2).count();
            all += std::chrono::duration<double>(t3 - t0).count();
        }
        benchmark::DoNotOptimize(cc + cdl + dd);
        return all / kSteps;
    };
    for (auto _ : state) {
        state.SetIterationTime(steps(r, with_rows));
        if (r.pieces != nullptr) steps(by_ja, with_ja);
    }
    const double n = static_cast<double>(state.iterations()) * kSteps;
    state.counters["backward_ms"] = with_rows.back / n * 1e3;
    state.counters["forward_ms"] = with_rows.fwd / n * 1e3;
    state.counters["update_ms"] = with_rows.up / n * 1e3;
    if (r.pieces != nullptr) {
        state.counters["ja_backward_ms"] = with_ja.back / n * 1e3;
        state.counters["ja_forward_ms"] = with_ja.fwd / n * 1e3;
        state.counters["ja_update_ms"] = with_ja.up / n * 1e3;
    }
}
BENCHMARK(BM_SsorStepPasses)
    ->ArgNames({"system", "omega100"})
    ->Args({0, 100})
    ->Args({0, 150})
    ->Args({2, 100})
    ->Args({3, 100})
    ->Args({4, 100})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

#ifdef EYEWALL_HAVE_EIGEN
using SpMat = Eigen::SparseMatrix<double, Eigen::RowMajor>;

SsorRun run_ssorcg(const Problem& p, int iadapt, double omega) {
    SolveInput in(p, 2000);
    return solve(in, iadapt, omega);
}

// The problem with the relative residual ssorcg reaches on it (one solve, on first use).
Problem& solved_problem(int variant) {
    Problem& p = problem(variant);
    if (p.reached == 0.0) p.reached = relative_residual(p.m, p.rhs, run_ssorcg(p, 0, 1.0).u);
    return p;
}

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
    Problem& p = solved_problem(static_cast<int>(state.range(0)));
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
