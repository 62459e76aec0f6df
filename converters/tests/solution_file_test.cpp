// The checkpoint "solution" as the solver package writes it in its one-record form, and
// records that do not hold what they announce.
#include "converters/solution_file.hpp"

#include <gtest/gtest.h>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"
#include "solvers/itpack/checkpoint.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters {
namespace {

using test_support::ScratchDir;

TEST(SolutionFile, ReadsThePackagesOneRecordCheckpoint) {
    ScratchDir dir;
    const std::vector<double> D = {2.0, 4.0, 0.5}, U = {1.0, -2.0, 3.5};
    itpack::write_checkpoint(itpack::CheckpointPolicy::one_record_ssorcg("solution"), 3, D, U);
    const Solution s = read_solution("solution");
    EXPECT_EQ(s.N(), 3);
    EXPECT_EQ(s.D, D);
    EXPECT_EQ(s.U, U);

    // The per-entry form (N alone in its first record) and a short record are refused.
    itpack::write_checkpoint(itpack::CheckpointPolicy::every_200("solution"), 3, D, U);
    EXPECT_THROW((void)read_solution("solution"), FormatError);
    ByteWriter p;
    p.i32le(2);
    p.f64le(1.0);
    std::vector<std::uint8_t> file;
    append_record(file, p.data());
    test_support::write_bytes("solution", file);
    try {
        (void)read_solution("solution");
        ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(),
                     "solution: solution record of 12 bytes does not hold the 2 x 2 "
                     "values it announces (byte offset 4)");
    }
    EXPECT_THROW((void)read_solution("nothing_here"), IoError);
}

}  // namespace
}  // namespace eyewall::converters
