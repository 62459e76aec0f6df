// coef_expander's inputs: the argument NUMWAVE, the template "diverfile", the checkpoint
// "solution" and the index file "indexnorm", run in-process.  Input: the four joined by the
// harness's part separator.
#include <cstdint>

#include "converters/fuzz/converter_seeds.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        const converters::fuzz_seeds::ChainFiles f = converters::fuzz_seeds::chain_files();
        return std::vector<std::string>{
            fuzz::joined_parts({"1", f.diverfile, f.solution, f.indexnorm}),
            fuzz::joined_parts({"0", f.diverfile, f.solution, f.indexnorm})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 4);
    fuzz::write_input("diverfile", parts[1]);
    fuzz::write_input("solution", parts[2]);
    fuzz::write_input("indexnorm", parts[3]);
    fuzz::expect_typed_outcome(converters::run_coef_expander, {parts[0]}, "",
                               {"diverfile", "solution", "indexnorm", "NUMWAVE"});
    return 0;
}
