// Records of the older processor's disc files, the intervening-attenuation table, and
// the tape entry points.
//
// Disc files ("fb" files) are sequences of length-framed records of 16-bit little-endian
// words: word 1 the record identifier, word 2 the record length in bytes (both words
// included), words 3 to length/2 the body.  A ray's fields are run-length coded: control
// words, each followed by literal words or standing for a run of zero bytes.
//
// The tape entry points read nothing: they return at once and leave every argument as
// the caller set it.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "foundation/record_file.hpp"

namespace eyewall::radar_input {

// ---- Disc records -------------------------------------------------------------------

enum class DiskReadStatus {
    good,         // record and length set
    end_of_file,  // clean end: record and length left as they were
    cut_short,    // the file ends inside its last record (a file copied while it was still
                  // being recorded): nothing is written; record and length unchanged, and
                  // unit.offset() is where the cut record starts.  The unit cannot be read
                  // on; the records before the cut are whole.
    unreadable,   // the file cannot be read on (broken framing, or too many bad records
                  // in a row); a message has been written, record and length unchanged
};

// Consecutive unreadable records skipped before diskread1 gives up.
inline constexpr int kDiskReadMaxRetries = 16;

// Reads the next record: record receives words 1 to length/2, length the byte count of
// word 2.  A record that does not hold the words its length announces (or announces
// fewer than its two leading words) is reported on msg (disc_record_size_line) and
// skipped, and the next one read.  A record cut short by the end of the file whose leading
// marker announces at most 8192 bytes is cut_short; any other broken framing is unreadable.
DiskReadStatus diskread1(RecordReader& unit, std::vector<std::int16_t>& record,
                         std::int32_t& length, std::ostream& msg);

// The line that reports a record skipped for its length word (over 8192 bytes, or other
// than the record holds), given the record's leading words as far as it has them:
//   " radar(1=LF,2=TA):2 corrupted record size=   9000 rec#=      2 sweep#=      1 record
//   skipped" for a data record of five words or more (antenna, record number and sweep
//   from its header), " radar(1=LF,2=TA):0 corrupted record size=   9000 record skipped"
//   for any other.
std::string disc_record_size_line(std::span<const std::int16_t> words, std::int32_t length);

// Splits each word into two byte values, the high-order byte first.
std::vector<std::int32_t> unpk81(std::span<const std::int16_t> words);

// The three fields of one decoded disc ray, byte values 0..255, zero where none.
inline constexpr int kDiscRayGates = 512;
struct DecodedDiscRay {
    std::array<std::int32_t, kDiscRayGates> dbz{};
    std::array<std::int32_t, kDiscRayGates> vel{};
    std::array<std::int32_t, kDiscRayGates> width{};
};

enum class DcompressStatus {
    complete,        // the end word was reached
    chunk_too_long,  // a chunk of more than 1536 byte values; decoding stopped
    ray_too_long,    // a field received more than 512 values; the extra values dropped
    no_end_word,     // the coded words ran out (or a literal chunk was cut short)
};

// Flag-word bits of the fields present.
inline constexpr std::uint32_t kFlagReflectivity = 1u << 15;
inline constexpr std::uint32_t kFlagVelocity = 1u << 14;
inline constexpr std::uint32_t kFlagWidth = 1u << 13;

// Expands the run-length-coded ray.  Messages (the long chunk, the long ray) go to msg.
DcompressStatus dcompress1(std::int32_t flag_word, std::span<const std::int16_t> coded,
                           DecodedDiscRay& ray, std::ostream& msg);

// ---- Intervening attenuation --------------------------------------------------------

// Two-way specific attenuation, dB/km, by reflectivity in quarter-dBZ steps: entry i
// (from 1) holds the value at i/4 dBZ.
struct intatt {
    std::array<float, 256> table{};
    float at(int i) const { return table[static_cast<std::size_t>(i - 1)]; }
};

// Fills the table for relation 1 (b = 0.85, c = 1.9e-5) or any other (0.889, 5.33e-5).
void makeattentable1(intatt& att, std::int32_t relation);

// Adds the attenuation accumulated along the ray to every gate above -31.5 dBZ; the
// total is held at 25 dB.  ranges are the gate ranges in km.
void intervenatten1(const intatt& att, std::span<float> dbz, std::span<const float> ranges);

// ---- Tape entry points --------------------------------------------------------------
// They read nothing and touch none of their arguments.

void tapeopen(std::int32_t radar_unit, std::int32_t code, std::int32_t& current_unit);
void tapecontrol(std::int32_t current_unit, std::int32_t code1, std::int32_t code2);
void tapesearch(std::int32_t current_unit, std::int32_t code1, std::int32_t code2, float wanted,
                std::int32_t& status);
void radartaperead(std::int32_t unit, std::int32_t radar, float value1, float value2,
                   std::int32_t& status);

}  // namespace eyewall::radar_input
