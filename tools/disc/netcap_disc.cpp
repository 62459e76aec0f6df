/*
 * Rebuilds a disc file from a packet capture. run_netcap_disc opens the capture, asks for the
 * output name and prints the first 16 words. join_packets then reads packets until
 * show_p3_pkt_header fails or a packet is cut short, feeding each packet's data words to a
 * RecordJoiner; finish writes the last record and the output is committed. show_p3_pkt_header
 * skips the 8 lead bytes and reads the 22-byte lead. When the marker is wrong, it searches for the
 * next one with find_marker and seeks back to re-read the lead. RecordJoiner holds the record
 * being joined; a fragment numbered 1 completes the waiting record before its own data are
 * appended.
 */
#include "tools/disc/netcap_disc.hpp"

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"
#include "radar_input/disc_format.hpp"
#include "tools/disc/disc_tool_io.hpp"

namespace eyewall::tools_disc {

namespace {

using radar_input::disc_word_at;
namespace tape_word = radar_input::tape_word;

// Compared byte for byte with the four bytes read, never as a number.
constexpr std::array<std::uint8_t, 4> kMarker{'R', 'A', 'D', 'R'};
constexpr std::int64_t kLeadSkip = 8;       // before each packet
constexpr std::int64_t kTrailSkip = 8;      // after each packet
// 6 + 6 address bytes, 2 for L and 2 + 2 for the words, so a marker found at offset m means that
// packet's lead starts at m - 18.
constexpr std::int64_t kAddressBytes = 18;  // addresses, L and two words before the marker
// 16 words, the first 32 bytes of the capture.
constexpr int kStartWords = 16;
constexpr std::int32_t kMaxRecordBytes = radar_input::kDiscMaxRecordBytes;

// Big-endian: bytes 0x01 0x02 give 0x0102 = 258. The caller must have at least at + 2 bytes in b.
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// The addresses, L, the two words and the marker (22 bytes); false at the end of the file.
bool read_lead(BufferedInput& in, P3PacketHeader& h, std::array<std::uint8_t, 4>& marker) {
    // Taken before the read, so offset names the first address byte, also on the re-read after a
    // search.
    h.offset = in.offset();
    std::array<std::uint8_t, kAddressBytes + 4> b{};
    // Any short read, a partial one included, counts as the end of the file.
    if (in.read(b) != b.size()) return false;
    std::copy_n(b.begin(), 6, h.first_address.begin());
    std::copy_n(b.begin() + 6, 6, h.second_address.begin());
    h.length = be16(b, 12);
    h.word1 = static_cast<std::int16_t>(be16(b, 14));
    h.word2 = static_cast<std::int16_t>(be16(b, 16));
    std::copy_n(b.begin() + kAddressBytes, 4, marker.begin());
    return true;
}

// Searches on byte by byte for the next marker: four bytes in a window, the first dropped
// and the next byte of the file appended while the window is not "RADR".  Returns the
// marker's offset, or -1 at the end of the file.
std::int64_t find_marker(BufferedInput& in) {
    std::array<std::uint8_t, 4> window{};
    // The window is filled first; the file ending within these four bytes returns -1.
    for (auto& c : window) {
        const int b = in.get();
        if (b < 0) return -1;
        c = static_cast<std::uint8_t>(b);
    }
    while (window != kMarker) {
        const int b = in.get();
        if (b < 0) return -1;
        // rotate moves the oldest byte to the back, where it is overwritten; e.g. "xRAD" followed
        // by 'R' becomes "RADR".
        std::rotate(window.begin(), window.begin() + 1, window.end());
        window.back() = static_cast<std::uint8_t>(b);
    }
    // The offset is past the marker's last byte, so 4 back is its first byte.
    return in.offset() - 4;
}

// Joins fragments into records and writes the good ones.
class RecordJoiner {
  public:
    RecordJoiner(RecordWriter& out, std::ostream& msg) : out_(out), msg_(msg) {
        // Reserved for the largest record so appends do not reallocate; an empty words_ means no
        // record is waiting.
        words_.reserve(radar_input::kDiscMaxRecordWords);
    }

    bool waiting() const { return !words_.empty(); }

    // The waiting record is complete: written when its word 2 equals its length.
    void complete() {
        // Counts every completed record, written or not, so the numbers in messages follow joined
        // records.
        ++count_;
        const auto length = static_cast<std::int32_t>(2 * words_.size());
        // Written only when at least two words are held and word 2 equals the byte count; e.g. 740
        // words make 1480 bytes, and word 2 must read 1480.
        if (words_.size() >= 2 && disc_word_at(words_, radar_input::disc_word::kLength) == length) {
            write_words(out_, words_);
        } else {
            msg_ << c_format(" Skipped trash record %d \n", count_);
        }
        // Reported by length alone, whether the record was written or skipped.
        if (length == radar_input::kDiscTapeHeaderBytes) report_tape_header();
        words_.clear();
    }

    // Appends a fragment of data_bytes bytes (its words in data) while the record stays
    // below 8192 bytes; otherwise the record and the fragment are dropped.
    void append(std::span<const std::int16_t> data, std::int32_t data_bytes) {
        const auto collected = static_cast<std::int32_t>(2 * words_.size());
        // Strictly below: with 6144 bytes collected, a 2048-byte fragment makes 8192 and drops
        // both, while 6142 collected would take it.
        if (collected + data_bytes < kMaxRecordBytes) {
            words_.insert(words_.end(), data.begin(), data.end());
            return;
        }
        msg_ << c_format(" Yipes! max tape rec = %d\n", kMaxRecordBytes)
             << c_format("num_bytes_in_frag: %d num_in_temp: %d\n", data_bytes, collected);
        // After this, waiting() is false, and fragments that follow, numbered 1 or not, start a
        // new record.
        words_.clear();
    }

    // The record being joined at the end of the capture, written unchecked.
    void finish() {
        // Not checked against word 2, not counted, and no tape header report.
        if (waiting()) write_words(out_, words_);
        words_.clear();
    }

  private:
    void report_tape_header() {
        auto w = [&](int n) { return static_cast<int>(disc_word_at(words_, n)); };
        msg_ << c_format(" Rec %d Probable tape header. \n", count_)
             << c_format(" date: %d %.2d %.2d Time: %.2d:%.2d:%.2d UTC\n",
                         w(tape_word::kYear) + 2000, w(tape_word::kMonth), w(tape_word::kDay),
                         w(tape_word::kHour), w(tape_word::kMinute), w(tape_word::kSecond));
    }

    RecordWriter& out_;
    std::ostream& msg_;
    std::vector<std::int16_t> words_;
    int count_ = 0;
};

// Read little-endian, unlike the packets, and consumes up to 32 bytes, so packet reading starts
// after them; bytes FF FF print as "-1 FFFF".
void print_start_words(BufferedInput& capture, std::ostream& out) {
    out << " Words ar start of tcpdump file:\n";
    for (int i = 0; i < kStartWords; ++i) {
        std::array<std::uint8_t, 2> b{};
        if (capture.read(b) != b.size()) break;
        const auto u = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        out << c_format("%d: %d %.4hX\n", i, static_cast<int>(static_cast<std::int16_t>(u)), u);
    }
}

// Reads every packet and joins their data into records.
void join_packets(BufferedInput& capture, RecordJoiner& joiner, std::ostream& out) {
    // Sized for the largest fragment and reused for every packet.
    std::vector<std::uint8_t> bytes(kMaxFragmentBytes);
    std::vector<std::int16_t> words(kMaxFragmentBytes / 2);
    for (;;) {
        P3PacketHeader h;
        // Any failure of the header read ends the join; the failure was already reported.
        if (show_p3_pkt_header(capture, h, out) != PacketStatus::good) return;
        // e.g. L = 2064 gives 2048 data bytes, the most accepted; L = 16 gives an empty fragment.
        const std::int32_t data_bytes = h.length - kPacketHeaderBytes;
        const bool usable = data_bytes >= 0 && data_bytes <= kMaxFragmentBytes;
        bool whole = true;
        if (!usable) {
            out << c_format(" Packet at byte %lld dropped: length %d is %s\n",
                            static_cast<long long>(h.offset), h.length,
                            data_bytes < 0 ? "below 16" : "above 2064");
            // A negative count skips nothing; an oversized fragment is passed over whole to reach
            // the next packet. whole turns false if the file ends inside it.
            const std::int64_t n = std::max(data_bytes, 0);
            whole = capture.skip(n) == n;
        } else {
            const auto n = static_cast<std::size_t>(data_bytes);
            whole = capture.read(std::span(bytes).first(n)) == n;
            // An odd byte count reads its last byte but turns only the whole words into values.
            for (std::size_t i = 0; i < n / 2; ++i) {
                words[i] = static_cast<std::int16_t>(be16(bytes, 2 * i));
            }
        }
        // A short skip here shows up as a failed lead skip in the next header read.
        capture.skip(kTrailSkip);
        // Runs before the cut-short check and for dropped packets too, so a fragment 1 always
        // closes the waiting record, even one whose own data are lost.
        if (h.fragment == 1 && joiner.waiting()) joiner.complete();
        if (!whole) {
            out << c_format(
                " Packet at byte %lld cut short by the end of the file; its data"
                " are dropped.\n",
                static_cast<long long>(h.offset));
            // The record still waiting is left for finish to write.
            return;
        }
        if (usable) {
            // Only whole words are passed, but data_bytes counts an odd byte too toward the limit.
            joiner.append(std::span(words).first(static_cast<std::size_t>(data_bytes / 2)),
                          data_bytes);
        }
    }
}

}  // namespace

// Each failure writes the message through fail. no_header means the 8 lead bytes are missing; any
// later shortfall is cut_short. good means the lead and the 8 bytes after it were read.
PacketStatus show_p3_pkt_header(BufferedInput& capture, P3PacketHeader& header, std::ostream& out) {
    auto fail = [&](PacketStatus s) {
        out << "error reading file." << std::flush;
        return s;
    };
    if (capture.skip(kLeadSkip) != kLeadSkip) return fail(PacketStatus::no_header);
    std::array<std::uint8_t, 4> marker{};
    if (!read_lead(capture, header, marker)) return fail(PacketStatus::cut_short);
    if (marker != kMarker) {
        const std::int64_t at = find_marker(capture);
        if (at < 0) return fail(PacketStatus::cut_short);
        // Seeks back 18 bytes before the marker and re-reads the lead, so the addresses, L and
        // offset belong to the packet around that marker.
        capture.seek(at - kAddressBytes);
        if (!read_lead(capture, header, marker)) return fail(PacketStatus::cut_short);
    }
    std::array<std::uint8_t, 8> rest{};
    if (capture.read(rest) != rest.size()) return fail(PacketStatus::cut_short);
    // Bytes 0-1 are the field, 2-3 are not used, 4-5 are the fragment number and 6-7 the last
    // word.
    header.field = static_cast<std::int16_t>(be16(rest, 0));
    header.fragment = be16(rest, 4);
    header.last_word = static_cast<std::int16_t>(be16(rest, 6));
    return PacketStatus::good;
}

int run_netcap_disc(std::span<const std::string> args, Io& io) {
    return guarded_run("netcap_disc", io, [&] {
        std::string name;
        if (!args.empty()) {
            name = args[0];
            // The name is echoed only when given as an argument; the prompt path does not repeat
            // it.
            io.out << " Will try to open " << name << ".\n";
        } else {
            name = ask_name(io, " Enter lan packets file name:", "capture file name");
        }
        std::optional<BufferedInput> capture;
        try {
            capture.emplace(name);
        } catch (const IoError&) {
            io.out << "Can't open file " << name << '\n' << std::flush;
            throw;
        }
        const std::string out_name =
            ask_name(io, " Enter output Fortran-binary file name:", "output file name");
        // Created before any packet is read, so a failing output stops the tool before reading.
        RecordWriter out = create_output(io, out_name, "Can't open output file ");

        // Must come before join_packets, since it consumes the capture's first 32 bytes.
        print_start_words(*capture, io.out);
        RecordJoiner joiner(out, io.out);
        join_packets(*capture, joiner, io.out);
        joiner.finish();
        // Reached only when no exception escaped the reading and writing above.
        out.commit();
        return kExitOk;
    });
}

}  // namespace eyewall::tools_disc
