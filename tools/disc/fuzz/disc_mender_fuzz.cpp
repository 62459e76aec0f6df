// disc_mender's input: a disc file of the older radar processor, run in-process.
#include <cstdint>

#include "test_support/fuzz_harness.hpp"
#include "tools/disc/disc_mender.hpp"
#include "tools/disc/tests/disc_fixtures.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Seeds the fuzzer with one sample disc file built by the test fixtures, its bytes given as
    // the single seed string.
    fuzz::start(*argc, *argv, [] {
        const std::vector<std::uint8_t> b = tools_disc::fixtures::sample_disc(3, 40, 600).bytes();
        return std::vector<std::string>{{b.begin(), b.end()}};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::write_input("in.dat", {data, size});
    // The input is run with in.dat as its argument, and "out.dat\n" on standard input answers the
    // output-name prompt.
    fuzz::expect_typed_outcome(tools_disc::run_disc_mender, {"in.dat"}, "out.dat\n",
                               {"in.dat", "out.dat"});
    return 0;
}
