// The checkpoints of a long solve.  A solve that does not converge runs its 50,000 steps;
// the one-record SSOR CG build has a checkpoint due every 10th step, and every checkpoint
// file is synced to disc.  BM_CheckpointRhythm gives the time of 500 due checkpoints of a
// 540-unknown system written at once (interval 0 ms, every due one synced) and through the
// writer's 5 s rhythm (one write at the end).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "solvers/itpack/bench/laplacian.hpp"
#include "solvers/itpack/checkpoint.hpp"

namespace eyewall::itpack::bench {
namespace {

namespace fs = std::filesystem;

// 6 x 6 x 15 points: the unknowns of a small Cartesian analysis.
constexpr Grid kSmallGrid{6, 6, 15};

// A directory of the benchmark's own under the system's temporary folder.
class BenchDir {
  public:
    BenchDir()
        : path_(fs::temp_directory_path() /
                ("eyewall_checkpoint_bench." + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

void BM_CheckpointRhythm(benchmark::State& state) {
    const auto interval = std::chrono::milliseconds(state.range(0));
    constexpr int kDue = 500;  // the due checkpoints of 5,000 steps
    const BenchDir dir;
    const CheckpointPolicy policy = CheckpointPolicy::one_record_ssorcg(dir.file("solution"));
    const std::int32_t n = kSmallGrid.unknowns();
    std::vector<double> d(static_cast<std::size_t>(n), 1.0), u(static_cast<std::size_t>(n));
    int writes = 0;
    for (auto _ : state) {
        CheckpointWriter w(policy, interval);
        for (int k = 0; k < kDue; ++k) {
            u[static_cast<std::size_t>(k % n)] += 1.0;
            w.due(n, d, u);
        }
        w.finish();
        writes = w.writes();
    }
    state.counters["writes"] = writes;
}
BENCHMARK(BM_CheckpointRhythm)
    ->ArgName("interval_ms")
    ->Arg(0)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace eyewall::itpack::bench
