// The tail Doppler radar's extended ray header (IRIS data field 0, DB_XHDR): 136 bytes of
// aircraft navigation from three sources (GPS, the inertial reference system, VELMO).
// Conversion into `current_tdr_hdr` and the navigation, wind and attitude words of
// `rayheader`, the source choices `hidden_hdr_flags`, and the plausibility test.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>

#include "radar_input/iris_fields.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::radar_input {

inline constexpr int kTdrHeaderBytes = 136;
inline constexpr int kTdrHeaderWords = 68;

// One extended header: its bytes as stored and its fields, decoded by the table below.
struct tdr_ext_header {
    std::array<std::uint8_t, kTdrHeaderBytes> raw{};
    int available_bytes = 0;  // bytes the ray carried (136 for the tail radar's header)

    std::int32_t time_since_sweep_start = 0;
    std::int16_t cal_sig_level = 0, num_bytes = 0;
    std::int16_t gps_age = 0, irs_age = 0, velmo_age = 0;
    std::int32_t gps_lat = 0, gps_long = 0, gps_alt = 0;
    std::int32_t gps_vel_e = 0, gps_vel_n = 0, gps_vel_v = 0;
    std::int32_t irs_lat = 0, irs_long = 0;
    std::int32_t irs_vel_e = 0, irs_vel_n = 0, irs_vel_v = 0;
    std::int16_t irs_pitch = 0, irs_roll = 0, irs_heading = 0, irs_drift = 0, irs_tru_track = 0;
    std::int16_t irs_pitch_r = 0, irs_roll_r = 0, irs_yaw_r = 0;
    std::int32_t irs_wind_vel = 0;
    std::int16_t irs_wind_dir = 0;
    std::int32_t velmo_lat = 0, velmo_long = 0, velmo_alt = 0, velmo_ground_vel = 0;
    std::int32_t time_stamp = 0, velmo_vel_v = 0;
    std::int16_t velmo_pitch = 0, velmo_roll = 0, velmo_heading = 0, velmo_drift = 0;
    std::int16_t velmo_track = 0;
    std::int32_t velmo_radalt_val = 0, velmo_wind_vel = 0;
    std::int16_t velmo_wind_dir = 0;
    std::int32_t velmo_wind_vel_v = 0;

    bool complete() const { return available_bytes >= kTdrHeaderBytes; }
};
template <>
struct IrisLayout<tdr_ext_header> {
    using S = tdr_ext_header;
    static constexpr StructInfo info{"TDR extended header", kTdrHeaderBytes};
    // The reserved words at bytes 8, 82, 118 and 130 are not decoded.
    static constexpr FieldOf<S> fields[] = {
        {0, "time_since_sweep_start", &S::time_since_sweep_start, "ms"},  // int32: the ray time
        {4, "cal_sig_level", &S::cal_sig_level},                          // int16
        {6, "num_bytes", &S::num_bytes, "bytes"},                         // int16: of the header
        {10, "gps_age", &S::gps_age, "ms"},                               // int16: of the GPS data
        {12, "irs_age", &S::irs_age, "ms"},                        // int16: of the inertial data
        {14, "velmo_age", &S::velmo_age, "ms"},                    // int16: of the aircraft's data
        {16, "gps_lat", &S::gps_lat, "deg", Show::bam32},          // BAM32
        {20, "gps_long", &S::gps_long, "deg", Show::bam32},        // BAM32, east positive
        {24, "gps_alt", &S::gps_alt, "cm"},                        // int32: above sea level
        {28, "gps_vel_e", &S::gps_vel_e, "cm/s"},                  // int32: east
        {32, "gps_vel_n", &S::gps_vel_n, "cm/s"},                  // int32: north
        {36, "gps_vel_v", &S::gps_vel_v, "cm/s"},                  // int32: up
        {40, "irs_lat", &S::irs_lat, "deg", Show::bam32},          // BAM32, inertial
        {44, "irs_long", &S::irs_long, "deg", Show::bam32},        // BAM32, inertial, east positive
        {48, "irs_vel_e", &S::irs_vel_e, "cm/s"},                  // int32: inertial east
        {52, "irs_vel_n", &S::irs_vel_n, "cm/s"},                  // int32: inertial north
        {56, "irs_vel_v", &S::irs_vel_v, "cm/s"},                  // int32: inertial up
        {60, "irs_pitch", &S::irs_pitch, "deg", Show::bam16},      // BAM16: nose up
        {62, "irs_roll", &S::irs_roll, "deg", Show::bam16},        // BAM16: right wing down
        {64, "irs_heading", &S::irs_heading, "deg", Show::bam16},  // BAM16: compass
        {66, "irs_drift", &S::irs_drift, "deg", Show::bam16},      // BAM16: track minus heading
        {68, "irs_tru_track", &S::irs_tru_track, "deg", Show::bam16},  // BAM16: true track
        {70, "irs_pitch_r", &S::irs_pitch_r, "deg/s", Show::bam16},    // BAM16 per second
        {72, "irs_roll_r", &S::irs_roll_r, "deg/s", Show::bam16},      // BAM16 per second, roll
        {74, "irs_yaw_r", &S::irs_yaw_r, "deg/s", Show::bam16},        // BAM16 per second, yaw
        {76, "irs_wind_vel", &S::irs_wind_vel, "cm/s"},                // int32: inertial wind speed
        {80, "irs_wind_dir", &S::irs_wind_dir, "deg", Show::bam16},    // BAM16: from
        {84, "velmo_lat", &S::velmo_lat, "deg", Show::bam32},          // BAM32, VELMO
        {88, "velmo_long", &S::velmo_long, "deg", Show::bam32},     // BAM32, VELMO, east positive
        {92, "velmo_alt", &S::velmo_alt, "cm"},                     // int32: pressure altitude
        {96, "velmo_ground_vel", &S::velmo_ground_vel, "cm/s"},     // int32: ground speed
        {100, "time_stamp", &S::time_stamp},                        // int32
        {104, "velmo_vel_v", &S::velmo_vel_v, "cm/s"},              // int32: vertical
        {108, "velmo_pitch", &S::velmo_pitch, "deg", Show::bam16},  // BAM16, VELMO pitch
        {110, "velmo_roll", &S::velmo_roll, "deg", Show::bam16},    // BAM16, VELMO roll
        {112, "velmo_heading", &S::velmo_heading, "deg", Show::bam16},  // BAM16, VELMO heading
        {114, "velmo_drift", &S::velmo_drift, "deg", Show::bam16},      // BAM16, VELMO drift
        {116, "velmo_track", &S::velmo_track, "deg", Show::bam16},      // BAM16, VELMO track
        {120, "velmo_radalt_val", &S::velmo_radalt_val, "cm"},          // int32: radar altimeter
        {124, "velmo_wind_vel", &S::velmo_wind_vel, "cm/s"},  // int32: flight-level wind speed
        {128, "velmo_wind_dir", &S::velmo_wind_dir, "deg",
         Show::bam16},                                            // BAM16: the wind blows from
        {132, "velmo_wind_vel_v", &S::velmo_wind_vel_v, "cm/s"},  // int32: vertical wind
    };
};

// The last extended header converted (39 reals; angles deg, lengths m, speeds m/s, ages ms).
struct current_tdr_hdr {
    std::array<float, 39> w{};
};

// Sources chosen: position, altitude, attitude, ground motion, flight-level wind.
// 1 inertial, 2 GPS, 3 VELMO, -1 none.
struct hidden_hdr_flags {
    std::array<std::int32_t, 5> choice{2, 2, 1, 1, 3};
};

// Copies the extended header from the decoded words of the field-0 ray.  A ray of fewer
// than 68 words (a ground radar's short header) fills what it carries, zeros the rest and
// records the length in available_bytes.  swap: the words come from a file of the other
// byte order (already swapped word by word by the decoder).
void load_TDR_hdr(std::span<const std::int16_t> words, tdr_ext_header& hdr, bool swap,
                  std::ostream* print);

// Converts the header into `cur` and the navigation words of `ray`.  A header shorter
// than the tail radar's (available_bytes < 136) counts as having no valid source.
void read_tdr_hdr(const tdr_ext_header& hdr, const hidden_hdr_flags& flags, current_tdr_hdr& cur,
                  rayheader& ray);

// Sets every word that read_tdr_hdr fills (position, altitude, ground motion, flight-level
// wind, attitude) to the missing value: the rays of a file without extended headers carry
// no navigation, not the last navigation of the file before.
void clear_navigation(rayheader& ray);

void print_tdr_header(std::ostream& os, const current_tdr_hdr& cur);

void set_hdr_flags(hidden_hdr_flags& flags, int position, int altitude, int attitude, int motion,
                   int wind);
void show_hdr_flags(std::ostream& os, const hidden_hdr_flags& flags);
// Operator dialogue: questions on out, answers from in.  End of input throws QuietStop.
void inter_set_hdr_flags(hidden_hdr_flags& flags, std::istream& in, std::ostream& out);

int check_zav_blocks(const rayheader& ray);
void print_zav_blocks(std::ostream& os, const rayheader& ray, int flags);

}  // namespace eyewall::radar_input
