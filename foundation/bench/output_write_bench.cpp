// The cost of writing a large text output by the size of each write: 256 MiB written
// through write(2) in pieces of 16 KiB .. 1 MiB into a file beside the working directory's
// temporaries (no sync: what the kernel charges the writer for taking the bytes), and the
// same through OutputFile (its buffer's size), commit and all.  The sizes run alternating,
// round after round, so that a busy machine weighs on all of them alike.
// Counters: kernel and user CPU seconds per round of each size (sys_s, user_s).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/output_file.hpp"

namespace {

constexpr std::size_t kTotal = std::size_t{256} << 20;

struct Cpu {
    double sys = 0.0;
    double user = 0.0;
};

Cpu cpu_now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {
        static_cast<double>(u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_stime.tv_usec),
        static_cast<double>(u.ru_utime.tv_sec) + 1e-6 * static_cast<double>(u.ru_utime.tv_usec)};
}

std::string scratch_file() {
    return (std::filesystem::temp_directory_path() /
            ("output_write_bench." + std::to_string(::getpid())))
        .string();
}

// Text-like bytes: lines of digits and blanks.
const std::vector<char>& text_block() {
    static const std::vector<char> block = [] {
        std::vector<char> b(std::size_t{1} << 20);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = i % 81 == 80 ? '\n' : "0123456789 "[i % 11];
        return b;
    }();
    return block;
}

// kTotal bytes written in pieces of `piece` bytes; the kernel and user time it took.
Cpu write_in_pieces(const std::string& path, std::size_t piece) {
    const std::vector<char>& block = text_block();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    const Cpu before = cpu_now();
    for (std::size_t done = 0; done < kTotal; done += piece) {
        const char* at = block.data() + done % block.size();
        if (::write(fd, at, piece) != static_cast<ssize_t>(piece)) break;
    }
    const Cpu after = cpu_now();
    ::close(fd);
    ::unlink(path.c_str());
    return {after.sys - before.sys, after.user - before.user};
}

void BM_WriteBySize(benchmark::State& state) {
    constexpr std::size_t kSizes = 7;
    const std::array<std::size_t, kSizes> sizes{16 << 10,  32 << 10,  64 << 10, 128 << 10,
                                                256 << 10, 512 << 10, 1 << 20};
    std::array<Cpu, kSizes> sum{};
    const std::string path = scratch_file();
    for (auto _ : state)
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const Cpu c = write_in_pieces(path, sizes[s]);
            sum[s].sys += c.sys;
            sum[s].user += c.user;
        }
    const double n = static_cast<double>(state.iterations());
    const std::array<const char*, kSizes> names{"16K", "32K", "64K", "128K", "256K", "512K", "1M"};
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        state.counters[std::string("sys_s_") + names[s]] = sum[s].sys / n;
        state.counters[std::string("user_s_") + names[s]] = sum[s].user / n;
    }
}
BENCHMARK(BM_WriteBySize)->Iterations(4)->Unit(benchmark::kSecond)->UseRealTime();

// kTotal bytes of lines of 81 bytes through OutputFile, committed (synced) at the end.
void BM_OutputFileLines(benchmark::State& state) {
    const std::string path = scratch_file();
    const std::vector<char>& block = text_block();
    Cpu sum{};
    for (auto _ : state) {
        const Cpu before = cpu_now();
        eyewall::OutputFile f(path);
        for (std::size_t done = 0; done < kTotal; done += 81)
            f.write(std::string_view(block.data() + done % (block.size() - 81), 81));
        f.commit();
        const Cpu after = cpu_now();
        sum.sys += after.sys - before.sys;
        sum.user += after.user - before.user;
        std::filesystem::remove(path);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sys_s"] = sum.sys / n;
    state.counters["user_s"] = sum.user / n;
}
BENCHMARK(BM_OutputFileLines)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
