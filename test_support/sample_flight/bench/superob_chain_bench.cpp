// The super-observation chain's rates on the sample flight's rays as xyz_gridder writes
// them (the rates without it are in tools/superob/bench):
//   ScanDivider        scan_divider over a radials file of about 200 MB, made of the sample
//                      flight's rays (xyz_gridder's "passeditfile.txt" of a 5 km leg, its
//                      sweeps repeated a minute apart); the rate is of the input read
//   SuperobMakerHour   superob_maker over 60 minutes of the sample flight's sweep files
//                      (scan_divider's of the default 40 km leg, whose 6 minutes are
//                      repeated under the names of the later minutes)
#include <benchmark/benchmark.h>

#include <cstdio>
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
#include "tools/superob/superob_maker.hpp"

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

}  // namespace
