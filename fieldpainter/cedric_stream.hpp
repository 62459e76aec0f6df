// CEDRIC volume files: the stream layer that opens them and reads, skips and byte-swaps
// their 16-bit data, and the unpacking of those data into words.
//
// A CEDRIC file (the gridded-volume format of an outside analysis package), by byte offset:
//      0  "CED1"
//      4  byte-order word, a 32-bit integer read as it lies: 0, the 4-byte groups of the
//         volume are little-endian 32-bit integers; any other value, their bytes are
//         reversed first (the file is big-endian)
//     12  file length (not read)
//     16  volume table: 25 offsets of volumes (32-bit), 0 for an empty entry
//    116  25 volume names of 56 bytes
//   1540  the first volume: a header of 510 items, then for each level 1 .. NZ a level header
//         of 10 items and one plane of NX x NY items per field, x fastest.
// 16-bit items come in 4-byte groups: after the optional byte reversal a group is a 32-bit
// integer whose high half is the first item and whose low half the second.  The buffers of
// this layer hold such groups, one per word, as the file gives them; `gbytes` places each
// item in a word of its own.  An odd item count ends in half a group: its two bytes hold
// the last item in the file's byte order, and it arrives in the high half of its word.
//
// Every operation finds its file by unit number.  Files are opened read-only and stay open
// until the program ends.  Every failure ends the run with status 255 (kExitCedric): it is
// thrown as CedricStop, which carries the system's "+++" message (printed on standard
// output) and a line naming the file and the byte offset (printed on standard error).  A
// read that gets fewer bytes than it asks for is such a failure: nothing stale is used.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::fieldpainter {

// The exit status of a run that a CEDRIC file ended.
inline constexpr int kExitCedric = 255;

// The stream layer's stop: message() is the system's text (without its line end), what()
// the file, the byte offset and what was wrong.
class CedricStop : public SuiteError {
  public:
    CedricStop(std::string message, const std::string& detail)
        : SuiteError(detail), message_(std::move(message)) {}
    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

// The file of a unit: "fort." and the unit's two digits for 0 to 99 (fort.05, fort.10),
// "fort." and its digits beyond (fort.100).
std::string unit_file_name(int unit);

// One open volume file of the chain.
struct CedricEntry {
    int unit = -99;
    std::string name;
    std::ifstream file;
    std::int64_t pos = 0;  // where the next read starts
    std::int32_t volume = 1;
    std::int16_t swap = 0;  // 1: the bytes of every 4-byte group are reversed
};

// The chain of open volume files.
class CedricFiles {
  public:
    static constexpr int kHeaderItems = 510;
    static constexpr std::int64_t kFirstVolume = 1540;

    // cinhead_: reads one volume header (1020 bytes, 255 groups) into header.  A unit not
    // yet in the chain is opened under name, checked for "CED1", its byte order read, and
    // positioned at the first volume (the reposition flag is cleared when 1).  A unit in
    // the chain reads on from where it stands, or from the first volume when the
    // reposition flag is 1 (which is then cleared).  swap returns the file's swap flag.
    void cinhead(int unit, const std::string& name, std::span<std::uint32_t> header,
                 std::int32_t& reposition, std::int32_t& status, std::int32_t& swap);
    // cread_: n items at the current position (a level header).
    void cread(int unit, std::span<std::uint32_t> buffer, std::int32_t n);
    // cskprec_: n bytes forward (backward for negative n).
    void cskprec(int unit, std::int64_t n);
    // cfetchz_: n items at the current position (a plane).
    void cfetchz(int unit, std::span<std::uint32_t> buffer, std::int32_t n);
    // cskpvol_ (nothing calls it): to the start of volume current + n by the volume table.
    void cskpvol(int unit, std::int32_t n);

    bool is_open(int unit) const;
    std::int64_t position(int unit);  // for tests
    std::int32_t current_volume(int unit);

  private:
    CedricEntry& entry(int unit, const char* not_open_message);
    CedricEntry& open(int unit, const std::string& name);
    void read_groups(CedricEntry& e, std::int32_t items, std::span<std::uint32_t> buffer,
                     const std::string& message, const char* what);

    std::vector<std::unique_ptr<CedricEntry>> chain_;  // head first, in opening order
    CedricEntry* open_files_ = nullptr;                // the entry last looked up
    std::vector<std::uint8_t> bytes_;                  // read buffer, reused
};

// gbytes: items first .. first + count - 1 of a block of groups (16-bit items, no gap,
// first bit 0) into words of their own, as unsigned values 0 .. 65535.
void gbytes(std::span<const std::uint32_t> packed, std::span<std::int32_t> out, std::int32_t count);

// swapem_: the 4 bytes of each of n groups reversed.
void swapem(std::span<std::uint32_t> buffer, std::int32_t n);
// swapem64 (nothing calls it): the 8 bytes of each of n 64-bit groups reversed.
void swapem64(std::span<std::uint64_t> buffer, std::int32_t n);
// swapchar_: out(i) = the low 16 bits of in(i) with their bytes exchanged.
void swapchar(std::span<const std::int32_t> in, std::span<std::int32_t> out, std::int32_t n);

// The conversions of an unpacked item (0 .. 65535).
std::int32_t item_number(std::int32_t item);               // 32768 and above: minus 65536
std::int32_t item_text(std::int32_t item, bool exchange);  // two characters, upper half
// The two characters of a text word (bits 24-31, then 16-23).
std::string word_text(std::int32_t word);

}  // namespace eyewall::fieldpainter
