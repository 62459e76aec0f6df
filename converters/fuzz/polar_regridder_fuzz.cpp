// polar_regridder's inputs: the polar first guess "first_guess_fourier.w" and the job file
// "jobfile_radar", run in-process.  Input: the two joined by the harness's part separator.
#include <cstdint>

#include "converters/fuzz/converter_seeds.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        const converters::fuzz_seeds::ChainFiles f = converters::fuzz_seeds::chain_files();
        return std::vector<std::string>{fuzz::joined_parts({f.polar, f.job})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 2);
    fuzz::write_input("first_guess_fourier.w", parts[0]);
    fuzz::write_input("jobfile_radar", parts[1]);
    fuzz::expect_typed_outcome(converters::run_polar_regridder, {}, "",
                               {"first_guess_fourier.w", "jobfile_radar"});
    return 0;
}
