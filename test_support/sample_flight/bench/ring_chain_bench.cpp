// The ring chain on the README's sample flight, the ten-minute leg on the editor's grid
// (make_sample_flight --editor-jobs --leg-km 78, ring grid 30 x 24 x 37): the ring first
// pass and the Fourier solver each as a process of their own (wall time, user and kernel CPU
// time, peak resident memory), and inside the solver the assembly (data mask and normal
// equations) and the solve (iterations, time per iteration) apart.
//
// Goals on 2 cores: the whole chain within a tenth of the leg's flight time (60 s); peak
// memory at most 128 MB for the first pass and 200 MB for the solver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/sum_file.hpp"
#include "foundation/job_file.hpp"
#include "solvers/ring/assembly24.hpp"
#include "solvers/ring/data_mask.hpp"
#include "solvers/ring/ring_build.hpp"
#include "solvers/ring/ring_solve.hpp"
#include "solvers/ring/ring_terms.hpp"
#include "test_support/process_run.hpp"
#include "test_support/sample_flight/bench/editor_flight.hpp"
#include "test_support/test_support.hpp"

#ifdef EYEWALL_RING_GRIDDER24
namespace {

using namespace eyewall;
namespace fs = std::filesystem;

constexpr std::int32_t kNumwave = 4;

// The flight, written on first use and removed when the program ends; the first pass's sum
// files join it after the first pass's run.
test_support::EditorFlight flight("ring_chain_bench");

const fs::path& flight_dir() {
    return flight.flight();
}

// False, with the benchmark skipped, when the flight could not be written.
bool have_flight(benchmark::State& state) {
    try {
        flight_dir();  // the flight is written outside the timing
        return true;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

void report_process(benchmark::State& state, const test_support::ProcessRun& r) {
    if (r.status != 0)
        state.SkipWithError(("status " + std::to_string(r.status) + "\n" + r.out).c_str());
    state.counters["seconds"] = r.seconds;
    state.counters["user_s"] = r.user_seconds;
    state.counters["sys_s"] = r.system_seconds;
    state.counters["peak_MB"] = r.peak_mb;
}

void BM_ring_gridder24_p3(benchmark::State& state) {
    if (!have_flight(state)) return;
    for (auto _ : state)
        report_process(state, test_support::run_process(EYEWALL_RING_GRIDDER24, {}, flight_dir(),
                                                        "gridder.out"));
}
BENCHMARK(BM_ring_gridder24_p3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ring_solver24(benchmark::State& state) {
    if (!have_flight(state)) return;
    for (auto _ : state)
        report_process(state,
                       test_support::run_process(EYEWALL_RING_SOLVER24, {std::to_string(kNumwave)},
                                                 flight_dir(), "solver.out"));
}
BENCHMARK(BM_ring_solver24)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The solver's settings from "jobfile_radar_fourier", as ring_solver24 takes them.
ring_solver::AssemblySettings settings(const RingJobFile& j, const storm_files::StormGrid& g) {
    const ring_solver::RingBuild& build = ring_solver::kRingSolver24;
    ring_solver::AssemblySettings s;
    s.NUMWAVE = kNumwave;
    s.FACTZ = j.FACTZ;
    s.FACTRH = s.FACTRV = s.filled_smoothing = build.smoothing;
    s.FACTWBOT = s.FACTWTOP = 1.0f;
    s.fall = ring_solver::FallSpeedLaw{j.HTBB, j.DBB, 0, j.dbz_all_ice, j.dbz_all_water, {1, 1}};
    s.mask = ring_solver::mask_settings(g, build);
    for (std::string& f : s.mask.files) f = (flight_dir() / f).string();
    return s;
}

struct Assembled {
    storm_files::StormGrid grid;
    ring_solver::DataMask mask;
    ring_solver::RingSystem sys;
};

Assembled assemble(std::ostream& quiet) {
    const RingJobFile j = read_ring_job_file(flight_dir() / kFourierJobFileName);
    const storm_files::StormGrid g = storm_files::grid_of_job(j);
    const ring_solver::AssemblySettings s = settings(j, g);
    const ring_solver::RingBuild& build = ring_solver::kRingSolver24;
    analysis_files::SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, build.sums.words);
    std::vector<float> sumdbz(g.points(), analysis_files::kGridMissing);
    ring_solver::DataMask mask = ring_solver::wzero(g, build, s.mask, sums, sumdbz, quiet);
    const ring_solver::RingGeometry geo(g, kNumwave, s.D, quiet);
    ring_solver::RingSystem sys = ring_solver::sparse24(geo, s, mask, sums, sumdbz, quiet);
    return {g, std::move(mask), std::move(sys)};
}

void BM_ring_assembly24(benchmark::State& state) {
    if (!have_flight(state)) return;
    std::ostream quiet(nullptr);
    std::int64_t nz = 0, unknowns = 0;
    for (auto _ : state) {
        Assembled a = assemble(quiet);
        nz = a.sys.matrix.stored();
        unknowns = a.sys.layout.slots();
        benchmark::DoNotOptimize(a.sys.rhs.data());
    }
    state.counters["NZ"] = static_cast<double>(nz);
    state.counters["slots"] = static_cast<double>(unknowns);
}
BENCHMARK(BM_ring_assembly24)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ring_solve24(benchmark::State& state) {
    if (!have_flight(state)) return;
    std::ostream quiet(nullptr);
    std::int32_t iterations = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Assembled a = assemble(quiet);
        std::vector<float> vels(static_cast<std::size_t>(a.sys.layout.slots()), 0.0f);
        const test_support::ScratchDir scratch;  // "indexnorm" and "solution" go there
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const ring_solver::RingSolution s =
            ring_solver::solve_rings(a.sys, ring_solver::kRingSolver24, a.mask.index4save, vels,
                                     ring_solver::ring_solve_files(), quiet);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        iterations = s.outcome.iterations;
    }
    state.counters["iterations"] = iterations;
    state.counters["ms_per_iteration"] = iterations > 0 ? 1000.0 * seconds / iterations : 0.0;
}
BENCHMARK(BM_ring_solve24)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
#endif
