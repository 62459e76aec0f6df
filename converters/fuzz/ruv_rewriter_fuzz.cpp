// ruv_rewriter's input: the Cartesian first guess "first_guess_fourier_xy.w" (RUV planes),
// run in-process.
#include <cstdint>

#include "converters/fuzz/converter_seeds.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;
}  // namespace

// The seeds hold the Cartesian first guess in both plane forms, its RUV output and the WIND
// rewrite of it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        const converters::fuzz_seeds::ChainFiles f = converters::fuzz_seeds::chain_files();
        return std::vector<std::string>{f.ruv, f.wind};
    });
    return 0;
}

// The whole input becomes the one file, with no splitting into parts; that file is the only name
// an outcome may cite.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::write_input("first_guess_fourier_xy.w", {data, size});
    fuzz::expect_typed_outcome(converters::run_ruv_rewriter, {}, "", {"first_guess_fourier_xy.w"});
    return 0;
}
