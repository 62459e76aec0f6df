/*
 * Encodes an RGB image as PNG bytes. encode_png puts filter byte 0 before each row and wraps the
 * rows in a zlib stream of uncompressed deflate blocks with an Adler-32 trailer. It then emits the
 * IHDR, IDAT and IEND chunks through chunk, which frames each one with its length and a CRC-32.
 * write_png only saves that result to a file.
 */
#include "test_support/png.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "test_support/test_support.hpp"

namespace eyewall::test_support {

namespace {

// Table-driven CRC-32 with the reflected polynomial 0xedb88320 and an all-ones start value and
// final XOR, as PNG chunks use; the table is built once, on the first call.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Most significant byte first, the order PNG uses for chunk lengths, CRCs and the IHDR sizes.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The CRC covers the four type bytes and the data but not the length word, so type and data are
// gathered into body before the CRC is taken.
void chunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body));
}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, std::span<const std::uint8_t> rgb) {
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // A zero or negative size is rejected, and the data must match exactly; e.g. width 2 and
    // height 3 need 18 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != row * static_cast<std::size_t>(height))
        throw std::invalid_argument("encode_png: pixel data does not match the size");
    // Scanlines, each with filter type 0.
    std::vector<std::uint8_t> raw;
    // Each row gets one extra filter byte, so 2 x 3 pixels give 21 raw bytes.
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto* start = rgb.data() + row * static_cast<std::size_t>(y);
        raw.insert(raw.end(), start, start + row);
    }
    // zlib stream of stored blocks of at most 65535 bytes, then the Adler-32 of raw.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    for (std::size_t pos = 0; pos < raw.size() || pos == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        // A stored block starts with a byte whose low bit marks the last block, then LEN
        // little-endian and its one's complement NLEN; e.g. 70000 raw bytes give a block of 65535
        // and a last block of 4465.
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xff));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xff));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xff));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        if (last) break;
    }
    // Adler-32 of the uncompressed data, both sums modulo 65521, with b in the high half; put32
    // stores it big-endian, as the zlib trailer requires.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    // The eight-byte PNG signature.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

void write_png(const std::filesystem::path& path, int width, int height,
               std::span<const std::uint8_t> rgb) {
    const auto bytes = encode_png(width, height, rgb);
    write_bytes(path, bytes);
}

}  // namespace eyewall::test_support
