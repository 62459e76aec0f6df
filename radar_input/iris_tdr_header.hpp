// The tail Doppler radar's extended ray header (IRIS data field 0, DB_XHDR): 136 bytes of
// aircraft navigation from three sources (GPS, the inertial reference system, VELMO).
// Conversion into `current_tdr_hdr` and the navigation, wind and attitude words of
// `rayheader`, the source choices `hidden_hdr_flags`, and the plausibility test.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>

#include "radar_input/ray_records.hpp"

namespace eyewall::radar_input {

inline constexpr int kTdrHeaderBytes = 136;
inline constexpr int kTdrHeaderWords = 68;

// One extended header as stored (little-endian), offsets in bytes:
struct tdr_ext_header {
    std::array<std::uint8_t, kTdrHeaderBytes> raw{};
    int available_bytes = 0;  // bytes the ray carried (136 for the tail radar's header)

    std::int32_t time_since_sweep_start = 0;                   // 0 ms
    std::int16_t cal_sig_level = 0;                            // 4
    std::int16_t num_bytes = 0;                                // 6
    std::int16_t gps_age = 0;                                  // 10 ms
    std::int16_t irs_age = 0;                                  // 12 ms
    std::int16_t velmo_age = 0;                                // 14 ms
    std::int32_t gps_lat = 0, gps_long = 0;                    // 16, 20 BAM32
    std::int32_t gps_alt = 0;                                  // 24 cm
    std::int32_t gps_vel_e = 0, gps_vel_n = 0, gps_vel_v = 0;  // 28, 32, 36 cm/s
    std::int32_t irs_lat = 0, irs_long = 0;                    // 40, 44 BAM32
    std::int32_t irs_vel_e = 0, irs_vel_n = 0, irs_vel_v = 0;  // 48, 52, 56 cm/s
    // 60..68: pitch, roll, heading, drift, true track; 70..74: pitch, roll, yaw rates (BAM16)
    std::array<std::int16_t, 8> irs_angles{};
    std::int32_t irs_wind_vel = 0;               // 76 cm/s
    std::int16_t irs_wind_dir = 0;               // 80 BAM16
    std::int32_t velmo_lat = 0, velmo_long = 0;  // 84, 88 BAM32
    std::int32_t velmo_alt = 0;                  // 92 cm
    std::int32_t velmo_ground_vel = 0;           // 96 cm/s
    std::int32_t time_stamp = 0;                 // 100
    std::int32_t velmo_vel_v = 0;                // 104 cm/s
    // 108..116: pitch, roll, heading, drift, track (BAM16)
    std::array<std::int16_t, 5> velmo_angles{};
    std::int32_t velmo_radalt_val = 0;  // 120 cm
    std::int32_t velmo_wind_vel = 0;    // 124 cm/s
    std::int16_t velmo_wind_dir = 0;    // 128 BAM16
    std::int32_t velmo_wind_vel_v = 0;  // 132 cm/s

    bool complete() const { return available_bytes >= kTdrHeaderBytes; }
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

// Decodes the fields of hdr.raw (swap as for load_TDR_hdr).
void decode_tdr_fields(tdr_ext_header& hdr, bool swap);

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
