// The record writer's cost by the size of the file: files of 4 KiB (a fuzz input's),
// 64 KiB (the writer's first staging stage), 1 MiB (its full staging buffer) and 12 MiB
// written as rows of 2,040-byte payloads (2,048 bytes framed), committed, one file after
// another in one process as a program writes its outputs.  The CPU time per file is the
// figure to compare; the counter minflt is the minor page faults per file (the fresh pages
// the writer touches), which does not depend on the machine's load.
//
// CPU time per file, the median of six runs of five repetitions each, run alternately with
// the writer of one 1 MiB buffer from the first record and with the buffer that doubled from
// 64 KiB to 1 MiB, on the 8-core development machine under a load of 7 to 11 (the 4 KiB and
// 64 KiB files cost what creating, syncing and renaming a file costs):
//   file     one 1 MiB buffer    doubling              64 KiB, then 1 MiB (this writer)
//   4 KiB     266 us              295 us                284 us
//   64 KiB    301 us              368 us                348 us
//   1 MiB     978 us, 0 faults   2114 us, 464 faults   1148 us, 0 faults
//   12 MiB   7521 us, 0 faults   9034 us, 464 faults   8185 us, 0 faults
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "foundation/record_file.hpp"

namespace {

constexpr std::size_t kPayload = 2040;

long minor_faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

void BM_RecordWriterFile(benchmark::State& state) {
    const auto file_bytes = static_cast<std::size_t>(state.range(0));
    const std::size_t rows = file_bytes / (kPayload + 8);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("record_write_bench." + std::to_string(::getpid())))
                                 .string();
    long faults = 0;
    for (auto _ : state) {
        const long before = minor_faults();
        eyewall::RecordWriter w(path);
        for (std::size_t r = 0; r < rows; ++r) {
            std::span<std::uint8_t> row = w.add_record(kPayload);
            std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(r));
        }
        w.commit();
        faults += minor_faults() - before;
    }
    std::filesystem::remove(path);
    state.counters["minflt"] =
        static_cast<double>(faults) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rows * (kPayload + 8)));
}
BENCHMARK(BM_RecordWriterFile)
    ->Arg(4 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(12 << 20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
