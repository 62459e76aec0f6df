/*
 * Provides bounds-checked reading from a byte span, little-endian patching of a growing byte
 * buffer, and whole-file reading. ByteReader moves pos_ through data_ only after need confirms
 * that enough bytes remain, and reports each failure as a FormatError that carries the source and
 * the file offset. ByteWriter pads fixed-width text and overwrites 4- or 2-byte integers at
 * positions already written. read_file_bytes fills a vector with a file's bytes, retrying
 * interrupted reads and following a file whose size changes while it is read.
 */
#include "foundation/byte_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace eyewall {

void ByteReader::fail(const std::string& what) const {
    throw FormatError(source_, file_offset(), what);
}

void ByteReader::out_of_data(std::size_t n) const {
    fail("unexpected end of data: " + std::to_string(n) + " bytes wanted, " +
         std::to_string(remaining()) + " left");
}

// Seeking to exactly data_.size() is allowed, which leaves no bytes to read; the error offset is
// base_ plus pos, the file offset that was asked for.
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

// The returned span points into data_ rather than holding a copy of the bytes.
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

// Text longer than width is cut to width and shorter text is padded: "AB" at width 4 with a blank
// pad gives "AB  ".
void ByteWriter::text(std::string_view s, std::size_t width, char pad) {
    for (std::size_t i = 0; i < width; ++i) {
        buf_.push_back(static_cast<std::uint8_t>(i < s.size() ? s[i] : pad));
    }
}

// at() throws for a position outside buf_, so only bytes already written can be patched; the low
// byte goes first: 0x01020304 is stored as 04 03 02 01.
void ByteWriter::put_i32le_at(std::size_t pos, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i) buf_.at(pos + i) = static_cast<std::uint8_t>(u >> (8 * i));
}

void ByteWriter::put_i16le_at(std::size_t pos, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    for (std::size_t i = 0; i < 2; ++i) buf_.at(pos + i) = static_cast<std::uint8_t>(u >> (8 * i));
}

void read_file_bytes(const std::string& path, std::vector<std::uint8_t>& into) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError(path, errno, "cannot open");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw IoError(path, errno, "cannot read");
    // One read of the size the file has; a file that grows meanwhile is read on to its end.
    const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    into.resize(size);
    std::size_t got = 0;
    auto read_some = [&](std::uint8_t* at, std::size_t n) -> std::size_t {
        for (;;) {
            const ::ssize_t k = ::read(fd, at, n);
            if (k >= 0) return static_cast<std::size_t>(k);
            if (errno != EINTR) throw IoError(path, errno, "read failed");
        }
    };
    while (got < size) {
        const std::size_t k = read_some(into.data() + got, size - got);
        if (k == 0) break;  // the file shrank meanwhile
        got += k;
    }
    into.resize(got);
    // A short read means the file shrank, so no further read is tried.
    if (got < size) return;
    std::uint8_t more[1 << 16];
    while (const std::size_t k = read_some(more, sizeof more)) {
        into.insert(into.end(), more, more + k);
    }
}

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    std::vector<std::uint8_t> out;
    read_file_bytes(path, out);
    return out;
}

}  // namespace eyewall
