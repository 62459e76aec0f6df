/*
 * Reads the older processor's disc records, expands their run-length-coded rays, and corrects
 * reflectivity for attenuation along the ray. diskread1 pulls framed records from a RecordReader,
 * skips and reports any whose length word does not fit the payload, and tells a file cut
 * mid-record apart from broken framing through cut_by_end_of_file. dcompress1 walks a ray's
 * control words and hands each byte value to FieldDealer, which interleaves them over the fields
 * present in the flag word. makeattentable1 must fill an intatt before intervenatten1 reads it.
 * The tape entry points do nothing.
 */
#include "radar_input/disc_records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <ostream>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/disc_format.hpp"

namespace eyewall::radar_input {

// ---- Disc records -------------------------------------------------------------------

namespace {

// Whether the bytes from unit.offset() to the end of the file are the start of a record
// that the end of the file cut short: a partial length marker, or the marker of a disc
// record (0 to 8192 bytes) announcing more bytes than are left.  A marker beyond that is
// broken framing, not a cut.
bool cut_by_end_of_file(const RecordReader& unit) {
    const std::int64_t left = unit.file_size() - unit.offset();
    if (left <= 0) return false;
    // Fewer than 4 bytes cannot even hold a length marker, so the record was cut.
    if (left < 4) return true;
    std::ifstream file(unit.path(), std::ios::binary);
    std::array<char, 4> marker{};
    if (!file.seekg(unit.offset()) || !file.read(marker.data(), 4)) return false;
    std::uint32_t u = 0;
    // The four marker bytes are assembled little-endian, last byte first into the high bits.
    for (int k = 3; k >= 0; --k)
        u = (u << 8) | static_cast<std::uint8_t>(marker[static_cast<std::size_t>(k)]);
    // Read as signed, a marker with its top bit set is negative and so counts as broken framing
    // rather than a cut.
    const auto length = static_cast<std::int32_t>(u);
    // The record needs its length plus 8 bytes of framing. For example, a marker of 100 with 50
    // bytes left gives 108 > 50, which is a cut.
    return length >= 0 && length <= kDiscMaxRecordBytes && std::int64_t{length} + 8 > left;
}

}  // namespace

std::string disc_record_size_line(std::span<const std::int16_t> words, std::int32_t length) {
    // The record counts as a data record only if it holds a full data header and its identifier
    // word matches, so decode_disc_data_header never reads past the words given.
    const bool data = words.size() >= static_cast<std::size_t>(kDiscDataHeaderWords) &&
                      disc_word_at(words, disc_word::kId) == kDiscDataRecordId;
    if (!data) {
        return fortran::format("(' radar(1=LF,2=TA):',i1,' corrupted record size= ',i6,a)",
                               {0, length, std::string(" record skipped")});
    }
    const DiscDataHeader d = decode_disc_data_header(words);
    return fortran::format(
        "(' radar(1=LF,2=TA):',i1,' corrupted record size= ',i6,' rec#= ',i6,' sweep#= ',i6,"
        "1x,a,' skipped')",
        {d.antenna, length, d.record_number, d.sweep, std::string("record")});
}

DiskReadStatus diskread1(RecordReader& unit, std::vector<std::int16_t>& record,
                         std::int32_t& length, std::ostream& msg) {
    std::vector<std::uint8_t> payload;
    // bad counts only the records skipped during this call. The check runs before each read, so
    // the 17th skip in a row gives up.
    for (int bad = 0;; ++bad) {
        if (bad > kDiskReadMaxRetries) {
            msg << " diskread1: " << unit.path() << ": " << bad
                << " records in a row could not be read; giving up at byte " << unit.offset()
                << '\n';
            return DiskReadStatus::unreadable;
        }
        try {
            if (!unit.next(payload)) return DiskReadStatus::end_of_file;
        } catch (const FormatError& e) {
            // The end of a file copied while it was being written: its records up to the
            // cut are whole.
            if (cut_by_end_of_file(unit)) return DiskReadStatus::cut_short;
            // Broken framing: there is no next record to go on to.
            msg << " diskread1: " << e.what() << '\n';
            return DiskReadStatus::unreadable;
        }
        // Word 1 the identifier, word 2 the length in bytes, then words 3..length/2.
        if (payload.size() < 4) continue;
        ByteReader r(payload, unit.path());
        const std::int16_t id = r.i16le();
        const std::int16_t bytes = r.i16le();
        // bytes is a 16-bit word, so a length above 32767 arrives negative and fails the words < 2
        // test. An odd length drops its last byte, so 9 bytes gives 4 words.
        const std::int32_t words = bytes / 2;
        if (words < 2 || static_cast<std::size_t>(words) * 2 > payload.size()) {
            // Its words cannot be read as its length announces them: reported and skipped.
            std::vector<std::int16_t> head = {id, bytes};
            // The leading words are gathered up to the data header size so that the report can
            // name the antenna, record and sweep whenever the payload holds them.
            while (head.size() < static_cast<std::size_t>(kDiscDataHeaderWords) &&
                   r.remaining() >= 2)
                head.push_back(r.i16le());
            msg << disc_record_size_line(head, bytes) << '\n';
            continue;
        }
        // record gets exactly length/2 words. Any payload bytes beyond are ignored.
        record.assign(static_cast<std::size_t>(words), 0);
        record[0] = id;
        record[1] = bytes;
        for (std::int32_t i = 2; i < words; ++i) record[static_cast<std::size_t>(i)] = r.i16le();
        length = bytes;
        return DiskReadStatus::good;
    }
}

std::vector<std::int32_t> unpk81(std::span<const std::int16_t> words) {
    std::vector<std::int32_t> values;
    values.reserve(words.size() * 2);
    for (const std::int16_t w : words) {
        // The cast to unsigned keeps negative words as bytes: -1 gives 255 and 255.
        const auto u = static_cast<std::uint16_t>(w);
        values.push_back(u >> 8);
        values.push_back(u & 0xFF);
    }
    return values;
}

namespace {

// Deals byte values to the present fields by their stream positions.
class FieldDealer {
  public:
    FieldDealer(std::int32_t flag_word, DecodedDiscRay& ray) {
        const auto flags = static_cast<std::uint32_t>(flag_word);
        // Fields take stream positions in this order. Those absent from the flag word take none,
        // and n_ counts those present.
        if (flags & kFlagReflectivity) fields_[n_++] = &ray.dbz;
        if (flags & kFlagVelocity) fields_[n_++] = &ray.vel;
        if (flags & kFlagWidth) fields_[n_++] = &ray.width;
    }

    void put(std::int32_t value) {
        if (n_ == 0) return;  // no field present: nothing to fill
        // Values are interleaved gate by gate. With two fields, positions 0 and 1 fill gate 0 of
        // each field, and positions 2 and 3 fill gate 1.
        const int field = static_cast<int>(position_ % n_);
        const std::int64_t gate = position_ / n_;
        ++position_;
        // Values past gate 511 still advance position_ but are dropped, and the overflow is
        // recorded.
        if (gate >= kDiscRayGates) {
            overflow_ = true;
            return;
        }
        (*fields_[field])[static_cast<std::size_t>(gate)] = value;
    }

    bool overflow() const { return overflow_; }

  private:
    std::array<std::array<std::int32_t, kDiscRayGates>*, 3> fields_{};
    int n_ = 0;
    std::int64_t position_ = 0;
    bool overflow_ = false;
};

}  // namespace

DcompressStatus dcompress1(std::int32_t flag_word, std::span<const std::int16_t> coded,
                           DecodedDiscRay& ray, std::ostream& msg) {
    // The ray is reset so that absent fields and unfilled gates stay zero.
    ray = DecodedDiscRay{};
    FieldDealer dealer(flag_word, ray);
    // An overflow turns only complete into ray_too_long. Any other status is kept, with the
    // message still written.
    auto finish = [&](DcompressStatus status) {
        if (dealer.overflow()) {
            msg << " ray longer than " << kDiscRayGates << " gates; the rest is dropped.\n";
            if (status == DcompressStatus::complete) return DcompressStatus::ray_too_long;
        }
        return status;
    };

    std::size_t at = 0;
    while (at < coded.size()) {
        const auto c = static_cast<std::uint16_t>(coded[at++]);
        // In a control word, the top bit marks a literal chunk and the low 15 bits give its word
        // count.
        const bool literal = (c & 0x8000u) != 0;
        const std::int32_t count = c & 0x7FFF;
        // Each word holds two byte values, so a count above 768 words exceeds 1536 values.
        if (2 * count > 1536) {
            fortran::list_print(msg, "more than 1536 data words;increase array size.");
            return finish(DcompressStatus::chunk_too_long);
        }
        if (literal) {
            if (coded.size() - at < static_cast<std::size_t>(count)) {
                return finish(DcompressStatus::no_end_word);
            }
            for (const std::int32_t v :
                 unpk81(coded.subspan(at, static_cast<std::size_t>(count)))) {
                dealer.put(v);
            }
            at += static_cast<std::size_t>(count);
        } else if (count == 1) {
            return finish(DcompressStatus::complete);
        } else {
            // A run of count words stands for twice as many zero bytes. 0x0003 gives six zeros.
            for (std::int32_t i = 0; i < 2 * count; ++i) dealer.put(0);
        }
    }
    return finish(DcompressStatus::no_end_word);
}

// ---- Intervening attenuation --------------------------------------------------------

void makeattentable1(intatt& att, std::int32_t relation) {
    const float b = relation == 1 ? 0.85f : 0.889f;
    const float c = relation == 1 ? 1.9e-5f : 5.33e-5f;
    for (int i = 1; i <= 256; ++i) {
        // 0.23025851 is ln(10)/10, so entry i is 2c·Z^b for Z = 10^(i/40), the linear reflectivity
        // at i/4 dBZ.
        att.table[static_cast<std::size_t>(i - 1)] =
            2.0f * c * std::exp(static_cast<float>(i) * 0.25f * b * 0.23025851f);
    }
}

void intervenatten1(const intatt& att, std::span<float> dbz, std::span<const float> ranges) {
    constexpr float kLimit = 25.0f;
    const std::size_t n = std::min(dbz.size(), ranges.size());
    float total = 0.0f;
    float last_range = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float z = dbz[i];
        // The negated test also skips NaN gates.
        if (!(z > -31.5f)) continue;
        // Each gate is first raised by all the attenuation from the gates before it.
        z = z + total;
        dbz[i] = z;
        // Only gates above 20 dBZ attenuate, and only while the total is under 25 dB. Since z >
        // 20, the entry is at least 81.
        if (total < kLimit && z > 20.0f) {
            // Above 55.25 dBZ the table's entry 221 is used.
            const int entry = static_cast<int>(std::lround(std::min(4.0f * z, 221.0f)));
            // The path runs from the last attenuating gate, or from range 0 for the first one.
            // Each step is held at 25 dB.
            const float a = std::min((ranges[i] - last_range) * att.at(entry), kLimit);
            // The gate also takes its own step of attenuation.
            dbz[i] = z + a;
            total = std::min(total + a, kLimit);
            last_range = ranges[i];
        }
    }
}

// ---- Tape entry points --------------------------------------------------------------

void tapeopen(std::int32_t, std::int32_t, std::int32_t&) {}
void tapecontrol(std::int32_t, std::int32_t, std::int32_t) {}
void tapesearch(std::int32_t, std::int32_t, std::int32_t, float, std::int32_t&) {}
void radartaperead(std::int32_t, std::int32_t, float, float, std::int32_t&) {}

}  // namespace eyewall::radar_input
