/*
 * Builds a pcap byte image in memory. The constructor writes the file header, packet appends one
 * capture header and frame, record cuts a word span into numbered fragments through packet, and
 * raw adds loose bytes between packets. packets_ counts every packet and feeds each one's time
 * stamp and a counter word, so the order of calls decides those fields. write stores the whole
 * image at once.
 */
#include "test_support/disc_capture_writer.hpp"

#include <algorithm>
#include <stdexcept>

#include "foundation/byte_io.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::test_support {

namespace {

// Both constants size the frame as 14 + 16 + 2 per data word; a 3-word fragment gives a 36-byte
// frame.
constexpr std::size_t kRadarHeaderBytes = 16;  // counted in L with the data
constexpr std::size_t kFrameLead = 14;         // addresses and L

}  // namespace

DiscCaptureWriter::DiscCaptureWriter() {
    ByteWriter w;
    w.u32le(0xa1b2c3d4u);  // magic
    w.u16le(2);            // version 2.4
    w.u16le(4);
    w.i32le(0);      // time zone
    w.u32le(0);      // time-stamp accuracy
    w.u32le(65535);  // snapshot length
    w.u32le(1);      // Ethernet
    bytes_ = w.take();
}

void DiscCaptureWriter::packet(const CapturePacket& p) {
    const std::size_t data_bytes = 2 * p.data.size();
    const std::size_t frame = kFrameLead + kRadarHeaderBytes + data_bytes;
    ByteWriter w(frame + 16);
    // Capture header.
    w.u32le(static_cast<std::uint32_t>(1125576000 + packets_));  // seconds
    // Microseconds step by 1000 per packet and wrap after every 1000 packets, so they stay below
    // one second.
    w.u32le(static_cast<std::uint32_t>(packets_ * 1000 % 1000000));
    w.u32le(static_cast<std::uint32_t>(frame));
    w.u32le(static_cast<std::uint32_t>(frame));
    // Frame.
    const std::uint8_t dst[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    const std::uint8_t src[6] = {0x00, 0x10, 0x5a, 0x01, 0x02, 0x03};
    w.bytes(dst);
    w.bytes(src);
    w.u16be(p.length_field.value_or(static_cast<std::uint16_t>(kRadarHeaderBytes + data_bytes)));
    w.u16be(0x4500);
    w.u16be(0x0001);
    for (const char c : p.marker) w.u8(static_cast<std::uint8_t>(c));
    w.u32be(0x00020000u + static_cast<std::uint32_t>(packets_ & 0xFFFF));
    w.u16be(p.fragment);
    w.u16be(0);
    for (const std::int16_t v : p.data) w.i16be(v);
    const auto& b = w.data();
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    ++packets_;
}

int DiscCaptureWriter::record(std::span<const std::int16_t> words, std::size_t fragment_bytes) {
    if (fragment_bytes < 2 || fragment_bytes % 2 != 0) {
        throw std::invalid_argument("capture writer: fragments of an even byte count");
    }
    const std::size_t per = fragment_bytes / 2;
    int n = 0;
    // The n == 0 term makes an empty span still yield one empty fragment, and the break stops
    // after it.
    for (std::size_t at = 0; at < words.size() || n == 0; at += per) {
        // k is the words left, capped at per; e.g. 5 words with per 2 give fragments of 2, 2 and
        // 1, and 4 words give 2 and 2 with no empty third.
        const std::size_t k = std::min(per, words.size() - std::min(at, words.size()));
        CapturePacket p;
        p.fragment = static_cast<std::uint16_t>(++n);
        p.data.assign(words.begin() + static_cast<std::ptrdiff_t>(at),
                      words.begin() + static_cast<std::ptrdiff_t>(at + k));
        packet(p);
        if (k == 0) break;
    }
    return n;
}

void DiscCaptureWriter::raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void DiscCaptureWriter::write(const std::filesystem::path& path) const {
    OutputFile out(path.string());
    out.write(bytes_);
    out.commit();
}

}  // namespace eyewall::test_support
