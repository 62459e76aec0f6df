// The super-observation chain's rates (ScanDivider and SuperobMakerHour, which run
// xyz_gridder for their input, are in test_support/sample_flight/bench):
//   SuperobPass        one pass of superob_maker without its files: 400000 observations
//                      binned into about 2000 bins, checked and averaged
//   SuperobHalves      superob_halves over a ".so" file of 100000 records: read, ordered
//                      and written to its two halves and the progress file
//   SuperobHalvesCore  the same without files: the records converted from the text in
//                      memory, their order, the halves' text
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/fortran_write.hpp"
#include "test_support/test_support.hpp"
#include "tools/superob/bin_grid.hpp"
#include "tools/superob/halves_records.hpp"
#include "tools/superob/superob_halves.hpp"
#include "tools/superob/superob_maker.hpp"
#include "tools/superob/superob_pass.hpp"

namespace {

namespace fs = std::filesystem;
using namespace eyewall;

// A flight tree under the temporary directory, removed at exit.
struct BenchTree {
    fs::path root;
    BenchTree() {
        std::string name = (fs::temp_directory_path() / "superob-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root = name;
    }
    ~BenchTree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Rings of 1 km from 1 to 41 km, sectors of 10 to 1.2 degrees: about 2000 bins.
tools::superob::SuperobSettings pass_settings() {
    tools::superob::SuperobSettings s;
    s.elevmax = 60.0f;
    s.mindis = 1.0f;
    s.maxdis = 41.0f;
    s.ddis = 1.0f;
    s.dazm = 1.2f;
    s.stdrv = 10.0f;
    s.threshold_a = 10.0f;
    s.minrv = 0.1f;
    s.maxrv = 80.0f;
    return s;
}

void SuperobPass(benchmark::State& state) {
    using namespace tools::superob;
    const SuperobSettings s = pass_settings();
    const BinGrid grid(s, nullptr);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_real_distribution<float> range(1.0f, 41.0f);
    std::normal_distribution<float> velocity(10.0f, 3.0f);
    RawObservations obs;
    for (int p = 0; p < 400000; ++p) {
        obs.rows.push_back({43200.0f, 20.0f, -70.0f, 3000.0f, 0.0f, 0.0f, range(random),
                            velocity(random), angle(random)});
        obs.rtrack.push_back(obs.rows.back()[kRange] * 0.94f);
    }
    std::vector<BinState> bins;
    std::vector<ObservationRow> results;
    std::ostringstream out;
    for (auto _ : state) {
        bin_observations(grid, obs, bins);
        quality_control(bins, s, out);
        bin_averages(bins, grid, obs, s, results, out);
        benchmark::DoNotOptimize(results.data());
        out.str("");
    }
    state.counters["bins"] = grid.size();
    state.counters["observations"] = static_cast<double>(obs.rows.size());
}
BENCHMARK(SuperobPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100000 super-observations of superob_maker's layout, their gate ranges and velocities
// varied.
std::string superob_records(int n) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> range(1.0f, 41.0f);
    std::normal_distribution<float> velocity(10.0f, 3.0f);
    const fortran::Format layout("(I4,4I2.2,8F12.3)");
    std::string text;
    for (int k = 0; k < n; ++k) {
        text += fortran::format(
            layout, {2009, 8, 23, 11 + k / 60000, (k / 1000) % 60, 20.5f, -70.25f, 3000.0f, 45.0f,
                     -10.0f, range(random), velocity(random), 90.0f + static_cast<float>(k % 270)});
        text += '\n';
    }
    return text;
}

void SuperobHalves(benchmark::State& state) {
    BenchTree tree;
    const fs::path work = tree.root / "flight/SO/work";
    fs::create_directories(work);
    { std::ofstream(work / "halves.so", std::ios::binary) << superob_records(100000); }
    const fs::path back = fs::current_path();
    fs::current_path(work);
    const std::vector<std::string> args = {"halves"};
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        Io io{in, out, err};
        if (tools::superob::run_superob_halves(args, io) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    fs::current_path(back);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(SuperobHalves)->Unit(benchmark::kMillisecond)->UseRealTime();

void SuperobHalvesCore(benchmark::State& state) {
    using namespace tools::superob;
    const std::vector<std::string> lines = test_support::lines_of(superob_records(100000));
    for (auto _ : state) {
        SuperobRecords records;
        records.reserve(lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k)
            records.add(lines[k], static_cast<long>(k + 1), "halves.so");
        const std::vector<std::int32_t> order = random_order(records.size());
        std::string text;
        for (std::int32_t k : order) text += records.half_line(static_cast<std::size_t>(k));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(SuperobHalvesCore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
