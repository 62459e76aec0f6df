// Throughput of the sum-file writer and readers on a 200 x 200 x 80 grid (the largest
// grid of the first pass, 218 MB), against writing and reading the same number of bytes
// with one fwrite / fread.  Every case works in one scratch directory on the same file
// system; bytes_per_second is the figure to compare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "analysis_files/sum_file.hpp"

namespace {

using eyewall::RecordReader;
using eyewall::RecordWriter;
using eyewall::analysis_files::readabcd;
using eyewall::analysis_files::readabcdold;
using eyewall::analysis_files::SumGrids;
using eyewall::analysis_files::writeabcd;

// Discards the routines' messages.
class NullBuffer : public std::streambuf {
  protected:
    // Returning c instead of EOF reports every character as written, so the stream never fails and
    // the routines' messages vanish.
    int overflow(int c) override { return c; }
};

// Function-local statics: one buffer and one stream, built on first use and shared by every case.
std::ostream& null_out() {
    static NullBuffer buffer;
    static std::ostream out(&buffer);
    return out;
}

// A scratch directory for the whole run, removed at exit.
struct ScratchDir {
    std::filesystem::path path;
    // mkdtemp needs a writable, nul-terminated template ending in XXXXXX, which it replaces in
    // place. The run aborts when no directory can be made, since every case writes there.
    ScratchDir() {
        std::string t = (std::filesystem::temp_directory_path() / "eyewall-bench-XXXXXX").string();
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) == nullptr) std::abort();
        path = buf.data();
    }
    // The error_code overload keeps the destructor from throwing during static destruction at
    // exit.
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Built on the first call and destroyed at program exit, so all cases of the run share this one
// directory.
const std::filesystem::path& scratch() {
    static const ScratchDir dir;
    return dir.path;
}

// Expected size of a sum file of i x j x k points. It sizes the plain-byte cases and is every
// case's bytes processed. For 200 x 200 x 80 it is 20 + 80 * 200 * (68 * 200 + 8) = 217,728,020
// bytes. The products are formed in 64 bits.
std::int64_t file_bytes(std::int32_t i, std::int32_t j, std::int32_t k) {
    return 20 + static_cast<std::int64_t>(k) * j * (68 * static_cast<std::int64_t>(i) + 8);
}

// Grids of both halves with values that vary from point to point, every point filled.
SumGrids make_grids(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t halves) {
    SumGrids s(i, j, k, halves);
    // One running value across all fields, so each field continues where the previous one stopped
    // instead of repeating it.
    float x = 0.0f;
    for (std::vector<float>* f : s.fields()) {
        for (float& v : *f) v = (x += 0.001f);
    }
    for (float& v : s.SUM3) v = 0.5f;
    return s;
}

// range(0) is both i and j, and range(1) is k. A non-zero range(2) deletes the file before each
// write with the timer paused, so the two cases compare overwriting an existing file with creating
// a new one.
void BM_writeabcd(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(1));
    const SumGrids s = make_grids(n, n, k, 2);
    const std::string path = (scratch() / "SUMFILE_aft_helped").string();
    for (auto _ : state) {
        if (state.range(2) != 0) {
            state.PauseTiming();
            std::filesystem::remove(path);
            state.ResumeTiming();
        }
        // The RecordWriter is built inside the timed loop, so opening the file counts in every
        // iteration.
        writeabcd(RecordWriter(path), s, 1, null_out());
    }
    // Throughput is taken from the computed size, not from the file written, so it matches the
    // other cases only while file_bytes matches writeabcd's output.
    state.SetBytesProcessed(state.iterations() * file_bytes(n, n, k));
}
BENCHMARK(BM_writeabcd)
    ->Args({200, 80, 0})
    ->Args({200, 80, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_fwrite_same_bytes(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(1));
    const std::vector<char> bytes(static_cast<std::size_t>(file_bytes(n, n, k)), 'x');
    const std::string path = (scratch() / "fwrite.bin").string();
    for (auto _ : state) {
        if (state.range(2) != 0) {
            state.PauseTiming();
            std::filesystem::remove(path);
            state.ResumeTiming();
        }
        // With range(2) zero, "wb" truncates the previous iteration's file, matching the overwrite
        // case of BM_writeabcd.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            state.SkipWithError("cannot open");
            break;
        }
        const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
        // fclose is checked as well as the count, because data still buffered is flushed there and
        // can fail.
        if (std::fclose(f) != 0 || written != bytes.size()) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * file_bytes(n, n, k));
}
BENCHMARK(BM_fwrite_same_bytes)
    ->Args({200, 80, 0})
    ->Args({200, 80, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same bytes written the way every output of the suite is written: to a new
// temporary file beside the target, then renamed over it.
void BM_fwrite_same_bytes_and_rename(benchmark::State& state) {
    // This case takes no removal argument: the temporary is created anew in every iteration, and
    // rename replaces the previous target.
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(1));
    const std::vector<char> bytes(static_cast<std::size_t>(file_bytes(n, n, k)), 'x');
    const std::string path = (scratch() / "fwrite_renamed.bin").string();
    const std::string temp = path + ".tmp";
    for (auto _ : state) {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (f == nullptr) {
            state.SkipWithError("cannot open");
            break;
        }
        const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
        if (std::fclose(f) != 0 || written != bytes.size() ||
            std::rename(temp.c_str(), path.c_str()) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * file_bytes(n, n, k));
}
BENCHMARK(BM_fwrite_same_bytes_and_rename)
    ->Args({200, 80})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_readabcdold(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(1));
    const std::string path = (scratch() / "SUMFILE_read").string();
    // Written once, with one half, before timing starts, so only reading is measured.
    writeabcd(RecordWriter(path), make_grids(n, n, k, 1), 1, null_out());
    SumGrids s(n, n, k);
    for (auto _ : state) {
        // Reads into the same SumGrids every iteration, so no allocation is timed; DoNotOptimize
        // on SUM1 keeps the read from being dropped.
        readabcdold(RecordReader(path), s, k, null_out());
        benchmark::DoNotOptimize(s.SUM1.data());
    }
    state.SetBytesProcessed(state.iterations() * file_bytes(n, n, k));
}
BENCHMARK(BM_readabcdold)->Args({200, 80})->Unit(benchmark::kMillisecond)->UseRealTime();

// readabcd accepts at most 150 x 150 x 80; the filling pass runs over every point.
void BM_readabcd(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(1));
    // A name of its own, so this 150 grid does not overwrite the 200 grid that BM_readabcdold
    // reads.
    const std::string path = (scratch() / "SUMFILE_read150").string();
    SumGrids src = make_grids(n, n, k, 1);
    // Sets SUM3 to zero at points 0, 7, 14, ..., against make_grids' 0.5 everywhere.
    for (std::size_t p = 0; p < src.points(); p += 7) src.SUM3[p] = 0.0f;  // some empty points
    writeabcd(RecordWriter(path), src, 1, null_out());
    SumGrids s(n, n, k);
    for (auto _ : state) {
        // DoNotOptimize on the result keeps both the call and its return value live.
        benchmark::DoNotOptimize(readabcd(RecordReader(path), s, k, null_out()));
    }
    state.SetBytesProcessed(state.iterations() * file_bytes(n, n, k));
}
BENCHMARK(BM_readabcd)->Args({150, 80})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_fread_same_bytes(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(1));
    const std::string path = (scratch() / "fread.bin").string();
    // The buffer written to set up the file is the same one each iteration reads back into.
    std::vector<char> bytes(static_cast<std::size_t>(file_bytes(n, n, k)), 'x');
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // Set up once before the loop; on failure the case is skipped and returns before any
        // timing.
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            state.SkipWithError("cannot write the file");
            return;
        }
        std::fclose(f);
    }
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("cannot open");
            break;
        }
        // One fread of the whole file, the single-call baseline the readers are compared with.
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (got != bytes.size()) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * file_bytes(n, n, k));
}
BENCHMARK(BM_fread_same_bytes)->Args({200, 80})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
