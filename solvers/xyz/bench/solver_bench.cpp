// The Cartesian solver's hot paths on synthetic sum files of a known wind seen by two beams
// 40 degrees apart: the assembly of the normal equations on a 100 x 100 x 20 grid (the
// whole `sparse`, which reads both sum files again, and the continuity pass alone into the
// structured build), the SSOR CG solve of such a system (a uniform wind with the first
// guess equal to it, and a vortex with a first guess 20 % weak), and the peak resident
// memory of a run through screening, assembly and a few solve iterations at 200 x 200 x 40,
// and the program xyz_solver itself at 200 x 200 x 40 (time and peak memory).  The chain
// benchmarks that run xyz_gridder first are in test_support/sample_flight/bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/job_file.hpp"
#include "solvers/variational/continuity_pass.hpp"
#include "solvers/variational/solve_driver.hpp"
#include "solvers/xyz/assembly.hpp"
#include "solvers/xyz/sum_screening.hpp"
#include "solvers/xyz/tests/synthetic_run.hpp"
#include "solvers/xyz/xyz_solver.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver::bench {
namespace {

namespace fs = std::filesystem;
using analysis_files::GridDims;
using analysis_files::SumGrids;
using variational::ContinuityOutputs;

// A scratch folder that is the working directory while it lives.
using Scratch = test_support::ScratchDir;

// A run on synthetic sum files whose beams look 5 degrees up (aft) and down (fore), so
// that the fall speed and the spread of the vertical direction take part.
struct Run : fixtures::SyntheticRun {
    std::ostream quiet{nullptr};
    explicit Run(GridDims dims, std::function<fixtures::Wind(int, int, int)> w = {},
                 float guess = 1.0f)
        : SyntheticRun(dims) {
        if (w) wind = std::move(w);
        guess_factor = guess;
        aft = {250.0f, 5.0f};
        fore = {290.0f, -5.0f};
        screen();
        // Only what the assembly and the files after it read is kept.
        for (auto* g : {&screening.csum, &screening.aa, &screening.bb, &screening.cc}) {
            g->clear();
            g->shrink_to_fit();
        }
    }
};

// VmHWM of /proc/self/status in bytes (0 where it cannot be read).
std::int64_t peak_resident() {
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}
// Resets VmHWM to the current resident size (Linux 4.0 and later).
bool reset_peak_resident() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return static_cast<bool>(f);
}

void BM_Assemble100x100x20(benchmark::State& state) {
    Scratch scratch;
    Run run({100, 100, 20});
    std::int64_t entries = 0;
    for (auto _ : state) {
        AssemblyDiagnostics diag;
        VariationalSystem sys = run.assemble(diag);
        entries = sys.matrix.stored();
        benchmark::DoNotOptimize(sys.matrix.A.data());
    }
    state.counters["points"] = static_cast<double>(run.d.points());
    state.counters["entries_per_point"] =
        static_cast<double>(entries) / static_cast<double>(run.d.points());
}
BENCHMARK(BM_Assemble100x100x20)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ContinuityPass100x100x20(benchmark::State& state) {
    const GridDims d{100, 100, 20};
    const VariableSpace v = VariableSpace::for_grid(d);
    std::vector<std::int32_t> index2(static_cast<std::size_t>(v.n), 0);
    std::int32_t u = 0;
    for (std::int32_t m = 0; m < 3; ++m)
        for (std::int32_t p = 1; p <= v.ncheck; ++p)
            index2[static_cast<std::size_t>(m * v.nn + p - 1)] = ++u;
    const std::vector<float> mask(d.points(), 0.0f), zero(d.points(), 0.0f);
    const std::vector<float> rho = density_table(0.5f, 0.5, d.KMAX);
    const ContinuityGrid g{d, 2000.0, 2000.0, 500.0, v.nn, index2, mask, rho};
    const ContinuityFactors f{1.0f, 0.0f, 0.01f};
    std::vector<float> marks(static_cast<std::size_t>(u)), divgrid(d.points());
    std::vector<std::int16_t> nostencil(d.points());
    std::ostream quiet(nullptr);
    std::int64_t contributions = 0;
    for (auto _ : state) {
        StructuredBuild build(g, f, true);
        ContinuityOutputs o{marks, nostencil, divgrid};
        continuity_smoothing_pass(g, f, zero, zero, o, build, quiet);
        CompressedRows rows = build.finish();
        contributions = rows.stored();
        benchmark::DoNotOptimize(rows.A.data());
    }
    state.counters["entries"] = static_cast<double>(contributions);
}
BENCHMARK(BM_ContinuityPass100x100x20)->Unit(benchmark::kMillisecond)->Iterations(3);

// A vortex about the grid's centre: 40 m/s at 30 km, linear inside, falling as r^-0.5
// outside and weakening with height; 2 km grid steps.
fixtures::Wind vortex(int i, int j, int k) {
    const float x = (static_cast<float>(i) - 50.5f) * 2.0f;
    const float y = (static_cast<float>(j) - 50.5f) * 2.0f;
    const float r = std::max(std::sqrt(x * x + y * y), 0.5f);
    const float vt = (r < 30.0f ? 40.0f * r / 30.0f : 40.0f * std::sqrt(30.0f / r)) *
                     (1.0f - 0.02f * static_cast<float>(k));
    return {-vt * y / r, vt * x / r, 0.0f};
}

// Solves the system of one run twice: one iteration, then to convergence; the difference
// gives the time of an iteration without the set-up.
void solve_case(benchmark::State& state, Run& run) {
    AssemblyDiagnostics diag;
    VariationalSystem sys = run.assemble(diag);
    std::vector<float> gridsol(static_cast<std::size_t>(sys.space.n));
    std::vector<double> U(static_cast<std::size_t>(sys.space.NNNN));
    SolveSettings s;
    s.checkpoint = itpack::CheckpointPolicy::none();
    auto timed = [&](std::int32_t itmax, SolveOutcome& r) {
        std::fill(gridsol.begin(), gridsol.end(), 0.0f);
        s.ITMAX = itmax;
        const auto t0 = std::chrono::steady_clock::now();
        r = solvesparse(solve_system(sys), gridsol, U, run.screening.pointflag, s, run.quiet);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    SolveOutcome one, full;
    double t1 = 0.0, tn = 0.0;
    for (auto _ : state) {
        t1 = timed(1, one);
        tn = timed(50000, full);
    }
    state.counters["unknowns"] = sys.IPOS;
    state.counters["iterations"] = full.iterations;
    state.counters["ier"] = full.ier;
    state.counters["solve_s"] = tn;
    state.counters["ms_per_iteration"] = 1000.0 * (tn - t1) / std::max(full.iterations - 1, 1);
}

void BM_SolveUniform100x100x20(benchmark::State& state) {
    Scratch scratch;
    Run run({100, 100, 20});
    solve_case(state, run);
}
BENCHMARK(BM_SolveUniform100x100x20)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SolveVortex100x100x20(benchmark::State& state) {
    Scratch scratch;
    Run run({100, 100, 20}, vortex, 0.8f);
    solve_case(state, run);
}
BENCHMARK(BM_SolveVortex100x100x20)->Unit(benchmark::kSecond)->Iterations(1);

// A run as the program makes it: screening, first guess, assembly; then what the solve
// does not need is given back, and the solve runs a few iterations (the memory of an
// iteration does not grow with their number).
void BM_PeakMemory200x200x40(benchmark::State& state) {
    Scratch scratch;
    const GridDims d{200, 200, 40};
    for (auto _ : state) {
        fixtures::SyntheticRun run(d);
        std::ostream quiet(nullptr);
        run.aft = {250.0f, 5.0f};
        run.fore = {290.0f, -5.0f};
        const bool reset = reset_peak_resident();
        const std::int64_t before = peak_resident();
        run.screen();
        for (auto* g :
             {&run.screening.csum, &run.screening.aa, &run.screening.bb, &run.screening.cc}) {
            g->clear();
            g->shrink_to_fit();
        }
        AssemblyDiagnostics diag;
        VariationalSystem sys = run.assemble(diag);
        run.sums.reset();
        for (auto* g : {&run.ufirst, &run.vfirst, &run.wfirst, &run.screening.cspread,
                        &run.screening.cmean}) {
            g->clear();
            g->shrink_to_fit();
        }
        sys.active_marks.reset();
        const std::int64_t after_assembly = peak_resident();
        std::vector<float> gridsol(static_cast<std::size_t>(sys.space.n), 0.0f);
        Array<double> U = Array<double>::zeroed(static_cast<std::size_t>(sys.space.NNNN));
        SolveSettings s;
        s.ITMAX = 3;
        s.checkpoint = itpack::CheckpointPolicy::none();
        solvesparse(solve_system(sys), gridsol, U.span(), run.screening.pointflag, s, quiet);
        const std::int64_t peak = peak_resident();
        const double pts = static_cast<double>(d.points());
        state.counters["peak_bytes_per_point"] = static_cast<double>(peak) / pts;
        state.counters["assembly_peak_bytes_per_point"] = static_cast<double>(after_assembly) / pts;
        state.counters["baseline_bytes_per_point"] = static_cast<double>(before) / pts;
        state.counters["peak_reset"] = reset ? 1 : 0;
        state.counters["entries_per_point"] = static_cast<double>(sys.matrix.stored()) / pts;
    }
}
BENCHMARK(BM_PeakMemory200x200x40)->Unit(benchmark::kSecond)->Iterations(1);

// Runs a program in-process with its streams discarded; its status must be 0.
double timed_run(int (*run)(std::span<const std::string>, Io&), benchmark::State& state) {
    std::istringstream in;
    std::ostream quiet(nullptr);
    Io io{in, quiet, quiet};
    const auto t0 = std::chrono::steady_clock::now();
    const int status = run({}, io);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (status != 0) state.SkipWithError("the program failed");
    return s;
}

// The program's inputs for a grid: the job file, a first guess of the wind and two sum
// files of it seen by horizontal beams 40 degrees apart (written row by row).
void write_program_inputs(const GridDims& d) {
    const fixtures::Wind wind{10.0f, -5.0f, 0.0f};
    JobFile j;
    j.flight_id = "100914H1";
    j.experiment = "BENCHMARK";
    j.time_window = {{12, 0, 0}, {12, 10, 0}};
    j.center_time = {12, 5, 0};
    j.SX = j.SY = 2.0;
    j.SZ = 0.5;
    j.ZZ = 0.5f;
    j.IMAX = d.IMAX;
    j.JMAX = d.JMAX;
    j.KMAX = d.KMAX;
    j.sweep_window = j.time_window;
    j.FACTZ = 100.0f;
    j.HTBB = 5.5f;
    j.DBB = 2.0f;
    j.dbz_all_ice = 99.0f;
    j.dbz_all_water = 100.0f;
    j.output_file = "bench_xy.w";
    j.radarfile = "iris/";
    j.atcf_number = 1;
    write_job_file(kJobFileName, j);

    analysis_files::WindHeader h;
    h.KEYWORD = "WIND";
    h.FLTNAME = j.flight_id;
    h.IMAX = d.IMAX;
    h.JMAX = d.JMAX;
    h.KMAX = d.KMAX;
    h.SX = h.SY = 2.0f;
    h.SZ = 0.5f;
    h.ZZ = 0.5f;
    RecordWriter guess(kFirstGuessFile);
    guess.write(analysis_files::encode_wind_header(h));
    const analysis_files::WindWords words =
        analysis_files::pack_wind_point(wind.u, wind.v, wind.w, 0.0f, 20.0f, 1.0f);
    ByteWriter row;
    for (std::int32_t i = 0; i < d.IMAX; ++i)
        for (std::int16_t w : words) row.i16le(w);
    for (std::int32_t r = 0; r < d.JMAX * d.KMAX; ++r) guess.write(row);
    guess.commit();
    fixtures::write_uniform_sum_file(kAftSumFile, d, 0.5f, 0.5, {250.0f, 0.0f}, wind);
    fixtures::write_uniform_sum_file(kForeSumFile, d, 0.5f, 0.5, {290.0f, 0.0f}, wind);
}

// xyz_solver as a program on a 200 x 200 x 40 job: its time and the peak resident memory
// of the run (inputs written beforehand, peak reset before the run).
void BM_ProgramPeakMemory200x200x40(benchmark::State& state) {
    Scratch scratch;
    const GridDims d{200, 200, 40};
    write_program_inputs(d);
    for (auto _ : state) {
        const bool reset = reset_peak_resident();
        const std::int64_t before = peak_resident();
        const double seconds = timed_run(run_xyz_solver, state);
        const std::int64_t peak = peak_resident();
        const double pts = static_cast<double>(d.points());
        state.counters["run_s"] = seconds;
        state.counters["peak_bytes_per_point"] = static_cast<double>(peak) / pts;
        state.counters["baseline_bytes_per_point"] = static_cast<double>(before) / pts;
        state.counters["peak_reset"] = reset ? 1 : 0;
    }
}
BENCHMARK(BM_ProgramPeakMemory200x200x40)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace eyewall::xyz_solver::bench
