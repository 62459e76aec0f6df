// The storm-centred sum files of both forms: the 28-value file of the 24-sum ring passes
// (writeabcd24, readabcd24) and the 17-value file the same routine reads for the solvers,
// and the checks every storm-centred reader makes of a file's header.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/storm/sum_file.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::storm_files {
namespace {

using analysis_files::kRingSumValues;
using analysis_files::kSumValues;
using fortran::list_line;
using test_support::lines_of;
using test_support::ScratchDir;

// Grids of both beams whose every value is distinct and exact (a running count), with a
// few values whose bits a conversion would change: a NaN with a payload, -0 and -1e10.
SumGrids distinct_sums(std::int32_t imax, std::int32_t jmax, std::int32_t kmax,
                       std::int32_t words) {
    // Two beams are allocated so that the writer can be handed either one, and the reader's
    // single-beam grids are compared against the beam that was chosen; `words` picks the 28-value
    // or the 17-value form.
    SumGrids s(imax, jmax, kmax, 2, 0.0f, words);
    // `next` goes up by 0.5 before each store, so the values run 1.5, 2.0, 2.5 and so on across
    // every field in file order; each is a multiple of a half, exact in float for grids this
    // small, and unique, so a misplaced word shows.
    float next = 1.0f;
    for (std::vector<float>* f : s.file_fields())
        for (float& v : *f) v = (next += 0.5f);
    // A NaN never compares equal to itself, so every check in this file compares bit patterns
    // through bits(), never float values.
    s.SUM1[0] = std::bit_cast<float>(std::uint32_t{0x7fc01234});
    s.SUMDBZ[1] = -1e10f;
    // -0 and +0 are equal under float ==, so only the bit comparison can tell whether the sign
    // survived.
    s.vels[2].back() = -0.0f;
    return s;
}

// The form is chosen from s.words: the 28-value grids go to writeabcd24 and any other grids go to
// the library's 17-value writeabcd. The writers' progress lines go to a stream that nobody reads.
void write_form(const std::string& name, const SumGrids& s, std::int32_t beam) {
    std::ostringstream quiet;
    if (s.words == kRingSumValues) {
        writeabcd24(RecordWriter(name), s, beam, quiet);
    } else {
        analysis_files::writeabcd(RecordWriter(name), s, beam, quiet);
    }
}

// The raw bits let ASSERT_EQ compare a NaN payload and -0 exactly.
std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// Every value of levels 1 .. levels of beam `beam` of a, bit for bit, in b.
void expect_same_bits(const SumGrids& a, std::int32_t beam, const SumGrids& b,
                      std::int32_t levels) {
    // file_fields() lists the fields in the order of the file's words. `a` is indexed with its
    // beam and `b` without one, because the reader's grids hold a single beam. Only levels up to
    // `levels` are compared.
    const auto fa = a.file_fields();
    const auto fb = b.file_fields();
    ASSERT_EQ(fa.size(), fb.size());
    for (std::size_t v = 0; v < fa.size(); ++v)
        for (std::int32_t k = 1; k <= levels; ++k)
            for (std::int32_t j = 1; j <= a.JMAX; ++j)
                for (std::int32_t i = 1; i <= a.IMAX; ++i)
                    ASSERT_EQ(bits((*fa[v])[a.index(i, j, k, beam)]), bits((*fb[v])[b.index(i, j, k)]))
                        << "word " << v + 1 << " at " << i << "," << j << "," << k;
}

// The header is one record of IMAX, JMAX, KMAX, framed by its byte count of 12 on both sides. Each
// row (j, k) is one record of IMAX points times 28 words times 4 bytes, so 336 bytes here, framed
// the same way.
TEST(RingSumFile, WriterLaysOutTwentyEightWordsPerPointOfTheBeam) {
    ScratchDir dir;
    const SumGrids s = distinct_sums(3, 4, 2, kRingSumValues);
    std::ostringstream out;
    // Only beam 2 is written; the checks below index the source grids with beam 2.
    writeabcd24(RecordWriter("SUMFILE_fore_rt_auto_first"), s, 2, out);
    EXPECT_EQ(lines_of(out.str()), (std::vector<std::string>{" about to close sumfile",
                                                             " closing sumfile and returning"}));

    const auto bytes = test_support::read_bytes("SUMFILE_fore_rt_auto_first");
    ASSERT_EQ(bytes.size(), 2772u);  // 20 + 2 x 4 x (112 x 3 + 8)
    ByteReader r(bytes);
    EXPECT_EQ(r.i32le(), 12);
    EXPECT_EQ(r.i32le(), 3);
    EXPECT_EQ(r.i32le(), 4);
    EXPECT_EQ(r.i32le(), 2);
    EXPECT_EQ(r.i32le(), 12);
    const auto words = s.file_fields();
    // Records run with the level in the outer loop and the azimuth in the inner loop, one record
    // per (j, k).
    for (std::int32_t k = 1; k <= 2; ++k) {
        for (std::int32_t j = 1; j <= 4; ++j) {
            const std::size_t marker = r.pos();
            ASSERT_EQ(r.i32le(), 336);
            for (std::int32_t i = 1; i <= 3; ++i) {
                for (std::int32_t n = 1; n <= kRingSumValues; ++n) {
                    // A point's 28 words are contiguous and the points follow in order of i. For
                    // example, i = 2 and n = 3 sit at marker + 4 + 112 + 8 = marker + 124.
                    r.seek(marker + 4 + 112 * static_cast<std::size_t>(i - 1) +
                           4 * static_cast<std::size_t>(n - 1));
                    ASSERT_EQ(bits(r.f32le()),
                              bits((*words[static_cast<std::size_t>(n - 1)])[s.index(i, j, k, 2)]))
                        << "word " << n << " of point " << i << "," << j << "," << k;
                }
            }
            // The trailing length sits right after the 336 data bytes, and the next row's leading
            // length follows it.
            r.seek(marker + 4 + 336);
            ASSERT_EQ(r.i32le(), 336);
        }
    }
    EXPECT_EQ(r.pos(), bytes.size());
}

// One reader for both forms: what the writer of each form wrote comes back bit for bit,
// and a row of IMAX = 1 holds one point's words.
struct FormCase {
    // row_bytes is the first row's leading length, words x 4 x IMAX: 28 x 4 x 3 = 336, 28 x 4 =
    // 112, 17 x 4 x 3 = 204 and 17 x 4 = 68.
    const char* name;
    std::int32_t words;
    std::int32_t imax, jmax, kmax;
    std::size_t row_bytes;
};
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class StormSumForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(StormSumForms, WhatTheWriterWroteReadsBackBitForBitForEachBeam) {
    const FormCase c = GetParam();
    ScratchDir dir;
    const SumGrids written = distinct_sums(c.imax, c.jmax, c.kmax, c.words);
    const SumFileForm form = c.words == kRingSumValues ? kRingSums : kSolverSums;
    // Each beam is written to the same file in turn, replacing what was there before, and is then
    // read back into grids that have one beam.
    for (std::int32_t beam : {1, 2}) {
        write_form("sums", written, beam);
        const auto bytes = test_support::read_bytes("sums");
        ByteReader r(bytes);
        // Skipping the 20 bytes of the header record leaves the reader at the first row's leading
        // length.
        r.seek(20);
        EXPECT_EQ(static_cast<std::size_t>(r.i32le()), c.row_bytes);

        SumGrids got(c.imax, c.jmax, c.kmax, 1, 0.0f, c.words);
        std::ostringstream out;
        read_storm_sums(RecordReader("sums"), got, c.kmax, form, out);
        EXPECT_EQ(out.str(), "");  // nothing printed when the sizes agree
        expect_same_bits(written, beam, got, c.kmax);
    }
}

// The cases with IMAX = 1 make each row hold exactly one point's words.
INSTANTIATE_TEST_SUITE_P(
    Table, StormSumForms,
    ::testing::Values(FormCase{"Ring28", kRingSumValues, 3, 4, 2, 336},
                      FormCase{"Ring28OnePointRows", kRingSumValues, 1, 5, 3, 112},
                      FormCase{"Solver17", kSumValues, 3, 4, 2, 204},
                      FormCase{"Solver17OnePointRows", kSumValues, 1, 5, 3, 68}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RingSumFile, ReadabcdTwentyFourIsTheReaderOfTheTwentyEightWordForm) {
    ScratchDir dir;
    const SumGrids written = distinct_sums(2, 3, 2, kRingSumValues);
    write_form("sums", written, 1);
    SumGrids got(2, 3, 2, 1, 0.0f, kRingSumValues);
    std::ostringstream out;
    readabcd24(RecordReader("sums"), got, 2, out);
    expect_same_bits(written, 1, got, 2);
    // Grids of the other form are refused before the file is opened for rows.
    SumGrids seventeen(2, 3, 2);
    EXPECT_THROW(readabcd24(RecordReader("sums"), seventeen, 2, out), InputError);
    EXPECT_THROW(writeabcd24(RecordWriter("other"), seventeen, 1, out), InputError);
    EXPECT_THROW(analysis_files::writeabcd(RecordWriter("other"), written, 1, out), InputError);
}

// ---- The header checks of every storm-centred reader ------------------------------------

std::vector<std::uint8_t> header_only(std::int32_t i, std::int32_t j, std::int32_t k) {
    // The file holds the header record and no rows, so the readers' checks of the header sizes
    // alone decide the outcome.
    ByteWriter w;
    w.i32le(i);
    w.i32le(j);
    w.i32le(k);
    std::vector<std::uint8_t> out;
    append_record(out, w.data());
    return out;
}

struct HeaderCase {
    const char* name;
    std::int32_t words;  // of the reader and, unless file_words says otherwise, the file
    // The file: written from grids of these sizes, then changed by `edit`.
    std::int32_t file_i, file_j, file_k;
    std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> edit;
    // The reader's grids and levels.
    std::int32_t imax, jmax, kmax, levels;
    // This is the exit status that guarded_run returns for the read.
    int status;
    int mismatch_blocks;    // times the three "SUMFILE ERROR" lines are printed
    const char* err_part;   // on standard error after the file's name, or ""
    // This is the number of levels, counted from 1, expected to hold the file's values at point
    // (1, 1, k). Levels above it must still hold -7.
    std::int32_t levels_read;
    // A nonzero value writes the file in that form while the reader keeps `words`, to show that a
    // file of the wrong form is refused.
    std::int32_t file_words = 0;
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> unchanged(std::vector<std::uint8_t> b) {
    return b;
}

// Cut inside row 3 (of 2 x 2 x 10 rows of 2 points).
std::vector<std::uint8_t> cut_in_row3_28(std::vector<std::uint8_t> b) {
    // The header takes 20 bytes, and each row of 2 points x 28 words takes 224 data bytes plus two
    // 4-byte lengths, which makes 232. Two full rows, then 100 bytes, end the file inside row 3.
    b.resize(20 + 2 * 232 + 100);
    return b;
}

class StormSumHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(StormSumHeader, MismatchLinesStatusAndLevelsRead) {
    const HeaderCase c = GetParam();
    ScratchDir dir;
    const SumGrids written =
        distinct_sums(c.file_i, c.file_j, c.file_k, c.file_words != 0 ? c.file_words : c.words);
    write_form("SUMFILE_aft_rt_auto_first", written, 1);
    // `edit` rewrites the written bytes in place before the reader opens the file.
    test_support::write_bytes("SUMFILE_aft_rt_auto_first",
                              c.edit(test_support::read_bytes("SUMFILE_aft_rt_auto_first")));

    const SumFileForm form = c.words == kRingSumValues ? kRingSums : kSolverSums;
    // The grids are filled with -7 so that any level the reader leaves alone can be told apart
    // from the file's values.
    SumGrids got(c.imax, c.jmax, c.kmax, 1, -7.0f, c.words);
    test_support::CapturedIo cap;
    // The reader's outcome is turned into the status, with any refusal text written to cap.err,
    // which the case's err_part is matched against.
    const int status = guarded_run("ring_solver24", cap.io, [&] {
        read_storm_sums(RecordReader("SUMFILE_aft_rt_auto_first"), got, c.levels, form,
                        cap.io.out);
        return 0;
    });
    EXPECT_EQ(status, c.status);

    std::vector<std::string> want;
    for (int b = 0; b < c.mismatch_blocks; ++b) {
        want.push_back(" SUMFILE ERROR");
        want.push_back(list_line("IMAX,JMAX,KMAX = ", c.imax, c.jmax, c.kmax));
        want.push_back(list_line("IMAXTEST,JMAXTEST,KMAXTEST ", c.file_i, c.file_j, c.file_k));
    }
    EXPECT_EQ(lines_of(cap.out.str()), want);
    if (*c.err_part != '\0') {
        EXPECT_NE(cap.err.str().find(std::string("SUMFILE_aft_rt_auto_first: ") + c.err_part),
                  std::string::npos)
            << cap.err.str();
    } else {
        EXPECT_EQ(cap.err.str(), "");
    }
    // Levels 1 .. levels_read hold the file's values, the rest the caller's -7.
    for (std::int32_t k = 1; k <= c.kmax; ++k) {
        // The check reads SUM24 and falls back to SUM13 when SUM24 is empty, as it is for the
        // 17-value grids.
        const float v = got.SUM24.empty() ? got.SUM13[got.index(1, 1, k)]
                                          : got.SUM24[got.index(1, 1, k)];
        if (k <= c.levels_read) {
            EXPECT_NE(v, -7.0f) << "level " << k;
        } else {
            EXPECT_EQ(v, -7.0f) << "level " << k;
        }
    }
}

// In column order, a case gives the name, the reader's words, the file's grid, the edit, the
// reader's grid, the levels asked for, the status, the mismatch blocks, the error text,
// levels_read and the file's words. Where KMAX alone differs, the mismatch lines appear twice and
// reading goes on. Where IMAX or JMAX differs, they appear once and the run stops. Asking for more
// levels than the file holds prints the two blocks and is then refused with nothing read.
INSTANTIATE_TEST_SUITE_P(
    Table, StormSumHeader,
    ::testing::Values(
        HeaderCase{"KmaxAloneReadsTheLevelsAsked", kRingSumValues, 2, 2, 10, unchanged, 2, 2, 12,
                   10, kExitOk, 2, "", 10},
        HeaderCase{"MoreLevelsThanTheFileHolds", kRingSumValues, 2, 2, 10, unchanged, 2, 2, 12,
                   12, kExitInput, 2, "12 levels asked for, the file holds 10", 0},
        HeaderCase{"MoreLevelsThanTheFileHolds17", kSumValues, 2, 2, 10, unchanged, 2, 2, 12, 12,
                   kExitInput, 2, "12 levels asked for, the file holds 10", 0},
        HeaderCase{"ImaxMismatchStops", kRingSumValues, 3, 2, 2, unchanged, 2, 2, 2, 2,
                   kExitFatal, 1, "", 0},
        HeaderCase{"JmaxMismatchStops", kRingSumValues, 2, 3, 2, unchanged, 2, 2, 2, 2,
                   kExitFatal, 1, "", 0},
        HeaderCase{"JmaxMismatchStops17", kSumValues, 2, 3, 2, unchanged, 2, 2, 2, 2, kExitFatal,
                   1, "", 0},
        HeaderCase{"CutInsideRow3", kRingSumValues, 2, 2, 10, cut_in_row3_28, 2, 2, 10, 1,
                   kExitInput, 0, "the header's grid of 2 x 2 x 10 needs", 0},
        HeaderCase{"SeventeenWordFileReadAsTwentyEight", kRingSumValues, 2, 2, 2, unchanged, 2,
                   2, 2, 2, kExitInput, 0, "the header's grid of 2 x 2 x 2 needs 928 bytes", 0,
                   kSumValues},
        HeaderCase{"ZeroRadii", kRingSumValues, 2, 2, 2,
                   [](auto) { return header_only(0, 2, 2); }, 2, 2, 2, 2, kExitInput, 0,
                   "sum-file grid 0 x 2 x 2 has no points", 0},
        HeaderCase{"NegativeLevels", kRingSumValues, 2, 2, 2,
                   [](auto) { return header_only(2, 2, -3); }, 2, 2, 2, 2, kExitInput, 0,
                   "sum-file grid 2 x 2 x -3 has no points", 0},
        HeaderCase{"MoreRowsThanTheFileCanHold", kRingSumValues, 2, 2, 2,
                   [](auto) {
                       // A header with JMAX and KMAX both at the int32 maximum, with no rows
                       // behind it, must be refused by the header check, naming the header's grid.
                       return header_only(2, std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int32_t>::max());
                   },
                   2, 2, 2, 2, kExitInput, 0, "the header's grid of 2 x 2147483647 x 2147483647",
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eyewall::storm_files
