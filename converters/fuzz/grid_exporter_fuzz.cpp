// grid_exporter's inputs: the lists "infiles" and "outfiles" and the wind file they name,
// run in-process.  Input: the wind file, then the two lists, joined by the harness's part
// separator; the wind file is written as "w.w".  Lists that name a path with a folder are
// skipped, and so are lists of more than kQuickPairs pairs: each pair exports the one wind
// file the input holds once more (the fuzzer's lists grew to twenty pairs, a few hundred
// executions a second), so that the target keeps its thousands of executions a second.
#include <algorithm>
#include <cstdint>

#include "converters/fuzz/converter_seeds.hpp"
#include "converters/grid_exporter.hpp"

namespace {
using namespace eyewall;
namespace fuzz = test_support::fuzz;

constexpr std::size_t kQuickPairs = 4;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        const converters::fuzz_seeds::ChainFiles f = converters::fuzz_seeds::chain_files();
        return std::vector<std::string>{fuzz::joined_parts({f.wind, "w.w\n", "w.nc\n"}),
                                        fuzz::joined_parts({f.ruv, "w.w\n", "w.nc\n"})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 3);
    // The lists name files to read and write: a name with a '/' could reach beyond the
    // scratch directory, so such inputs are skipped.
    if (parts[1].find('/') != std::string::npos || parts[2].find('/') != std::string::npos)
        return 0;
    const std::size_t pairs =
        std::min(test_support::lines_of(parts[1]).size(), test_support::lines_of(parts[2]).size());
    if (pairs > kQuickPairs) return 0;
    fuzz::clear_folder();  // the netCDF files of earlier executions, named by their lists
    fuzz::write_input("w.w", parts[0]);
    fuzz::write_input("infiles", parts[1]);
    fuzz::write_input("outfiles", parts[2]);
    // A refusal may name any file the lists name: a line's first 80 characters (after a
    // carriage return that ends it is dropped) without trailing blanks, the name that
    // grid_exporter opens.
    std::vector<std::string> files = {"w.w", "infiles", "outfiles"};
    for (const std::string& list : {parts[1], parts[2]})
        for (std::string line : test_support::lines_of(list)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line.resize(std::min<std::size_t>(line.size(), 80));
            const std::size_t end = line.find_last_not_of(' ');
            if (end != std::string::npos) files.push_back(line.substr(0, end + 1));
        }
    fuzz::expect_typed_outcome(converters::run_grid_exporter, {}, "", files);
    return 0;
}
