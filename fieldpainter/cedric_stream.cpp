/*
 * Reads CEDRIC volume files by unit number. Opening checks the "CED1" magic, reads the byte-order
 * word and sets the position to the first volume. Each read finds its unit's entry, reusing the
 * last one looked up. It then goes through `read_groups`, which reads 2 bytes per item at the
 * entry's position, turns them into 32-bit groups in the file's byte order and advances the
 * position. `cskprec` and `cskpvol` only move that position; the next read seeks to it. The free
 * functions unpack groups into 16-bit items and turn items into numbers or text.
 */
#include "fieldpainter/cedric_stream.hpp"

#include <cerrno>
#include <cstring>

#include "foundation/byte_io.hpp"

namespace eyewall::fieldpainter {

namespace {

std::string with_unit(const std::string& before, int unit, const std::string& after) {
    return before + std::to_string(unit) + after;
}

// Prefix naming the file and byte offset for the detail line of a `CedricStop`.
std::string at(const std::string& name, std::int64_t offset) {
    return name + ": byte " + std::to_string(offset) + ": ";
}

}  // namespace

std::string unit_file_name(int unit) {
    // Units 0 to 99 get two zero-padded digits: unit 5 gives "fort.05".
    if (unit >= 0 && unit <= 99) {
        const char digits[3] = {static_cast<char>('0' + unit / 10),
                                static_cast<char>('0' + unit % 10), 0};
        return std::string("fort.") + digits;
    }
    return "fort." + std::to_string(unit);
}

bool CedricFiles::is_open(int unit) const {
    for (const auto& e : chain_)
        if (e->unit == unit) return true;
    return false;
}

CedricEntry& CedricFiles::entry(int unit, const char* not_open_message) {
    // The last entry found is tried first, since consecutive calls usually name the same unit.
    if (open_files_ != nullptr && open_files_->unit == unit) return *open_files_;
    for (const auto& e : chain_) {
        if (e->unit == unit) {
            open_files_ = e.get();
            return *e;
        }
    }
    throw CedricStop(
        with_unit(not_open_message, unit, "; NOT OPENED FOR READING"),
        unit_file_name(unit) + ": unit " + std::to_string(unit) + " holds no open CEDRIC volume");
}

std::int64_t CedricFiles::position(int unit) {
    return entry(unit, "+++ERROR READING ON UNIT ").pos;
}

std::int32_t CedricFiles::current_volume(int unit) {
    return entry(unit, "+++ERROR READING ON UNIT ").volume;
}

// Reads 2 x items bytes at the entry's position into groups of the buffer; fewer bytes than
// asked for stop the run with message.
void CedricFiles::read_groups(CedricEntry& e, std::int32_t items, std::span<std::uint32_t> buffer,
                              const std::string& message, const char* what) {
    const auto n = static_cast<std::size_t>(items) * 2;
    // Groups needed, rounded up: 5 items are 10 bytes and need 3 groups.
    const std::size_t groups = (n + 3) / 4;
    if (items < 0 || groups > buffer.size())
        throw CedricStop(message, at(e.name, e.pos) + what + " of " + std::to_string(items) +
                                      " items does not fit its buffer of " +
                                      std::to_string(buffer.size() * 2) + " items");
    bytes_.resize(n);
    std::size_t got = 0;
    // A negative position reads nothing, so got stays 0 and the check below stops the run.
    if (e.pos >= 0) {
        // Clears an end-of-file state from an earlier read so the seek and read work.
        e.file.clear();
        e.file.seekg(e.pos);
        if (e.file && n > 0) {
            e.file.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(n));
            got = static_cast<std::size_t>(e.file.gcount());
        }
    }
    if (got < n)
        throw CedricStop(message, at(e.name, e.pos) + what + " needs " + std::to_string(n) +
                                      " bytes, the file holds " + std::to_string(got) +
                                      " from there");
    ByteReader r(std::span<const std::uint8_t>(bytes_.data(), n), e.name, e.pos);
    // With swap set, bytes 00 01 00 02 read big-endian give 0x00010002, items 1 then 2.
    for (std::size_t g = 0; g < n / 4; ++g) buffer[g] = e.swap != 0 ? r.u32be() : r.u32le();
    if (n % 4 != 0) {
        const std::uint32_t last = e.swap != 0 ? r.u16be() : r.u16le();
        // The odd last item goes in the high half, where `gbytes` looks for an even-numbered item.
        buffer[n / 4] = last << 16;
    }
    // The position advances only after a complete read.
    e.pos += static_cast<std::int64_t>(n);
}

CedricEntry& CedricFiles::open(int unit, const std::string& name) {
    auto e = std::make_unique<CedricEntry>();
    e->unit = unit;
    e->name = name;
    // Cleared so the message reports only a failure of this open.
    errno = 0;
    e->file.open(name, std::ios::binary | std::ios::in);
    if (!e->file.is_open()) {
        const int err = errno;
        throw CedricStop("+++ERROR OPENING " + name + " FOR READING ",
                         name + ": the CEDRIC volume does not open" +
                             (err != 0 ? std::string(": ") + std::strerror(err) : ""));
    }
    const std::string read_error = "+++ERROR READING FROM " + name;
    std::uint8_t lead[8] = {};
    e->file.read(reinterpret_cast<char*>(lead), 4);
    if (e->file.gcount() != 4)
        throw CedricStop(read_error, at(name, 0) + "the file is too short for the magic \"CED1\"");
    // The reader views all 8 bytes of lead, so the byte-order word read into lead[4..7] afterwards
    // is seen by `u32le`.
    ByteReader r(std::span<const std::uint8_t>(lead, 8), name);
    if (r.text(4) != "CED1")
        throw CedricStop("+++INPUT FILE FORMAT NOT RECOGNIZED+++",
                         at(name, 0) + "the file does not begin with \"CED1\"");
    e->file.read(reinterpret_cast<char*>(lead + 4), 4);
    if (e->file.gcount() != 4)
        throw CedricStop(read_error, at(name, 4) + "the file is too short for its byte-order word");
    // Zero is zero in either byte order, so a little-endian read is enough to tell zero from
    // nonzero.
    e->swap = r.u32le() != 0 ? 1 : 0;
    e->pos = kFirstVolume;
    e->volume = 1;
    chain_.push_back(std::move(e));
    open_files_ = chain_.back().get();
    return *open_files_;
}

void CedricFiles::cinhead(int unit, const std::string& name, std::span<std::uint32_t> header,
                          std::int32_t& reposition, std::int32_t& status, std::int32_t& swap) {
    status = 0;
    CedricEntry* e = nullptr;
    if (!is_open(unit)) {
        // A newly opened file already stands at the first volume, so the flag is just cleared.
        if (reposition == 1) reposition = 0;
        e = &open(unit, name);
    } else {
        e = &entry(unit, "+++ERROR READING ON UNIT ");
        if (reposition == 1) {
            e->pos = kFirstVolume;
            e->volume = 1;
            reposition = 0;
        }
    }
    // Reads 510 items, 1020 bytes; status is never set to anything but 0.
    read_groups(*e, kHeaderItems, header, "+++ERROR READING FROM " + e->name, "the volume header");
    swap = e->swap;
}

void CedricFiles::cread(int unit, std::span<std::uint32_t> buffer, std::int32_t n) {
    CedricEntry& e = entry(unit, "+++ERROR READING ON UNIT ");
    read_groups(e, n, buffer, "+++ERROR READING FROM CEDRIC FILE+++", "a level header");
}

void CedricFiles::cskprec(int unit, std::int64_t n) {
    CedricEntry& e = entry(unit, "+++ERROR READING ON UNIT ");
    // Only a move before byte 0 is refused here; a move past the end shows up at the next read.
    if (e.pos + n < 0)
        throw CedricStop(with_unit("+++ERROR SEEKING ON ", unit, " IN CFETCHZ+++"),
                         at(e.name, e.pos) + "a move of " + std::to_string(n) +
                             " bytes goes before the start of the file");
    // No I/O: the next read seeks to the new position.
    e.pos += n;
}

void CedricFiles::cfetchz(int unit, std::span<std::uint32_t> buffer, std::int32_t n) {
    CedricEntry& e = entry(unit, "+++ERROR READING ON UNIT ");
    read_groups(e, n, buffer, with_unit("+++ERROR READING ON ", unit, "+++"), "a plane");
}

void CedricFiles::cskpvol(int unit, std::int32_t n) {
    CedricEntry& e = entry(unit, "+++ERROR SKIPPING ON UNIT ");
    constexpr int kTable = 25;
    std::uint8_t table[kTable * 4] = {};
    e.file.clear();
    // The volume table begins at byte 16, 25 four-byte offsets.
    e.file.seekg(16);
    e.file.read(reinterpret_cast<char*>(table), sizeof table);
    if (e.file.gcount() != static_cast<std::streamsize>(sizeof table))
        throw CedricStop(with_unit("+++ERROR READING FROM ", unit, ""),
                         at(e.name, 16) + "the file is too short for its volume table");
    ByteReader r(table, e.name, 16);
    std::int64_t offsets[kTable] = {};
    std::int32_t count = 0;
    for (auto& o : offsets) {
        o = e.swap != 0 ? r.u32be() : r.u32le();
        // Count of nonzero table entries.
        if (o != 0) ++count;
    }
    const std::int32_t target = e.volume + n;
    // One past the last volume is allowed and places the position at the end of the file.
    if (target > count + 1)
        throw CedricStop(with_unit("+++ERROR SEEKING PAST END OF FILE ON ", unit, "+++"),
                         e.name + ": volume " + std::to_string(target) +
                             " asked for, the file holds " + std::to_string(count));
    if (target < 1)
        throw CedricStop(with_unit("+++ERROR SKIPPING ON ", unit, ""),
                         e.name + ": volume " + std::to_string(target) + " asked for");
    if (target <= count) {
        // Volume number target is entry target-1 of the table.
        e.pos = offsets[target - 1];
    } else {
        e.file.clear();
        e.file.seekg(0, std::ios::end);
        e.pos = static_cast<std::int64_t>(e.file.tellg());
    }
    e.volume = target;
}

void gbytes(std::span<const std::uint32_t> packed, std::span<std::int32_t> out,
            std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k) {
        // Item k lies in group k/2, even k in the high half: group 0x00050007 gives items 5 and 7.
        const std::uint32_t g = packed[static_cast<std::size_t>(k / 2)];
        out[static_cast<std::size_t>(k)] =
            static_cast<std::int32_t>(k % 2 == 0 ? g >> 16 : g & 0xffffu);
    }
}

void swapem(std::span<std::uint32_t> buffer, std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
        auto& g = buffer[static_cast<std::size_t>(k)];
        g = (g >> 24) | ((g >> 8) & 0xff00u) | ((g << 8) & 0xff0000u) | (g << 24);
    }
}

void swapem64(std::span<std::uint64_t> buffer, std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
        auto& g = buffer[static_cast<std::size_t>(k)];
        std::uint64_t v = 0;
        // Builds v from g's bytes lowest first, so g's byte 0 becomes v's byte 7.
        for (int b = 0; b < 8; ++b) v = (v << 8) | ((g >> (8 * b)) & 0xffu);
        g = v;
    }
}

void swapchar(std::span<const std::int32_t> in, std::span<std::int32_t> out, std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
        const auto v = static_cast<std::uint32_t>(in[static_cast<std::size_t>(k)]);
        out[static_cast<std::size_t>(k)] =
            static_cast<std::int32_t>(((v & 0xffu) << 8) | ((v >> 8) & 0xffu));
    }
}

std::int32_t item_number(std::int32_t item) {
    // Two's-complement reading of 16 bits: 65535 gives -1, 32767 stays.
    return item >= 32768 ? item - 65536 : item;
}

std::int32_t item_text(std::int32_t item, bool exchange) {
    auto v = static_cast<std::uint32_t>(item) & 0xffffu;
    // Exchanging the two bytes puts the second character first.
    if (exchange) v = ((v & 0xffu) << 8) | (v >> 8);
    // Characters go in bits 16-31, the layout `word_text` reads back.
    return static_cast<std::int32_t>(v << 16);
}

std::string word_text(std::int32_t word) {
    const auto w = static_cast<std::uint32_t>(word);
    return {static_cast<char>((w >> 24) & 0xffu), static_cast<char>((w >> 16) & 0xffu)};
}

}  // namespace eyewall::fieldpainter
