#include "raster_display/tiff_writer.hpp"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::raster_display {

namespace {

// TIFF field types.
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;

constexpr std::uint32_t kDirectoryOffset = 8;
constexpr std::uint32_t kXResolutionOffset = 190;
constexpr std::uint32_t kYResolutionOffset = 198;
constexpr std::uint32_t kDateTimeOffset = 206;
constexpr std::uint32_t kDescriptionOffset = 226;
constexpr std::uint32_t kColourMapOffset = 236;
constexpr std::uint32_t kDateTimeLength = 20;
constexpr std::string_view kDescription{"ZAV Image\0", 10};

// The fixed date the writer has always stamped: 1999, 12, 12, 0, 0, 0 in the layout
// "(i4,':',i2,':',i2,1x,i2,':',i2.2,':',i2.2,a1)" with a NUL.
std::string date_time() {
    return fortran::format("(i4,':',i2,':',i2,1x,i2,':',i2.2,':',i2.2,a1)",
                           {1999, 12, 12, 0, 0, 0, std::string(1, '\0')});
}

void list_line(std::ostream& out, const fortran::ListWriter& w) {
    out << w.str() << '\n';
}

// One row's bytes: 8-bit values as they are, 4-bit values in pairs (left pixel in the high
// four bits; an odd last pixel with 0 beside it).
std::vector<std::uint8_t> row_bytes(const TiffImage& image, std::int32_t row, std::int32_t bits) {
    const std::size_t start =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(image.row_length) +
        static_cast<std::size_t>(image.first_column);
    const std::size_t width = static_cast<std::size_t>(image.last_column - image.first_column + 1);
    std::vector<std::uint8_t> out;
    if (bits == 8) {
        for (std::size_t k = 0; k < width; ++k)
            out.push_back(static_cast<std::uint8_t>(image.values[start + k] & 0xff));
    } else {
        for (std::size_t k = 0; k < width; k += 2) {
            const int left = image.values[start + k] & 0x0f;
            const int right = k + 1 < width ? image.values[start + k + 1] & 0x0f : 0;
            out.push_back(static_cast<std::uint8_t>((left << 4) | right));
        }
    }
    return out;
}

void check_image(const TiffImage& im, std::int32_t colours, const TiffPalette& p) {
    auto fail = [](const std::string& what) { throw InputError("make_tiff: " + what); };
    if (im.first_column < 0 || im.first_row < 0 || im.last_column < im.first_column ||
        im.last_row < im.first_row || im.last_column >= im.row_length)
        fail("image part out of range");
    const std::size_t need =
        (static_cast<std::size_t>(im.last_row) + 1) * static_cast<std::size_t>(im.row_length);
    if (im.values.size() < need) fail("image values too short");
    const auto c = static_cast<std::size_t>(colours);
    if (p.red.size() < c || p.green.size() < c || p.blue.size() < c) fail("palette too short");
}

}  // namespace

std::array<IfdEntry, 15> init_ifd(std::int32_t width, std::int32_t length,
                                  std::int32_t rows_per_strip, std::int32_t colours,
                                  std::int32_t description_length, std::int32_t& strips,
                                  std::int32_t bits) {
    strips = (length - 1 + rows_per_strip) / rows_per_strip;
    const auto s = static_cast<std::uint32_t>(strips);
    const auto c = static_cast<std::uint32_t>(colours);
    const std::uint32_t offsets = kColourMapOffset + 6 * c;
    const std::uint32_t counts = offsets + 4 * s;
    return {{
        {256, kLong, 1, static_cast<std::uint32_t>(width)},
        {257, kLong, 1, static_cast<std::uint32_t>(length)},
        {258, kShort, 1, static_cast<std::uint32_t>(bits)},
        {259, kShort, 1, 32773},  // PackBits
        {262, kShort, 1, 3},      // palette colour
        {270, kAscii, static_cast<std::uint32_t>(description_length), kDescriptionOffset},
        {273, kLong, s, offsets},
        {278, kLong, 1, static_cast<std::uint32_t>(rows_per_strip)},
        {279, kLong, s, counts},
        {282, kRational, 1, kXResolutionOffset},
        {283, kRational, 1, kYResolutionOffset},
        {296, kShort, 1, 2},  // inch
        {306, kAscii, kDateTimeLength, kDateTimeOffset},
        {320, kShort, 3 * c, kColourMapOffset},
        {0, 0, 0, 0},
    }};
}

void putdump(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& codes) {
    codes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(bytes.size() - 1)));
    codes.insert(codes.end(), bytes.begin(), bytes.end());
}

void putrun(int n, std::uint8_t byte, std::vector<std::uint8_t>& codes) {
    codes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(1 - n)));
    codes.push_back(byte);
}

// The encoder keeps a buffer that starts with the first byte, the previous byte, the buffer
// index where a possible run starts (0 when none) and its mode.  In literal mode a buffer
// that grows past 128 bytes is sent as a literal of 128 and restarted with the new byte; a
// byte equal to the previous one turns the buffer into a run at once when the run starts at
// index 0, or, once three equal bytes stand from the run start on, after the bytes before
// the run start have been sent as a literal.  In run mode a different byte, or a run that
// would pass 128 bytes, sends the run and restarts the buffer with the new byte.
std::vector<std::uint8_t> pack_row(std::span<const std::uint8_t> row) {
    std::vector<std::uint8_t> codes;
    if (row.empty()) return codes;
    std::vector<std::uint8_t> buf{row[0]};
    std::uint8_t prev = row[0];
    std::size_t run_start = 0;
    bool run = false;
    for (std::size_t i = 1; i < row.size(); ++i) {
        const std::uint8_t c = row[i];
        if (!run) {
            buf.push_back(c);
            if (buf.size() > 128) {
                putdump(std::span(buf).first(128), codes);
                buf.assign(1, c);
                run_start = 0;
            } else if (c == prev) {
                if (run_start == 0) {
                    run = true;
                } else if (buf.size() - run_start >= 3) {
                    putdump(std::span(buf).first(run_start), codes);
                    buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(run_start));
                    run_start = 0;
                    run = true;
                }
            } else {
                run_start = buf.size() - 1;
            }
        } else if (c != prev || buf.size() + 1 > 128) {
            putrun(static_cast<int>(buf.size()), prev, codes);
            buf.assign(1, c);
            run_start = 0;
            run = false;
        } else {
            buf.push_back(c);
        }
        prev = c;
    }
    if (run)
        putrun(static_cast<int>(buf.size()), prev, codes);
    else
        putdump(buf, codes);
    return codes;
}

void long_to_outarr(std::span<std::uint16_t> words, std::size_t position, std::uint32_t value) {
    words[position] = static_cast<std::uint16_t>(value >> 16);
    words[position + 1] = static_cast<std::uint16_t>(value & 0xffff);
}

TiffColours sigcols2tiffcols(std::span<const std::int32_t> words) {
    TiffColours out;
    for (std::int32_t w : words) {
        if (w == 32767) {
            out.first.push_back(65535);
            out.second.push_back(65535);
            out.third.push_back(65535);
            continue;
        }
        auto field = [w](int shift) {
            const float f = static_cast<float>((w >> shift) & 31);
            return static_cast<std::uint16_t>(2 * static_cast<std::int32_t>(f / 31.0f * 32767.0f));
        };
        out.first.push_back(field(0));
        out.second.push_back(field(5));
        out.third.push_back(field(10));
    }
    return out;
}

std::vector<std::uint8_t> tiff_file_bytes(const TiffImage& image, std::int32_t bits,
                                          const TiffPalette& palette) {
    const std::int32_t colours = bits == 4 ? 16 : 256;
    check_image(image, colours, palette);
    const std::int32_t width = image.last_column - image.first_column + 1;
    const std::int32_t length = image.last_row - image.first_row + 1;
    std::int32_t strips = 0;
    auto ifd = init_ifd(width, length, kTiffRowsPerStrip, colours,
                        static_cast<std::int32_t>(kDescription.size()), strips, bits);

    // The strips: from the top row of the image down, ten rows each.
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> strip_offsets;
    std::vector<std::uint32_t> strip_counts;
    const std::uint32_t data_start = kColourMapOffset + 6 * static_cast<std::uint32_t>(colours) +
                                     8 * static_cast<std::uint32_t>(strips);
    std::int32_t row = image.last_row;
    for (std::int32_t s = 0; s < strips; ++s) {
        strip_offsets.push_back(data_start + static_cast<std::uint32_t>(data.size()));
        std::uint32_t count = 0;
        for (std::int32_t k = 0; k < kTiffRowsPerStrip && row >= image.first_row; ++k, --row) {
            const auto codes = pack_row(row_bytes(image, row, bits));
            data.insert(data.end(), codes.begin(), codes.end());
            count += static_cast<std::uint32_t>(codes.size());
        }
        strip_counts.push_back(count);
    }
    // A single strip's offset and byte count fit in their entries and must stand there.
    if (strips == 1) {
        ifd[6].value = strip_offsets[0];
        ifd[8].value = strip_counts[0];
    }

    ByteWriter out(data_start + data.size() + kTiffRecordBytes);
    out.u8('M');  // big-endian byte order
    out.u8('M');
    out.u16be(42);
    out.u32be(kDirectoryOffset);
    out.u16be(14);
    for (std::size_t e = 0; e < 14; ++e) {
        const IfdEntry& entry = ifd[e];
        out.u16be(entry.tag);
        out.u16be(entry.type);
        out.u32be(entry.count);
        if (entry.type == kShort && entry.count == 1) {
            out.u16be(static_cast<std::uint16_t>(entry.value));
            out.u16be(0);
        } else {
            out.u32be(entry.value);
        }
    }
    out.u32be(0);  // no next directory
    out.zeros(8);
    for (int k = 0; k < 2; ++k) {  // 72 pixels per inch in x and y
        out.u32be(72);
        out.u32be(1);
    }
    const std::string stamp = date_time();
    out.text(stamp, kDateTimeLength);
    out.text(kDescription, kDescription.size());
    for (const auto& channel : {palette.red, palette.green, palette.blue})
        for (std::int32_t i = 0; i < colours; ++i) out.u16be(channel[static_cast<std::size_t>(i)]);
    for (std::uint32_t v : strip_offsets) out.u32be(v);
    for (std::uint32_t v : strip_counts) out.u32be(v);
    out.bytes(data);
    const std::size_t padded =
        (out.size() + kTiffRecordBytes - 1) / kTiffRecordBytes * kTiffRecordBytes;
    while (out.size() < padded) out.u8(' ');
    return out.take();
}

std::int32_t make_tiff(std::int32_t kind, const TiffImage& image, std::int32_t bits,
                       const TiffPalette& palette, const std::string& path, std::ostream& out) {
    // Kinds 2 and 4 carry pixel values; 1 and 3 never had data of their own.
    if (kind != 2 && kind != 4) {
        fortran::ListWriter line;
        line << " Data format #" << kind << " unsupported.";
        list_line(out, line);
        return kTiffUnsupportedKind;
    }
    if (bits == 1) {
        fortran::ListWriter line;
        line << " sorry, 1 bit plane not working yet.";
        list_line(out, line);
        return kTiffOneBit;
    }
    if (bits != 4 && bits != 8) {
        fortran::ListWriter line;
        line << " bits per pixel" << bits << " unsupported.";
        list_line(out, line);
        return kTiffUnsupportedBits;
    }
    const std::vector<std::uint8_t> bytes = tiff_file_bytes(image, bits, palette);

    // The file is opened as a new file: an existing one is not replaced.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) {
        fortran::ListWriter line;
        line << " Error " << std::int32_t{ec ? ec.value() : EEXIST} << " opening output file. ";
        list_line(out, line);
        return kTiffCannotOpen;
    }
    std::optional<OutputFile> file;
    try {
        file.emplace(path);
    } catch (const IoError& e) {
        fortran::ListWriter line;
        line << " Error " << std::int32_t{e.error_number()} << " opening output file. ";
        list_line(out, line);
        return kTiffCannotOpen;
    }
    {
        fortran::ListWriter line;
        line << " file opened. ";
        list_line(out, line);
    }
    try {
        file->write(bytes);
        file->commit();
    } catch (const IoError& e) {
        fortran::ListWriter line;
        line << " Error " << std::int32_t{e.error_number()} << " writing output file. ";
        list_line(out, line);
        return kTiffCannotWrite;
    }
    return kTiffOk;
}

std::int32_t x_to_tiff(RasterWindow& w, const std::string& path, std::ostream& out) {
    ColourTable colours;
    if (get_color_table(w, colours) != WindowStatus::ok) return kTiffNoReadback;
    std::array<std::uint16_t, 256> red{}, green{}, blue{};
    for (std::size_t i = 0; i < 256; ++i) {
        if (i < static_cast<std::size_t>(kColourCount)) {
            red[i] = static_cast<std::uint16_t>(colours.red[i]);
            green[i] = static_cast<std::uint16_t>(colours.green[i]);
            blue[i] = static_cast<std::uint16_t>(colours.blue[i]);
        } else {
            red[i] = green[i] = blue[i] = static_cast<std::uint16_t>(i + 1);
        }
    }
    std::vector<std::int32_t> raster(static_cast<std::size_t>(kRasterWidth) * kRasterHeight);
    if (rasx_get_image(kRasterWidth, raster, w) != WindowStatus::ok) return kTiffNoReadback;

    // Image rows bottom-up: the window's raster row r becomes image row r + 130, so its top
    // row is the image's top row; the rows below the window stay colour 0.
    constexpr std::int32_t kBelow = kTiffExportHeight - kRasterHeight;
    std::vector<std::int16_t> image(static_cast<std::size_t>(kTiffExportWidth) * kTiffExportHeight,
                                    0);
    for (std::int32_t r = 0; r < kRasterHeight; ++r)
        for (std::int32_t k = 0; k < kTiffExportWidth; ++k)
            image[static_cast<std::size_t>(r + kBelow) * kTiffExportWidth +
                  static_cast<std::size_t>(k)] =
                static_cast<std::int16_t>(raster[static_cast<std::size_t>(r) * kRasterWidth +
                                                 static_cast<std::size_t>(k)]);
    const TiffImage view{image, kTiffExportWidth,     0,
                         0,     kTiffExportWidth - 1, kTiffExportHeight - 1};
    return make_tiff(2, view, 8, TiffPalette{red, green, blue}, path, out);
}

}  // namespace eyewall::raster_display
