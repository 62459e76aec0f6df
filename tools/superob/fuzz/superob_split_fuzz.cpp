// The sweep splitters' input: a radials file (scan_divider) or an edit file
// (scan_divider_fr, scan_divider_orva), run in-process in a flight tree.  Input: the build
// ("0", "1" or "2") and the file, joined by the harness's part separator.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/fuzz_harness.hpp"
#include "tools/superob/scan_divider.hpp"
#include "tools/superob/tests/radials_fixture.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::tools::superob;
namespace fs = std::filesystem;
namespace fuzz = test_support::fuzz;

// Four seeds, each pairing a build digit with a file. Build 0 gets a radials file with FORE and
// AFT markers. Builds 1 and 2 each get the same edit-file fixture. Build 0 also gets a radials
// file with a change in it.
std::vector<std::string> seeds() {
    testing::RadialsFixture radials(9, 8, 23, 3);
    radials.marker("FORE").rays(20, 200.0).marker("AFT").rays(3, 300.0);
    testing::RadialsFixture edits(9, 8, 23, 3, 3);
    edits.rays(25, 200.0, 60.0);
    testing::RadialsFixture changed(9, 8, 23, 3);
    changed.marker("FORE").rays(5, 200.0).change(4, true).rays(20, 201.0).marker("FORE");
    return {fuzz::joined_parts({"0", radials.text()}), fuzz::joined_parts({"1", edits.text()}),
            fuzz::joined_parts({"2", edits.text()}), fuzz::joined_parts({"0", changed.text()})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, seeds);
    fs::create_directories("flight/SO/work");
    fs::create_directories("flight/SO/Raw");
    fs::current_path("flight/SO/work");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 2);
    std::error_code ec;
    // Clears the dated folder left by the previous execution. With the error_code overload, a
    // folder that is absent does not throw.
    fs::remove_all("../090823", ec);
    fs::create_directories("../090823");
    // The file goes to ../Raw, the folder created at start-up.
    fuzz::write_input("../Raw/f_radials.txt", parts[1]);
    // Only the first character of the build part counts. '1' and '2' pick the edit-file splitters;
    // an empty part or any other character runs scan_divider.
    const char build = parts[0].empty() ? '0' : parts[0][0];
    const auto run = build == '1' ? run_scan_divider_fr
                     : build == '2' ? run_scan_divider_orva
                                    : run_scan_divider;
    fuzz::expect_typed_outcome(run, {"f_radials"}, "", {"../Raw/f_radials.txt", "../"});
    return 0;
}
