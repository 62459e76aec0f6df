/*
 * Reads the solver's one-record solution checkpoint into a Solution's D and U vectors. Before any
 * value is read, it checks that the record length matches the N it announces and that no second
 * record follows.
 */
#include "converters/solution_file.hpp"

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::converters {

Solution read_solution(const std::string& path) {
    // Any interrupted output set at this path is completed first, so the read sees the committed
    // file and never a half-written one.
    complete_output_sets_before_reading(path);  // a solver's killed commit finished first
    RecordReader unit(path);
    std::vector<std::uint8_t> payload;
    if (!unit.next(payload)) throw FormatError(path, 0, "empty file: no solution record");
    ByteReader r(payload, path, 4);
    // The 4-byte N must be present before i32le can be read.
    if (payload.size() < 4)
        r.fail("solution record of " + std::to_string(payload.size()) + " bytes");
    const std::int32_t N = r.i32le();
    // The multiply is done in size_t, so a large N cannot overflow int. Example: N = 60 needs
    // exactly 4 + 960 = 964 bytes; 963 or 965 bytes is refused.
    if (N < 0 || payload.size() != 4 + 16 * static_cast<std::size_t>(N))
        throw FormatError(path, 4,
                          "solution record of " + std::to_string(payload.size()) +
                              " bytes does not hold the 2 x " + std::to_string(N) +
                              " values it announces");
    Solution s;
    s.D.resize(static_cast<std::size_t>(N));
    s.U.resize(static_cast<std::size_t>(N));
    for (double& d : s.D) d = r.f64le();
    for (double& u : s.U) u = r.f64le();
    // Trailing data after the record is an error, not something silently ignored.
    if (!unit.at_end())
        throw FormatError(path, unit.offset(), "a second record follows the solution record");
    return s;
}

}  // namespace eyewall::converters
