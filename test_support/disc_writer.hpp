// A writer of the older radar processor's disc files, for fixtures.  It is written from
// the file format alone and shares no code with radar_input's disc format and reader, so
// a misreading on one side shows up as a test failure.
//
// A disc file is a record file: each record framed as [length, 4 bytes LE][the record's
// 16-bit words, LE][length again].  Word 1 of a record is its id (0 tape header, 1 data
// record), word 2 its own length in bytes.  Word numbers below count from 1.
//
// Tape header (id 0, 1024 words): 3 tape number, 4 kept, 6-8 year - 2000, month, day,
// 9-11 hour, minute, second, 37 kept, 38 code (8 or 9), 39 aircraft number, 40-43 flight
// id (8 characters, low byte first), 81-88 a 16-character text, 101-400 the LF antenna's
// block and 401-700 the TA antenna's (block word j at 100 + j or 400 + j).
//
// Antenna block: 1, 3, 4, 6, 7, 8, 15, 59, 92 words kept for the reader's raw copies;
// 2 bits 8-9 the dual-PRF index; 41 range delay in whole km; 42 variable gate spacing
// (1); 43 gate spacing, m; 45 spacing multiplier; 46 range delay in 0.0001 km; 49 gate
// count; 72 wavelength in 0.0001 m; 74 PRF, Hz.
//
// Data record (id 1): 3 sweep number, 4 record number, 5 antenna (high byte) and a kept
// low byte, then the rays.  A ray: 1 its length in bytes, 2 flag word (bit 15
// reflectivity, 14 velocity, 13 width present, bits 11-12 antenna code, bit 10 time
// series, bits 0-9 year), 3 month (high byte) and day, 4 kept high byte and hour, 5
// minute, 6 seconds x 100, 7-8 latitude and longitude (BAM16), 9 altitude (m), 10-12
// ground speed east, north, vertical and 13-15 wind east, north, vertical (0.1 m/s), 16
// antenna control code, 17-22 BAM16 antenna angles 1 and 2, pitch, roll, drift, heading,
// then the run-length coded gate bytes and the end word 1.
//
// Gate bytes: the present fields' bytes dealt gate by gate (reflectivity, velocity, width
// of gate 1, then of gate 2, ...), packed two to a word with the first byte high.  Runs:
// a control word with the high bit set and count N is followed by N literal words; a
// control word N >= 2 without it stands for N zero words (2N zero bytes); 1 ends the ray.
// A run holds at most 768 words (1536 bytes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace eyewall::test_support {

using DiscWords = std::vector<std::int16_t>;

// Word n (from 1) set to a value, applied after everything else.
using DiscWordOverride = std::pair<int, std::int16_t>;

// One antenna block of the tape header, in stored units.
struct DiscBlockSpec {
    std::int16_t word1 = 0;
    std::int16_t dual_prf_index = 0;  // 0..3, bits 8-9 of word 2
    std::int16_t word3 = 0;
    std::int16_t word4 = 0;
    std::int16_t word6 = 0;
    std::int16_t word7 = 0;
    std::int16_t word8 = 0;
    std::int16_t word15 = 0;
    std::int16_t range_delay_km = 0;        // word 41
    std::int16_t variable_spacing = 0;      // word 42
    std::int16_t gate_spacing_m = 150;      // word 43
    std::int16_t spacing_multiplier = 1;    // word 45
    std::int16_t range_delay_fraction = 0;  // word 46, 0.0001 km
    std::int16_t gate_count = 512;          // word 49
    std::int16_t word59 = 0;
    std::int16_t wavelength = 320;  // word 72, 0.0001 m (3.2 cm)
    std::int16_t prf = 1600;        // word 74, Hz
    std::int16_t word92 = 0;
    std::vector<DiscWordOverride> overrides{};  // block word j = value
};

struct DiscTapeHeaderSpec {
    std::int16_t id = 0;
    std::optional<std::int16_t> length_word{};  // word 2; default 2048
    std::int16_t tape_number = 1;
    std::int16_t word4 = 0;
    int year = 2005;  // stored as year - 2000
    int month = 9;
    int day = 1;
    int hour = 12;
    int minute = 0;
    int second = 0;
    std::int16_t word37 = 0;
    std::int16_t code38 = 9;
    std::int16_t aircraft = 43;
    std::string flight_id = "050901I1";  // 8 characters, blank-padded
    std::string text{};                  // 16 characters, blank-padded
    DiscBlockSpec lf{};
    DiscBlockSpec ta{};
    std::vector<DiscWordOverride> overrides{};
};

// The 1024 words of a tape header.
DiscWords disc_tape_header_words(const DiscTapeHeaderSpec& spec);

// Ways of run-length coding a ray's gate bytes.
enum class DiscCoding {
    natural,  // two or more zero words in a row as zero runs, the rest as literal runs
    literal,  // every word in literal runs
};

// One ray in physical units (m/s, degrees, m).
struct DiscRaySpec {
    bool dbz = true;  // fields present
    bool vel = true;
    bool width = false;
    std::int16_t antenna_code = 2;  // bits 11-12
    bool time_series = false;
    std::int16_t year = 5;  // bits 0-9 as given
    int month = 9;
    int day = 1;
    int word4_high = 0;
    int hour = 12;
    int minute = 0;
    double seconds = 0.0;  // stored in hundredths, rounded
    double latitude = 20.0;
    double longitude = -70.0;
    double altitude = 3000.0;
    double ground_east = 0.0;
    double ground_north = 120.0;
    double ground_vertical = 0.0;
    double wind_east = 0.0;
    double wind_north = 0.0;
    double wind_vertical = 0.0;
    std::int16_t ircu = 0;
    double angle1 = 0.0;
    double angle2 = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
    double drift = 0.0;
    double heading = 0.0;
    // Gate bytes of the present fields (a field that is not present is ignored); the
    // shorter are padded with 0 to the longest.
    std::vector<std::uint8_t> dbz_bytes{};
    std::vector<std::uint8_t> vel_bytes{};
    std::vector<std::uint8_t> width_bytes{};
    DiscCoding coding = DiscCoding::natural;
    // Malformed rays: coded words used as given instead of the coded gate bytes (end word
    // included), a length word other than the ray's, an end word other than 1.
    std::optional<DiscWords> coded_words{};
    std::optional<std::int16_t> length_word{};
    std::optional<std::int16_t> end_word{};
};

// Stored values (angles: bam16_from_deg; reflectivity and width bytes: code_dbz1 and
// code_width1 of iris_writer.hpp, whose scalings the disc file shares).
std::int16_t disc_tenths_word(double ms);                    // 0.1 m/s, rounded
std::uint8_t disc_velocity_byte(double ms, double nyquist);  // (b - 128) x nyquist / 128,
                                                             // kept within 1..255

// The run-length code of a byte stream (an odd count padded with one zero byte), the end
// word 1 included.
DiscWords disc_coded_bytes(std::span<const std::uint8_t> bytes, DiscCoding coding);

// The words of one ray.
DiscWords disc_ray_words(const DiscRaySpec& ray);

struct DiscDataRecordSpec {
    std::int16_t id = 1;
    std::optional<std::int16_t> length_word{};  // word 2; default the record's length
    std::int16_t sweep = 1;
    std::int16_t record_number = 1;
    int antenna = 2;  // high byte of word 5
    int word5_low = 0;
    std::vector<DiscWords> rays{};
};

// The words of one data record.
DiscWords disc_data_record_words(const DiscDataRecordSpec& spec);

// A disc file built record by record.
class DiscFileWriter {
  public:
    void tape_header(const DiscTapeHeaderSpec& spec);
    // Data records of one sweep holding the rays in order, each record at most
    // max_record_bytes long (a ray longer than that gets a record of its own); record
    // numbers count on from the previous data record.  Returns the number of records.
    int rays(std::int16_t sweep, int antenna, std::span<const DiscRaySpec> rays,
             int max_record_bytes = 8192);
    // Any record, framed as it is.
    void record(const DiscWords& words);
    // Bytes appended as they are (damaged framing).
    void raw(std::span<const std::uint8_t> bytes);

    const std::vector<DiscWords>& records() const { return records_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    void write(const std::filesystem::path& path) const;

  private:
    std::vector<DiscWords> records_;
    std::vector<std::uint8_t> bytes_;
    std::int16_t next_record_number_ = 1;
};

// One record framed as in a disc file.
std::vector<std::uint8_t> disc_framed_record(std::span<const std::int16_t> words);

}  // namespace eyewall::test_support
