// The ring_solver24 assembly on the largest grid it was sized for, 60 x 24 x 37 at NUMWAVE
// 6 (86,654 unknowns), from a synthetic pair of sum files, continuity and smoothing on.
// Counters: NZ (stored matrix entries) and the process's peak resident memory (MB).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "solvers/ring/assembly24.hpp"
#include "solvers/ring/tests/ring_forward_model.hpp"
#include "test_support/test_support.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::ring_solver;

void BM_sparse24(benchmark::State& state) {
    const test_support::ScratchDir dir;
    storm_files::StormGrid g;
    g.IRMAX = 60;
    g.ITMAX = 24;
    g.KMAX = 37;
    g.dr = 1.0;
    g.dtheta = 15.0;
    g.dz = 0.5;
    g.rmin = 5.0f;
    g.z0 = 0.5f;
    const std::int32_t NUMWAVE = static_cast<std::int32_t>(state.range(0));
    testing::write_ring_pair(
        g, [](double r, double th, std::int32_t) { return testing::RingWind{1.0, 40.0 - 0.3 * r + std::cos(th), 0.0}; },
        [](std::int32_t) { return testing::LevelWind{}; }, false, file_names::kRingAftSumFile,
        file_names::kRingForeSumFile);
    std::ostream quiet(nullptr);
    std::int64_t nz = 0;
    for (auto _ : state) {
        analysis_files::SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f,
                                      analysis_files::kRingSumValues);
        std::vector<float> sumdbz(g.points(), -1e10f);
        AssemblySettings s;
        s.NUMWAVE = NUMWAVE;
        s.FACTZ = 1.0f;
        s.mask = mask_settings(g, kRingSolver24);
        DataMask mask = wzero(g, kRingSolver24, s.mask, sums, sumdbz, quiet);
        const RingGeometry geo(g, NUMWAVE, s.D, quiet);
        RingSystem sys = sparse24(geo, s, mask, sums, sumdbz, quiet);
        nz = sys.matrix.stored();
        benchmark::DoNotOptimize(sys.rhs.data());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["NZ"] = static_cast<double>(nz);
    state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_sparse24)->ArgName("NUMWAVE")->Arg(1)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
