/*
 * Checks the wind-file header writer and reader against a 264-byte file built by hand: a 256-byte
 * payload with a 4-byte little-endian length of 256 before and after it. writeheader prints its
 * entry lines, writes the header and returns a RecordWriter; the file appears only when that
 * writer is committed, and until then any earlier file stays as it was. readheader gives back the
 * decoded header together with the open unit, positioned at the first record after the header.
 * Malformed or missing files are run through guarded_run, which must return kExitInput with the
 * file name and the fault in its error text.
 */
#include "analysis_files/wind_header.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/tests/wind_header_fixture.hpp"
#include "foundation/errors.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::analysis_files {
namespace {

using test_support::lines_of;
using test_support::ScratchDir;

// A header with a distinct value in every field.
WindHeader sample_header() {
    WindHeader h;
    h.KEYWORD = "RUV ";
    h.FLTNAME = "050828H1";
    h.STMNAME = "KATRINA";  // shorter than its 12 characters: blank-padded
    h.RADAR = "TA";
    h.EXPERIMENT = "HURRICANE FIELD PROGRAM";
    h.CREATIME = "2005-08-28 12:00";
    h.EXTRA1 = "anything";
    // The fixture numbers every numeric field in header order, so a field written at the wrong
    // offset shows up as a wrong byte.
    fixture::number_every_field(h);
    return h;
}

// The expected file, byte by byte at the offsets of the format (file offset = payload
// offset + 4).
std::vector<std::uint8_t> hand_built_header_file() {
    // 4 bytes of leading length + 256 of payload + 4 of trailing length = 264.
    std::vector<std::uint8_t> f(264, 0);
    auto put_i32 = [&](std::size_t at, std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) f[at + b] = static_cast<std::uint8_t>(u >> (8 * b));
    };
    auto put_text = [&](std::size_t at, std::size_t width, const std::string& s) {
        for (std::size_t c = 0; c < width; ++c) f[at + c] = c < s.size() ? s[c] : ' ';
    };
    // Leading length of the record; the same value closes it at offset 260.
    put_i32(0, 256);
    // The writer puts "WIND" here although sample_header set KEYWORD to "RUV ".
    put_text(4, 4, "WIND");
    put_text(8, 8, "050828H1");
    put_text(16, 12, "KATRINA");
    put_text(28, 4, "TA");
    put_text(32, 32, "HURRICANE FIELD PROGRAM");
    put_text(64, 32, "");                                        // CREATIME written as blanks
    put_text(96, 28, "");                                        // EXTRA1 written as blanks
    for (int n = 0; n < 10; ++n) put_i32(124 + 4 * n, 101 + n);  // IMAX at file offset 124
    float x = 0.5f;
    for (int n = 0; n < 24; ++n) {
        // Floats are written as their raw IEEE bits, little-endian, just like the integers; 24 of
        // them fill offsets 164 to 259.
        put_i32(164 + 4 * n, std::bit_cast<std::int32_t>(x));
        x += 1.25f;
    }
    put_i32(260, 256);
    return f;
}

TEST(WindHeader, WriteheaderWritesTheHandBuiltBytesAndForcesKeywordAndBlanks) {
    ScratchDir dir;
    WindHeader h = sample_header();
    std::ostringstream out;
    {
        RecordWriter unit = writeheader(91, "wind.out", h, out);
        // Commit inside the block so the writer is finished before the file is read back.
        unit.commit();
    }
    const auto bytes = test_support::read_bytes("wind.out");
    EXPECT_EQ(bytes, hand_built_header_file());
    ASSERT_EQ(bytes.size(), 264u);
    EXPECT_EQ(bytes[124], 101);                                           // IMAX
    // Little-endian, so byte 259 is the top byte of EXTRA7, the last float before the trailing
    // length.
    EXPECT_EQ(bytes[259], std::bit_cast<std::uint32_t>(h.EXTRA7) >> 24);  // EXTRA7 ends here

    // The caller's own fields now hold what was written.
    EXPECT_EQ(h.KEYWORD, "WIND");
    // writeheader takes the header by reference and overwrites KEYWORD, CREATIME and EXTRA1 with
    // what it wrote.
    EXPECT_EQ(h.CREATIME, std::string(32, ' '));
    EXPECT_EQ(h.EXTRA1, std::string(28, ' '));
}

TEST(WindHeader, WriteheaderPrintsItsLinesWithTheNameAsEightyCharacters) {
    ScratchDir dir;
    WindHeader h = sample_header();
    std::ostringstream out;
    // No commit here: only the printed lines are checked.
    RecordWriter unit = writeheader(91, "wind.out", h, out);
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " WRITEHEADER ENTERED");
    std::istringstream second(lines[1]);
    std::string a, b, lu, as;
    second >> a >> b >> lu >> as;
    EXPECT_EQ(a + " " + b, "OPENED LU");
    EXPECT_EQ(lu, "91");
    EXPECT_EQ(as, "AS");
    // The exact spacing of the list-directed line is fixed here; the word checks above still pass
    // if only the padding differs.
    EXPECT_EQ(lines[1], " OPENED LU           91  AS ");  // list-directed, as gfortran
    // The file name is printed blank-padded to 80 characters.
    EXPECT_EQ(lines[2], "wind.out" + std::string(72, ' '));
}

TEST(WindHeader, FileThatCannotBeCreatedIsAnIoErrorNamingIt) {
    ScratchDir dir;
    WindHeader h = sample_header();
    std::ostringstream out;
    try {
        // The directory does not exist, so the file cannot be created.
        writeheader(91, "no_such_dir/wind.out", h, out);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_dir/wind.out"), std::string::npos);
    }
    // The entry line is printed before the open fails.
    EXPECT_EQ(lines_of(out.str()).at(0), " WRITEHEADER ENTERED");
}

TEST(WindHeader, UncommittedWriteLeavesThePreviousFile) {
    ScratchDir dir;
    test_support::write_text("wind.out", "good");
    WindHeader h = sample_header();
    std::ostringstream out;
    { RecordWriter unit = writeheader(91, "wind.out", h, out); }
    EXPECT_EQ(test_support::read_text("wind.out"), "good");
}

TEST(WindHeader, ReadheaderReturnsTheFieldsAndStopsAtTheFirstPlane) {
    ScratchDir dir;
    WindHeader h = sample_header();
    std::ostringstream out;
    {
        // A name given as an 80-character text: its trailing blanks are not part of it.
        RecordWriter unit = writeheader(91, "w.dat" + std::string(75, ' '), h, out);
        // One 10-byte record after the header, standing for the first plane.
        unit.write(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        unit.commit();
    }
    // The reader is given the same padded name and must find the file the writer made as "w.dat".
    OpenedWindFile f = readheader("w.dat" + std::string(75, ' '));
    // Comparing the encoded bytes checks every field at once.
    EXPECT_EQ(encode_wind_header(f.header), encode_wind_header(h));
    EXPECT_EQ(f.header.KEYWORD, "WIND");
    // Text fields come back at their full width, blank-padded: KATRINA fills 7 of 12 characters.
    EXPECT_EQ(f.header.STMNAME, "KATRINA     ");
    EXPECT_EQ(f.header.ETIME_, 1.75f);
    EXPECT_EQ(f.header.EXTRA7, h.EXTRA7);
    std::vector<std::uint8_t> plane;
    // The unit returned with the header reads on from the record after it.
    ASSERT_TRUE(f.unit.next(plane));
    EXPECT_EQ(plane.size(), 10u);
    EXPECT_EQ(plane[0], 1);
}

struct BadHeader {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* part;
};
// Lets gtest print a case by its name.
void PrintTo(const BadHeader& c, std::ostream* os) {
    *os << c.name;
}

// A single record of `payload` bytes of 'x', with its length before and after.
std::vector<std::uint8_t> framed_header(std::size_t payload) {
    std::vector<std::uint8_t> out;
    append_record(out, std::vector<std::uint8_t>(payload, 'x'));
    return out;
}

std::vector<std::uint8_t> prefix(std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(n);
    return b;
}

std::vector<std::uint8_t> with_trailer(std::vector<std::uint8_t> b, std::uint8_t low_byte) {
    // Byte 260 is the low byte of the trailing length of a 256-byte record; 255 there no longer
    // matches the leading 256.
    b[260] = low_byte;
    return b;
}

class WindHeaderBadInput : public ::testing::TestWithParam<BadHeader> {};

TEST_P(WindHeaderBadInput, ClearMessageNamingTheFile) {
    const BadHeader c = GetParam();
    ScratchDir dir;
    test_support::write_bytes("first_guess_fourier_xy.w", c.bytes);
    test_support::CapturedIo cap;
    // guarded_run turns the exception thrown by readheader into an exit status and a message on
    // cap.err.
    const int status = guarded_run("test", cap.io, [] {
        readheader("first_guess_fourier_xy.w");
        return 0;
    });
    EXPECT_EQ(status, kExitInput);
    EXPECT_NE(cap.err.str().find("first_guess_fourier_xy.w"), std::string::npos) << cap.err.str();
    EXPECT_NE(cap.err.str().find(c.part), std::string::npos) << cap.err.str();
}

// Each case gives the bytes on disk and a fragment that the error message must contain; cutting a
// 264-byte record at 100 ends inside the payload, at 262 inside the trailing length.
INSTANTIATE_TEST_SUITE_P(
    Table, WindHeaderBadInput,
    ::testing::Values(
        BadHeader{"Empty", {}, "missing wind-file header"},
        BadHeader{"ShortHeaderRecord", framed_header(200), "200 bytes, 256 expected"},
        BadHeader{"LongHeaderRecord", framed_header(260), "260 bytes, 256 expected"},
        BadHeader{"TruncatedHeader", prefix(framed_header(256), 100), "runs past the end"},
        BadHeader{"TruncatedTrailer", prefix(framed_header(256), 262), "runs past the end"},
        BadHeader{"TrailerDisagrees", with_trailer(framed_header(256), 255), "disagree"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindHeader, MissingFileIsAnIoErrorNamingIt) {
    ScratchDir dir;
    test_support::CapturedIo cap;
    const int status = guarded_run("test", cap.io, [] {
        // No file by this name exists in the scratch directory.
        readheader("no_such.w");
        return 0;
    });
    EXPECT_EQ(status, kExitInput);
    EXPECT_NE(cap.err.str().find("no_such.w"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::analysis_files
