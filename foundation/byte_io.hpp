// Bounds-checked decoding and encoding of binary data with explicit byte order.
// Every getter checks that its bytes remain; a read past the end throws FormatError
// naming the source (usually the file) and the absolute byte offset.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall {

class ByteReader {
  public:
    // source names the data in error messages; base is the offset of data[0] in the file.
    ByteReader(std::span<const std::uint8_t> data, std::string source = "<memory>",
               std::int64_t base = 0)
        : data_(data), source_(std::move(source)), base_(base) {}

    std::size_t size() const { return data_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    std::int64_t file_offset() const { return base_ + static_cast<std::int64_t>(pos_); }
    const std::string& source() const { return source_; }

    void seek(std::size_t pos);
    void skip(std::size_t n);
    std::span<const std::uint8_t> bytes(std::size_t n);
    std::string text(std::size_t n);  // n raw characters, no trimming

    std::uint8_t u8() {
        need(1);
        return data_[pos_++];
    }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16le() { return static_cast<std::uint16_t>(load_le(2)); }
    std::int16_t i16le() { return static_cast<std::int16_t>(u16le()); }
    std::uint32_t u32le() { return static_cast<std::uint32_t>(load_le(4)); }
    std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
    std::uint64_t u64le() { return load_le(8); }
    std::int64_t i64le() { return static_cast<std::int64_t>(u64le()); }
    float f32le() { return std::bit_cast<float>(u32le()); }
    double f64le() { return std::bit_cast<double>(u64le()); }

    std::uint16_t u16be() { return static_cast<std::uint16_t>(load_be(2)); }
    std::int16_t i16be() { return static_cast<std::int16_t>(u16be()); }
    std::uint32_t u32be() { return static_cast<std::uint32_t>(load_be(4)); }
    std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }
    float f32be() { return std::bit_cast<float>(u32be()); }
    double f64be() { return std::bit_cast<double>(load_be(8)); }

    // Throws FormatError at the current position with this message.
    [[noreturn]] void fail(const std::string& what) const;

  private:
    void need(std::size_t n) const {
        if (n > remaining()) out_of_data(n);
    }
    [[noreturn]] void out_of_data(std::size_t n) const;
    std::uint64_t load_le(std::size_t n) {
        need(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    std::uint64_t load_be(std::size_t n) {
        need(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::string source_;
    std::int64_t base_;
    std::size_t pos_ = 0;
};

// Appends encoded values to a byte vector.
class ByteWriter {
  public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { buf_.reserve(reserve); }

    const std::vector<std::uint8_t>& data() const { return buf_; }
    std::vector<std::uint8_t> take() { return std::move(buf_); }
    std::size_t size() const { return buf_.size(); }
    void clear() { buf_.clear(); }

    void u8(std::uint8_t v) { buf_.push_back(v); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void u16le(std::uint16_t v) { store_le(v, 2); }
    void i16le(std::int16_t v) { store_le(static_cast<std::uint16_t>(v), 2); }
    void u32le(std::uint32_t v) { store_le(v, 4); }
    void i32le(std::int32_t v) { store_le(static_cast<std::uint32_t>(v), 4); }
    void u64le(std::uint64_t v) { store_le(v, 8); }
    void i64le(std::int64_t v) { store_le(static_cast<std::uint64_t>(v), 8); }
    void f32le(float v) { store_le(std::bit_cast<std::uint32_t>(v), 4); }
    void f64le(double v) { store_le(std::bit_cast<std::uint64_t>(v), 8); }
    void u16be(std::uint16_t v) { store_be(v, 2); }
    void i16be(std::int16_t v) { store_be(static_cast<std::uint16_t>(v), 2); }
    void u32be(std::uint32_t v) { store_be(v, 4); }
    void i32be(std::int32_t v) { store_be(static_cast<std::uint32_t>(v), 4); }
    void f32be(float v) { store_be(std::bit_cast<std::uint32_t>(v), 4); }
    void f64be(double v) { store_be(std::bit_cast<std::uint64_t>(v), 8); }
    void bytes(std::span<const std::uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
    // Exactly width characters: s cut or padded with pad.
    void text(std::string_view s, std::size_t width, char pad = ' ');
    void zeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }

    // Overwrites already written bytes (for lengths and offsets known only later).
    void put_i32le_at(std::size_t pos, std::int32_t v);
    void put_i16le_at(std::size_t pos, std::int16_t v);

  private:
    void store_le(std::uint64_t v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void store_be(std::uint64_t v, std::size_t n) {
        for (std::size_t i = n; i-- > 0;) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> buf_;
};

// Reads a whole file into memory.  Throws IoError when it cannot be opened or read.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);
// The same into `into`, whose storage is reused: one read of the file's size.
void read_file_bytes(const std::string& path, std::vector<std::uint8_t>& into);

}  // namespace eyewall
