// The disc file of the older (RVP5-era) radar processor: its records, tape header,
// antenna blocks, data records and rays, with the scaling of every value.  The disc-file
// reader and the two disc tools (netcap_disc, disc_mender) take their word positions from
// here.
//
// A disc file is a record file (every record framed by its byte length as a 4-byte
// little-endian integer, before and after).  A record is a sequence of 16-bit signed
// little-endian words, numbered from 1 here as in the format's own tables:
//
//   word 1   record id: 0 tape header (2048 bytes exactly), 1 data record; others skipped
//   word 2   record length in bytes, words 1 and 2 included; equals the framing length
//   word 3.. body, up to word length / 2; a record holds at most 8192 bytes
//
// Tape header (id 0, 1024 words):
//   3 tape number            4 (kept)               6, 7, 8 year - 2000, month, day
//   9, 10, 11 hour, minute, second of the header    37 (kept)    38 code: 8 or 9
//   39 aircraft number       40-43 flight id, 8 characters, two per word in file order
//   81-88 a 16-character text, two characters per word
//   101-400 block of the lower-fuselage radar (LF, antenna 1): block word j is word 100 + j
//   401-700 block of the tail radar (TA, antenna 2): block word j is word 400 + j
//
// Antenna block (300 words):
//   1 (kept)     2 bits 8-9 dual-PRF index 0..3     3 / 4096     4, 7, 8 / 16     6 / 256
//   15, 59 (kept)    41 range delay, whole km    42 variable gate spacing (1 = variable)
//   43 gate spacing, m    45 spacing multiplier (fixed spacing: 43 x 45 m)
//   46 range delay, 0.0001 km    49 gate count    72 wavelength, 0.0001 m    74 PRF, Hz
//   92 |word| x 0.1
//
// Data record (id 1): 3 sweep number, 4 record number, 5 high byte antenna (1 LF, 2 TA)
// and low byte (kept); rays one after another from word 6 to the end of the record.
//
// Ray (words from the ray's first):
//   1 ray length in bytes (the ray is length / 2 words)
//   2 flag word: bit 15 reflectivity, 14 velocity, 13 width present; bits 11-12 antenna
//     code; bit 10 time series; bits 0-9 year
//   3 high byte month, low byte day       4 high byte (kept), low byte hour
//   5 minute     6 seconds x 100     7, 8 latitude, longitude (BAM16)     9 altitude, m
//   10, 11, 12 ground speed east, north, vertical, 0.1 m/s
//   13, 14, 15 flight-level wind east, north, vertical, 0.1 m/s     16 antenna control code
//   17-22 BAM16: first and second antenna angle, pitch, roll, drift, heading
//   23 .. last - 1 run-length coded gate bytes (dcompress1)     last: 1 (end of ray)
//
// Gate bytes 0..255, 0 meaning no data: reflectivity (b - 64) / 2 dBZ; velocity
// (b - 128) x Nyquist / 128 m/s; width b x Nyquist / 256 m/s.  Velocity and width use the
// TA Nyquist velocity, also for LF rays.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eyewall::radar_input {

// ---- Records -------------------------------------------------------------------------

inline constexpr std::int32_t kDiscMaxRecordBytes = 8192;
inline constexpr std::int32_t kDiscMaxRecordWords = kDiscMaxRecordBytes / 2;
inline constexpr std::int32_t kDiscTapeHeaderBytes = 2048;
inline constexpr std::int32_t kDiscTapeHeaderWords = kDiscTapeHeaderBytes / 2;
inline constexpr std::int16_t kDiscTapeHeaderId = 0;
inline constexpr std::int16_t kDiscDataRecordId = 1;

// Word positions, numbered from 1.
namespace disc_word {
inline constexpr int kId = 1;
inline constexpr int kLength = 2;
}  // namespace disc_word

namespace tape_word {
inline constexpr int kTapeNumber = 3;
inline constexpr int kWord4 = 4;
inline constexpr int kYear = 6;  // year - 2000
inline constexpr int kMonth = 7;
inline constexpr int kDay = 8;
inline constexpr int kHour = 9;
inline constexpr int kMinute = 10;
inline constexpr int kSecond = 11;
inline constexpr int kWord37 = 37;
inline constexpr int kCode38 = 38;
inline constexpr int kAircraft = 39;  // NAIRCRAFT
inline constexpr int kFlightId = 40;  // 4 words, 8 characters
inline constexpr int kFlightIdWords = 4;
inline constexpr int kText = 81;  // 8 words, 16 characters
inline constexpr int kTextWords = 8;
inline constexpr int kLfBlock = 101;  // block word j is word kLfBlock - 1 + j
inline constexpr int kTaBlock = 401;
}  // namespace tape_word

inline constexpr int kDiscBlockWords = 300;

namespace block_word {
inline constexpr int kWord1 = 1;
inline constexpr int kDualPrf = 2;  // bits 8-9
inline constexpr int kWord3 = 3;    // / 4096
inline constexpr int kWord4 = 4;    // / 16
inline constexpr int kWord6 = 6;    // / 256
inline constexpr int kWord7 = 7;    // / 16
inline constexpr int kWord8 = 8;    // / 16
inline constexpr int kWord15 = 15;
inline constexpr int kRangeDelayKm = 41;
inline constexpr int kVariableSpacing = 42;
inline constexpr int kGateSpacing = 43;  // m
inline constexpr int kSpacingMultiplier = 45;
inline constexpr int kRangeDelayFraction = 46;  // 0.0001 km
inline constexpr int kGateCount = 49;
inline constexpr int kWord59 = 59;
inline constexpr int kWavelength = 72;  // 0.0001 m
inline constexpr int kPrf = 74;         // Hz
inline constexpr int kWord92 = 92;      // |word| x 0.1
}  // namespace block_word

namespace data_word {
inline constexpr int kSweep = 3;
inline constexpr int kRecordNumber = 4;
inline constexpr int kAntenna = 5;  // high byte antenna, low byte kept
inline constexpr int kFirstRay = 6;
}  // namespace data_word

namespace ray_word {
inline constexpr int kLength = 1;  // bytes
inline constexpr int kFlag = 2;
inline constexpr int kMonthDay = 3;
inline constexpr int kHour = 4;  // high byte kept (irayw4), low byte hour
inline constexpr int kMinute = 5;
inline constexpr int kCentiseconds = 6;  // seconds x 100
inline constexpr int kLatitude = 7;
inline constexpr int kLongitude = 8;
inline constexpr int kAltitude = 9;
inline constexpr int kGroundEast = 10;
inline constexpr int kGroundNorth = 11;
inline constexpr int kGroundVertical = 12;
inline constexpr int kWindEast = 13;
inline constexpr int kWindNorth = 14;
inline constexpr int kWindVertical = 15;
inline constexpr int kIrcu = 16;
inline constexpr int kAngle1 = 17;
inline constexpr int kAngle2 = 18;
inline constexpr int kPitch = 19;
inline constexpr int kRoll = 20;
inline constexpr int kDrift = 21;
inline constexpr int kHeading = 22;
inline constexpr int kCoded = 23;  // first word of the coded gate bytes
inline constexpr int kHeaderWords = 22;
}  // namespace ray_word

// Flag-word bits (the field bits are those of dcompress1: kFlagReflectivity ...).
inline constexpr int kDiscFlagAntennaShift = 11;  // bits 11-12
inline constexpr std::uint32_t kDiscFlagTimeSeries = 1u << 10;
inline constexpr std::uint32_t kDiscFlagYearMask = 0x3FF;  // bits 0-9

// The end-of-ray word, the ray's last.
inline constexpr std::int16_t kDiscEndOfRay = 1;

// Word n (from 1) of a record; the caller has checked that the record holds it.
inline std::int16_t disc_word_at(std::span<const std::int16_t> words, int n) {
    return words[static_cast<std::size_t>(n - 1)];
}
// The high and low byte of a word, 0..255.
inline std::int32_t high_byte(std::int16_t w) {
    return static_cast<std::uint16_t>(w) >> 8;
}
inline std::int32_t low_byte(std::int16_t w) {
    return static_cast<std::uint16_t>(w) & 0xFF;
}

enum class DiscRecordKind {
    tape_header,  // id 0 and 2048 bytes long
    data,         // id 1
    other,        // any other id, or id 0 with another length; skipped by readers
};

// The kind of a record whose words 1 .. length / 2 are given (as diskread1 returns them).
DiscRecordKind disc_record_kind(std::span<const std::int16_t> words);

// ---- Tape header ---------------------------------------------------------------------

enum class DiscAntenna : std::int32_t { lf = 1, ta = 2 };

// One antenna's block of the tape header, with the scaling of each word it carries.
struct DiscAntennaBlock {
    std::array<std::int16_t, kDiscBlockWords> words{};  // block word j at words[j - 1]

    std::int16_t word(int j) const { return words[static_cast<std::size_t>(j - 1)]; }

    std::int32_t dual_prf_index() const;  // bits 8-9 of word 2, 0..3
    float word3_scaled() const;           // word 3 / 4096
    float word4_scaled() const;           // word 4 / 16
    float word6_scaled() const;           // word 6 / 256
    float word7_scaled() const;           // word 7 / 16
    float word8_scaled() const;           // word 8 / 16
    float word92_scaled() const;          // |word 92| x 0.1
    bool variable_spacing() const { return word(block_word::kVariableSpacing) == 1; }
    std::int32_t gate_count() const { return word(block_word::kGateCount); }
    float wavelength_m() const;  // word 72 / 10000
    float prf_hz() const { return static_cast<float>(word(block_word::kPrf)); }
    // Range delay of the first gate, km: correction + word 41 + word 46 / 10000.
    float range_delay_km(float correction = 0.0f) const;
    // Fixed gate spacing, km: word 43 x word 45 as a 32-bit product (150 m x 250 is 37500
    // m, beyond 16 bits), / 1000.
    float fixed_gate_spacing_km() const;
    // Nyquist velocity, m/s: wavelength x PRF x the dual-PRF factor / 4.
    float nyquist_velocity() const;
};

// Factor of the extended Nyquist velocity by dual-PRF index: 1, 2, 3 for the index 0
// (single PRF), 1 and 2 (PRF ratios 3:2 and 4:3).  The index 3 (ratio 5:4), for which the
// recorded factor table has no entry, continues the series with 4.
std::int32_t dual_prf_factor(std::int32_t index);

struct DiscTapeHeader {
    std::array<std::int16_t, kDiscTapeHeaderWords> words{};  // word n at words[n - 1]

    std::int16_t word(int n) const { return words[static_cast<std::size_t>(n - 1)]; }

    std::int32_t tape_number() const { return word(tape_word::kTapeNumber); }
    std::int32_t year() const { return word(tape_word::kYear) + 2000; }
    std::int32_t month() const { return word(tape_word::kMonth); }
    std::int32_t day() const { return word(tape_word::kDay); }
    std::int32_t hour() const { return word(tape_word::kHour); }
    std::int32_t minute() const { return word(tape_word::kMinute); }
    std::int32_t second() const { return word(tape_word::kSecond); }
    std::int32_t aircraft() const { return word(tape_word::kAircraft); }
    // Word 38's code: 8 gives 1, 9 gives 2; 0 for any other value (the reader then leaves
    // its word unchanged).
    std::int32_t code38() const;
    std::string flight_id() const;  // 8 characters as stored
    std::string text() const;       // 16 characters as stored
    DiscAntennaBlock block(DiscAntenna antenna) const;
};

// The tape header in a record's words; throws InputError unless the record is a tape
// header (disc_record_kind) of all its 1024 words.
DiscTapeHeader decode_disc_tape_header(std::span<const std::int16_t> words);

// ---- Gate geometry -------------------------------------------------------------------

// Gate ranges and gate arrays of the disc rays hold this many gates (dcompress1's limit).
inline constexpr int kDiscMaxGates = 512;

// Spacing of the variable-spacing TA layout: gates 1-256 at the block's word 43 (m), then
// 128 gates at 0.15 km and 128 at 0.3 km.
inline constexpr int kDiscVariableFirstGates = 256;
inline constexpr int kDiscVariableSegmentGates = 128;
inline constexpr float kDiscVariableGTLN2 = 0.15f;
inline constexpr float kDiscVariableGTLN3 = 0.3f;

// Where an antenna's gates lie.  The range of gate i is RDEL + i x spacing: the first gate
// lies one spacing beyond the range delay.
struct DiscGateGeometry {
    float RDEL = 0.0f;      // range delay, km, correction included
    bool variable = false;  // the three-segment layout
    float GTLN1 = 0.0f;     // spacing of the first (or only) segment, km
    float GTLN2 = 0.0f;     // variable layout: second and third segments, km; else 0
    float GTLN3 = 0.0f;
    std::int32_t nbins = 0;       // gate count of the block (word 49)
    std::vector<float> ranges{};  // gates 1 .. (nbins, at most 512; 512 for variable), km
    float rmax = 0.0f;            // range of the last gate, km (from nbins for fixed spacing)
};

// LF geometry: always fixed spacing (its variable flag describes a layout no one knows;
// the table is filled as for fixed spacing).
DiscGateGeometry lf_gate_geometry(const DiscAntennaBlock& block, float rdel_correction = 0.0f);
// TA geometry: fixed spacing, or the variable layout when word 42 is 1.
DiscGateGeometry ta_gate_geometry(const DiscAntennaBlock& block, float rdel_correction = 0.0f);

// ---- Data records and rays -----------------------------------------------------------

inline constexpr int kDiscDataHeaderWords = data_word::kFirstRay - 1;

struct DiscDataHeader {
    std::int32_t length = 0;         // word 2, bytes
    std::int32_t sweep = 0;          // word 3
    std::int32_t record_number = 0;  // word 4
    std::int32_t antenna = 0;        // high byte of word 5 (1 LF, 2 TA)
    std::int32_t word5_low = 0;      // low byte of word 5
};

// The header of a data record; throws InputError when the record holds fewer than five
// words.
DiscDataHeader decode_disc_data_header(std::span<const std::int16_t> words);

enum class DiscRayCheck {
    good,
    bad_size,       // ray length of no words, or of more words than the record holds
    beyond_record,  // the ray starts so late that its end lies past the record's end
    too_short,      // fewer words than the ray header and the end word
    no_end_word,    // the ray's last word is not 1
};

struct DiscRaySlot {
    DiscRayCheck check = DiscRayCheck::bad_size;
    std::int32_t nbytes = 0;                // ray word 1
    std::int32_t isize = 0;                 // nbytes / 2, the ray's words
    std::span<const std::int16_t> words{};  // the ray's words when the check is good
};

// The ray that starts after the first `consumed` words of the record (5 for the first
// ray), checked against the record's end.
DiscRaySlot locate_disc_ray(std::span<const std::int16_t> record, std::size_t consumed);

// A ray's header words, decoded and scaled.
struct DiscRayHeader {
    std::int32_t nbytes = 0;  // word 1
    std::int16_t flag = 0;    // word 2 as stored
    bool has_dbz = false;     // bits 15, 14, 13
    bool has_vel = false;
    bool has_width = false;
    std::int32_t antenna_code = 0;  // bits 11-12
    bool time_series = false;       // bit 10
    std::int32_t year = 0;          // bits 0-9
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t word4_high = 0;  // irayw4
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;      // seconds x 100, truncated to whole seconds
    std::int32_t hundredths = 0;  // the rest
    float latitude = 0.0f;        // degrees, -180 .. 180
    float longitude = 0.0f;
    float altitude = 0.0f;     // m
    float ground_east = 0.0f;  // m/s
    float ground_north = 0.0f;
    float ground_vertical = 0.0f;
    float wind_east = 0.0f;  // m/s
    float wind_north = 0.0f;
    float wind_vertical = 0.0f;
    std::int32_t ircu = 0;
    float angle1 = 0.0f;  // degrees, -180 .. 180 as stored
    float angle2 = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float drift = 0.0f;
    float heading = 0.0f;
};

// Decodes words 1-22 of a ray that locate_disc_ray found good.
DiscRayHeader decode_disc_ray_header(std::span<const std::int16_t> ray);

// The ray's coded gate words: word 23 to the end-of-ray word.
inline std::span<const std::int16_t> disc_ray_coded_words(std::span<const std::int16_t> ray) {
    return ray.subspan(static_cast<std::size_t>(ray_word::kCoded - 1));
}

// ---- Scalings ------------------------------------------------------------------------

inline constexpr float kDiscBinaryAngle = 180.0f / 32768.0f;  // degree per BAM16 count
inline constexpr float kDiscNoDbz = -32.0f;
inline constexpr float kDiscNoVelocity = -888.88f;

float disc_angle_deg(std::int16_t word);  // BAM16 to degrees
float disc_tenths(std::int16_t word);     // 0.1 m/s words to m/s
// Gate bytes: 0 gives -32 dBZ, -888.88 m/s and a width of 0.
float disc_dbz(std::int32_t byte);
float disc_velocity(std::int32_t byte, float nyquist);
float disc_width(std::int32_t byte, float nyquist);

}  // namespace eyewall::radar_input
