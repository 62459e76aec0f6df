// Loading the largest grid the viewer takes: a 240 x 240 x 200 WIND file (115 MB of rows)
// into the store, against reading the same file with one fread.  The store is the file's
// words (115.2 MB); the reader holds one row besides (at most 2.4 kB) and the C library's
// 1 MB read buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "foundation/record_file.hpp"
#include "grid_viewer/grid_reader.hpp"

namespace {

using eyewall::grid_viewer::chitra;
using eyewall::grid_viewer::kMaxLevels;
using eyewall::grid_viewer::kMaxPoints;
using eyewall::grid_viewer::kMaxRows;

// Discards the reader's messages (a stream without a buffer writes nothing).
std::ostream& null_out() {
    static std::ostream out(nullptr);
    return out;
}

struct LargestGrid {
    std::filesystem::path dir;
    std::filesystem::path file;

    LargestGrid() {
        dir = std::filesystem::temp_directory_path() /
              ("eyewall-viewer-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = dir / "largest.w";
        eyewall::analysis_files::WindHeader h;
        h.KEYWORD = "WIND";
        h.IMAX = kMaxPoints;
        h.JMAX = kMaxRows;
        h.KMAX = kMaxLevels;
        h.SX = h.SY = 1.0f;
        h.SZ = 0.25f;
        h.XZ = h.YZ = 120.0f;
        eyewall::RecordWriter w(file.string());
        w.write(eyewall::analysis_files::encode_wind_header(h));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(kMaxPoints) * 10);
        for (int k = 0; k < kMaxLevels; ++k)
            for (int j = 0; j < kMaxRows; ++j) {
                for (std::size_t b = 0; b < row.size(); ++b)
                    row[b] = static_cast<std::uint8_t>(b + static_cast<std::size_t>(j + k));
                w.write(row);
            }
        w.commit();
    }
    ~LargestGrid() { std::filesystem::remove_all(dir); }
};

const LargestGrid& largest() {
    static LargestGrid grid;
    return grid;
}

void BM_LoadLargestWindFile(benchmark::State& state) {
    const std::string path = largest().file.string();
    chitra flic;
    for (auto _ : state) {
        const auto r = eyewall::grid_viewer::load_grid_file(
            path, flic, eyewall::grid_viewer::LoadFrom::dialog, null_out(), null_out());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(flic.data.words().data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadLargestWindFile)->Unit(benchmark::kMillisecond);

void BM_FreadSameBytes(benchmark::State& state) {
    const std::string path = largest().file.string();
    std::vector<unsigned char> buf(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buf.size()));
}
BENCHMARK(BM_FreadSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
