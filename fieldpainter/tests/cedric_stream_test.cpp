// The CEDRIC stream layer on hand-built bytes: item unpacking in both byte orders, the
// header's conversion, the chain of open files, the unused volume skip and the writer,
// whose bytes are checked against the tests' own writer.
#include "fieldpainter/cedric_stream.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fieldpainter/cedric_header.hpp"
#include "fieldpainter/cedric_output.hpp"
#include "fieldpainter/cedric_reader.hpp"
#include "fieldpainter/tests/cedric_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using test_support::ScratchDir;

using Bytes = std::vector<std::uint8_t>;

// "CED1", the byte-order word, zeros to byte 1540, a volume header of 1020 bytes that
// begins with `header`, then `data`.
Bytes hand_built(bool swapped, const Bytes& header, const Bytes& data = {}) {
    // Byte 7 is the byte-order flag: nonzero means swapped.
    Bytes b(1540, 0);
    b[0] = 'C', b[1] = 'E', b[2] = 'D', b[3] = '1';
    b[7] = swapped ? 1 : 0;
    Bytes h = header;
    // The header is padded to 1020 bytes, so data starts at 1540 + 1020 = 2560.
    h.resize(1020, 0);
    b.insert(b.end(), h.begin(), h.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Reads n items of the data after the header of fort.10.
std::vector<std::int32_t> items_of(const Bytes& file, std::int32_t n) {
    test_support::write_bytes("fort.10", file);
    CedricFiles files;
    std::array<std::uint32_t, 255> header{};
    std::int32_t reposition = 0, status = -1, swap = -1;
    files.cinhead(10, "fort.10", header, reposition, status, swap);
    EXPECT_EQ(status, 0);
    // cinhead reports the swap as 1 whenever byte 7 is nonzero.
    EXPECT_EQ(swap, file[7] != 0 ? 1 : 0);
    // n / 2 + 1 groups is enough for an odd n: 3 items need 2 groups.
    std::vector<std::uint32_t> groups(static_cast<std::size_t>(n / 2 + 1));
    files.cfetchz(10, groups, n);
    std::vector<std::int32_t> items(static_cast<std::size_t>(n));
    gbytes(groups, items, n);
    return items;
}

TEST(CedricStream, ItemsOfAGroupInBothByteOrders) {
    ScratchDir dir;
    const Bytes group{0x44, 0x43, 0x42, 0x41};
    // Plain groups are little-endian words, here 0x41424344. The upper half is the first item.
    EXPECT_EQ(items_of(hand_built(false, {}, group), 2),
              (std::vector<std::int32_t>{0x4142, 0x4344}));
    // Swapped groups are big-endian words, here 0x44434241.
    EXPECT_EQ(items_of(hand_built(true, {}, group), 2),
              (std::vector<std::int32_t>{0x4443, 0x4241}));
}

TEST(CedricStream, AnOddPlaneEndsInItsLastTwoBytes) {
    ScratchDir dir;
    // Items 1, 2, 0xfffe as each byte order lays them out.
    EXPECT_EQ(items_of(hand_built(false, {}, {2, 0, 1, 0, 0xfe, 0xff}), 3),
              (std::vector<std::int32_t>{1, 2, 0xfffe}));
    EXPECT_EQ(items_of(hand_built(true, {}, {0, 1, 0, 2, 0xff, 0xfe}), 3),
              (std::vector<std::int32_t>{1, 2, 0xfffe}));
}

// The first 302 items of a header as groups of the byte order: item 1 the text 4149,
// item 21 the number 65535, item 22 32767, item 301 0 and item 175 (fields) 2.
Bytes header_bytes(bool swapped) {
    std::vector<std::uint16_t> items(302, 0);
    items[0] = 0x4149;
    items[20] = 65535;
    items[21] = 32767;
    items[174] = 2;
    Bytes b;
    for (std::size_t g = 0; g < items.size(); g += 2) {
        const std::uint8_t a1 = static_cast<std::uint8_t>(items[g] >> 8),
                           a0 = static_cast<std::uint8_t>(items[g]);
        const std::uint8_t b1 = static_cast<std::uint8_t>(items[g + 1] >> 8),
                           b0 = static_cast<std::uint8_t>(items[g + 1]);
        // Swapped bytes run a1 a0 b1 b0. Plain bytes are the little-endian word (a << 16) | b, so
        // b's bytes come first.
        const Bytes group = swapped ? Bytes{a1, a0, b1, b0} : Bytes{b0, b1, a0, a1};
        b.insert(b.end(), group.begin(), group.end());
    }
    return b;
}

TEST(CedricStream, HeaderWordsOfTextNumbersAndPointCount) {
    ScratchDir dir;
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "plain");
        test_support::write_bytes("fort.10", hand_built(swapped, header_bytes(swapped)));
        CedricFiles files;
        VolumeId id;
        // This word lies past the header and must be cleared by crthin.
        id(459) = 77;  // an item the header does not define
        std::vector<std::int32_t> work(510);
        std::int32_t status = -1, reposition = 0;
        crthin(files, 10, id, status, work, reposition);
        EXPECT_EQ(status, 0);
        // The raw item is 0x4149 in both orders (see work[0]), but a swapped file turns its text
        // characters around: "IA".
        EXPECT_EQ(static_cast<std::uint32_t>(id(1)), swapped ? 0x49410000u : 0x41490000u);
        EXPECT_EQ(word_text(id(1)), swapped ? "IA" : "AI");
        EXPECT_EQ(id(21), -1);
        EXPECT_EQ(id(22), 32767);
        EXPECT_EQ(id(175), 2);
        // An item 301 of 0 comes back as 65536.
        EXPECT_EQ(id(301), 65536);
        EXPECT_EQ(id(451), 0);
        EXPECT_EQ(id(459), 0);
        // work keeps the raw unsigned items, so 65535 stays 65535.
        EXPECT_EQ(work[0], 0x4149);
        EXPECT_EQ(work[20], 65535);
    }
}

TEST(CedricStream, UnitFileNames) {
    // Units are padded to two digits. Unit 100 keeps its three.
    EXPECT_EQ(unit_file_name(5), "fort.05");
    EXPECT_EQ(unit_file_name(10), "fort.10");
    EXPECT_EQ(unit_file_name(90), "fort.90");
    EXPECT_EQ(unit_file_name(100), "fort.100");
}

TEST(CedricStream, ASecondHeaderReadContinuesUnlessRepositioned) {
    ScratchDir dir;
    test_support::write_bytes("fort.05", hand_built(false, {}, Bytes(1020, 0)));
    CedricFiles files;
    std::array<std::uint32_t, 255> header{};
    std::int32_t reposition = 1, status = 0, swap = 0;
    files.cinhead(5, "fort.05", header, reposition, status, swap);
    EXPECT_EQ(reposition, 0) << "cleared on the first open";
    // The header read leaves the file at byte 2560.
    EXPECT_EQ(files.position(5), 2560);
    files.cinhead(5, "fort.05", header, reposition, status, swap);
    // Without repositioning, the next 1020 bytes are read as a header.
    EXPECT_EQ(files.position(5), 3580);
    reposition = 1;
    // A set flag rewinds to the first header and is then cleared again.
    files.cinhead(5, "fort.05", header, reposition, status, swap);
    EXPECT_EQ(files.position(5), 2560);
    EXPECT_EQ(reposition, 0);
}

TEST(CedricStream, AReadOnlyVolumeOpens) {
    ScratchDir dir;
    test_support::write_bytes("fort.10", test_support::cedric_file(small_volume(false)));
    // The file is left readable only, so opening for reading must be enough.
    std::filesystem::permissions("fort.10", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    CedricFiles files;
    VolumeId id;
    std::vector<std::int32_t> work(510);
    std::int32_t status = -1, reposition = 0;
    EXPECT_NO_THROW(crthin(files, 10, id, status, work, reposition));
    EXPECT_EQ(id(162), 5);
}

// The stop of an operation: its message and its detail.
template <class F>
std::pair<std::string, std::string> stop_of(F f) {
    try {
        f();
    } catch (const CedricStop& s) {
        // Returns the short message and the detail.
        return {s.message(), s.what()};
    }
    // Reached only when f did not stop.
    ADD_FAILURE() << "no stop";
    return {};
}

TEST(CedricStream, Failures) {
    ScratchDir dir;
    CedricFiles files;
    std::array<std::uint32_t, 255> header{};
    std::int32_t reposition = 0, status = 0, swap = 0;
    const auto open = [&](const std::string& name) {
        return stop_of([&] { files.cinhead(10, name, header, reposition, status, swap); });
    };
    auto s = open("fort.10");
    EXPECT_EQ(s.first, "+++ERROR OPENING fort.10 FOR READING ");
    EXPECT_EQ(s.second, "fort.10: the CEDRIC volume does not open: No such file or directory");

    test_support::write_text("bad", "CED2 and more");
    s = open("bad");
    EXPECT_EQ(s.first, "+++INPUT FILE FORMAT NOT RECOGNIZED+++");
    EXPECT_EQ(s.second, "bad: byte 0: the file does not begin with \"CED1\"");

    // Five bytes: the byte-order word that starts at byte 4 is cut short.
    test_support::write_text("short", "CED1\1");
    s = open("short");
    EXPECT_EQ(s.first, "+++ERROR READING FROM short");
    EXPECT_EQ(s.second, "short: byte 4: the file is too short for its byte-order word");

    Bytes cut = hand_built(false, {});
    // The header needs bytes 1540 to 2560, but the file ends at 2000.
    cut.resize(2000);
    test_support::write_bytes("cut", cut);
    s = open("cut");
    EXPECT_EQ(s.first, "+++ERROR READING FROM cut");
    EXPECT_EQ(s.second,
              "cut: byte 1540: the volume header needs 1020 bytes, the file holds 460 from there");

    std::vector<std::uint32_t> buf(8);
    // Unit 20 was never opened.
    s = stop_of([&] { files.cfetchz(20, buf, 4); });
    EXPECT_EQ(s.first, "+++ERROR READING ON UNIT 20; NOT OPENED FOR READING");

    test_support::write_bytes("fort.30", hand_built(false, {}, {1, 2, 3}));
    files.cinhead(30, "fort.30", header, reposition, status, swap);
    // Two items fill one 4-byte group, but only 3 data bytes follow.
    s = stop_of([&] { files.cfetchz(30, buf, 2); });
    EXPECT_EQ(s.first, "+++ERROR READING ON 30+++");
    EXPECT_EQ(s.second, "fort.30: byte 2560: a plane needs 4 bytes, the file holds 3 from there");
    s = stop_of([&] { files.cread(30, buf, 10); });
    EXPECT_EQ(s.first, "+++ERROR READING FROM CEDRIC FILE+++");
    // From byte 2560, a skip of -3000 would land before the file's start.
    s = stop_of([&] { files.cskprec(30, -3000); });
    EXPECT_EQ(s.first, "+++ERROR SEEKING ON 30 IN CFETCHZ+++");
    files.cskprec(30, 100000);  // beyond the end: the next read fails
    s = stop_of([&] { files.cfetchz(30, buf, 2); });
    // The failed skip left the position at 2560, so the skip of 100000 lands at 102560.
    EXPECT_EQ(s.second, "fort.30: byte 102560: a plane needs 4 bytes, the file holds 0 from there");
}

TEST(CedricStream, SwapAndShiftHelpers) {
    std::vector<std::uint32_t> g{0x11223344u};
    swapem(g, 1);
    EXPECT_EQ(g[0], 0x44332211u);
    std::vector<std::uint64_t> g64{0x1122334455667788ull};
    swapem64(g64, 1);
    EXPECT_EQ(g64[0], 0x8877665544332211ull);
    const std::vector<std::int32_t> in{0x12344142, 65535, 32768, 32767};
    std::vector<std::int32_t> out(4);
    // Swaps the two low bytes, 0x4142 to 0x4241, and drops the upper half.
    swapchar(in, out, 1);
    EXPECT_EQ(out[0], 0x4241);
    // Subtracts 65536 from every value of 32768 and above, the upper half included.
    alter(in, out, 4);
    EXPECT_EQ(out, (std::vector<std::int32_t>{0x12344142 - 65536, -1, -32768, 32767}));
    asdpmd(std::vector<std::int32_t>{0x4149}, out, 1);
    EXPECT_EQ(out[0], 0x41490000);
    // A positive count shifts left, a negative one right without sign. A count of 32 either way
    // gives 0.
    EXPECT_EQ(lshift(1, 31), static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(lshift(static_cast<std::int32_t>(0x80000000u), -31), 1);
    EXPECT_EQ(lshift(5, 32), 0);
    EXPECT_EQ(lshift(5, -32), 0);
    EXPECT_EQ(rshift(3, 1), 6.0f);
    std::vector<std::int32_t> words{0x4149};
    shirbl(words, 1);
    EXPECT_EQ(words[0], 0x41490000);
    // cvmgp picks the first value when the third is zero or more, cvmgz when it is zero, cvmgn
    // when it is nonzero.
    EXPECT_EQ(cvmgp(1, 2, 0), 1);
    EXPECT_EQ(cvmgp(1, 2, -1), 2);
    EXPECT_EQ(cvmgz(1, 2, 0), 1);
    EXPECT_EQ(cvmgn(1, 2, 0), 2);
    EXPECT_EQ(cvmgt(1.5f, 2.5f, true), 1.5f);
    EXPECT_EQ(date(), "00/00/00");
    EXPECT_EQ(clock(), " 0/ 0/ 0");
}

// The writer's volume against the tests' writer: the same bytes.
void write_volume(CedricOutput& out, const CedricVolume& v) {
    const auto header = test_support::cedric_header(v);
    const auto put = [&](const std::vector<std::uint16_t>& items) {
        // One word per two items, plus one, so an odd count leaves the last word's low half zero.
        std::vector<std::uint32_t> words(items.size() / 2 + 1);
        for (std::size_t k = 0; k < items.size(); ++k)
            words[k / 2] |= k % 2 == 0 ? std::uint32_t{items[k]} << 16 : items[k];
        out.cwrite(words, static_cast<std::int32_t>(items.size()));
    };
    std::vector<std::uint16_t> items;
    // The header is written as 510 items, then each level's header and planes follow in order.
    for (int n = 1; n <= 510; ++n) items.push_back(header.item(n));
    put(items);
    for (std::int32_t k = 1; k <= v.nz; ++k) {
        put(test_support::cedric_level_header(v, k));
        for (const auto& plane : v.planes[static_cast<std::size_t>(k - 1)]) put(plane);
    }
}

TEST(CedricStream, TheWriterWritesWhatTheTestsBuild) {
    ScratchDir dir;
    // 5 x 4 = 20 items per plane is even. 3 x 3 = 9 is odd.
    for (const int nx : {5, 3}) {  // an even and an odd plane
        CedricVolume v = small_volume(false);
        if (nx == 3) v = test_support::cedric_volume(3, 3, 2, {{"DZ", 10}}, fixture_value);
        CedricOutput out;
        out.cout("fort.40", 1, v.volume_name);
        write_volume(out, v);
        out.clen();
        out.cclose();
        EXPECT_EQ(test_support::read_bytes("fort.40"), test_support::cedric_file(v)) << nx;
        // After close, the writer's byte count reads 0.
        EXPECT_EQ(out.cbyte(), 0);
    }
}

TEST(CedricStream, ASecondVolumeAppendedAndSkippedTo) {
    ScratchDir dir;
    const CedricVolume first = small_volume(false);
    CedricVolume second = test_support::cedric_volume(2, 2, 1, {{"VT", 1}}, fixture_value);
    CedricOutput out;
    out.cout("fort.10", 1, "FIRST");
    write_volume(out, first);
    const std::int64_t end = out.position();
    out.clen();
    out.cout("fort.10", 2, "SECOND");
    // The second volume starts where the first one ended.
    EXPECT_EQ(out.position(), end);
    write_volume(out, second);
    out.cclose();

    const Bytes b = test_support::read_bytes("fort.10");
    // The table's second entry keeps the start of volume 2 as little-endian bytes.
    EXPECT_EQ(b[20] | b[21] << 8 | b[22] << 16, end) << "the second entry of the table";
    // The second volume's name is at byte 172.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[172]), 6), "SECOND");

    CedricFiles files;
    VolumeId id;
    std::vector<std::int32_t> work(510);
    std::int32_t status = 0, reposition = 0;
    crthin(files, 10, id, status, work, reposition);
    EXPECT_EQ(id(162), 5);
    // Skipping one volume moves unit 10 to the start of volume 2.
    files.cskpvol(10, 1);
    EXPECT_EQ(files.current_volume(10), 2);
    EXPECT_EQ(files.position(10), end);
    crthin(files, 10, id, status, work, reposition);
    EXPECT_EQ(field_name_of(id, 1), "VT      ");
    // There is no third volume to skip to.
    const auto s = stop_of([&] { files.cskpvol(10, 2); });
    EXPECT_EQ(s.first, "+++ERROR SEEKING PAST END OF FILE ON 10+++");
}

}  // namespace
}  // namespace eyewall::fieldpainter
