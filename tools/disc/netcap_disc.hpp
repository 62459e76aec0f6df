// netcap_disc: rebuilds a disc file from a network capture of the radar's packets.
//
//   netcap_disc [capture]
//
// The capture's name is the argument or is read from standard input after " Enter lan
// packets file name:"; the output's name is read after " Enter output Fortran-binary file
// name:".  The capture is read strictly by position (its own headers are not
// interpreted), big-endian:
//
//   32 bytes at the start       printed as 16 words (little-endian), otherwise ignored
//   per packet  8 bytes         skipped
//               6 + 6 bytes     addresses (not used)
//               2 bytes         L: bytes from the next field to the end of the data
//               2 + 2 bytes     not used
//               4 bytes         "RADR", the packet's marker
//               4 bytes         not used (its first two bytes kept as a 16-bit value)
//               2 bytes         fragment number: 1 starts a record
//               2 bytes         not used
//               L - 16 bytes    data: 16-bit words of the disc record
//               8 bytes         skipped
//
// A packet whose marker is not where expected starts a byte-by-byte search for the next
// "RADR"; the packet is then read from 18 bytes before it.  The fragments of a record are
// joined until the next fragment 1; a joined record whose word 2 (its own length) equals
// its byte count is written, framed by its length as a 4-byte little-endian integer
// before and after; any other is reported (" Skipped trash record n ") and dropped.  A
// record reaches at most 8190 bytes: a fragment that would make it 8192 or longer drops
// the record and the fragment (" Yipes!").  The record being joined when the capture ends
// is written last, unchecked.  A packet whose L exceeds 2064 (more than 2048 data bytes)
// or is below 16 is dropped with a message naming its offset.
//
// Exit status 0; 2 when the capture cannot be opened or the output cannot be written
// (no output file is left then).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "foundation/program.hpp"
#include "tools/disc/buffered_input.hpp"

namespace eyewall::tools_disc {

// The header of one packet as read.
struct P3PacketHeader {
    std::array<std::uint8_t, 6> first_address{};
    std::array<std::uint8_t, 6> second_address{};
    std::int32_t length = 0;  // L
    std::int16_t word1 = 0;
    std::int16_t word2 = 0;
    std::int16_t field = 0;  // first two bytes of the 4-byte field after the marker
    std::int32_t fragment = 0;
    std::int16_t last_word = 0;
    std::int64_t offset = 0;  // file offset of the first address byte
};

enum class [[nodiscard]] PacketStatus : std::int32_t{
    good = 0,
    no_header = -1,  // not even the 8 leading bytes remain
    cut_short = -2,  // the file ends inside the header or while searching for "RADR"
};

// Radar data bytes of one packet at most (the fragment buffer of 1024 words); L counts
// 16 header bytes more.
inline constexpr std::int32_t kMaxFragmentBytes = 2048;
inline constexpr std::int32_t kPacketHeaderBytes = 16;

// Reads one packet header; on failure writes "error reading file." (no line end).
PacketStatus show_p3_pkt_header(BufferedInput& capture, P3PacketHeader& header, std::ostream& out);

int run_netcap_disc(std::span<const std::string> args, Io& io);

}  // namespace eyewall::tools_disc
