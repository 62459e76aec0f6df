// superob_halves' input: the super-observations "<stem>.so", run in-process in a flight
// tree.
#include <cstdint>
#include <filesystem>
#include <string>

#include "test_support/fuzz_harness.hpp"
#include "tools/superob/superob_halves.hpp"

namespace {

using namespace eyewall;
namespace fs = std::filesystem;
namespace fuzz = test_support::fuzz;

// Three records in superob_maker's layout.
std::string so_file() {
    // Each line is the 12-column stamp followed by eight 12-column reals, 108 columns in all. r
    // sets the stamp's last digit, the azimuth and the last real.
    std::string text;
    for (int r = 0; r < 3; ++r)
        text += "20090823115" + std::to_string(r) + "      20.000     -70.000    3000.000      " +
                std::to_string(30 + r) + ".000       5.000      10.000       1.200   " +
                std::to_string(43140 + r) + ".000\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] { return std::vector<std::string>{so_file()}; });
    // Every execution then runs with flight/SO/work as its working folder.
    fs::create_directories("flight/SO/work");
    fs::current_path("flight/SO/work");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzz bytes become s.so, the file that the run on stem "s" is given.
    fuzz::write_input("s.so", {data, size});
    fuzz::expect_typed_outcome(tools::superob::run_superob_halves, {"s"}, "", {"s.so"});
    return 0;
}
