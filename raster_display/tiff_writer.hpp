// A small writer of single-image palette-colour TIFF files (TIFF 6.0, big-endian "MM",
// PackBits compression, 10 rows per strip), and the export of a raster window through it.
//
// File layout for an image of W x L pixels, b bits per pixel (8 or 4), C = 2^b colours and
// S = ceil(L / 10) strips (offsets in bytes from the start of the file):
//   0     2      "MM"
//   2     2      42
//   4     4      offset of the image directory: 8
//   8     2      number of directory entries: 14
//   10    168    14 entries of 12 bytes: tag, type, count, value or offset (a 16-bit value
//                in the field's first two bytes)
//   178   4      offset of the next directory: 0
//   182   8      zero
//   190   8      XResolution 72/1
//   198   8      YResolution 72/1
//   206   20     DateTime "1999:12:12  0:00:00" and a NUL
//   226   10     ImageDescription "ZAV Image" and a NUL
//   236   6C     ColorMap: C red, C green, C blue intensities (0-65535)
//   236+6C   4S  StripOffsets
//   236+6C+4S 4S StripByteCounts
//   236+6C+8S    the strips
// The file's first row is the image's top row (the array holds rows bottom-up).  Each row
// is compressed by itself; a strip is its rows' codes one after another.  The file is
// filled up with blanks to a multiple of 256 bytes (it was written as 256-byte records).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "raster_display/raster_window.hpp"

namespace eyewall::raster_display {

inline constexpr std::int32_t kTiffRowsPerStrip = 10;
inline constexpr std::size_t kTiffRecordBytes = 256;

// make_tiff statuses.
inline constexpr std::int32_t kTiffOk = 0;
inline constexpr std::int32_t kTiffUnsupportedKind = -1;  // " Data format #", kind, " unsupported."
inline constexpr std::int32_t kTiffCannotOpen = -2;   // " Error ", status, " opening output file. "
inline constexpr std::int32_t kTiffCannotWrite = -3;  // " Error ", status, " writing output file. "
inline constexpr std::int32_t kTiffOneBit = -10;      // " sorry, 1 bit plane not working yet."
inline constexpr std::int32_t kTiffUnsupportedBits = -11;  // " bits per pixel", b, " unsupported."
inline constexpr std::int32_t kTiffNoReadback = -20;       // x_to_tiff: the window cannot be read

// One directory entry as written.
struct IfdEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;  // value, or offset of the values
};

// The 14 entries of the directory and a fifteenth all-zero one, for an image of width x
// length pixels, rows_per_strip rows per strip, colours palette entries and a description
// of description_length bytes.  strips receives ceil(length / rows_per_strip).
std::array<IfdEntry, 15> init_ifd(std::int32_t width, std::int32_t length,
                                  std::int32_t rows_per_strip, std::int32_t colours,
                                  std::int32_t description_length, std::int32_t& strips,
                                  std::int32_t bits);

// PackBits: appends the literal code n - 1 and the n bytes, or the run code 1 - n and the
// byte (two's-complement code bytes).
void putdump(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& codes);
void putrun(int n, std::uint8_t byte, std::vector<std::uint8_t>& codes);
// Compresses one row.
std::vector<std::uint8_t> pack_row(std::span<const std::uint8_t> row);

// Stores a 32-bit value as two 16-bit words, high word first, at words[position].
void long_to_outarr(std::span<std::uint16_t> words, std::size_t position, std::uint32_t value);

// 15-bit colour words to TIFF intensities: 32767 gives 65535 in all three outputs; other
// words give 2 trunc(f / 31 32767) for the 5-bit fields of bits 0-4, 5-9 and 10-14.
struct TiffColours {
    std::vector<std::uint16_t> first, second, third;
};
TiffColours sigcols2tiffcols(std::span<const std::int32_t> words);

// The image handed to make_tiff: 16-bit values, row_length per row, rows bottom-up; the
// part written is columns first_column..last_column and rows first_row..last_row
// (0-based, inclusive).
struct TiffImage {
    std::span<const std::int16_t> values;
    std::int32_t row_length = 0;
    std::int32_t first_column = 0;
    std::int32_t first_row = 0;
    std::int32_t last_column = 0;
    std::int32_t last_row = 0;
};

// The palette, C entries per channel.
struct TiffPalette {
    std::span<const std::uint16_t> red;
    std::span<const std::uint16_t> green;
    std::span<const std::uint16_t> blue;
};

// The bytes of the file (kinds 2 and 4 supply pixel data; b = 8 or 4).  Throws InputError
// when the part lies outside the values or the palette is short.
std::vector<std::uint8_t> tiff_file_bytes(const TiffImage& image, std::int32_t bits,
                                          const TiffPalette& palette);

// Writes the image as a new TIFF file (an existing file of that name is not replaced) and
// returns the status; messages go to out.  A file written is complete or not there at all.
std::int32_t make_tiff(std::int32_t kind, const TiffImage& image, std::int32_t bits,
                       const TiffPalette& palette, const std::string& path, std::ostream& out);

// Saves the window as a 640 x 480 palette TIFF: colour-map entries 0-31 are the window's
// colours, 32-255 the value entry + 1 in all three channels.  The window's 350 rows fill the
// image's top 350 rows and its left 640 columns the image's columns; the 130 rows below are
// colour 0.  Returns make_tiff's status, or kTiffNoReadback when the window cannot be read
// back (not open, or its pixels are not one byte each); nothing is written then.
std::int32_t x_to_tiff(RasterWindow& w, const std::string& path, std::ostream& out);

inline constexpr std::int32_t kTiffExportWidth = 640;
inline constexpr std::int32_t kTiffExportHeight = 480;

}  // namespace eyewall::raster_display
