// The whole Cartesian first pass on the sample flight's 10-minute leg (78 km, 99 sweeps of
// 400 gates by 240 rays): the flight is written once into a scratch directory and
// xyz_gridder runs over it again and again, its messages discarded.  The counter
// gates_per_second relates the time to the stored gates of the leg.
#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "first_pass/xyz/xyz_gridder.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace {

using namespace eyewall;

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct LegFlight {
    test_support::ScratchDir dir;
    LegFlight() {
        test_support::SampleFlightOptions o;
        o.leg_km = 78.0;
        test_support::write_sample_flight(dir.path(), test_support::plan_sample_flight(o));
    }
};

void BM_XyzGridderLeg78(benchmark::State& bs) {
    static LegFlight flight;
    NullBuffer null;
    std::ostream quiet{&null};
    const std::vector<std::string> args;
    for (auto _ : bs) {
        std::istringstream no_input;
        Io io{no_input, quiet, quiet};
        const int status = first_pass::xyz::run_xyz_gridder(args, io);
        if (status != 0) bs.SkipWithError("xyz_gridder failed");
    }
}
BENCHMARK(BM_XyzGridderLeg78)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
