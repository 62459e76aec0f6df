// The storm-centred files the ring solvers and the converters read: the 17- and 28-value
// sum files (as the solvers, the leg pass and ring_solver24 read them, on a grid of
// 5 x 4 x 3 points) and the index file "indexnorm".  Input: the reader ("0" to "3") and the
// file, joined by the harness's part separator.
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/storm/sum_file.hpp"
#include "analysis_files/sum_file.hpp"
#include "foundation/record_file.hpp"
#include "test_support/fuzz_harness.hpp"

namespace {

using namespace eyewall;
namespace fuzz = test_support::fuzz;
using analysis_files::SumGrids;

// The seeds and read_sums share these sizes. Seeded headers therefore match the caller's, and the
// reader gets past the size comparison into the rows.
constexpr std::int32_t kI = 5, kJ = 4, kK = 3;

std::string sum_file(std::int32_t words) {
    // A grid of the given words per point, written as half 1 below. 28 words go through
    // writeabcd24, any other count through the library's writeabcd.
    SumGrids sums(kI, kJ, kK, 2, 1.5f, words);
    std::ostringstream out;
    if (words == analysis_files::kRingSumValues)
        storm_files::writeabcd24(RecordWriter("sums"), sums, 1, out);
    else
        analysis_files::writeabcd(RecordWriter("sums"), sums, 1, out);
    return fuzz::file_text("sums");
}

// The index seed: four slots, three norms and a mask of 1 for each of the 60 grid points.
std::string index_file() {
    storm_files::FourierIndex x;
    x.index2 = {1, 2, 0, 3};
    x.norm = {1.0, 0.5, 2.0};
    x.mask = std::vector<std::int32_t>(static_cast<std::size_t>(kI * kJ * kK), 1);
    storm_files::write_fourier_index("index", x);
    return fuzz::file_text("index");
}

void read_sums(const storm_files::SumFileForm& form) {
    // Fresh grids of the form's words each run, reading all kK levels.
    SumGrids sums(kI, kJ, kK, 2, 0.0f, form.words);
    std::ostringstream out;
    storm_files::read_storm_sums(RecordReader("sums"), sums, kK, form, out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        const std::string s17 = sum_file(analysis_files::kSumValues);
        // Readers 0 and 1 share the 17-value seed, reader 2 gets the 28-value file and reader 3
        // the index file.
        return std::vector<std::string>{fuzz::joined_parts({"0", s17}), fuzz::joined_parts({"1", s17}),
                                        fuzz::joined_parts({"2", sum_file(analysis_files::kRingSumValues)}),
                                        fuzz::joined_parts({"3", index_file()})};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 2);
    // An empty first part counts as reader 0. Any leading character other than '1', '2' or '3'
    // also selects the solvers' form below.
    const char reader = parts[0].empty() ? '0' : parts[0][0];
    // Both index readers run on the same bytes, and a std::logic_error marks any difference in the
    // slot, norm or mask counts they find.
    if (reader == '3') {
        fuzz::write_input("index", parts[1]);
        fuzz::expect_typed_errors({"index"}, [] {
            const storm_files::FourierIndex x = storm_files::read_fourier_index("index");
            const storm_files::FourierIndexRecord r = storm_files::FourierIndexRecord::read("index");
            if (r.slots() != x.index2.size() || r.norms() != x.norm.size() || r.mask_length() != x.mask.size())
                throw std::logic_error("the two readers of indexnorm disagree");
        });
        return 0;
    }
    fuzz::write_input("sums", parts[1]);
    fuzz::expect_typed_errors({"sums"}, [reader] {
        // '1' is the leg pass, which also prints a line per row to out; '2' is the 28-value ring
        // form.
        read_sums(reader == '1' ? storm_files::kLegPassSums
                  : reader == '2' ? storm_files::kRingSums
                                  : storm_files::kSolverSums);
    });
    return 0;
}
