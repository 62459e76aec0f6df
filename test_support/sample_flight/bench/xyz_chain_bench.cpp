// The first analysis chain on a sample flight leg: xyz_gridder, then xyz_solver, each in
// process, their times, the chain's peak resident memory and the analysed wind's score.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "analysis_files/file_names.hpp"
#include "first_pass/xyz/xyz_gridder.hpp"
#include "foundation/job_file.hpp"
#include "solvers/xyz/xyz_solver.hpp"
#include "test_support/sample_flight/diagnostics/wind_score.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver::bench {
namespace {

namespace fs = std::filesystem;

// A scratch folder that is the working directory while it lives.
using Scratch = test_support::ScratchDir;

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

// The first analysis chain on a 10-minute leg (78 km at 130 m/s): xyz_gridder, then
// xyz_solver, in the flight directory written beforehand.  Run it under `taskset -c 0,1`
// for the time on two cores.  Reports each program's time, the peak resident memory of the
// chain per grid point (and what the process held before it: the flight itself), and the
// analysis's score against the flight's truth with the first guess's at the same points.
void BM_ChainTenMinuteLeg(benchmark::State& state) {
    Scratch scratch;
    test_support::SampleFlightOptions o;
    o.leg_km = 78.0;
    const test_support::SampleFlight f = test_support::plan_sample_flight(o);
    test_support::write_sample_flight(".", f);
    const double points = static_cast<double>(f.grid.imax) * f.grid.jmax * f.grid.kmax;
    for (auto _ : state) {
        const bool reset = reset_peak_resident();
        const std::int64_t before = peak_resident();
        const double gridder = timed_run(first_pass::xyz::run_xyz_gridder, state);
        const double solver = timed_run(run_xyz_solver, state);
        const std::int64_t peak = peak_resident();
        state.counters["gridder_s"] = gridder;
        state.counters["solver_s"] = solver;
        state.counters["chain_s"] = gridder + solver;
        state.counters["leg_s"] = f.t_end - f.t_start;
        state.counters["points"] = points;
        state.counters["peak_bytes_per_point"] = static_cast<double>(peak) / points;
        state.counters["baseline_bytes_per_point"] = static_cast<double>(before) / points;
        state.counters["peak_reset"] = reset ? 1 : 0;
    }
    const std::string analysis = read_job_file().output_file;
    const test_support::WindScore s = test_support::score_wind(analysis, "truth_ruv.w");
    const test_support::WindScore g = test_support::score_wind(kFirstGuessFile, "truth_ruv.w",
                                                               test_support::wind_points(analysis));
    state.counters["u_rms"] = s.u.rms;
    state.counters["v_rms"] = s.v.rms;
    state.counters["w_rms"] = s.w.rms;
    state.counters["guess_u_rms"] = g.u.rms;
    state.counters["guess_v_rms"] = g.v.rms;
    state.counters["guess_w_rms"] = g.w.rms;
    state.counters["compared"] = static_cast<double>(s.u.points);
}
BENCHMARK(BM_ChainTenMinuteLeg)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace eyewall::xyz_solver::bench
