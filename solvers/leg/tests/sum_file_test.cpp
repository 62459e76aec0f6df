/*
 * Tests the leg solver's sum-file writer and reader, writeabcd and readabcd. The tests check a
 * bit-for-bit round trip, files written one half at a time by analysis_files::writeabcd, and
 * levels above nlev left untouched. They also check that a cut file is refused at its header, and
 * that size mismatches print the SUMFILE ERROR lines or end with an exit status. A further test
 * refuses rows wider than 200 points, a short header, two-half grids given to the writer and a
 * missing file. random_sums fills every field from a fixed seed, so each run compares the same
 * values.
 */
#include "solvers/leg/sum_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::leg_solver {
namespace {

using fortran::list_line;
using test_support::lines_of;
using test_support::ScratchDir;

// halves > 1 builds the two-half grids that analysis_files::writeabcd writes one half of per file.
SumGrids random_sums(std::int32_t imax, std::int32_t jmax, std::int32_t kmax,
                     std::int32_t halves = 1) {
    SumGrids s(imax, jmax, kmax, halves);
    std::mt19937 gen(8131);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (std::vector<float>* f : s.fields()) {
        for (float& v : *f) v = value(gen);
    }
    return s;
}

// Every value of levels 1 .. levels of half `half` of a, bit for bit, in b.
void expect_same_bits(const SumGrids& a, std::int32_t half, const SumGrids& b,
                      std::int32_t levels) {
    // fields() gives one pointer per stored value, kSumValues in all, in the same order for both
    // grids.
    const auto fa = a.fields();
    const auto fb = b.fields();
    for (int v = 0; v < analysis_files::kSumValues; ++v)
        for (std::int32_t k = 1; k <= levels; ++k)
            for (std::int32_t j = 1; j <= a.JMAX; ++j)
                for (std::int32_t i = 1; i <= a.IMAX; ++i) {
                    const float x = (*fa[v])[a.index(i, j, k, half)];
                    // b is a plain one-half grid, so only a takes the half in its index.
                    const float y = (*fb[v])[b.index(i, j, k)];
                    // memcmp compares the bits themselves, so a sign of zero or a NaN payload that
                    // changed in transit would fail where == might not.
                    ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0)
                        << "value " << v + 1 << " at " << i << "," << j << "," << k;
                }
}

TEST(LegSumFile, WriteThenReadIsBitForBit) {
    ScratchDir dir;
    const SumGrids written = random_sums(7, 5, 4);
    std::ostringstream wout;
    leg_solver::writeabcd(RecordWriter("sums"), written, wout);
    EXPECT_EQ(lines_of(wout.str()), (std::vector<std::string>{" about to close sumfile",
                                                              " closing sumfile and returning"}));
    // Sizes record 12 + 8, then 20 rows of 7 x 17 x 4 = 476 bytes + 8.
    EXPECT_EQ(test_support::read_bytes("sums").size(), 9700u);

    SumGrids got(7, 5, 4);
    std::ostringstream rout;
    leg_solver::readabcd(RecordReader("sums"), got, 4, rout);
    EXPECT_EQ(rout.str(), "");  // the reader prints nothing when the sizes agree
    expect_same_bits(written, 1, got, 4);
}

TEST(LegSumFile, ReadsWhatTheGridderWritesForEachBeam) {
    ScratchDir dir;
    SumGrids written = random_sums(3, 4, 2, 2);
    // Empties point (2, 2, 1) of half 2 in every field, so the fore file carries an empty point.
    for (std::vector<float>* f : written.fields()) (*f)[written.index(2, 2, 1, 2)] = 0.0f;
    std::ostringstream quiet;
    // Half 1 goes to the aft file and half 2 to the fore file, each written as a plain grid that
    // the leg reader takes.
    analysis_files::writeabcd(RecordWriter("SUMFILE_aft_rt_auto_guess_profile"), written, 1, quiet);
    analysis_files::writeabcd(RecordWriter("SUMFILE_fore_rt_auto_guess_profile"), written, 2,
                              quiet);
    for (std::int32_t half : {1, 2}) {
        SumGrids got(3, 4, 2);
        std::ostringstream out;
        leg_solver::readabcd(RecordReader(half == 1 ? "SUMFILE_aft_rt_auto_guess_profile"
                                                    : "SUMFILE_fore_rt_auto_guess_profile"),
                             got, 2, out);
        expect_same_bits(written, half, got, 2);
        // An empty point stays empty: nothing is filled from neighbours.
        if (half == 2) {
            EXPECT_EQ(got.SUM5[got.index(2, 2, 1)], 0.0f);
        }
    }
}

TEST(LegSumFile, LevelsAboveNlevKeepTheirValuesAndAFileCutShortIsRefusedAtItsHeader) {
    ScratchDir dir;
    const SumGrids written = random_sums(2, 3, 4);
    std::ostringstream quiet;
    leg_solver::writeabcd(RecordWriter("sums"), written, quiet);
    // The fill value -5 marks every value the reader never writes.
    SumGrids got(2, 3, 4, 1, -5.0f);
    // Only levels 1 and 2 are read, so levels 3 and 4 must keep -5.
    leg_solver::readabcd(RecordReader("sums"), got, 2, quiet);
    expect_same_bits(written, 1, got, 2);
    for (const std::vector<float>* f : got.fields()) {
        EXPECT_EQ((*f)[got.index(1, 1, 3)], -5.0f);
        EXPECT_EQ((*f)[got.index(2, 3, 4)], -5.0f);
    }
    // Cut the last row: the header promises rows the file cannot hold, so the file is
    // refused before any row is read, even by a reader of two levels.
    auto bytes = test_support::read_bytes("sums");
    // Removing 10 bytes cuts into the last row's data and its closing marker.
    bytes.resize(bytes.size() - 10);
    test_support::write_bytes("sums", bytes);
    for (std::int32_t nlev : {2, 4}) {
        SumGrids cut(2, 3, 4, 1, -5.0f);
        try {
            leg_solver::readabcd(RecordReader("sums"), cut, nlev, quiet);
            ADD_FAILURE() << "a cut file was read";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.file(), "sums");
            EXPECT_NE(std::string(e.what()).find("after its header"), std::string::npos)
                << e.what();
        }
        // Because the file is refused at its header, not even the first value is changed.
        EXPECT_EQ(cut.SUM1[cut.index(1, 1, 1)], -5.0f);
    }
}

TEST(LegSumFile, SizeMismatches) {
    ScratchDir dir;
    const SumGrids written = random_sums(2, 2, 20);
    std::ostringstream quiet;
    leg_solver::writeabcd(RecordWriter("sums"), written, quiet);
    {
        // KMAX 20 read as KMAX 21 with 20 levels: the three lines twice, levels 1 to 20.
        SumGrids got(2, 2, 21, 1, -5.0f);
        std::ostringstream out;
        leg_solver::readabcd(RecordReader("sums"), got, 20, out);
        const std::vector<std::string> three = {" SUMFILE ERROR",
                                                list_line("IMAX,JMAX,KMAX = ", 2, 2, 21),
                                                list_line("IMAXTEST,JMAXTEST,KMAXTEST ", 2, 2, 20)};
        auto want = three;
        want.insert(want.end(), three.begin(), three.end());
        EXPECT_EQ(lines_of(out.str()), want);
        expect_same_bits(written, 1, got, 20);
        // Level 21 lies beyond what was read, so it keeps the fill value.
        EXPECT_EQ(got.SUM1[got.index(1, 1, 21)], -5.0f);
    }
    {
        // 21 levels asked of a file of 20: the three lines twice, then an error naming the
        // file (status 2), and nothing read.
        SumGrids got(2, 2, 21, 1, -5.0f);
        test_support::CapturedIo cap;
        // guarded_run turns the error raised inside into an exit status and writes its message to
        // cap.err.
        const int status = guarded_run("leg_solver", cap.io, [&] {
            leg_solver::readabcd(RecordReader("sums"), got, 21, cap.io.out);
            return 0;
        });
        EXPECT_EQ(status, kExitInput);
        EXPECT_EQ(lines_of(cap.out.str()).size(), 6u);
        EXPECT_NE(cap.err.str().find("sums: 21 levels asked for, the file holds 20"),
                  std::string::npos)
            << cap.err.str();
        // The error comes before any row is read, so the grid is untouched.
        EXPECT_EQ(got.SUM1[got.index(1, 1, 1)], -5.0f);
    }
    {
        // IMAX one larger than expected: the three lines once and a non-zero exit.
        SumGrids got(1, 2, 20);
        test_support::CapturedIo cap;
        const int status = guarded_run("leg_solver", cap.io, [&] {
            leg_solver::readabcd(RecordReader("sums"), got, 20, cap.io.out);
            return 0;
        });
        EXPECT_EQ(status, kExitFatal);
        EXPECT_EQ(
            lines_of(cap.out.str()),
            (std::vector<std::string>{" SUMFILE ERROR", list_line("IMAX,JMAX,KMAX = ", 1, 2, 20),
                                      list_line("IMAXTEST,JMAXTEST,KMAXTEST ", 2, 2, 20)}));
    }
}

TEST(LegSumFile, RefusesFilesAndGridsItCannotHold) {
    ScratchDir dir;
    std::ostringstream quiet;
    // Rows beyond the reader's 200 points.
    leg_solver::writeabcd(RecordWriter("wide"), SumGrids(201, 1, 1), quiet);
    SumGrids wide(201, 1, 1);
    EXPECT_THROW(leg_solver::readabcd(RecordReader("wide"), wide, 1, quiet), InputError);
    // A header record cut short.
    std::vector<std::uint8_t> bytes;
    // A sizes record of two integers, where the writer puts three, as the 12-byte record above
    // shows.
    ByteWriter head;
    head.i32le(2);
    head.i32le(2);
    append_record(bytes, head.data());
    test_support::write_bytes("short", bytes);
    SumGrids s(2, 2, 1);
    EXPECT_THROW(leg_solver::readabcd(RecordReader("short"), s, 1, quiet), FormatError);
    // The writer takes plain grids only.
    EXPECT_THROW(leg_solver::writeabcd(RecordWriter("two"), SumGrids(2, 2, 1, 2), quiet),
                 InputError);
    // Opening a file that does not exist fails in the RecordReader constructor, before any read.
    EXPECT_THROW(RecordReader("missing"), IoError);
}

}  // namespace
}  // namespace eyewall::leg_solver
