#include "foundation/byte_io.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace eyewall {

void ByteReader::fail(const std::string& what) const {
    throw FormatError(source_, file_offset(), what);
}

void ByteReader::out_of_data(std::size_t n) const {
    fail("unexpected end of data: " + std::to_string(n) + " bytes wanted, " +
         std::to_string(remaining()) + " left");
}

void ByteReader::seek(std::size_t pos) {
    if (pos > data_.size()) {
        throw FormatError(source_, base_ + static_cast<std::int64_t>(pos),
                          "seek past the end of data (" + std::to_string(data_.size()) + " bytes)");
    }
    pos_ = pos;
}

void ByteReader::skip(std::size_t n) {
    need(n);
    pos_ += n;
}

std::span<const std::uint8_t> ByteReader::bytes(std::size_t n) {
    need(n);
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
}

std::string ByteReader::text(std::size_t n) {
    auto b = bytes(n);
    return std::string(b.begin(), b.end());
}

void ByteWriter::text(std::string_view s, std::size_t width, char pad) {
    for (std::size_t i = 0; i < width; ++i) {
        buf_.push_back(static_cast<std::uint8_t>(i < s.size() ? s[i] : pad));
    }
}

void ByteWriter::put_i32le_at(std::size_t pos, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i) buf_.at(pos + i) = static_cast<std::uint8_t>(u >> (8 * i));
}

void ByteWriter::put_i16le_at(std::size_t pos, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    for (std::size_t i = 0; i < 2; ++i) buf_.at(pos + i) = static_cast<std::uint8_t>(u >> (8 * i));
}

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) throw IoError(path, errno, "cannot open");
    std::vector<std::uint8_t> out;
    std::uint8_t buf[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
        out.insert(out.end(), buf, buf + n);
        if (n < sizeof buf) {
            if (std::ferror(f.get())) throw IoError(path, errno, "read failed");
            break;
        }
    }
    return out;
}

}  // namespace eyewall
