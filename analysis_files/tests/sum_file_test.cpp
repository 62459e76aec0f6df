/*
 * Tests the sum-file writer and its two readers on files built in scratch directories. writeabcd
 * stores one half of a SumGrids as a 12-byte header record of IMAX, JMAX and KMAX, then one record
 * per (j, k) row with j varying fastest, each holding 17 floats per point. readabcd and
 * readabcdold read such a file back into a one-half grid, and both print progress lines. readabcd
 * also fills empty points from the means of usable neighbour pairs and returns how many it filled.
 * Bad-input cases run the readers under guarded_run and check the exit status, the error line and
 * any output message.
 */
#include "analysis_files/sum_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/tests/sum_file_fixture.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::analysis_files {
namespace {

using fixture::sizes_payload;
using fixture::sum_file_bytes;
using test_support::lines_of;
using test_support::ScratchDir;

// A value that tells its point, field and half apart.
float marker(std::int32_t i, std::int32_t j, std::int32_t k, int v, std::int32_t half) {
    // The position fills separate decimal places and the field adds v/32. For example, marker(2,
    // 3, 1, 5, 2) is 2000000 + 10000 + 3000 + 20 + 5/32 before rounding to float; exact checks
    // recompute it the same way.
    return static_cast<float>(half * 1000000 + k * 10000 + j * 1000 + i * 10) +
           static_cast<float>(v) * 0.03125f;
}

// fields() gives the 17 value arrays in file order; v + 1 makes marker's field number 1-based,
// matching the layout test.
SumGrids marked_grids(std::int32_t imax, std::int32_t jmax, std::int32_t kmax,
                      std::int32_t halves) {
    SumGrids s(imax, jmax, kmax, halves);
    auto fields = s.fields();
    for (std::int32_t h = 1; h <= halves; ++h)
        for (std::int32_t k = 1; k <= kmax; ++k)
            for (std::int32_t j = 1; j <= jmax; ++j)
                for (std::int32_t i = 1; i <= imax; ++i)
                    for (int v = 0; v < kSumValues; ++v)
                        (*fields[v])[s.index(i, j, k, h)] = marker(i, j, k, v + 1, h);
    return s;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    // A line of only spaces, or an empty one, becomes "".
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The words of a list-directed line (the numbers' column layout is the formatter's).
std::vector<std::string> words(const std::string& line) {
    // Splitting on whitespace ignores the formatter's column widths, so only words and numbers are
    // compared.
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Each payload is framed by append_record, as the writer frames its records, to build files that
// are deliberately malformed.
std::vector<std::uint8_t> framed(std::initializer_list<std::vector<std::uint8_t>> records) {
    std::vector<std::uint8_t> out;
    for (const auto& r : records) append_record(out, r);
    return out;
}

// ---- Writing ------------------------------------------------------------------------

struct LayoutCase {
    std::int32_t imax, jmax, kmax, half;
    // Total size: header 4 + 12 + 4 = 20 bytes, plus JMAX·KMAX rows of 8 + 68·IMAX bytes.
    std::size_t file_bytes;
};

class SumFileLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SumFileLayout, WritesSizesThenOneRecordPerRowWithSeventeenValuesPerPoint) {
    const LayoutCase c = GetParam();
    ScratchDir dir;
    const SumGrids s = marked_grids(c.imax, c.jmax, c.kmax, 2);
    std::ostringstream out;
    // Only half c.half of the two halves is written, so the markers checked below must carry that
    // half number.
    writeabcd(RecordWriter("SUMFILE_aft_helped"), s, c.half, out);

    const auto bytes = test_support::read_bytes("SUMFILE_aft_helped");
    ASSERT_EQ(bytes.size(), c.file_bytes);
    ByteReader r(bytes);
    EXPECT_EQ(r.i32le(), 12);
    EXPECT_EQ(r.i32le(), c.imax);
    EXPECT_EQ(r.i32le(), c.jmax);
    EXPECT_EQ(r.i32le(), c.kmax);
    EXPECT_EQ(r.i32le(), 12);
    // 17 values × 4 bytes = 68 bytes per point.
    const std::int32_t row_len = 68 * c.imax;
    for (std::int32_t k = 1; k <= c.kmax; ++k) {
        for (std::int32_t j = 1; j <= c.jmax; ++j) {
            ASSERT_EQ(r.i32le(), row_len);
            const std::size_t payload = r.pos();
            for (std::int32_t i = 1; i <= c.imax; ++i) {
                for (int v = 1; v <= kSumValues; ++v) {
                    // Point i, field v sits at ((i − 1)·17 + v − 1)·4 bytes into the payload: the
                    // 17 fields of one point are adjacent, not one field for the whole row.
                    r.seek(payload + static_cast<std::size_t>(((i - 1) * 17 + v - 1) * 4));
                    ASSERT_EQ(r.f32le(), marker(i, j, k, v, c.half))
                        << "i=" << i << " j=" << j << " k=" << k << " v=" << v;
                }
            }
            // Skipping to the end of the payload lets the trailing length marker be checked
            // against the leading one.
            r.seek(payload + static_cast<std::size_t>(row_len));
            ASSERT_EQ(r.i32le(), row_len);
        }
    }
    // No bytes may follow the last row.
    EXPECT_EQ(r.remaining(), 0u);

    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(trimmed(lines[0]), "about to close sumfile");
    EXPECT_EQ(trimmed(lines[1]), "closing sumfile and returning");
}

// 1×1×1 gives 20 + 76 = 96 bytes; 2×3×4 gives 20 + 12·(136 + 8) = 1748; the last case gives 20 +
// 6·348.
INSTANTIATE_TEST_SUITE_P(Grids, SumFileLayout,
                         ::testing::Values(LayoutCase{1, 1, 1, 1, 96}, LayoutCase{1, 1, 1, 2, 96},
                                           LayoutCase{2, 3, 4, 1, 1748},
                                           LayoutCase{2, 3, 4, 2, 1748},
                                           LayoutCase{5, 2, 3, 2, 20 + 6 * (68 * 5 + 8)}));

// The file starts with other text, so a partial write would change it.
TEST(SumFileWrite, FailedWriteLeavesThePreviousFileInPlace) {
    ScratchDir dir;
    test_support::write_text("SUMFILE_fore_helped", "previous");
    SumGrids s(2, 2, 2, 2);
    // One field shorter than the grid must be refused.
    s.vels[2].resize(3);  // too small for the grid
    std::ostringstream out;
    EXPECT_THROW(writeabcd(RecordWriter("SUMFILE_fore_helped"), s, 2, out), InputError);
    // A one-half grid has no half 2 to write.
    EXPECT_THROW(writeabcd(RecordWriter("SUMFILE_fore_helped"), SumGrids(2, 2, 2, 1), 2, out),
                 InputError);
    EXPECT_EQ(test_support::read_text("SUMFILE_fore_helped"), "previous");
    // Only the original file remains, so a refused write leaves no extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// ---- Reading ------------------------------------------------------------------------

TEST(SumFileRead, ReadersReturnWhatWasWrittenOnAFileWithoutEmptyPoints) {
    ScratchDir dir;
    SumGrids written = marked_grids(3, 4, 2, 2);
    for (std::int32_t h = 1; h <= 2; ++h)
        for (std::size_t p = 0; p < written.points(); ++p)
            written.SUM3[p + (h - 1) * written.points()] = 0.25f;  // every point filled
    std::ostringstream wout;
    // Only half 2 goes to the file, so both readers must return half 2 and not half 1.
    writeabcd(RecordWriter("fore"), written, 2, wout);

    SumGrids a(3, 4, 2), b(3, 4, 2);
    std::ostringstream aout, bout;
    EXPECT_EQ(readabcd(RecordReader("fore"), a, 2, aout), 0);
    readabcdold(RecordReader("fore"), b, 2, bout);
    auto fa = a.fields();
    auto fb = b.fields();
    auto fw = written.fields();
    for (int v = 0; v < kSumValues; ++v) {
        EXPECT_EQ(*fa[v], *fb[v]) << "value " << v + 1;
        // The second half occupies points() .. 2·points() − 1 of each two-half array.
        const std::vector<float> half2(fw[v]->begin() + static_cast<long>(written.points()),
                                       fw[v]->end());
        EXPECT_EQ(*fa[v], half2) << "value " << v + 1;
    }

    const auto al = lines_of(aout.str());
    ASSERT_EQ(al.size(), 3u);
    EXPECT_EQ(trimmed(al[0]), "entered readabcd");
    // readabcd alone prints the count of filled points between its entry and exit lines;
    // readabcdold prints just those two lines.
    EXPECT_EQ(words(al[1]),
              (std::vector<std::string>{"number", "of", "points", "filled", "is", "0"}));
    EXPECT_EQ(trimmed(al[2]), "leaving readabcd");
    const auto bl = lines_of(bout.str());
    ASSERT_EQ(bl.size(), 2u);
    EXPECT_EQ(trimmed(bl[0]), "entered readabcd");
    EXPECT_EQ(trimmed(bl[1]), "leaving readabcd");
}

// ---- Filling of empty points ----------------------------------------------------------

// A 3 x 3 x 3 grid, every point filled with values that differ from point to point.
SumGrids filled_cube() {
    // Squares and cubes make neighbouring values differ unevenly, so a wrongly chosen neighbour
    // set changes the mean.
    SumGrids s(3, 3, 3);
    auto fields = s.fields();
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t j = 1; j <= 3; ++j)
            for (std::int32_t i = 1; i <= 3; ++i)
                for (int v = 0; v < kSumValues; ++v)
                    (*fields[v])[s.index(i, j, k)] =
                        static_cast<float>(v + 1) + 0.5f * static_cast<float>(i * i) +
                        0.25f * static_cast<float>(j * j * j) + 2.0f * static_cast<float>(k * k);
    return s;
}

// Marks a point as empty in the form the filling tests use: fields 1–13 are zero, SUMDBZ (field
// 14) is missing, and fields 15–17 are 1000.
void make_empty(SumGrids& s, std::int32_t i, std::int32_t j, std::int32_t k) {
    auto fields = s.fields();
    for (int v = 0; v < 13; ++v) (*fields[v])[s.index(i, j, k)] = 0.0f;
    for (int v = 14; v < 17; ++v) (*fields[v])[s.index(i, j, k)] = 1000.0f;
    s.SUMDBZ[s.index(i, j, k)] = -1e10f;
}

struct Pt {
    std::int32_t i, j, k;
};

struct FillCase {
    const char* name;
    std::vector<Pt> empty;  // points emptied before writing
    Pt probe;               // the point checked
    std::vector<Pt> used;   // neighbours whose mean it must get; empty: stays empty
    std::int32_t filled;    // points filled in all
};
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadabcdFilling : public ::testing::TestWithParam<FillCase> {};

// In these cases a point with only one usable pair stays empty, while two or more pairs fill it
// with their mean. A pair is two opposite neighbours along i, j or k, both non-empty in the file.
TEST_P(ReadabcdFilling, EmptyPointGetsTheMeanOfItsUsablePairs) {
    const FillCase c = GetParam();
    ScratchDir dir;
    SumGrids src = filled_cube();
    for (const Pt& p : c.empty) make_empty(src, p.i, p.j, p.k);
    // src is copied into half 1 (the first points() entries) of a two-half grid, which is then
    // written as half 1.
    SumGrids two(3, 3, 3, 2);
    {
        auto to = two.fields();
        auto from = src.fields();
        for (int v = 0; v < kSumValues; ++v)
            std::copy(from[v]->begin(), from[v]->end(), to[v]->begin());
    }
    std::ostringstream wout;
    writeabcd(RecordWriter("aft"), two, 1, wout);

    SumGrids got(3, 3, 3);
    std::ostringstream out;
    // The third argument is the caller's level count; all three levels of the file are read here.
    EXPECT_EQ(readabcd(RecordReader("aft"), got, 3, out), c.filled);
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(words(lines[1]).back(), std::to_string(c.filled));

    const std::size_t p = got.index(c.probe.i, c.probe.j, c.probe.k);
    auto fg = got.fields();
    auto fs = src.fields();
    for (int v = 0; v < kSumValues; ++v) {
        double expected = (*fs[v])[p];  // an unfilled point keeps what the file held
        if (!c.used.empty()) {
            // Field index 13 is SUMDBZ, which filling sets to 0 rather than to a neighbour mean.
            if (v == 13) {
                expected = 0.0;  // SUMDBZ of a filled point
            } else {
                double sum = 0.0;
                for (const Pt& n : c.used) sum += (*fs[v])[src.index(n.i, n.j, n.k)];
                expected = sum / static_cast<double>(c.used.size());
            }
        }
        EXPECT_NEAR((*fg[v])[p], expected, 1e-5 * std::max(1.0, std::fabs(expected)))
            << "value " << v + 1;
    }
}

// Pair counts per case: the interior point has three pairs. The corner (1, 1, 2) has only its
// vertical pair. An empty (2, 2, 3) removes the vertical pair of (2, 2, 2), leaving the j and i
// pairs. An empty (2, 1, 2) removes the j pair too, leaving a single pair. The edge point (1, 2,
// 2) loses its i pair but keeps its j and k pairs.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadabcdFilling,
    ::testing::Values(
        FillCase{"InteriorWithSixFilledNeighbours",
                 {{2, 2, 2}},
                 {2, 2, 2},
                 {{2, 2, 1}, {2, 2, 3}, {2, 1, 2}, {2, 3, 2}, {1, 2, 2}, {3, 2, 2}},
                 1},
        FillCase{"CornerUsesOnlyItsVerticalPairAndStaysEmpty", {{1, 1, 2}}, {1, 1, 2}, {}, 0},
        FillCase{"EmptyLevelAboveLeavesFourNeighbours",
                 {{2, 2, 2}, {2, 2, 3}},
                 {2, 2, 2},
                 {{2, 1, 2}, {2, 3, 2}, {1, 2, 2}, {3, 2, 2}},
                 2},  // (2, 2, 3) is filled from its row and point pairs
        // (2, 2, 3) and (2, 1, 2) are filled from two pairs each.
        FillCase{
            "OnlyOneUsablePairStaysEmpty", {{2, 2, 2}, {2, 2, 3}, {2, 1, 2}}, {2, 2, 2}, {}, 2},
        // (2, 2, 1) is filled first (level 1 comes first) but the mask keeps it empty, so
        // (2, 2, 2) has no vertical pair.
        FillCase{"FilledPointIsNoNeighbour",
                 {{2, 2, 1}, {2, 2, 2}},
                 {2, 2, 2},
                 {{2, 1, 2}, {2, 3, 2}, {1, 2, 2}, {3, 2, 2}},
                 2},
        FillCase{"EdgePointWithRowAndVerticalPairs",
                 {{1, 2, 2}},
                 {1, 2, 2},
                 {{1, 2, 1}, {1, 2, 3}, {1, 1, 2}, {1, 3, 2}},
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The mask and the filling cover every level of the caller's grid, also the levels that
// were not read, and a filled point's SUMDBZ becomes 0 even where it held a reflectivity.
TEST(SumFileRead, FillingCoversLevelsNotReadAndClearsTheReflectivity) {
    // Half 1 of the file holds filled_cube, with no empty point.
    ScratchDir dir;
    SumGrids two(3, 3, 3, 2);
    {
        const SumGrids src = filled_cube();
        auto to = two.fields();
        auto from = src.fields();
        for (int v = 0; v < kSumValues; ++v)
            std::copy(from[v]->begin(), from[v]->end(), to[v]->begin());
    }
    std::ostringstream wout;
    writeabcd(RecordWriter("aft"), two, 1, wout);

    // The caller's level 3 (not read) is filled but for its centre point, which still has
    // a reflectivity of 35 dBZ.
    SumGrids got = filled_cube();
    // The caller's level 3 is not read when only two levels are requested. Its centre is made
    // empty, but then given a reflectivity, so SUMDBZ alone does not decide emptiness.
    make_empty(got, 2, 2, 3);
    got.SUMDBZ[got.index(2, 2, 3)] = 35.0f;
    const SumGrids before = got;
    std::ostringstream out;
    // Of the three levels, only the centre of level 3 is filled; the top level has no vertical
    // pair, so its mean comes from the four j and i neighbours.
    EXPECT_EQ(readabcd(RecordReader("aft"), got, 2, out), 1);

    const std::size_t p = got.index(2, 2, 3);
    EXPECT_EQ(got.SUMDBZ[p], 0.0f);
    const std::size_t n1 = got.index(2, 1, 3), n2 = got.index(2, 3, 3);
    const std::size_t n3 = got.index(1, 2, 3), n4 = got.index(3, 2, 3);
    EXPECT_NEAR(got.SUM5[p],
                (before.SUM5[n1] + before.SUM5[n2] + before.SUM5[n3] + before.SUM5[n4]) / 4, 1e-5);
    EXPECT_NEAR(
        got.vels[2][p],
        (before.vels[2][n1] + before.vels[2][n2] + before.vels[2][n3] + before.vels[2][n4]) / 4,
        1e-5);
    // every other point of level 3 is as the caller left it
    for (std::int32_t j = 1; j <= 3; ++j) {
        for (std::int32_t i = 1; i <= 3; ++i) {
            // Checking only SUM1 across the other eight points shows that level 3 outside the
            // filled point is left as the caller set it.
            if (i != 2 || j != 2) {
                EXPECT_EQ(got.SUM1[got.index(i, j, 3)], before.SUM1[got.index(i, j, 3)]);
            }
        }
    }
}

// ---- Bad input --------------------------------------------------------------------------

enum class Reader { current, old };

struct BadCase {
    const char* name;
    Reader reader;
    std::vector<std::uint8_t> bytes;
    std::int32_t call_i, call_j, call_k;
    int status;
    // An empty err_part means the run must write nothing to the error stream.
    const char* err_part;  // in the error line (which also names the file), or ""
    const char* out_part;  // the system's own message on the output, or ""
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Drops the last n bytes; passing size − m keeps only the first m bytes.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

// Overwrites four bytes at offset at as a little-endian int32, used to corrupt one length marker.
std::vector<std::uint8_t> with_i32(std::vector<std::uint8_t> b, std::size_t at, std::int32_t v) {
    ByteWriter w;
    w.i32le(v);
    std::copy(w.data().begin(), w.data().end(), b.begin() + static_cast<long>(at));
    return b;
}

class SumFileBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(SumFileBadInput, ClearMessageAndNonZeroStatus) {
    const BadCase c = GetParam();
    ScratchDir dir;
    test_support::write_bytes("SUMFILE_bad", c.bytes);
    SumGrids s(c.call_i, c.call_j, c.call_k);
    test_support::CapturedIo cap;
    // guarded_run turns a thrown error into an exit status and an error line naming the file, so
    // each case checks both without a try block.
    const int status = guarded_run("test", cap.io, [&] {
        if (c.reader == Reader::current) {
            readabcd(RecordReader("SUMFILE_bad"), s, c.call_k, cap.io.out);
        } else {
            readabcdold(RecordReader("SUMFILE_bad"), s, c.call_k, cap.io.out);
        }
        return 0;
    });
    EXPECT_EQ(status, c.status);
    if (*c.err_part != '\0') {
        EXPECT_NE(cap.err.str().find("SUMFILE_bad"), std::string::npos) << cap.err.str();
        EXPECT_NE(cap.err.str().find(c.err_part), std::string::npos) << cap.err.str();
    } else {
        EXPECT_EQ(cap.err.str(), "");
    }
    if (*c.out_part != '\0') {
        EXPECT_NE(cap.out.str().find(c.out_part), std::string::npos) << cap.out.str();
    }
}

// Each row is 2·68 = 136 payload bytes plus two 4-byte markers, so kGood is 20 + 4·144 = 596
// bytes.
const auto kGood = sum_file_bytes(2, 2, 2, 4);  // 20 + 4 * 144 bytes

// Offsets used below: keeping 10 bytes stops inside the header payload, and keeping 3 stops inside
// its leading marker. Offset 20 + 4 + 136 is the first row's trailing marker, so 132 there
// contradicts the leading 136. Removing 144 bytes drops exactly the last row, (j = 2, k = 2). For
// the INT32_MAX sizes, the IMAX cases end with the fatal status and a message on the output. The
// old reader's KMAX case prints its message but still fails later as an input error, on the first
// missing row.
INSTANTIATE_TEST_SUITE_P(
    Table, SumFileBadInput,
    ::testing::Values(
        BadCase{
            "EmptyFile", Reader::current, {}, 2, 2, 2, kExitInput, "missing sum-file header", ""},
        BadCase{"TruncatedInHeader", Reader::current, cut(kGood, kGood.size() - 10), 2, 2, 2,
                kExitInput, "runs past the end", ""},
        BadCase{"TruncatedInFirstMarker", Reader::old, cut(kGood, kGood.size() - 3), 2, 2, 2,
                kExitInput, "partial length marker", ""},
        BadCase{"TruncatedMidRecord", Reader::current, cut(kGood, 100), 2, 2, 2, kExitInput,
                "runs past the end", ""},
        BadCase{"TruncatedInTrailer", Reader::old, cut(kGood, 2), 2, 2, 2, kExitInput,
                "runs past the end", ""},
        BadCase{"MissingRows", Reader::current, cut(kGood, 144), 2, 2, 2, kExitInput,
                "missing sum-file row (j = 2, k = 2)", ""},
        BadCase{"LengthsDisagree", Reader::current, with_i32(kGood, 20 + 4 + 136, 132), 2, 2, 2,
                kExitInput, "disagree", ""},
        BadCase{"RowOfWrongLength", Reader::old,
                framed({sizes_payload(2, 1, 1), std::vector<std::uint8_t>(68, 0)}), 2, 1, 1,
                kExitInput, "68 bytes, 136 expected", ""},
        BadCase{"ShortHeaderRecord", Reader::current, framed({std::vector<std::uint8_t>(8, 1)}), 2,
                2, 2, kExitInput, "12 expected", ""},
        BadCase{"ZeroPointGrid", Reader::current, framed({sizes_payload(0, 2, 2)}), 2, 2, 2,
                kExitInput, "has no points", ""},
        BadCase{"NegativeSize", Reader::old, framed({sizes_payload(2, -2, 2)}), 2, 2, 2, kExitInput,
                "has no points", ""},
        BadCase{"AbsurdIMAX", Reader::current,
                framed({sizes_payload(std::numeric_limits<std::int32_t>::max(), 2, 2)}), 2, 2, 2,
                kExitFatal, "", "ITEST FAILED"},
        BadCase{"AbsurdIMAXOld", Reader::old,
                framed({sizes_payload(std::numeric_limits<std::int32_t>::max(), 2, 2)}), 2, 2, 2,
                kExitFatal, "", "SUMFILE ERROR"},
        BadCase{"AbsurdKMAXOld", Reader::old,
                framed({sizes_payload(2, 2, std::numeric_limits<std::int32_t>::max())}), 2, 2, 2,
                kExitInput, "missing sum-file row (j = 1, k = 1)", "SUMFILE ERROR"},
        BadCase{"RowsBeyondTheRowBufferOld", Reader::old, sum_file_bytes(201, 1, 1, 1), 201, 1, 1,
                kExitInput, "row limit of 200", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eyewall::analysis_files
