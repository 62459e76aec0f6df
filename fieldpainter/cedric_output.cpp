/*
 * Writes CEDRIC files through one fstream. cout either creates a file with its 1540-byte header or
 * opens an existing one and claims a free slot in its volume table. cwrite appends packed 16-bit
 * items at the current position, clen records that position as the file length, and cclose closes
 * the stream. Every write goes through write_at, which seeks to an absolute byte and stops the run
 * on failure. pos_ carries the append position from cout to cwrite and clen, so cout must be
 * called first.
 */
#include "fieldpainter/cedric_output.hpp"

#include <array>

#include "fieldpainter/cedric_stream.hpp"
#include "foundation/byte_io.hpp"

namespace eyewall::fieldpainter {

namespace {

// Byte offsets of the file header: volume slot k keeps its offset at 16+4k and its name at
// 116+56k.
constexpr std::int64_t kTable = 16;
constexpr std::int64_t kNames = 116;
constexpr std::size_t kNameBytes = 56;
constexpr std::int64_t kHeaderBytes = 1540;

}  // namespace

void CedricOutput::write_at(std::int64_t at, std::span<const std::uint8_t> bytes) {
    // clear() drops earlier failure flags, which would otherwise make seekp and write do nothing.
    fp1_.clear();
    fp1_.seekp(at);
    fp1_.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!fp1_)
        throw CedricStop("+++ERROR WRITING TO " + name_ + " +++",
                         name_ + ": byte " + std::to_string(at) + ": the write failed");
}

void CedricOutput::cout(const std::string& name, std::int32_t mode, std::string_view volume_name) {
    name_ = name;
    if (fp1_.is_open()) fp1_.close();
    if (mode == 1) {
        fp1_.open(name, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
        if (!fp1_.is_open())
            throw CedricStop("+++ERROR OPENING " + name + " FOR WRITING+++",
                             name + ": the file cannot be created");
        ByteWriter w(kHeaderBytes);
        w.text("CED1", 4);
        w.i32le(0);
        w.zeros(8);  // bytes 8-15: left for clen_
        // The first table entry is volume 1's offset, which is the header's own size.
        w.i32le(static_cast<std::int32_t>(kHeaderBytes));
        // The other 24 table entries are zero, which marks them as free.
        w.zeros(24 * 4);
        w.text(volume_name, kNameBytes, '\0');
        // Together, 116 bytes before the names, 25 names of 56 bytes and 24 trailing bytes make
        // the 1540-byte header.
        w.zeros(24 * kNameBytes + 24);
        write_at(0, w.data());
        pos_ = kHeaderBytes;
        return;
    }
    fp1_.open(name, std::ios::binary | std::ios::in | std::ios::out);
    if (!fp1_.is_open())
        throw CedricStop("+++ERROR OPENING " + name + " FOR APPENDING+++",
                         name + ": the file does not open");
    std::array<std::uint8_t, kHeaderBytes> head{};
    fp1_.read(reinterpret_cast<char*>(head.data()), head.size());
    if (fp1_.gcount() != static_cast<std::streamsize>(head.size()))
        throw CedricStop("+++ERROR READING CEDRIC FILE " + name + " IN COUT+++",
                         name + ": the file header is short");
    ByteReader r(head, name);
    if (r.text(4) != "CED1")
        throw CedricStop("+++INPUT FILE FORMAT NOT RECOGNIZED ON " + name + " +++",
                         name + ": byte 0: the file does not begin with \"CED1\"");
    // Only a byte-order word of 0 is accepted, because this writer emits only little-endian
    // groups.
    if (r.i32le() != 0)
        throw CedricStop(
            "+++ERROR: CANNOT HAVE TWO DIFFERENT BYTE ORDERINGS IN SAME FILE. WRITE TO A DIFFERENT "
            "OUTPUT "
            "FILE+++",
            name + ": byte 4: the file's byte order is not this writer's");
    r.seek(kTable);
    int slot = -1;
    // Takes the first zero offset among the first kMaxVolumes entries. In a file made by mode 1,
    // slot 0 holds 1540, so the first append gets slot 1.
    for (int k = 0; k < kMaxVolumes && slot < 0; ++k)
        if (r.i32le() == 0) slot = k;
    if (slot < 0)
        throw CedricStop(
            "+++ERROR: " + name + " ALREADY HOLDS " + std::to_string(kMaxVolumes) + " VOLUMES+++",
            name + ": the volume table is full");
    fp1_.clear();
    // The new volume begins at the current end of the file.
    fp1_.seekg(0, std::ios::end);
    pos_ = static_cast<std::int64_t>(fp1_.tellg());
    ByteWriter offset;
    offset.i32le(static_cast<std::int32_t>(pos_));
    write_at(kTable + 4 * slot, offset.data());
    ByteWriter label;
    label.text(volume_name, kNameBytes, '\0');
    write_at(kNames + static_cast<std::int64_t>(kNameBytes) * slot, label.data());
}

void CedricOutput::cwrite(std::span<const std::uint32_t> buffer, std::int32_t n) {
    ByteWriter w(static_cast<std::size_t>(n) * 2);
    // Each group goes out little-endian, two items per group. For example, n=5 writes two whole
    // groups (8 bytes) and the high 16 bits of the third group (2 bytes), 10 bytes in all.
    for (std::int32_t g = 0; g < n / 2; ++g) w.u32le(buffer[static_cast<std::size_t>(g)]);
    if (n % 2 != 0)
        w.u16le(static_cast<std::uint16_t>(buffer[static_cast<std::size_t>(n / 2)] >> 16));
    // An n of 0 writes nothing and leaves pos_ unchanged.
    if (w.size() == 0) return;
    write_at(pos_, w.data());
    pos_ += static_cast<std::int64_t>(w.size());
}

void CedricOutput::clen() {
    ByteWriter w;
    w.i32le(static_cast<std::int32_t>(pos_));
    // Bytes 12-15 were left zero by mode 1; this call overwrites them with the current end.
    write_at(12, w.data());
}

void CedricOutput::cclose() {
    if (!fp1_.is_open()) return;
    fp1_.close();
    if (fp1_.fail())
        throw CedricStop("+++ERROR CLOSING OUTPUT FILE+++", name_ + ": the file does not close");
}

}  // namespace eyewall::fieldpainter
