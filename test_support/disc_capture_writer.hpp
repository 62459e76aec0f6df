// A writer of network captures of the aircraft's radar packets, the input of netcap_disc:
// a tcpdump (pcap) file whose packets each carry one fragment of a disc record.
//
// File layout (pcap, little-endian headers):
//   24 bytes   file header (magic a1b2c3d4, version 2.4, link type 1)
//   per packet
//     16 bytes capture header: seconds, microseconds, captured and original length
//     frame    6 + 6 bytes addresses; 2 bytes L (big-endian): the bytes from the next
//              field to the end of the data, 16 + data; 2 + 2 bytes (unused); "RADR";
//              4 bytes (unused); 2 bytes fragment number (big-endian, 1 starts a record);
//              2 bytes (unused); the data: the record's 16-bit words, big-endian
//
// netcap_disc reads by position only: 32 bytes at the start (the file header and the first
// half of the first capture header), then per packet 8 bytes, the frame, 8 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace eyewall::test_support {

// Fragment data of at most this many bytes fit netcap_disc's fragment buffer.
inline constexpr std::size_t kCaptureMaxFragmentBytes = 2048;

struct CapturePacket {
    std::uint16_t fragment = 1;
    std::vector<std::int16_t> data{};  // the fragment's words
    // Malformed packets: L as given instead of 16 + 2 x data words, a marker other than
    // "RADR".
    std::optional<std::uint16_t> length_field{};
    std::array<char, 4> marker{'R', 'A', 'D', 'R'};
};

class DiscCaptureWriter {
  public:
    DiscCaptureWriter();

    // One packet with its capture header.
    void packet(const CapturePacket& p);
    // A record cut into fragments of at most fragment_bytes (even), numbered 1, 2, ...
    // Returns the number of packets.
    int record(std::span<const std::int16_t> words,
               std::size_t fragment_bytes = kCaptureMaxFragmentBytes);
    // Bytes appended as they are (garbage between packets).
    void raw(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t packets() const { return packets_; }
    void write(const std::filesystem::path& path) const;

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t packets_ = 0;
};

}  // namespace eyewall::test_support
