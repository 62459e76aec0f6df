// A writer of IRIS RAW product files in the airborne tail-radar layout, for fixtures and
// the synthetic flight.  It is written from the file format alone and shares no code with
// the reader in radar_input/, so a misreading on one side shows up as a test failure.
//
// File layout (all integers little-endian):
//   record 0 (6144 bytes)  product header: structure header, product configuration,
//                          product end, zero fill;
//   record 1 (6144 bytes)  ingest header: structure header, ingest configuration, task
//                          configuration (scheduling, DSP, calibration, range, scan,
//                          miscellaneous, end), zero fill;
//   records 2 ...          each a 12-byte raw product block header and 3066 16-bit words.
//                          A sweep starts at a record boundary with one 76-byte ingest data
//                          header per field, then the rays: ray 1 of field 1, ray 1 of
//                          field 2, ..., ray 2 of field 1, ...  Coded rays run on across
//                          record boundaries; the rest of a sweep's last record is zero.
//
// Run-length code of one field of one ray (16-bit words):
//   c < 0      literal run of c + 32768 words follows,
//   c >= 3     c zero words,
//   c == 1     end of ray (a ray coded as the single word 1 is empty),
//   c == 0, 2  nothing (used here as padding inside a ray).
// The decoded ray is the 6-word ray header (start azimuth and elevation, end azimuth and
// elevation as BAM16, gate count, whole seconds since the sweep start) followed by the data
// words.  A 16-bit field holds one gate per word; an 8-bit field two gates per word, the
// odd gate (1, 3, ...) in the first byte of the word as stored, i.e. the low byte.
//
// Tail-radar angles in the ray header: the "azimuth" words carry the antenna tilt (fore
// positive) and the "elevation" words carry 90 degrees minus the antenna rotation angle
// (rotation counted from straight up towards the right wing).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace eyewall::test_support {

inline constexpr std::size_t kIrisRecordBytes = 6144;
inline constexpr std::size_t kIrisRecordWords = 3072;
inline constexpr std::size_t kIrisDataWordsPerRecord = 3066;  // after the block header
inline constexpr std::size_t kTdrHeaderBytes = 136;

// IRIS data type codes the tail radar records.
inline constexpr std::uint16_t kTypeExtendedHeader = 0;  // DB_XHDR
inline constexpr std::uint16_t kTypeDbz1 = 2;            // DB_DBZ, 1 byte
inline constexpr std::uint16_t kTypeVel1 = 3;            // DB_VEL, 1 byte
inline constexpr std::uint16_t kTypeWidth1 = 4;          // DB_WIDTH, 1 byte
inline constexpr std::uint16_t kTypeDbz2 = 9;            // DB_DBZ2
inline constexpr std::uint16_t kTypeVel2 = 10;           // DB_VEL2
inline constexpr std::uint16_t kTypeWidth2 = 11;         // DB_WIDTH2

// Binary angles, rounded to the nearest code; any angle is wrapped into [-180, 180) first.
std::int16_t bam16_from_deg(double deg);
std::int32_t bam32_from_deg(double deg);

// Stored codes of physical values (0 is "no data" in every type).
std::uint16_t code_dbz2(double dbz);                  // 0.01 dBZ steps about 32768
std::uint16_t code_vel2(double ms);                   // 0.01 m/s steps about 32768
std::uint16_t code_width2(double ms);                 // 0.01 m/s steps
std::uint8_t code_dbz1(double dbz);                   // 0.5 dBZ steps about 64, kept within 1..255
std::uint8_t code_vel1(double ms, double nyquist);    // (N - 128) * nyquist / 127
std::uint8_t code_width1(double ms, double nyquist);  // N * nyquist / 256

// IRIS time (12 bytes): seconds of day, milliseconds (bits 0-9; upper bits are flags),
// four-digit year, month, day.
struct IrisTime {
    std::int32_t seconds = 0;
    std::uint16_t milliseconds = 0;
    std::int16_t year = 2009;
    std::int16_t month = 8;
    std::int16_t day = 23;
};

// The 136-byte TDR extended header, field by field in stored units (BAM codes, cm, cm/s,
// ms).  Offsets are listed in encode_tdr_header.
struct TdrExtendedHeader {
    std::int32_t time_since_sweep_start = 0;  // ms
    std::int16_t cal_sig_level = 0;
    std::int16_t num_bytes = static_cast<std::int16_t>(kTdrHeaderBytes);
    std::int16_t pad_1 = 0;
    std::int16_t gps_age = 0, irs_age = 0, velmo_age = 0;      // ms
    std::int32_t gps_lat = 0, gps_long = 0;                    // BAM32
    std::int32_t gps_alt = 0;                                  // cm
    std::int32_t gps_vel_e = 0, gps_vel_n = 0, gps_vel_v = 0;  // cm/s
    std::int32_t irs_lat = 0, irs_long = 0;                    // BAM32
    std::int32_t irs_vel_e = 0, irs_vel_n = 0, irs_vel_v = 0;  // cm/s
    std::int16_t irs_pitch = 0, irs_roll = 0, irs_heading = 0, irs_drift = 0,
                 irs_tru_track = 0;                               // BAM16
    std::int16_t irs_pitch_r = 0, irs_roll_r = 0, irs_yaw_r = 0;  // BAM16 per second
    std::int32_t irs_wind_vel = 0;                                // cm/s
    std::int16_t irs_wind_dir = 0;                                // BAM16
    std::int16_t pad_2 = 0;
    std::int32_t velmo_lat = 0, velmo_long = 0;  // BAM32
    std::int32_t velmo_alt = 0;                  // cm
    std::int32_t velmo_ground_vel = 0;           // cm/s
    std::int32_t time_stamp = 0;
    std::int32_t velmo_vel_v = 0;  // cm/s
    std::int16_t velmo_pitch = 0, velmo_roll = 0, velmo_heading = 0, velmo_drift = 0,
                 velmo_track = 0;  // BAM16
    std::int16_t pad_4t = 0;
    std::int32_t velmo_radalt_val = 0;  // cm
    std::int32_t velmo_wind_vel = 0;    // cm/s
    std::int16_t velmo_wind_dir = 0;    // BAM16
    std::int16_t pad_5 = 0;
    std::int32_t velmo_wind_vel_v = 0;  // cm/s
};

// The extended header as 68 little-endian 16-bit words (136 bytes).
std::vector<std::uint16_t> encode_tdr_header(const TdrExtendedHeader& h);

// Navigation in physical units; every source (GPS, inertial, VELMO) gets the same values.
struct TdrNavigation {
    double time_since_sweep_start_s = 0;
    std::int16_t gps_age_ms = 100, irs_age_ms = 100, velmo_age_ms = 100;
    double latitude = 0, longitude = 0, altitude_m = 0;      // degrees, m
    double vel_east = 0, vel_north = 0, vel_up = 0;          // aircraft ground velocity, m/s
    double pitch = 0, roll = 0, heading = 0, drift = 0;      // degrees
    double wind_dir = 0, wind_speed = 0, wind_vertical = 0;  // from-direction deg, m/s
};
TdrExtendedHeader make_tdr_header(const TdrNavigation& nav);

// The six ray-header words.
struct IrisRayHeader {
    std::int16_t start_az = 0, start_el = 0, end_az = 0, end_el = 0;  // BAM16
    std::int16_t gates = 0;
    std::uint16_t seconds = 0;  // whole seconds since the sweep start
};
// Tail-radar ray header from tilt and rotation in degrees (start and end of the ray).
IrisRayHeader tail_ray_header(double tilt_start, double rotation_start, double tilt_end,
                              double rotation_end, int gates, unsigned seconds);

// One field of one ray before coding.
struct IrisFieldRay {
    bool empty = false;                // coded as the single control word 1
    IrisRayHeader header;              // header.gates is what the decoder reports
    std::vector<std::uint16_t> words;  // decoded data words after the header
    int padding = 0;  // no-op control words (value 2) before the end word, to move what follows
};
// A 16-bit field ray of the given codes (header.gates set to codes.size()).
IrisFieldRay field_ray_16(IrisRayHeader header, std::span<const std::uint16_t> codes);
// An 8-bit field ray (two gates per word, odd gates in the low byte).
IrisFieldRay field_ray_8(IrisRayHeader header, std::span<const std::uint8_t> codes);
// The extended-header field ray: gate count 1, 68 words of header.
IrisFieldRay xhdr_field_ray(IrisRayHeader header, const TdrExtendedHeader& xhdr);
// An empty field ray.
IrisFieldRay empty_field_ray();

struct IrisRay {
    std::vector<IrisFieldRay> fields;  // one per field of the file, in field order
};

// How rays are run-length coded.
enum class HeaderCoding {
    whole_first_run,  // the six header words always sit in the first literal run
    natural,          // zeros are coded as zero runs wherever they are, header included, as real
                      // IRIS encoders do (a header ending in zeros is then split across runs)
};
struct RayCoding {
    HeaderCoding header = HeaderCoding::whole_first_run;
    int min_zero_run = 3;         // shortest run of zero words coded as a zero run (>= 3)
    int max_literal_run = 32767;  // longest literal run (1 .. 32767)
};

// Run-length codes one field ray (the words from the first control word to the end word 1).
std::vector<std::uint16_t> encode_field_ray(const IrisFieldRay& ray, const RayCoding& coding);

struct IrisField {
    std::uint16_t data_type = kTypeDbz2;
    std::int16_t bits_per_bin = 16;  // 8 or 16; the extended header field carries 1088
};

struct IrisSweep {
    IrisTime start;  // sweep start time of every ingest data header
    std::int16_t rays_per_360 = 240;
    std::int16_t first_ray_index = 0;
    double fixed_angle = 0;           // degrees
    std::int16_t rays_expected = -1;  // -1: rays.size()
    std::int16_t rays_present = -1;   // -1: number of rays that are not empty in field 1
    std::vector<IrisRay> rays;
};

struct IrisVolume {
    std::vector<IrisField> fields;
    IrisTime ingest_time;  // product configuration's ingest sweep input time
    std::string site_name = "EYEWALL TDR";
    double radar_lat = 0, radar_lon = 0;  // degrees
    std::int16_t radar_height_m = 0;
    std::int32_t prf_hz = 3200;
    std::uint16_t multi_prf_mode = 0;  // 0 single, 1 2:3, 2 3:4, 3 4:5
    std::int16_t sample_size = 32;
    std::int16_t refl_slope = 0;
    std::int16_t noise_threshold_16 = 0;   // 1/16 dB
    std::int16_t sqi_threshold_256 = 0;    // fraction x 256
    std::int16_t cal_reflectivity_16 = 0;  // 1/16 dBZ at 1 km
    std::int32_t first_bin_cm = 15000;
    std::int32_t last_bin_cm = -1;  // -1: first + (bins - 1) x step
    std::int16_t output_bins = 400;
    std::int32_t bin_step_cm = 15000;
    std::int32_t wavelength_hundredths_cm = 320;  // 3.20 cm
    std::int16_t sweep_count = -1;                // -1: sweeps.size()
    std::int16_t associated_files = -1;           // -1: fields x sweeps
    RayCoding coding;
    std::vector<IrisSweep> sweeps;
};

// Where each coded field ray landed (for fixtures that aim at record boundaries).
struct RayPlacement {
    int sweep = 0;   // from 0
    int ray = 0;     // from 0, in file order
    int field = 0;   // from 0
    int record = 0;  // from 0 (the product header is record 0)
    int word = 0;    // word offset of its first control word within that record
    int coded_words = 0;
};

struct EncodedIris {
    std::vector<std::uint8_t> bytes;
    std::vector<RayPlacement> placements;
};

// Encodes a whole file.  Throws std::invalid_argument for a volume it cannot code
// (a ray whose field count differs from the file's, ingest data headers that do not fit
// a record, sizes beyond 16 bits).
EncodedIris encode_iris_raw(const IrisVolume& volume);

// Encodes and writes a file (replacing it).
void write_iris_raw(const std::filesystem::path& path, const IrisVolume& volume);

// File name of a volume as the reader's file list expects it: three characters, the start
// yymmddhhmmss, ".RAW" and a suffix, e.g. "TDR090823003418.RAW1A2B".
std::string iris_file_name(const IrisTime& start, const std::string& prefix = "TDR",
                           const std::string& suffix = "0001");

}  // namespace eyewall::test_support
