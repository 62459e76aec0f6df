// The centre finder's inputs: the older processor's disc file and the previous centre
// "stm_centers.dat", run through stormfix_disc in-process (without the legs map's window).
// Input: the disc file and "stm_centers.dat" joined by the harness's part separator.
#include <gtest/gtest.h>  // the disc fixture's header checks its reader with gtest

#include <cstdint>
#include <string>
#include <vector>

#include "stormfix/disc/stormfix_disc.hpp"
#include "stormfix/disc/tests/disc_fixture.hpp"
#include "test_support/fuzz_harness.hpp"

namespace {

using namespace eyewall;
namespace fuzz = test_support::fuzz;

int run_without_map(std::span<const std::string> args, Io& io) {
    stormfix::StormfixBuild build = stormfix::stormfix_disc_build(stormfix::DiscMessageUnit::standard_error);
    build.draw_map = {};
    return stormfix::run_centre_finder(build, args, io);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        stormfix::disc::testing::VortexPass pass;
        pass.seconds = 60.0;
        pass.rmax_km = 1.0;
        const std::vector<std::uint8_t> b = pass.file().bytes();
        const std::string disc(b.begin(), b.end());
        return std::vector<std::string>{fuzz::joined_parts({disc, ""}),
                                        fuzz::joined_parts({disc, "175900 20.00  -70.00\n"})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 2);
    fuzz::write_input("fix.dat", parts[0]);
    fuzz::write_input("stm_centers.dat", parts[1]);
    fuzz::expect_typed_outcome(run_without_map, {"fix.dat", "1800", "1802"}, "",
                               {"fix.dat", "stm_centers.dat"});
    return 0;
}
