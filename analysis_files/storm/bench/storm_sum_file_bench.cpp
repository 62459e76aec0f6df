// Throughput of the storm-centred sum-file readers on a 60 x 24 x 37 grid, the largest
// ring grid the Fourier solver was sized for: the 28-value file of ring_solver24
// (readabcd24) against the 17-value file of the same grid read by the same routine as
// the solvers read it.  bytes_per_second is the figure to compare (per byte, the longer
// rows should read no slower).
#include <benchmark/benchmark.h>

#include <ostream>
#include <string>
#include <vector>

#include "analysis_files/storm/sum_file.hpp"
#include "test_support/test_support.hpp"

namespace {

using eyewall::RecordReader;
using eyewall::RecordWriter;
using eyewall::analysis_files::SumGrids;
namespace storm_files = eyewall::storm_files;

// A stream without a buffer: the readers' lines go nowhere.
std::ostream& null_out() {
    static std::ostream out(nullptr);
    return out;
}

constexpr std::int32_t kI = 60, kJ = 24, kK = 37;

std::int64_t file_bytes(std::int32_t words) {
    return 20 + static_cast<std::int64_t>(kK) * kJ * (4 * words * kI + 8);
}

void BM_read_storm_sums(benchmark::State& state) {
    const auto words = static_cast<std::int32_t>(state.range(0));
    const storm_files::SumFileForm form =
        words == eyewall::analysis_files::kRingSumValues ? storm_files::kRingSums
                                                         : storm_files::kSolverSums;
    const eyewall::test_support::ScratchDir dir;
    const std::string path = "sums" + std::to_string(words);
    {
        SumGrids src(kI, kJ, kK, 1, 0.0f, words);
        float x = 0.0f;
        for (std::vector<float>* f : src.file_fields())
            for (float& v : *f) v = (x += 0.001f);
        eyewall::analysis_files::write_sum_file(RecordWriter(path), src, 1, null_out());
    }
    SumGrids s(kI, kJ, kK, 1, 0.0f, words);
    for (auto _ : state) {
        storm_files::read_storm_sums(RecordReader(path), s, kK, form, null_out());
        benchmark::DoNotOptimize(s.SUM1.data());
    }
    state.SetBytesProcessed(state.iterations() * file_bytes(words));
}
BENCHMARK(BM_read_storm_sums)
    ->ArgName("words")
    ->Arg(28)
    ->Arg(17)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
