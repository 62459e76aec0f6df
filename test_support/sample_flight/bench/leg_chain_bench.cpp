// The leg-profile first pass (leg_gridder_p3) on the README's sample flight, the ten-minute
// leg on the editor's grid (make_sample_flight --editor-jobs --leg-km 78; its "BINOUT" is
// about 395 MB), run as a process of its own over a fresh copy of the flight each iteration:
// the medians of its wall time, user and kernel CPU time and peak resident memory.
//
// To compare two builds side by side, name the other build's program in the environment
// variable EYEWALL_REFERENCE_LEG_GRIDDER_P3: each iteration then runs it too, alternating
// with this build's over copies of the same flight, and the counters ref_* give its medians
// and cpu_ratio the reference's median CPU time (user + kernel) over this build's.  For
// example, with the other build's program in OLD:
//   EYEWALL_REFERENCE_LEG_GRIDDER_P3=$OLD sample_flight_bench --benchmark_filter=leg_gridder_p3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/process_run.hpp"
#include "test_support/sample_flight/bench/editor_flight.hpp"

#if defined(EYEWALL_LEG_GRIDDER_P3) && defined(EYEWALL_MAKE_SAMPLE_FLIGHT)
namespace {

using namespace eyewall;
namespace fs = std::filesystem;

// The flight, written on first use, and the runs' copies of it beside it; all removed at
// the end.
test_support::EditorFlight flight("leg_chain_bench");

const fs::path& flight_dir() {
    return flight.flight();
}

// One run of program over a fresh copy of the flight, the copy removed afterwards.
test_support::ProcessRun run_on_copy(const fs::path& program) {
    const fs::path run = flight.scratch() / "run";
    fs::remove_all(run);
    fs::copy(flight_dir(), run, fs::copy_options::recursive);
    test_support::ProcessRun r = test_support::run_process(program, {}, run, "gridder.out");
    fs::remove_all(run);
    return r;
}

// The medians of a build's runs.
struct Runs {
    std::vector<double> seconds, user, sys, cpu, peak;
    void add(const test_support::ProcessRun& r) {
        seconds.push_back(r.seconds);
        user.push_back(r.user_seconds);
        sys.push_back(r.system_seconds);
        cpu.push_back(r.user_seconds + r.system_seconds);
        peak.push_back(r.peak_mb);
    }
    static double median(std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
    void report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "seconds"] = median(seconds);
        state.counters[prefix + "user_s"] = median(user);
        state.counters[prefix + "sys_s"] = median(sys);
        state.counters[prefix + "cpu_s"] = median(cpu);
        state.counters[prefix + "peak_MB"] = median(peak);
    }
};

// Adds a run to runs; false, with the benchmark ended, when the program failed.
bool take(benchmark::State& state, const test_support::ProcessRun& r, Runs& runs,
          const fs::path& program) {
    if (r.status != 0) {
        state.SkipWithError((program.string() + ": status " + std::to_string(r.status) + "\n" +
                             r.out)
                                .c_str());
        return false;
    }
    runs.add(r);
    return true;
}

void BM_leg_gridder_p3(benchmark::State& state) {
    try {
        flight_dir();  // the flight is written outside the timing
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const fs::path ours_program = EYEWALL_LEG_GRIDDER_P3;
    const char* reference = std::getenv("EYEWALL_REFERENCE_LEG_GRIDDER_P3");
    const bool compare = reference != nullptr && *reference != '\0';
    Runs ours, theirs;
    for (auto _ : state) {
        // The reference first in odd iterations, second in even ones.
        const bool reference_first = compare && ours.cpu.size() % 2 == 0;
        if (reference_first && !take(state, run_on_copy(reference), theirs, reference)) return;
        const test_support::ProcessRun r = run_on_copy(ours_program);
        if (!take(state, r, ours, ours_program)) return;
        if (compare && !reference_first &&
            !take(state, run_on_copy(reference), theirs, reference))
            return;
        state.SetIterationTime(r.seconds);
    }
    ours.report(state, "");
    if (compare) {
        theirs.report(state, "ref_");
        const double cpu = Runs::median(ours.cpu);
        if (cpu > 0.0) state.counters["cpu_ratio"] = Runs::median(theirs.cpu) / cpu;
    }
}
BENCHMARK(BM_leg_gridder_p3)->Iterations(5)->Unit(benchmark::kSecond)->UseManualTime();

}  // namespace
#endif
