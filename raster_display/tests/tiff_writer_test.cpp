/*
 * Tests the TIFF writer from its pieces up to whole files. The PackBits encoder pack_row is
 * checked against the small decoder below, both on hand-picked rows and on random ones. The helper
 * functions for words, colours and the directory are checked next, then the exact byte layout of
 * files from tiff_file_bytes and the refusals of make_tiff. Files are also checked through
 * libtiff's tools, and x_to_tiff is run against an Xvfb window. decode_rows finds the strips
 * through the written directory, so the layout and the compression are checked together.
 */
#include "raster_display/tiff_writer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::raster_display {
namespace {

using test_support::ScratchDir;

// An independent PackBits decoder: n >= 0 copies n + 1 bytes, n in -127..-1 repeats the
// next byte 1 - n times (-128 is a no-op).
std::vector<std::uint8_t> unpack(std::span<const std::uint8_t> codes) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < codes.size();) {
        // The code byte is read as signed, so 0x81 becomes -127 and 0xff becomes -1.
        const int n = static_cast<std::int8_t>(codes[i++]);
        if (n >= 0) {
            // A literal code n is followed by n + 1 data bytes, which are copied and consumed one
            // by one.
            for (int k = 0; k <= n; ++k) out.push_back(codes[i++]);
        } else if (n != -128) {
            // A run repeats the single byte at i, which is consumed only once after the loop. A
            // -128 code consumes just its own byte.
            for (int k = 0; k < 1 - n; ++k) out.push_back(codes[i]);
            ++i;
        }
    }
    return out;
}

// Narrows each int to a byte, so expected codes such as 0xff can be written as plain literals.
std::vector<std::uint8_t> bytes(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

TEST(PackRow, CodesOfTheEdgeCases) {
    // 640 equal bytes: five runs of 128.
    const std::vector<std::uint8_t> equal(640, 9);
    // 0x81 is -127 as a signed byte, which repeats 1 - (-127) = 128 times. 640 / 128 gives five
    // pairs.
    EXPECT_EQ(pack_row(equal), bytes({0x81, 9, 0x81, 9, 0x81, 9, 0x81, 9, 0x81, 9}));
    // Two equal bytes at the start form a run of two.
    EXPECT_EQ(pack_row(bytes({4, 4, 7})), bytes({0xff, 4, 0, 7}));
    // A run of three in the middle ends the literal before it.
    EXPECT_EQ(pack_row(bytes({1, 2, 2, 2, 3})), bytes({0, 1, 0xfe, 2, 0, 3}));
    // A pair in the middle stays in the literal.
    EXPECT_EQ(pack_row(bytes({1, 2, 2, 3})), bytes({3, 1, 2, 2, 3}));
    // A single byte becomes a literal of one: code 0, then the byte.
    EXPECT_EQ(pack_row(bytes({5})), bytes({0, 5}));
    // Alternating bytes: literal codes of at most 128 bytes.
    std::vector<std::uint8_t> alternating(640);
    for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? 3 : 8;
    const auto codes = pack_row(alternating);
    // No pair of neighbours is equal, so the row splits into five literals of 128 bytes. Each
    // takes 1 code byte plus 128 data bytes, so 5 × 129 = 645.
    ASSERT_EQ(codes.size(), 645u);
    // Each literal header sits every 129 bytes and holds 128 - 1.
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(codes[k * 129], 127) << k;
    EXPECT_EQ(unpack(codes), alternating);
    // A run longer than 128 after a literal.
    std::vector<std::uint8_t> row{1, 2};
    row.insert(row.end(), 200, 6);
    // The first code is a literal of two (1, 2). Then 0x81 repeats 6 for 128 bytes, and 0xb9 (-71)
    // repeats it 1 - (-71) = 72 times, and 128 + 72 = 200.
    EXPECT_EQ(pack_row(row), bytes({1, 1, 2, 0x81, 6, 0xb9, 6}));
}

TEST(PackRow, RoundTripsRandomRows) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        // Lengths run from 1 to 700, so the rows include both short rows and rows longer than one
        // 128-byte code.
        std::vector<std::uint8_t> row(1 + rng() % 700);
        std::uint8_t v = 0;
        for (auto& b : row) {
            // A new value from 0 to 4 is picked for about one byte in four, so runs of one up to
            // long runs all occur. The fixed seed makes every trial repeatable.
            if (rng() % 4 == 0) v = static_cast<std::uint8_t>(rng() % 5);  // runs of all lengths
            b = v;
        }
        const auto codes = pack_row(row);
        ASSERT_EQ(unpack(codes), row) << "trial " << trial;
        // No code covers more than 128 bytes.
        for (std::size_t i = 0; i < codes.size();) {
            const int n = static_cast<std::int8_t>(codes[i]);
            ASSERT_NE(n, -128);
            // A literal n spans its header plus n + 1 bytes, and a run spans a header and one
            // byte. Any 8-bit code other than -128 covers at most 128 bytes, so the no-op code is
            // the only one to reject.
            i += n >= 0 ? static_cast<std::size_t>(n) + 2 : 2;
        }
    }
}

TEST(TiffHelpers, WordsColoursAndDirectory) {
    std::vector<std::uint16_t> words(4, 0);
    // The high 16 bits go to position and the low 16 bits to position + 1.
    long_to_outarr(words, 1, 0x12345678u);
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0, 0x1234, 0x5678, 0}));

    // The five-bit fields are bits 0–4, 5–9 and 10–14. 32767 is a case of its own that maps to
    // white.
    const std::vector<std::int32_t> colours{32767, 0, 31, 31 << 5, 31 << 10, 14 | (17 << 5)};
    const TiffColours t = sigcols2tiffcols(colours);
    // A field of 31 gives 31/31 × 32767, doubled to 65534, not 65535. A field of 14 gives 14798,
    // doubled to 29596.
    EXPECT_EQ(t.first, (std::vector<std::uint16_t>{65535, 0, 65534, 0, 0, 29596}));
    EXPECT_EQ(t.second, (std::vector<std::uint16_t>{65535, 0, 0, 65534, 0, 35938}));
    EXPECT_EQ(t.third, (std::vector<std::uint16_t>{65535, 0, 0, 0, 65534, 0}));

    std::int32_t strips = 0;
    // (475 - 1 + 10) / 10 = 48 strips. Strip offsets follow the colour map at 236 + 6 × 256 =
    // 1772, and the byte counts follow 48 four-byte offsets at 1772 + 192.
    const auto ifd = init_ifd(640, 475, 10, 256, 10, strips, 8);
    EXPECT_EQ(strips, 48);
    EXPECT_EQ(ifd[6].tag, 273);
    EXPECT_EQ(ifd[6].count, 48u);
    EXPECT_EQ(ifd[6].value, 236u + 1536u);
    EXPECT_EQ(ifd[8].value, 236u + 1536u + 192u);
    // The fifteenth entry is all zeros.
    EXPECT_EQ(ifd[14].tag, 0);
    // 480 rows also give 48 strips, since (479 + 10) / 10 = 48.
    init_ifd(640, 480, 10, 256, 10, strips, 8);
    EXPECT_EQ(strips, 48);
}

// A 640 x rows image of 8-bit indices with a known pattern, rows bottom-up.
std::vector<std::int16_t> pattern(int width, int rows) {
    // The first 100 columns change with every row, and the rest change in blocks. This mixes runs
    // and literals and lets a flipped row order show.
    std::vector<std::int16_t> v(static_cast<std::size_t>(width * rows));
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < width; ++k)
            v[static_cast<std::size_t>(r * width + k)] =
                static_cast<std::int16_t>(k < 100 ? r % 256 : (k / 50 + r / 40) % 32);
    return v;
}

struct Palette {
    std::vector<std::uint16_t> red, green, blue;
    // The three channels differ at every index, so a test can tell which channel stands at a given
    // offset.
    explicit Palette(int n) {
        for (int i = 0; i < n; ++i) {
            red.push_back(static_cast<std::uint16_t>(i * 257));
            green.push_back(static_cast<std::uint16_t>(65535 - i * 257));
            blue.push_back(static_cast<std::uint16_t>(i * 100));
        }
    }
    TiffPalette view() const { return {red, green, blue}; }
};

// Reads the file's strips back through the directory and undoes the compression; rows from
// the top.
std::vector<std::vector<std::uint8_t>> decode_rows(const std::vector<std::uint8_t>& file, int width,
                                                   int rows) {
    ByteReader in(file);
    // The directory offset written in the header is 8.
    in.seek(8);
    const int entries = in.u16be();
    std::uint32_t offsets_at = 0, counts_at = 0, strips = 0;
    for (int e = 0; e < entries; ++e) {
        const int tag = in.u16be();
        in.u16be();
        const std::uint32_t count = in.u32be();
        const std::uint32_t value = in.u32be();
        // Tag 273 holds the strip offsets and tag 279 the strip byte counts. Their value is either
        // the datum itself or a pointer to an array of four-byte values.
        if (tag == 273) offsets_at = value, strips = count;
        if (tag == 279) counts_at = value;
    }
    std::vector<std::uint8_t> all;
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t offset = offsets_at, count = counts_at;
        // With one strip the offset and the count stand in the entry itself. With more strips,
        // strip s has its offset and count at index s of the two arrays.
        if (strips > 1) {
            in.seek(offsets_at + 4 * s);
            offset = in.u32be();
            in.seek(counts_at + 4 * s);
            count = in.u32be();
        }
        const auto strip = unpack(std::span(file).subspan(offset, count));
        all.insert(all.end(), strip.begin(), strip.end());
    }
    std::vector<std::vector<std::uint8_t>> out;
    for (int r = 0; r < rows; ++r)
        out.emplace_back(all.begin() + r * width, all.begin() + (r + 1) * width);
    // The decompressed strips must add up to exactly width × rows bytes. Otherwise the rows cut
    // out above would be wrong or short.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(width * rows));
    return out;
}

TEST(MakeTiff, LayoutOfA640By480Image) {
    const auto image = pattern(640, 480);
    const Palette pal(256);
    const auto file = tiff_file_bytes(TiffImage{image, 640, 0, 0, 639, 479}, 8, pal.view());
    // The writer pads the file with blanks to a whole number of 256-byte records.
    ASSERT_EQ(file.size() % 256, 0u);
    ByteReader in(file);
    EXPECT_EQ(in.text(2), "MM");
    EXPECT_EQ(in.u16be(), 42);
    EXPECT_EQ(in.u32be(), 8u);
    EXPECT_EQ(in.u16be(), 14);
    struct Entry {
        int tag, type;
        std::uint32_t count, value;
    };
    // A SHORT with count 1 is written left-justified in its four-byte value field. Read as a
    // 32-bit value it therefore shows as value << 16, for example 8 << 16.
    const Entry expected[] = {{256, 4, 1, 640},          {257, 4, 1, 480},     {258, 3, 1, 8 << 16},
                              {259, 3, 1, 32773u << 16}, {262, 3, 1, 3 << 16}, {270, 2, 10, 226},
                              {273, 4, 48, 1772},        {278, 4, 1, 10},      {279, 4, 48, 1964},
                              {282, 5, 1, 190},          {283, 5, 1, 198},     {296, 3, 1, 2 << 16},
                              {306, 2, 20, 206},         {320, 3, 768, 236}};
    for (const Entry& e : expected) {
        EXPECT_EQ(in.u16be(), e.tag);
        EXPECT_EQ(in.u16be(), e.type) << e.tag;
        EXPECT_EQ(in.u32be(), e.count) << e.tag;
        EXPECT_EQ(in.u32be(), e.value) << e.tag;
    }
    // The directory ends at 8 + 2 + 14 × 12 + 4 = 182. Eight zero bytes then bring the resolutions
    // to 190.
    EXPECT_EQ(in.u32be(), 0u);
    in.seek(190);
    // 72/1 is the x resolution. The y resolution at 198 matches it.
    EXPECT_EQ(in.u32be(), 72u);
    EXPECT_EQ(in.u32be(), 1u);
    in.seek(206);
    EXPECT_EQ(in.text(20), std::string("1999:12:12  0:00:00\0", 20));
    // The description follows the 20-byte date stamp at 226, and the colour map follows it at 236.
    EXPECT_EQ(in.text(10), std::string("ZAV Image\0", 10));
    EXPECT_EQ(in.u16be(), 0);    // red 0
    EXPECT_EQ(in.u16be(), 257);  // red 1
    // The red table is 256 × 2 = 512 bytes long, so green starts at 748.
    in.seek(236 + 512);
    EXPECT_EQ(in.u16be(), 65535);  // green 0
    in.seek(1772);
    // The data starts after the 48 offsets and 48 counts: 1964 + 192 = 2156.
    EXPECT_EQ(in.u32be(), 2156u);  // the first strip
    // The strips hold the rows from the top of the image down.
    const auto rows = decode_rows(file, 640, 480);
    for (int r = 0; r < 480; ++r)
        for (int k = 0; k < 640; ++k)
            ASSERT_EQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)],
                      image[static_cast<std::size_t>((479 - r) * 640 + k)] & 0xff)
                << r << "," << k;
    // Blanks fill up the last record.
    EXPECT_EQ(file.back(), ' ');
}

TEST(MakeTiff, HeightsNotAMultipleOfTenAndAPartOfTheArray) {
    const auto image = pattern(700, 500);
    const Palette pal(256);
    // Columns 30..669, rows 20..494: 640 x 475.
    const auto file = tiff_file_bytes(TiffImage{image, 700, 30, 20, 669, 494}, 8, pal.view());
    ByteReader in(file);
    // This is the count field of the seventh entry, StripOffsets: 8 header bytes, 2 count bytes, 6
    // entries of 12, then 4 bytes of tag and type.
    in.seek(10 + 6 * 12 + 4);
    EXPECT_EQ(in.u32be(), 48u);  // strips, matching the strips written
    const auto rows = decode_rows(file, 640, 475);
    for (int r = 0; r < 475; ++r)
        for (int k = 0; k < 640; ++k)
            ASSERT_EQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)],
                      image[static_cast<std::size_t>((494 - r) * 700 + 30 + k)] & 0xff);
    // A single strip's offset and count stand in the directory itself.
    const auto small = tiff_file_bytes(TiffImage{image, 700, 0, 0, 9, 6}, 8, pal.view());
    const auto small_rows = decode_rows(small, 10, 7);
    // Seven rows fit in one strip, so decode_rows takes the single-strip branch. Its first row is
    // the top one, array row 6.
    EXPECT_EQ(small_rows[0][3], image[6 * 700 + 3]);
}

TEST(MakeTiff, FourBitPixelsShareABytes) {
    std::vector<std::int16_t> image{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // 5 x 3
    const Palette pal(16);
    const auto file = tiff_file_bytes(TiffImage{image, 5, 0, 0, 4, 2}, 4, pal.view());
    // Five 4-bit pixels need three bytes per row, and the last low nibble is padded with 0.
    const auto rows = decode_rows(file, 3, 3);      // three bytes per row
    // The top row is array row 2, holding 11 to 15 as nibbles b, c, d, e, f, with 0 after them.
    EXPECT_EQ(rows[0], bytes({0xbc, 0xde, 0xf0}));  // the top row: 11..15
    EXPECT_EQ(rows[2], bytes({0x12, 0x34, 0x50}));
    ByteReader in(file);
    // Offset 10 + 13 × 12 + 4 is the count field of the fourteenth entry, ColorMap.
    in.seek(10 + 13 * 12 + 4);
    EXPECT_EQ(in.u32be(), 48u);  // ColorMap count 3 x 16
}

// Runs a libtiff tool on a file: its whole output, and whether it exited 0.
std::pair<std::string, bool> run_tool(const std::string& command) {
    // The command runs through the shell with stderr merged, so warnings and errors show up in the
    // output checked below.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return {"", false};
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose returns the exit status, and 0 means the tool succeeded.
    return {out, pclose(p) == 0};
}

TEST(MakeTiff, LibtiffReadsTheFilesCleanly) {
    // std::system returns nonzero when either tool is missing from the path.
    if (std::system("command -v tiffinfo >/dev/null 2>&1 && command -v tiffdump >/dev/null 2>&1"))
        GTEST_SKIP() << "libtiff's tools are not installed (libtiff-tools)";
    ScratchDir dir;
    const Palette pal(256);
    // 480 rows fill whole strips, while 475 leaves a last strip of five rows.
    for (int rows : {480, 475}) {
        const auto image = pattern(640, rows);
        const std::string name = "image" + std::to_string(rows) + ".tif";
        std::ostringstream out;
        ASSERT_EQ(
            make_tiff(2, TiffImage{image, 640, 0, 0, 639, rows - 1}, 8, pal.view(), name, out),
            kTiffOk);
        EXPECT_EQ(out.str(), "  file opened. \n");
        const auto [info, info_ok] = run_tool("tiffinfo -D " + name);
        EXPECT_TRUE(info_ok) << info;
        // libtiff reports problems it tolerates as warnings, so an exit status of 0 alone is not
        // enough.
        EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
        EXPECT_EQ(info.find("Error"), std::string::npos) << info;
        EXPECT_NE(info.find("Image Width: 640 Image Length: " + std::to_string(rows)),
                  std::string::npos)
            << info;
        EXPECT_NE(info.find("Compression Scheme: PackBits"), std::string::npos) << info;
        EXPECT_NE(info.find("Photometric Interpretation: palette color"), std::string::npos)
            << info;
        const auto [dump, dump_ok] = run_tool("tiffdump " + name);
        EXPECT_TRUE(dump_ok) << dump;
        EXPECT_EQ(dump.find("Warning"), std::string::npos) << dump;
        EXPECT_NE(dump.find("Magic: 0x4d4d <big-endian>"), std::string::npos) << dump;
    }
}

TEST(MakeTiff, RefusesKindsDepthsAndAnExistingFile) {
    ScratchDir dir;
    const auto image = pattern(20, 20);
    const Palette pal(256);
    const TiffImage view{image, 20, 0, 0, 19, 19};
    struct Case {
        int kind, bits;
        std::int32_t status;
        const char* message;
    };
    // The list writer pads integers to a fixed width, which gives the runs of blanks in these
    // messages.
    const Case cases[] = {
        {5, 8, kTiffUnsupportedKind, "  Data format #           5  unsupported.\n"},
        {1, 8, kTiffUnsupportedKind, "  Data format #           1  unsupported.\n"},
        {2, 1, kTiffOneBit, "  sorry, 1 bit plane not working yet.\n"},
        {4, 2, kTiffUnsupportedBits, "  bits per pixel           2  unsupported.\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(make_tiff(c.kind, view, c.bits, pal.view(), "x.tif", out), c.status);
        EXPECT_EQ(out.str(), c.message);
        // Each refusal happens before any file is created.
        EXPECT_FALSE(std::filesystem::exists("x.tif"));
    }
    // An existing file is not replaced.
    test_support::write_text("old.tif", "keep me");
    std::ostringstream out;
    EXPECT_EQ(make_tiff(2, view, 8, pal.view(), "old.tif", out), kTiffCannotOpen);
    // 17 is the EEXIST value that make_tiff reports when the path already exists.
    EXPECT_EQ(out.str(), "  Error           17  opening output file. \n");
    EXPECT_EQ(test_support::read_text("old.tif"), "keep me");
    // A folder that does not exist.
    std::ostringstream out2;
    EXPECT_EQ(make_tiff(2, view, 8, pal.view(), "no/such/dir/x.tif", out2), kTiffCannotOpen);
    // Only the end of the message is checked, since the error number here comes from the failed
    // open.
    EXPECT_NE(out2.str().find("opening output file."), std::string::npos);
}

TEST(XToTiff, ExportsTheWindowIntoTheTopOfA640By480Image) {
    test_support::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    ScratchDir dir;
    RasterWindow w;
    std::ostringstream out;
    ASSERT_EQ(rasx_open_window(w, "export", out), WindowStatus::ok);
    std::vector<std::int32_t> raster(static_cast<std::size_t>(kRasterWidth) * kRasterHeight);
    for (int r = 0; r < kRasterHeight; ++r)
        for (int k = 0; k < kRasterWidth; ++k)
            raster[static_cast<std::size_t>(r * kRasterWidth + k)] = 1 + (k / 9 + r / 7) % 31;
    rasx_display_image(kRasterWidth, raster, w, "");
    std::vector<std::int32_t> back(raster.size());
    // The expected pixels come from the window's readback, not from the raster drawn, so any
    // mapping the display applies is covered.
    ASSERT_EQ(rasx_get_image(kRasterWidth, back, w), WindowStatus::ok);
    ColourTable colours;
    ASSERT_EQ(get_color_table(w, colours), WindowStatus::ok);

    std::ostringstream messages;
    ASSERT_EQ(x_to_tiff(w, "window.tif", messages), kTiffOk);
    const auto file = test_support::read_bytes("window.tif");
    const auto rows = decode_rows(file, 640, 480);
    for (int r = 0; r < 480; ++r)
        for (int k = 0; k < 640; ++k) {
            // The export is 480 rows tall. Its top kRasterHeight rows are the readback rows in
            // reverse order, and the rest stay 0.
            const std::int32_t want =
                r < kRasterHeight
                    ? back[static_cast<std::size_t>((kRasterHeight - 1 - r) * kRasterWidth + k)]
                    : 0;
            ASSERT_EQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], want)
                << r << "," << k;
        }
    // The colour map: the window's 32 colours, then entry + 1.
    ByteReader in(file);
    in.seek(236 + 2 * 13);
    EXPECT_EQ(in.u16be(), colours.red[13]);
    in.seek(236 + 2 * 200);
    // Entries past the window's colours hold their index plus one, so 200 gives 201.
    EXPECT_EQ(in.u16be(), 201);
    // Green starts 512 bytes after red, so this is green entry 16.
    in.seek(236 + 512 + 2 * 16);
    EXPECT_EQ(in.u16be(), colours.green[16]);

    // A window that is not open writes nothing.
    RasterWindow closed;
    // get_color_table fails on a window never opened, so x_to_tiff returns before make_tiff is
    // reached.
    EXPECT_EQ(x_to_tiff(closed, "closed.tif", messages), kTiffNoReadback);
    EXPECT_FALSE(std::filesystem::exists("closed.tif"));
}

}  // namespace
}  // namespace eyewall::raster_display
