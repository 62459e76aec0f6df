// The grid viewer's input: a grid file (WIND, CMP, TA3D) loaded as the command line loads
// it.  A refusal must name the file on the error stream; any exception that escapes is a
// finding.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"
#include "grid_viewer/grid_reader.hpp"
#include "test_support/fuzz_harness.hpp"

namespace {

using namespace eyewall;
namespace fuzz = test_support::fuzz;

// Builds a seed grid file: a header record, then KMAX x JMAX row records, k outer, each holding
// imax*words little-endian int16 values that differ by i, j and k. The rows can be wider than the
// reader takes, as with the CMP seed's 18 words against its 3.
std::string grid_seed(const std::string& keyword, int imax, int jmax, int kmax, int words) {
    analysis_files::WindHeader h;
    h.KEYWORD = keyword;
    h.IMAX = imax;
    h.JMAX = jmax;
    h.KMAX = kmax;
    h.SX = h.SY = 1.0f;
    h.SZ = h.ZZ = 0.5f;
    std::vector<std::uint8_t> bytes;
    append_record(bytes, analysis_files::encode_wind_header(h));
    // k outer and j inner, the record order the TA3D and WIND readers walk.
    for (int k = 0; k < kmax; ++k)
        for (int j = 0; j < jmax; ++j) {
            ByteWriter w;
            for (int i = 0; i < imax * words; ++i) w.i16le(static_cast<std::int16_t>(i * 37 + j * 11 + k));
            append_record(bytes, w.data());
        }
    return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, [] {
        // Five words per point match the wind layout; the TA3D and CMP seeds exercise the
        // packed-byte reader.
        return std::vector<std::string>{grid_seed("WIND", 4, 3, 2, 5), grid_seed("TA3D", 4, 3, 2, 2),
                                        grid_seed("CMP ", 6, 4, 1, 3)};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input becomes the file grid.w and is loaded by the same route as a command-line
    // argument.
    fuzz::write_input("grid.w", {data, size});
    std::ostringstream out, err;
    grid_viewer::LoadResult r{};
    fuzz::expect_typed_errors({"grid.w"}, [&] {
        grid_viewer::chitra flic;
        r = grid_viewer::load_grid_file("grid.w", flic, grid_viewer::LoadFrom::command_line, out, err);
    });
    // A refused load that does not name grid.w on err is reported and aborted so the fuzzer keeps
    // the input.
    if (r == grid_viewer::LoadResult::refused && err.str().find("grid.w") == std::string::npos) {
        std::cerr << "fuzz finding: refused without naming the file:\n" << err.str();
        std::abort();
    }
    return 0;
}
