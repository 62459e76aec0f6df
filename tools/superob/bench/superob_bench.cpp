// The super-observation chain's rates:
//   ScanDivider        scan_divider over a radials file of about 200 MB, made of the sample
//                      flight's rays (xyz_gridder's "passeditfile.txt" of a 5 km leg, its
//                      sweeps repeated a minute apart); the rate is of the input read
//   SuperobPass        one pass of superob_maker without its files: 400000 observations
//                      binned into about 2000 bins, checked and averaged
//   SuperobMakerHour   superob_maker over 60 minutes of the sample flight's sweep files
//                      (scan_divider's of the default 40 km leg, whose 6 minutes are
//                      repeated under the names of the later minutes)
//   SuperobHalves      superob_halves over a ".so" file of 100000 records: read, ordered
//                      and written to its two halves and the progress file
//   SuperobHalvesCore  the same without files: the records converted from the text in
//                      memory, their order, the halves' text
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "first_pass/xyz/xyz_gridder.hpp"
#include "foundation/fortran_edit.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"
#include "tools/superob/bin_grid.hpp"
#include "tools/superob/halves_records.hpp"
#include "tools/superob/scan_divider.hpp"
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

// xyz_gridder's radials file of a sample flight of this leg.
std::string flight_radials(const fs::path& dir, double leg_km = 5.0) {
    const fs::path back = fs::current_path();
    fs::create_directories(dir);
    fs::current_path(dir);
    test_support::SampleFlightOptions o;
    o.leg_km = leg_km;
    test_support::write_sample_flight(".", test_support::plan_sample_flight(o));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Io io{in, out, err};
    if (first_pass::xyz::run_xyz_gridder({}, io) != 0) throw std::runtime_error(err.str());
    fs::current_path(back);
    return test_support::read_text(dir / "passeditfile.txt");
}

// The radials file repeated `copies` times, each copy's ray times a minute later.
std::string repeated(const std::string& radials, int copies) {
    std::vector<std::string> lines = test_support::lines_of(radials);
    const int gates = std::stoi(lines.at(0).substr(7));
    const std::size_t head = 1 + static_cast<std::size_t>((gates + 7) / 8);
    const std::size_t record = static_cast<std::size_t>((gates + 6 + 7) / 8);
    std::string text;
    for (std::size_t k = 0; k < head; ++k) text += lines[k] + "\n";
    for (int c = 0; c < copies; ++c) {
        for (std::size_t k = head; k < lines.size();) {
            if (lines[k] == "FORE" || lines[k] == "AFT ") {
                text += lines[k++] + "\n";
                continue;
            }
            std::string first = lines[k];
            const double t = std::stod(first.substr(0, 10));
            if (t >= 0.0) first.replace(0, 10, fortran::edit_F(t + 60.0 * c, 10, 3));
            text += first + "\n";
            for (std::size_t j = 1; j < record; ++j) text += lines[k + j] + "\n";
            k += record;
        }
    }
    return text;
}

void ScanDivider(benchmark::State& state) {
    BenchTree tree;
    const std::string radials = flight_radials(tree.root / "flight");
    const int copies = static_cast<int>(200e6 / static_cast<double>(radials.size())) + 1;
    const fs::path so = tree.root / "flight/SO";
    fs::create_directories(so / "work");
    fs::create_directories(so / "Raw");
    fs::create_directories(so / "090823");
    { std::ofstream(so / "Raw/big_radials.txt", std::ios::binary) << repeated(radials, copies); }
    const auto bytes = static_cast<std::int64_t>(fs::file_size(so / "Raw/big_radials.txt"));
    const fs::path back = fs::current_path();
    fs::current_path(so / "work");
    const std::vector<std::string> args = {"big_radials"};
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        Io io{in, out, err};
        if (tools::superob::run_scan_divider(args, io) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(out.str().size());
    }
    fs::current_path(back);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["input_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(ScanDivider)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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

void SuperobMakerHour(benchmark::State& state) {
    BenchTree tree;
    const std::string radials = flight_radials(tree.root / "flight", 40.0);
    const fs::path so = tree.root / "flight/SO";
    fs::create_directories(so / "work");
    fs::create_directories(so / "Raw");
    fs::create_directories(so / "090823");
    { std::ofstream(so / "Raw/f_radials.txt", std::ios::binary) << radials; }
    const fs::path back = fs::current_path();
    fs::current_path(so / "work");
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Io io{in, out, err};
    const std::vector<std::string> args = {"f_radials"};
    if (tools::superob::run_scan_divider(args, io) != 0) throw std::runtime_error(err.str());
    // The flight's minutes (from 11:57) again under the names of the later ones.
    std::vector<fs::path> sweeps;
    for (const auto& e : fs::directory_iterator(so / "090823")) sweeps.push_back(e.path());
    for (const fs::path& p : sweeps) {
        const std::string name = p.filename().string();  // 090823hhmmss_d.swp
        const int minute = std::stoi(name.substr(6, 2)) * 60 + std::stoi(name.substr(8, 2));
        for (int shift = 6; minute + shift < 11 * 60 + 57 + 60; shift += 6) {
            const int m = minute + shift;
            char shifted[64];
            std::snprintf(shifted, sizeof shifted, "090823%02d%02d%s", m / 60, m % 60,
                          name.substr(10).c_str());
            fs::copy_file(p, so / "090823" / shifted, fs::copy_options::overwrite_existing);
        }
    }
    {
        std::ofstream(so / "work/namelist.so")
            << "&so_attribute elevmax = 60.0, mindis = 1.0, maxdis = 41.0, ddis = 2.0, dazm = "
               "2.0,\n"
               " stdrv = 10.0, threshold_r = 0.0, threshold_a = 15.0, minrv = 0.1, maxrv = 80.0 /\n"
               "&so_time start_year = 2009, start_month = 8, start_day = 23, start_hour = 11,\n"
               " start_minute = 57, start_second = 0, minutes = 60 /\n";
    }
    for (auto _ : state) {
        out.str("");
        if (tools::superob::run_superob_maker({}, io) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    fs::current_path(back);
}
BENCHMARK(SuperobMakerHour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
