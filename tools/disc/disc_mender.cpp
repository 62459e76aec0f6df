/*
 * Copies a disc file record by record into a RecordWriter, leaving out records whose framing or
 * own length word does not hold. run_disc_mender gets the input name, opens it through
 * BufferedInput and creates the output. It then calls Mender::record with k = 1, 2, … until it
 * returns false, and commits the output only after that loop. Each call reads the leading length
 * and reports its size class. It then skips, reads and judges, or does nothing for a zero length,
 * and reads the trailing length before any write. Mender keeps the current record's words and
 * their count between read_payload, judge, the write and report_date, so within one call they must
 * run in that order.
 */
#include "tools/disc/disc_mender.hpp"

#include <array>
#include <optional>
#include <ostream>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"
#include "radar_input/disc_format.hpp"
#include "tools/disc/buffered_input.hpp"
#include "tools/disc/disc_tool_io.hpp"

namespace eyewall::tools_disc {

namespace {

using radar_input::disc_word_at;
namespace tape_word = radar_input::tape_word;

// Records longer than this are passed over whole rather than read; payload_ and words_ are sized
// from it once, so read_payload never has to grow them.
constexpr std::int32_t kMaxRecordBytes = radar_input::kDiscMaxRecordBytes;

// Joins four bytes low byte first; e.g. {0x00, 0x08, 0x00, 0x00} gives 2048. A top byte of 0x80 or
// more gives a negative value, which leading_length takes as the end of usable input.
std::int32_t le32(const std::array<std::uint8_t, 4>& b) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

class Mender {
  public:
    // payload_ holds one record's bytes and words_ half as many 16-bit words, both sized for the
    // largest record read and reused from record to record.
    Mender(BufferedInput& in, RecordWriter& out, std::ostream& msg)
        : in_(in), out_(out), msg_(msg), payload_(kMaxRecordBytes), words_(kMaxRecordBytes / 2) {}

    // Copies or leaves out record k; false when the input has no more records.
    bool record(int k) {
        k_ = k;
        // Reset before anything is read, so a zero-length or passed-over record holds no words and
        // report_date prints nothing for it rather than an earlier record's date.
        held_ = 0;
        const std::optional<std::int32_t> n = leading_length();
        if (!n) return false;
        report_size(*n);
        bool copy = false;
        // A zero-length record is not copied, but its trailing length is still read below, so the
        // copy goes on to the next record.
        if (*n == 0) {
            say(c_format(" record # %d is zero-length, not saved.\n", k_));
        } else if (*n > kMaxRecordBytes) {
            // A skip shorter than n means the file ended inside the record; that stops the copy.
            if (in_.skip(*n) != *n) return cut_short(*n);
        } else {
            // read_payload fails only when the file ends inside the record; otherwise judge
            // decides whether it is copied.
            if (!read_payload(*n)) return false;
            copy = judge(*n);
        }
        std::array<std::uint8_t, 4> trail{};
        // The trailing length is read to stay in step with the framing; its value is used only to
        // decide on the date report.
        if (in_.read(trail) != trail.size()) {
            say(
                c_format(" record # %d ends without its trailing length (end of file), not"
                         " saved.\n",
                         k_));
            return false;
        }
        // The write comes only after the trailing length was read whole, so a good record whose
        // trail is cut off by the end of the file is not written.
        if (copy) write_words(out_, std::span(words_).first(held_));
        // Keyed on the trailing length, so the date is reported whether the record was copied or
        // not.
        if (le32(trail) == radar_input::kDiscTapeHeaderBytes) report_date();
        msg_ << std::flush;
        return true;
    }

  private:
    void say(const std::string& line) { msg_ << line << std::flush; }

    // Ends the copy in three cases: a clean end of file (no bytes, no message), a file ending
    // inside the 4 length bytes, or a negative length.
    std::optional<std::int32_t> leading_length() {
        std::array<std::uint8_t, 4> lead{};
        const std::size_t got = in_.read(lead);
        if (got == 0) return std::nullopt;
        if (got < lead.size()) {
            say(c_format(" record # %d: the file ends inside its length (%zu of 4 bytes).\n", k_,
                         got));
            return std::nullopt;
        }
        const std::int32_t n = le32(lead);
        if (n < 0) {
            say(c_format(" record # %d has the length %d; the rest of the file is not read.\n", k_,
                         n));
            return std::nullopt;
        }
        return n;
    }

    // Only reports; whether the record is copied is decided in record and judge.
    void report_size(std::int32_t n) {
        if (n == radar_input::kDiscTapeHeaderBytes) {
            say(c_format("Probable tape header at rec # %d\n", k_));
        } else if (n > kMaxRecordBytes) {
            say(c_format("Large record # %d, size %d bytes\n", k_, n));
        } else if (n == kFailureRecordBytes) {
            say(c_format("Probable failure record # %d, size %d bytes\n", k_, n));
        }
    }

    bool cut_short(std::int32_t n) {
        say(c_format(" record # %d of %d bytes is cut short by the end of the file, not saved.\n",
                     k_, n));
        return false;
    }

    // Reads the record's n bytes (n <= 8192) as words; an odd last byte is read too.
    bool read_payload(std::int32_t n) {
        // held_ is want / 2, so an odd last byte is read to keep the position but not turned into
        // a word; e.g. n = 7 reads 7 bytes and holds 3 words.
        const auto want = static_cast<std::size_t>(n);
        if (in_.read(std::span(payload_).first(want)) != want) return cut_short(n);
        held_ = want / 2;
        for (std::size_t i = 0; i < held_; ++i) {
            // Each word is little-endian: byte 2i is the low half and byte 2i + 1 the high half.
            words_[i] = static_cast<std::int16_t>(payload_[2 * i] | (payload_[2 * i + 1] << 8));
        }
        return true;
    }

    // Whether the record read is copied; reports why not.
    bool judge(std::int32_t n) {
        // Checked first: the words drop an odd last byte, so such a record could not be written
        // back with the length n.
        if (n % 2 != 0) {
            say(c_format(" record # %d has an odd length of %d bytes, not saved.\n", k_, n));
            return false;
        }
        // n is even and nonzero here, so only n = 2 (one word) fails this test.
        if (held_ < 2) {
            say(
                c_format(" record # %d of %d bytes is too short to hold its length word, not"
                         " saved.\n",
                         k_, n));
            return false;
        }
        const std::int32_t word2 = disc_word_at(words_, radar_input::disc_word::kLength);
        // The word is compared with n counted in bytes; e.g. a 1480-byte record is copied only if
        // this word reads 1480.
        if (word2 != n) {
            say(c_format(" record # %d length %d bytes but rec: %d bytes \n", k_, n, word2));
            return false;
        }
        return true;
    }

    // The tape header's date, from the words read (a record too short to hold them has
    // none to give).
    void report_date() {
        // Returns when fewer words are held than the aircraft word's index, which covers the
        // zero-length and passed-over records whose held_ is 0.
        if (held_ < static_cast<std::size_t>(tape_word::kAircraft)) return;
        // Reads a word by index; the year word is offset by 2000, so a stored 5 prints as 2005.
        auto w = [&](int n) { return static_cast<int>(disc_word_at(words_, n)); };
        say(c_format(" date: %d %.2d %.2d Time: %.2d:%.2d:%.2d UTC ORVA%.2d\n",
                     w(tape_word::kYear) + 2000, w(tape_word::kMonth), w(tape_word::kDay),
                     w(tape_word::kHour), w(tape_word::kMinute), w(tape_word::kSecond),
                     w(tape_word::kAircraft)));
    }

    BufferedInput& in_;
    RecordWriter& out_;
    std::ostream& msg_;
    std::vector<std::uint8_t> payload_;
    std::vector<std::int16_t> words_;
    std::size_t held_ = 0;  // words of the current record in words_
    // The record number used in every message, set at the start of each record call.
    int k_ = 0;
};

}  // namespace

// The output name is asked only after the input opens, so a failed open never prompts for it. The
// catch writes the tool's message and rethrows, so that guarded_run sets the exit status.
int run_disc_mender(std::span<const std::string> args, Io& io) {
    return guarded_run("disc_mender", io, [&] {
        const std::string name =
            !args.empty() ? args[0] : ask_name(io, " Enter input file name:", "input file name");
        io.out << c_format(" Will try to open %s.\n", name.c_str());
        std::optional<BufferedInput> in;
        try {
            in.emplace(name);
        } catch (const IoError&) {
            io.out << "Can't open file " << name << '\n' << std::flush;
            throw;
        }
        const std::string out_name = ask_name(io, " Enter output file name:", "output file name");
        RecordWriter out = create_output(io, out_name, "Can't open file ");
        Mender mender(*in, out, io.out);
        // k starts at 1 and rises once per record handled, so it also numbers the record that ends
        // the copy.
        int k = 1;
        while (mender.record(k)) ++k;
        // Reached only after the whole input has been read; any exception before it skips the
        // commit.
        out.commit();
        return kExitOk;
    });
}

}  // namespace eyewall::tools_disc
