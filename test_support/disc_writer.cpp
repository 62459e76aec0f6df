/*
 * Turns spec structs into the 16-bit words of disc records and frames them. checked_word and
 * two_bytes guard each stored value, set_word and set_text place it by its word number from 1, and
 * set_block fills an antenna block at an offset. A ray's gate bytes go through dealt_bytes and the
 * run-length coder before its length word is set last. DiscFileWriter keeps each record's words
 * and framed bytes side by side and numbers data records from its own counter.
 */
#include "test_support/disc_writer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/byte_io.hpp"
#include "foundation/output_file.hpp"
#include "test_support/iris_writer.hpp"

namespace eyewall::test_support {

namespace {

constexpr int kMaxRunWords = 768;  // 1536 bytes

// Accepts anything that fits 16 bits signed or unsigned and keeps the low 16 bits; e.g. 65535 is
// stored as -1, and 65536 throws.
std::int16_t checked_word(long v, const char* what) {
    if (v < -32768 || v > 65535) throw std::invalid_argument(std::string("disc writer: ") + what);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
}

std::int16_t two_bytes(int high, int low) {
    return checked_word(((high & 0xFF) << 8) | (low & 0xFF), "byte pair");
}

void set_word(DiscWords& words, int n, std::int16_t value) {
    if (n < 1 || static_cast<std::size_t>(n) > words.size()) {
        throw std::invalid_argument("disc writer: word " + std::to_string(n) + " out of range");
    }
    words[static_cast<std::size_t>(n - 1)] = value;
}

// Characters two per word, the first in the low byte (file order), blank-padded.
void set_text(DiscWords& words, int first, std::string text, std::size_t width) {
    // Padding or cutting to width first keeps text[i + 1] in range for each pair; width is even at
    // both calls.
    text.resize(width, ' ');
    for (std::size_t i = 0; i < width; i += 2) {
        // The second character goes high, so "AB" becomes 0x4241 and reads A then B in file order.
        set_word(words, first + static_cast<int>(i / 2),
                 two_bytes(static_cast<unsigned char>(text[i + 1]),
                           static_cast<unsigned char>(text[i])));
    }
}

void set_block(DiscWords& words, int first, const DiscBlockSpec& b) {
    // Block word j lands at word first - 1 + j; e.g. word 49 of the TA block at 401 is word 449.
    auto put = [&](int j, std::int16_t v) { set_word(words, first - 1 + j, v); };
    put(1, b.word1);
    put(2, checked_word((b.dual_prf_index & 3) << 8, "dual-PRF index"));
    put(3, b.word3);
    put(4, b.word4);
    put(6, b.word6);
    put(7, b.word7);
    put(8, b.word8);
    put(15, b.word15);
    put(41, b.range_delay_km);
    put(42, b.variable_spacing);
    put(43, b.gate_spacing_m);
    put(45, b.spacing_multiplier);
    put(46, b.range_delay_fraction);
    put(49, b.gate_count);
    put(59, b.word59);
    put(72, b.wavelength);
    put(74, b.prf);
    put(92, b.word92);
    for (const auto& [j, v] : b.overrides) put(j, v);
}

// The present fields' bytes dealt gate by gate.
std::vector<std::uint8_t> dealt_bytes(const DiscRaySpec& r) {
    std::vector<const std::vector<std::uint8_t>*> fields;
    if (r.dbz) fields.push_back(&r.dbz_bytes);
    if (r.vel) fields.push_back(&r.vel_bytes);
    if (r.width) fields.push_back(&r.width_bytes);
    std::size_t gates = 0;
    for (const auto* f : fields) gates = std::max(gates, f->size());
    std::vector<std::uint8_t> out;
    out.reserve(gates * fields.size());
    for (std::size_t g = 0; g < gates; ++g) {
        // Shorter fields read 0 past their end; e.g. dbz {1, 2} and vel {3} deal as 1, 3, 2, 0.
        for (const auto* f : fields) out.push_back(g < f->size() ? (*f)[g] : 0);
    }
    return out;
}

void append_literal(DiscWords& out, std::span<const std::int16_t> words) {
    while (!words.empty()) {
        const std::size_t n = std::min<std::size_t>(words.size(), kMaxRunWords);
        // The control word is the high bit plus the count; a stretch longer than 768 words is
        // split over several runs.
        out.push_back(checked_word(0x8000 | static_cast<long>(n), "literal run"));
        out.insert(out.end(), words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
        words = words.subspan(n);
    }
}

void append_zero_run(DiscWords& out, std::size_t n) {
    while (n > 0) {
        std::size_t k = std::min<std::size_t>(n, kMaxRunWords);
        // Taking one less leaves at least 2; e.g. 769 zero words go as runs of 767 and 2 rather
        // than 768 and 1.
        if (n - k == 1) --k;  // never leave a single zero word: 1 is the end word
        out.push_back(static_cast<std::int16_t>(k));
        n -= k;
    }
}

}  // namespace

// Starts from 1024 zero words, so unset words stay 0; the overrides at the end win over every
// named field.
DiscWords disc_tape_header_words(const DiscTapeHeaderSpec& s) {
    DiscWords w(1024, 0);
    set_word(w, 1, s.id);
    set_word(w, 2, s.length_word.value_or(2048));
    set_word(w, 3, s.tape_number);
    set_word(w, 4, s.word4);
    set_word(w, 6, checked_word(s.year - 2000, "year"));
    set_word(w, 7, checked_word(s.month, "month"));
    set_word(w, 8, checked_word(s.day, "day"));
    set_word(w, 9, checked_word(s.hour, "hour"));
    set_word(w, 10, checked_word(s.minute, "minute"));
    set_word(w, 11, checked_word(s.second, "second"));
    set_word(w, 37, s.word37);
    set_word(w, 38, s.code38);
    set_word(w, 39, s.aircraft);
    set_text(w, 40, s.flight_id, 8);
    set_text(w, 81, s.text, 16);
    set_block(w, 101, s.lf);
    set_block(w, 401, s.ta);
    for (const auto& [n, v] : s.overrides) set_word(w, n, v);
    return w;
}

std::int16_t disc_tenths_word(double ms) {
    return checked_word(std::lround(ms * 10.0), "0.1 m/s value");
}

std::uint8_t disc_velocity_byte(double ms, double nyquist) {
    // Maps -nyquist..nyquist around 128 and clamps to 1..255; e.g. 10 m/s at nyquist 20 gives 64 +
    // 128 = 192.
    const long b = std::lround(ms * 128.0 / nyquist) + 128;
    return static_cast<std::uint8_t>(std::clamp(b, 1L, 255L));
}

DiscWords disc_coded_bytes(std::span<const std::uint8_t> bytes, DiscCoding coding) {
    DiscWords words;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Pairs bytes first byte high; an odd last byte is paired with 0.
        words.push_back(two_bytes(bytes[i], i + 1 < bytes.size() ? bytes[i + 1] : 0));
    }
    DiscWords out;
    std::size_t i = 0;
    std::size_t literal_from = 0;
    while (i < words.size()) {
        std::size_t zeros = 0;
        while (i + zeros < words.size() && words[i + zeros] == 0) ++zeros;
        // Only natural coding splits out zero stretches of two or more; a lone zero, or every zero
        // under literal coding, stays literal. E.g. words 5, 0, 0, 0, 7 code as 0x8001 5, 3,
        // 0x8001 7, 1.
        if (coding == DiscCoding::natural && zeros >= 2) {
            append_literal(out, std::span(words).subspan(literal_from, i - literal_from));
            append_zero_run(out, zeros);
            i += zeros;
            literal_from = i;
        } else {
            // Moves past one nonzero word or a lone zero, or under literal coding past a whole
            // zero stretch, which stays in the literal words.
            i += std::max<std::size_t>(zeros, 1);
        }
    }
    // Flushes the trailing literal words, then the end word; empty input codes as the single word
    // 1.
    append_literal(out, std::span(words).subspan(literal_from));
    out.push_back(1);
    return out;
}

DiscWords disc_ray_words(const DiscRaySpec& r) {
    DiscWords w(22, 0);
    // Presence bits, antenna code and time-series bit sit above the year's low 10 bits; with the
    // defaults (dbz, vel, code 2, year 5) the word is 0xD005.
    long flag = (r.dbz ? 0x8000 : 0) | (r.vel ? 0x4000 : 0) | (r.width ? 0x2000 : 0) |
                ((r.antenna_code & 3) << 11) | (r.time_series ? 0x400 : 0) | (r.year & 0x3FF);
    set_word(w, 2, checked_word(flag, "flag word"));
    set_word(w, 3, two_bytes(r.month, r.day));
    set_word(w, 4, two_bytes(r.word4_high, r.hour));
    set_word(w, 5, checked_word(r.minute, "minute"));
    set_word(w, 6, checked_word(std::lround(r.seconds * 100.0), "seconds"));
    set_word(w, 7, bam16_from_deg(r.latitude));
    set_word(w, 8, bam16_from_deg(r.longitude));
    set_word(w, 9, checked_word(std::lround(r.altitude), "altitude"));
    set_word(w, 10, disc_tenths_word(r.ground_east));
    set_word(w, 11, disc_tenths_word(r.ground_north));
    set_word(w, 12, disc_tenths_word(r.ground_vertical));
    set_word(w, 13, disc_tenths_word(r.wind_east));
    set_word(w, 14, disc_tenths_word(r.wind_north));
    set_word(w, 15, disc_tenths_word(r.wind_vertical));
    set_word(w, 16, r.ircu);
    set_word(w, 17, bam16_from_deg(r.angle1));
    set_word(w, 18, bam16_from_deg(r.angle2));
    set_word(w, 19, bam16_from_deg(r.pitch));
    set_word(w, 20, bam16_from_deg(r.roll));
    set_word(w, 21, bam16_from_deg(r.drift));
    set_word(w, 22, bam16_from_deg(r.heading));
    const DiscWords coded =
        r.coded_words ? *r.coded_words : disc_coded_bytes(dealt_bytes(r), r.coding);
    w.insert(w.end(), coded.begin(), coded.end());
    // Overwrites the last word, the coder's end word 1 unless coded_words end otherwise.
    if (r.end_word) w.back() = *r.end_word;
    // Set last, as the byte length of the 22 header words plus the code; e.g. 22 words plus a
    // coded {1} give 46.
    set_word(w, 1,
             r.length_word.value_or(checked_word(static_cast<long>(2 * w.size()), "ray length")));
    return w;
}

DiscWords disc_data_record_words(const DiscDataRecordSpec& s) {
    // Word 2 is held at 0 until the rays are in, then set to the whole record's byte length.
    DiscWords w{s.id, 0, s.sweep, s.record_number, two_bytes(s.antenna, s.word5_low)};
    for (const DiscWords& ray : s.rays) w.insert(w.end(), ray.begin(), ray.end());
    set_word(
        w, 2,
        s.length_word.value_or(checked_word(static_cast<long>(2 * w.size()), "record length")));
    return w;
}

std::vector<std::uint8_t> disc_framed_record(std::span<const std::int16_t> words) {
    ByteWriter b(words.size() * 2 + 8);
    const auto n = static_cast<std::int32_t>(words.size() * 2);
    b.i32le(n);
    for (const std::int16_t v : words) b.i16le(v);
    b.i32le(n);
    return b.take();
}

void DiscFileWriter::tape_header(const DiscTapeHeaderSpec& spec) {
    record(disc_tape_header_words(spec));
}

int DiscFileWriter::rays(std::int16_t sweep, int antenna, std::span<const DiscRaySpec> rays,
                         int max_record_bytes) {
    int made = 0;
    DiscDataRecordSpec rec{.sweep = sweep, .antenna = antenna};
    // Starts at the 10 bytes of the record's five header words.
    std::size_t bytes = 10;
    auto flush = [&] {
        if (rec.rays.empty()) return;
        // A number is taken only when a record is written, so numbers run on across calls.
        rec.record_number = next_record_number_++;
        record(disc_data_record_words(rec));
        rec.rays.clear();
        bytes = 10;
        ++made;
    };
    for (const DiscRaySpec& r : rays) {
        DiscWords words = disc_ray_words(r);
        // A ray that would overflow closes the current record first; an empty record still takes
        // it, so an oversized ray gets a record alone.
        if (bytes + 2 * words.size() > static_cast<std::size_t>(max_record_bytes)) flush();
        bytes += 2 * words.size();
        rec.rays.push_back(std::move(words));
    }
    flush();
    return made;
}

void DiscFileWriter::record(const DiscWords& words) {
    records_.push_back(words);
    const auto framed = disc_framed_record(words);
    bytes_.insert(bytes_.end(), framed.begin(), framed.end());
}

void DiscFileWriter::raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void DiscFileWriter::write(const std::filesystem::path& path) const {
    OutputFile out(path.string());
    out.write(bytes_);
    out.commit();
}

}  // namespace eyewall::test_support
