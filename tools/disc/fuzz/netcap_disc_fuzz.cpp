// netcap_disc's input: a network capture of the radar's packets, run in-process.
#include <cstdint>

#include "test_support/fuzz_harness.hpp"
#include "tools/disc/netcap_disc.hpp"
#include "tools/disc/tests/disc_fixtures.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The seed is a capture built from the records of the same sample disc that seeds disc_mender.
    fuzz::start(*argc, *argv, [] {
        namespace fx = tools_disc::fixtures;
        const std::vector<std::uint8_t> b =
            fx::capture_of(fx::sample_disc(3, 40, 600).records(), 256).bytes();
        return std::vector<std::string>{{b.begin(), b.end()}};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::write_input("radar.pcap", {data, size});
    // The capture is named as the argument, and "out.dat\n" on standard input answers the
    // output-name prompt, so no prompt waits for input.
    fuzz::expect_typed_outcome(tools_disc::run_netcap_disc, {"radar.pcap"}, "out.dat\n",
                               {"radar.pcap", "out.dat"});
    return 0;
}
