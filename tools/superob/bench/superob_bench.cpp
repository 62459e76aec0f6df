// The super-observation chain's rates:
//   ScanDivider   scan_divider over a radials file of about 200 MB, made of the sample
//                 flight's rays (xyz_gridder's "passeditfile.txt" of a 5 km leg, its sweeps
//                 repeated a minute apart); the rate is of the input read
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "first_pass/xyz/xyz_gridder.hpp"
#include "foundation/fortran_edit.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"
#include "tools/superob/scan_divider.hpp"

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

// xyz_gridder's radials file of a 5 km sample flight.
std::string flight_radials(const fs::path& dir) {
    const fs::path back = fs::current_path();
    fs::create_directories(dir);
    fs::current_path(dir);
    test_support::SampleFlightOptions o;
    o.leg_km = 5.0;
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

}  // namespace
