// For the benchmarks of whole programs on a sample flight (bench/ targets only): the flight
// written once into a scratch directory, which stays the working directory, and the loop
// that runs a program over it once per iteration with its messages discarded.
#pragma once

#include <benchmark/benchmark.h>

#include <ostream>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "foundation/program.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {

struct BenchFlight {
    ScratchDir dir;
    double stored_gates = 0;  // rays times gates of the flight's files
    explicit BenchFlight(const SampleFlightOptions& options) {
        const SampleFlight flight = plan_sample_flight(options);
        stored_gates = static_cast<double>(flight.rays.size()) * flight.gates;
        write_sample_flight(dir.path(), flight);
    }
};

// The CPU time per stored gate of the flight as the counter "per_gate" (seconds).
inline void count_per_gate(benchmark::State& bs, const BenchFlight& flight) {
    bs.counters["per_gate"] = benchmark::Counter(
        flight.stored_gates, benchmark::Counter::kIsIterationInvariantRate |
                                 benchmark::Counter::kInvert);
}

// Runs `program` without arguments in the current directory once per iteration; a status
// other than 0 ends the benchmark with an error.
inline void run_program_benchmark(benchmark::State& bs,
                                  int (*program)(std::span<const std::string>, Io&)) {
    class Discard : public std::streambuf {
      protected:
        int overflow(int c) override { return c; }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    } discard;
    std::ostream quiet{&discard};
    const std::vector<std::string> args;
    for (auto _ : bs) {
        std::istringstream no_input;
        Io io{no_input, quiet, quiet};
        if (program(args, io) != 0) bs.SkipWithError("the program failed");
    }
}

}  // namespace eyewall::test_support
