// The Fourier solver's index file "indexnorm": bytes by hand, a round trip and the records
// that do not hold what they announce.
#include "analysis_files/storm/fourier_index.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::storm_files {
namespace {

using test_support::read_bytes;
using test_support::ScratchDir;
using test_support::write_bytes;

// One record of the given payload, framed.
void write_record(const std::string& path, const ByteWriter& payload) {
    std::vector<std::uint8_t> file;
    // append_record wraps the payload in its record framing, so the file holds exactly one record.
    append_record(file, payload.data());
    write_bytes(path, file);
}

TEST(FourierIndex, BytesByHandAndRoundTrip) {
    ScratchDir dir;
    FourierIndex x;
    x.index2 = {1, 0, 2};
    x.norm = {0.5, 2.0, -3.25};
    x.mask = {1, 0};
    // nn is not set on x, so the 64000 in the expected bytes is what the writer puts there for it.
    write_fourier_index("indexnorm", x);

    ByteWriter p;
    // The header holds the slot count, nn and the norm count. The mask's length is not stored and
    // follows from the bytes left after the norms.
    for (std::int32_t v : {3, 64000, 3, 1, 0, 2}) p.i32le(v);
    for (double v : {0.5, 2.0, -3.25}) p.f64le(v);
    for (std::int32_t v : {1, 0}) p.i32le(v);
    std::vector<std::uint8_t> expected;
    append_record(expected, p.data());
    EXPECT_EQ(read_bytes("indexnorm"), expected);
    // 8 bytes of framing, 12 of header, 4 + 8 for each of three slot-norm pairs, and two 4-byte
    // mask words.
    EXPECT_EQ(expected.size(), 8u + 12 + 12 * 3 + 4 * 2);

    const FourierIndex back = read_fourier_index("indexnorm");
    EXPECT_EQ(back.nn, 64000);
    EXPECT_EQ(back.index2, x.index2);
    EXPECT_EQ(back.norm, x.norm);
    EXPECT_EQ(back.mask, x.mask);
}

TEST(FourierIndex, SizesThatDisagreeWithTheRecord) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::vector<std::int32_t> head;  // the three sizes
        std::size_t payload_words;       // 4-byte words after them
        const char* message;
    };
    // The first case announces 5 slots and 5 norms, 60 bytes, in 40. The fourth asks for sizes
    // whose byte counts do not fit the record either.
    const Case cases[] = {
        {"slots beyond the record", {5, 64000, 5}, 10, "does not hold the 5 slots"},
        {"mask of a partial word", {1, 64000, 1}, 0, "shorter than its three sizes"},
        {"negative size", {-1, 64000, 1}, 10, "negative index sizes -1, 1"},
        {"huge size", {0x7fffffff, 64000, 0x7fffffff}, 4, "does not hold"},
    };
    for (const Case& c : cases) {
        ByteWriter p;
        for (std::int32_t v : c.head) p.i32le(v);
        for (std::size_t i = 0; i < c.payload_words; ++i) p.i32le(1);
        // This case is recognised by name and its payload replaced by two words, 8 bytes, which
        // cannot hold the 12-byte header.
        if (std::string(c.name) == "mask of a partial word") {
            p.clear();
            p.i32le(1);
            p.i32le(2);
        }
        write_record("indexnorm", p);
        try {
            (void)read_fourier_index("indexnorm");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
    // A mask whose byte count is not a whole number of words.
    ByteWriter odd;
    // Zero slots and norms leave one byte for the mask.
    for (std::int32_t v : {0, 64000, 0}) odd.i32le(v);
    odd.u8(1);
    write_record("indexnorm", odd);
    EXPECT_THROW((void)read_fourier_index("indexnorm"), FormatError);

    // Two records, an empty file, no file.
    FourierIndex x;
    x.index2 = {1};
    x.norm = {1.0};
    write_fourier_index("indexnorm", x);
    std::vector<std::uint8_t> twice = read_bytes("indexnorm");
    const std::vector<std::uint8_t> once = twice;
    // The same record twice in one file is refused, not read from its first copy.
    twice.insert(twice.end(), once.begin(), once.end());
    write_bytes("indexnorm", twice);
    EXPECT_THROW((void)read_fourier_index("indexnorm"), FormatError);
    write_bytes("indexnorm", std::vector<std::uint8_t>{});
    EXPECT_THROW((void)read_fourier_index("indexnorm"), FormatError);
    // A missing file is an IoError, while a present but malformed one is a FormatError.
    EXPECT_THROW((void)read_fourier_index("no_such_indexnorm"), IoError);
}

}  // namespace
}  // namespace eyewall::storm_files
