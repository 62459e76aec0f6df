// The two readers of the 17-value sum file run over one table of cases: the file library's
// (analysis_files::readabcd: "entered readabcd", the 150 x 150 x 80 limit, the filling of
// empty points) and the leg-profile first pass's (storm_files::readabcd: every value as
// stored, a line per row read, a file shorter than its header or levels beyond the file
// refused).
#include "analysis_files/storm/sum_file.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_files/tests/sum_file_fixture.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::storm_files {
namespace {

using analysis_files::fixture::sum_file_bytes;
using fortran::list_line;
using test_support::lines_of;
using test_support::ScratchDir;

enum class Reader { analysis, storm };

const char* reader_name(Reader r) {
    return r == Reader::analysis ? "Analysis" : "Storm";
}

void read_with(Reader r, RecordReader unit, SumGrids& sums, std::int32_t levels,
               std::ostream& out) {
    if (r == Reader::analysis) {
        analysis_files::readabcd(std::move(unit), sums, levels, out);
    } else {
        storm_files::readabcd(std::move(unit), sums, levels, out);
    }
}

// The system's lines, as the readers print them.
const std::string kEntered = list_line("entered readabcd");
const std::string kFilledNone = list_line("number of points filled is ", 0);
const std::string kLeaving = list_line("leaving readabcd");
const std::string kItestFailed = list_line("ITEST FAILED");

// "SUMFILE ERROR" with the caller's sizes and the file's.
std::vector<std::string> mismatch(std::int32_t i, std::int32_t j, std::int32_t k,
                                  std::int32_t file_i, std::int32_t file_j, std::int32_t file_k) {
    return {list_line("SUMFILE ERROR"), list_line("IMAX,JMAX,KMAX = ", i, j, k),
            list_line("IMAXTEST,JMAXTEST,KMAXTEST ", file_i, file_j, file_k)};
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- One table, both readers ------------------------------------------------------------

// What one reader makes of a case.
struct Outcome {
    int status;                      // of the run: 0, kExitFatal, or kExitInput (a message
                                     // naming the file on the error stream)
    std::vector<std::string> lines;  // the output; the storm reader's row lines follow
    std::int32_t levels_read;        // levels that must hold the file's values
};

struct ReadCase {
    const char* name;
    std::int32_t file_i, file_j, file_k;  // sizes in the file's first record
    std::int32_t file_levels;             // levels of rows present in the file
    std::int32_t call_i, call_j, call_k;  // the caller's grid
    std::int32_t levels;                  // levels asked for
    Outcome analysis;
    Outcome storm;

    const Outcome& of(Reader r) const { return r == Reader::analysis ? analysis : storm; }
};

// The storm reader's line before each row of the levels read.
std::vector<std::string> row_lines(const ReadCase& c, std::int32_t levels_read) {
    std::vector<std::string> out;
    for (std::int32_t k = 1; k <= levels_read; ++k)
        for (std::int32_t j = 1; j <= c.call_j; ++j)
            out.push_back(list_line("j,k,imax,jmax,kmax2 = ", j, k, c.call_i, c.call_j, c.levels));
    return out;
}

class SumFileReaders : public ::testing::TestWithParam<std::tuple<Reader, ReadCase>> {};

TEST_P(SumFileReaders, SizeTestsMismatchAndLevels) {
    const Reader reader = std::get<0>(GetParam());
    const ReadCase& c = std::get<1>(GetParam());
    const Outcome& want = c.of(reader);
    ScratchDir dir;
    test_support::write_bytes(
        "sums", sum_file_bytes(c.file_i, c.file_j, c.file_k, c.file_j * c.file_levels));
    // The caller's grids hold 7 in SUM1 and are otherwise empty.
    SumGrids s(c.call_i, c.call_j, c.call_k);
    s.SUM1.assign(s.SUM1.size(), 7.0f);
    test_support::CapturedIo cap;
    const int status = guarded_run("test", cap.io, [&] {
        read_with(reader, RecordReader("sums"), s, c.levels, cap.io.out);
        return 0;
    });
    EXPECT_EQ(status, want.status) << cap.err.str();
    if (want.status == kExitInput) {
        EXPECT_NE(cap.err.str().find("sums"), std::string::npos) << cap.err.str();
    } else {
        EXPECT_EQ(cap.err.str(), "");
    }
    auto lines = want.lines;
    if (reader == Reader::storm && want.status == 0) {
        const auto rows = row_lines(c, want.levels_read);
        lines.insert(lines.end(), rows.begin(), rows.end());
    }
    EXPECT_EQ(lines_of(cap.out.str()), lines);
    if (want.status != 0) return;
    for (std::int32_t k = 1; k <= c.call_k; ++k) {
        const std::size_t p = s.index(1, 1, k);
        if (k <= want.levels_read) {
            EXPECT_EQ(s.SUM1[p], 0.5f) << "level " << k;
            EXPECT_EQ(s.SUM3[p], 1.0f) << "level " << k;
        } else {
            EXPECT_EQ(s.SUM1[p], 7.0f) << "level " << k << " must keep the caller's values";
            EXPECT_EQ(s.SUM3[p], 0.0f) << "level " << k;
        }
    }
}

const Outcome kReadAll4{0, {kEntered, kFilledNone, kLeaving}, 4};
const Outcome kRefused{kExitInput, {}, 0};
const Outcome kItest{kExitFatal, {kItestFailed}, 0};

const std::vector<ReadCase> kReadCases = {
    {"AllLevels", 2, 3, 4, 4, 2, 3, 4, 4, kReadAll4, {0, {}, 4}},
    // A file shorter than its header says: the storm reader refuses it before any row.
    {"FewerLevelsLeaveUpperLevelsUntouched",
     2,
     3,
     4,
     2,
     2,
     3,
     4,
     2,
     {0, {kEntered, kFilledNone, kLeaving}, 2},
     kRefused},
    {"NoLevels", 1, 1, 2, 0, 1, 1, 2, 0, {0, {kEntered, kFilledNone, kLeaving}, 0}, kRefused},
    {"LimitGridPassesTheSizeTest",
     150,
     150,
     80,
     1,
     150,
     150,
     1,
     1,
     {0,
      concat({{kEntered},
              mismatch(150, 150, 1, 150, 150, 80),
              mismatch(150, 150, 1, 150, 150, 80),
              {kFilledNone, kLeaving}}),
      1},
     kRefused},
    // The storm reader has no limit of its own.
    {"FileIMAX151", 151, 1, 1, 1, 151, 1, 1, 1, kItest, {0, {}, 1}},
    {"FileJMAX151", 1, 151, 1, 1, 1, 151, 1, 1, kItest, {0, {}, 1}},
    {"FileKMAX81", 1, 1, 81, 1, 1, 1, 81, 1, kItest, kRefused},
    {"CallerKMAX81",
     1,
     1,
     2,
     2,
     1,
     1,
     81,
     2,
     kItest,
     {0, concat({mismatch(1, 1, 81, 1, 1, 2), mismatch(1, 1, 81, 1, 1, 2)}), 2}},
    {"CallerIMAX151",
     1,
     1,
     1,
     1,
     151,
     1,
     1,
     1,
     kItest,
     {kExitFatal, mismatch(151, 1, 1, 1, 1, 1), 0}},
    {"IMAXMismatchStops",
     2,
     1,
     1,
     1,
     1,
     1,
     1,
     1,
     {kExitFatal, concat({{kEntered}, mismatch(1, 1, 1, 2, 1, 1)}), 0},
     {kExitFatal, mismatch(1, 1, 1, 2, 1, 1), 0}},
    {"JMAXMismatchStops",
     1,
     1,
     1,
     1,
     1,
     2,
     1,
     1,
     {kExitFatal, concat({{kEntered}, mismatch(1, 2, 1, 1, 1, 1)}), 0},
     {kExitFatal, mismatch(1, 2, 1, 1, 1, 1), 0}},
    {"IMAXMismatchOnALargerGridStops",
     2,
     2,
     2,
     2,
     3,
     2,
     2,
     2,
     {kExitFatal, concat({{kEntered}, mismatch(3, 2, 2, 2, 2, 2)}), 0},
     {kExitFatal, mismatch(3, 2, 2, 2, 2, 2), 0}},
    // KMAX alone differs: the lines twice and reading goes on, but never past the file's
    // last level (the analysis reader stops there, the storm reader refuses).
    {"KMAXOnlyMismatchReadsOn",
     1,
     1,
     2,
     2,
     1,
     1,
     3,
     3,
     {0,
      concat({{kEntered},
              mismatch(1, 1, 3, 1, 1, 2),
              mismatch(1, 1, 3, 1, 1, 2),
              {kFilledNone, kLeaving}}),
      2},
     {kExitInput, concat({mismatch(1, 1, 3, 1, 1, 2), mismatch(1, 1, 3, 1, 1, 2)}), 0}},
    {"KMAXOnlyMismatchFewerLevels",
     1,
     1,
     2,
     2,
     1,
     1,
     3,
     1,
     {0,
      concat({{kEntered},
              mismatch(1, 1, 3, 1, 1, 2),
              mismatch(1, 1, 3, 1, 1, 2),
              {kFilledNone, kLeaving}}),
      1},
     {0, concat({mismatch(1, 1, 3, 1, 1, 2), mismatch(1, 1, 3, 1, 1, 2)}), 1}},
    {"KMAXOnlyMismatchEveryLevelOfTheFile",
     2,
     2,
     2,
     2,
     2,
     2,
     3,
     2,
     {0,
      concat({{kEntered},
              mismatch(2, 2, 3, 2, 2, 2),
              mismatch(2, 2, 3, 2, 2, 2),
              {kFilledNone, kLeaving}}),
      2},
     {0, concat({mismatch(2, 2, 3, 2, 2, 2), mismatch(2, 2, 3, 2, 2, 2)}), 2}},
};

INSTANTIATE_TEST_SUITE_P(Table, SumFileReaders,
                         ::testing::Combine(::testing::Values(Reader::analysis, Reader::storm),
                                            ::testing::ValuesIn(kReadCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    reader_name(std::get<0>(info.param));
                         });

// The mismatch lines to the byte, twice, whichever reader prints them.
class SumFileReadersExactly : public ::testing::TestWithParam<Reader> {};

TEST_P(SumFileReadersExactly, KmaxOnlyMismatchPrintsTheSystemLinesTwice) {
    const Reader reader = GetParam();
    ScratchDir dir;
    test_support::write_bytes("sums", sum_file_bytes(4, 3, 2, 6));
    SumGrids s(4, 3, 5);
    std::ostringstream out;
    read_with(reader, RecordReader("sums"), s, reader == Reader::analysis ? 5 : 2, out);
    const std::string block =
        " SUMFILE ERROR\n"
        " IMAX,JMAX,KMAX =            4           3           5\n"
        " IMAXTEST,JMAXTEST,KMAXTEST            4           3           2\n";
    if (reader == Reader::analysis) {
        EXPECT_EQ(out.str(), " entered readabcd\n" + block + block +
                                 " number of points filled is            0\n"
                                 " leaving readabcd\n");
    } else {
        std::string rows;
        for (int k = 1; k <= 2; ++k)
            for (int j = 1; j <= 3; ++j)
                rows += " j,k,imax,jmax,kmax2 =            " + std::to_string(j) + "           " +
                        std::to_string(k) + "           4           3           2\n";
        EXPECT_EQ(out.str(), block + block + rows);
    }
}

INSTANTIATE_TEST_SUITE_P(BothReaders, SumFileReadersExactly,
                         ::testing::Values(Reader::analysis, Reader::storm),
                         [](const auto& info) { return std::string(reader_name(info.param)); });

// ---- The storm reader's values --------------------------------------------------------

// Aft and fore halves of random sums, with one empty point (all zero) in the fore half.
SumGrids leg_gridder_sums(std::int32_t imax, std::int32_t jmax, std::int32_t kmax) {
    SumGrids s(imax, jmax, kmax, 2);
    std::mt19937 gen(25);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    for (std::vector<float>* f : s.fields()) {
        for (float& v : *f) v = value(gen);
    }
    for (std::vector<float>* f : s.fields()) (*f)[s.index(2, 1, 1, 2)] = 0.0f;
    return s;
}

TEST(StormReadabcd, ReadsTheForeFileOfTheGridderAsStoredWithOneLinePerRow) {
    ScratchDir dir;
    const SumGrids written = leg_gridder_sums(4, 3, 3);
    std::ostringstream quiet;
    analysis_files::writeabcd(RecordWriter("SUMFILE_fore_rt_auto_guess_profile"), written, 2,
                              quiet);

    // Levels 1 and 2 of 3; level 3 keeps the caller's 7.
    SumGrids got(4, 3, 3, 1, 7.0f);
    std::ostringstream out;
    storm_files::readabcd(RecordReader("SUMFILE_fore_rt_auto_guess_profile"), got, 2, out);

    const auto fw = written.fields();
    const auto fg = got.fields();
    for (int v = 0; v < analysis_files::kSumValues; ++v) {
        for (std::int32_t k = 1; k <= 3; ++k)
            for (std::int32_t j = 1; j <= 3; ++j)
                for (std::int32_t i = 1; i <= 4; ++i) {
                    const float want = k <= 2 ? (*fw[v])[written.index(i, j, k, 2)] : 7.0f;
                    ASSERT_EQ((*fg[v])[got.index(i, j, k)], want)
                        << "value " << v + 1 << " at " << i << "," << j << "," << k;
                }
    }
    // The empty point is not filled from its neighbours.
    EXPECT_EQ(got.SUM3[got.index(2, 1, 1)], 0.0f);
    EXPECT_EQ(got.vels[0][got.index(2, 1, 1)], 0.0f);

    std::vector<std::string> want;
    for (std::int32_t k = 1; k <= 2; ++k)
        for (std::int32_t j = 1; j <= 3; ++j)
            want.push_back(list_line("j,k,imax,jmax,kmax2 = ", j, k, 4, 3, 2));
    EXPECT_EQ(lines_of(out.str()), want);
}

}  // namespace
}  // namespace eyewall::storm_files
