// The ray records that every radar reader hands to the sweep readers, one ray at a time:
// `rayheader` (the current ray: header words and three gate arrays) and `tapeheader` (the
// radar geometry that goes with it), plus the IRIS reader's own records `rvp8_files`,
// `rvp8_data_flags` and `midnight` (its sweep buffer, the stash, is the reader's own:
// iris_reader.hpp).
//
// Every word is 4 bytes (int32 or IEEE single) and the word numbers of the original
// records are kept: each struct is standard-layout with its members in word order, and
// the offsets that later code addresses are pinned by static_asserts below.  The records
// are plain data owned by the caller's context; nothing here is global.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/missing_values.hpp"

namespace eyewall::radar_input {

inline constexpr int kMaxGates = 2048;                  // gates per ray
inline constexpr int kMaxRays = 500;                    // rays per sweep
inline constexpr int kMaxFields = 10;                   // data fields per sweep
inline constexpr float kMissing = missing_value::kRay;  // written by the IRIS reader

// iflag values (bits 15, 14, 13: three fields present; bit 11 antenna 1, bit 12 antenna 2).
inline constexpr std::int32_t kIflagAntenna1 = 0xE800;
inline constexpr std::int32_t kIflagAntenna2 = 0xF000;

using GateArray = std::array<float, kMaxGates>;

// The current ray: 38 header words, then three gate arrays of Gates reals.  The IRIS
// readers' builds hold 2048 gates (`rayheader`, 6182 words); stormfix_disc's disc reader
// holds 512 (1574 words).
template <int Gates>
struct basic_rayheader {
    std::int32_t nbytes_rec = 0;  // 0  data-record length of the disc format
    std::int32_t isweep_lf = 0;   // 1  sweep number, antenna 1
    std::int32_t isweep_ta = 0;   // 2  sweep number, antenna 2 (+1 at every sweep read)
    std::int32_t irecw4 = 0;      // 3  disc record word
    std::int32_t irecw5 = 0;      // 4  disc record word
    std::int32_t iradar = 0;      // 5  antenna: 1 lower fuselage, 2 tail
    std::int32_t nbytes_ray = 0;  // 6  ray length of the disc format
    std::int32_t iflag = 0;       // 7  flag word
    std::int32_t iantenna = 0;    // 8  antenna bits of the disc flag word
    std::int32_t itseries = 0;    // 9  time-series bit of the disc flag word
    std::int32_t iyear = 0;       // 10 year, four digits
    std::int32_t imonth = 0;      // 11 month 1-12
    std::int32_t iday = 0;        // 12 day of month
    std::int32_t irayw4 = 0;      // 13 disc ray word
    float raytime = 0;            // 14 s of day, +86400 for days after the first file's day
    std::int32_t ihr = 0;         // 15 hours of raytime (not wrapped at 24)
    std::int32_t imin = 0;        // 16 minutes
    std::int32_t isec = 0;        // 17 seconds
    std::int32_t ihsec = 0;       // 18 hundredths of a second
    float rlat = 0;               // 19 aircraft latitude, deg
    float rlon = 0;               // 20 aircraft longitude, deg
    float ralt = 0;               // 21 aircraft altitude, m
    float gse = 0;                // 22 ground speed east, m/s
    float gsn = 0;                // 23 ground speed north, m/s
    float gs = 0;                 // 24 ground speed, m/s
    float vgs = 0;                // 25 vertical ground speed, m/s
    float ucom = 0;               // 26 flight-level wind east, m/s
    float vcom = 0;               // 27 flight-level wind north, m/s
    float wd = 0;                 // 28 flight-level wind direction (from), deg
    float ws = 0;                 // 29 flight-level wind speed, m/s
    float vws = 0;                // 30 vertical wind, m/s
    std::int32_t IRCU = 0;        // 31 antenna control code of the disc format
    float angle1 = 0;             // 32 tail tilt; antenna 1 elevation, deg
    float angle2 = 0;             // 33 tail rotation 0..360; antenna 1 azimuth, deg
    float pitch = 0;              // 34 deg
    float roll = 0;               // 35 deg
    float drift = 0;              // 36 deg
    float heading = 0;            // 37 deg
    // Words 38 on: the reflectivity (dBZ), Doppler velocity and spectral width (m/s) of
    // each gate, Gates values each.
    std::array<float, Gates> ray_dbz{};
    std::array<float, Gates> ray_vel{};
    std::array<float, Gates> ray_width{};
};

// The IRIS readers' current ray (6182 words).
using rayheader = basic_rayheader<kMaxGates>;

// The radar geometry of the current ray (4662 words).
struct tapeheader {
    std::int32_t nbytes_hdr = 0;               // 0
    std::int32_t itape = 0;                    // 1
    std::int32_t word2 = 0;                    // 2
    std::int32_t thh = 0, tmm = 0, tss = 0;    // 3-5 tape-header time
    std::array<std::int32_t, 2> words6_7{};    // 6-7
    std::int32_t NAIRCRAFT = 0;                // 8 aircraft number 42, 43 or 49
    std::array<std::int32_t, 7> words9_15{};   // 9-15
    std::int32_t sample_size = 0;              // 16 pulses per ray
    std::int32_t word17 = 0;                   // 17
    float refl_slope = 0;                      // 18 calibration slope, processor units
    std::int32_t word19 = 0;                   // 19
    float refl_noise_threshold = 0;            // 20 dB
    std::array<std::int32_t, 3> words21_23{};  // 21-23
    float sqi_threshold = 0;                   // 24 fraction x 256
    std::int32_t word25 = 0;                   // 25
    float cal_reflectivity = 0;                // 26 dBZ at 1 km
    std::array<std::int32_t, 6> words27_32{};  // 27-32
    float gtln_lf = 0;                         // 33 antenna 1 gate spacing, km
    std::int32_t ivar_lf = 0;                  // 34
    std::int32_t ivar_ta = 0;                  // 35
    float GTLN1 = 0, GTLN2 = 0, GTLN3 = 0;     // 36-38 tail gate spacing, km
    float RDEL_lf = 0;                         // 39 antenna 1 range of the first gate, km
    float RDEL = 0;                            // 40 tail range of the first gate, km
    float rdelcor_lf = 0;                      // 41
    float RDELCORTA = 0;                       // 42 tail range-delay correction, km
    std::int32_t nbins_lf = 0;                 // 43
    std::int32_t nbins_ta = 0;                 // 44
    std::int32_t nbins = 0;                    // 45 gate count of the current ray
    float rmax_lf = 0;                         // 46 km
    float rmax_ta = 0;                         // 47 km
    GateArray ranges_ta{};                     // 48-2095 range of each gate, km
    GateArray ranges_lf{};                     // 2096-4143
    std::int32_t idual_lf = 0;                 // 4144
    std::int32_t idual_ta = 0;                 // 4145
    float prf_lf = 0;                          // 4146 Hz
    float prf_ta = 0;                          // 4147 Hz
    float vnyq_lf = 0;                         // 4148 m/s
    float vnyq_ta = 0;                         // 4149 m/s, the value every reader uses
    std::array<std::uint8_t, 2048> rawhdr{};   // 4150-4661 disc tape-header record
};

namespace detail {
// The byte offset of 4-byte word n of a record.
constexpr std::size_t word(std::size_t n) {
    return 4 * n;
}
}  // namespace detail

static_assert(offsetof(rayheader, iflag) == detail::word(7));
static_assert(offsetof(rayheader, raytime) == detail::word(14));
static_assert(offsetof(rayheader, rlat) == detail::word(19));
static_assert(offsetof(rayheader, IRCU) == detail::word(31));
static_assert(offsetof(rayheader, heading) == detail::word(37));
static_assert(offsetof(rayheader, ray_dbz) == detail::word(38));
static_assert(offsetof(rayheader, ray_vel) == detail::word(2086));
static_assert(offsetof(rayheader, ray_width) == detail::word(4134));
static_assert(sizeof(rayheader) == detail::word(6182));

static_assert(offsetof(tapeheader, NAIRCRAFT) == detail::word(8));
static_assert(offsetof(tapeheader, sample_size) == detail::word(16));
static_assert(offsetof(tapeheader, refl_slope) == detail::word(18));
static_assert(offsetof(tapeheader, refl_noise_threshold) == detail::word(20));
static_assert(offsetof(tapeheader, sqi_threshold) == detail::word(24));
static_assert(offsetof(tapeheader, cal_reflectivity) == detail::word(26));
static_assert(offsetof(tapeheader, gtln_lf) == detail::word(33));
static_assert(offsetof(tapeheader, GTLN1) == detail::word(36));
static_assert(offsetof(tapeheader, RDEL) == detail::word(40));
static_assert(offsetof(tapeheader, RDELCORTA) == detail::word(42));
static_assert(offsetof(tapeheader, nbins) == detail::word(45));
static_assert(offsetof(tapeheader, rmax_ta) == detail::word(47));
static_assert(offsetof(tapeheader, ranges_ta) == detail::word(48));
static_assert(offsetof(tapeheader, ranges_lf) == detail::word(2096));
static_assert(offsetof(tapeheader, idual_lf) == detail::word(4144));
static_assert(offsetof(tapeheader, prf_ta) == detail::word(4147));
static_assert(offsetof(tapeheader, vnyq_ta) == detail::word(4149));
static_assert(offsetof(tapeheader, rawhdr) == detail::word(4150));
static_assert(sizeof(tapeheader) == detail::word(4662));

// The two records shared with the sweep readers.
struct RayRecords {
    rayheader ray;
    tapeheader tape;
    // Every gate of ray_dbz, ray_vel and ray_width (in this order) from these indices on
    // holds -999.0: the IRIS reader writes only the gates below them and those of the new
    // ray.  Code that writes gates above a ray's gate count sets them back to kMaxGates.
    std::array<int, 3> gates_missing_from{kMaxGates, kMaxGates, kMaxGates};
};

// The current IRIS file.  The file itself is held by the reader (IrisFile); the flag and
// the name are kept here as the rest of the reader addresses them.
struct rvp8_files {
    std::int64_t open_flag = 0;  // 1 while a file is open
    std::string name;            // the file open or to be opened next (or an error text)
    bool name_is_file = false;   // false when `name` holds an error text or nothing yet
};

// Wanted IRIS data types and the fields of the current sweep (14 words).
struct rvp8_data_flags {
    std::array<std::int32_t, 3> wanted{9, 10, 11};  // words 0-2: dbz, vel, width arrays
    std::int32_t num_fields = 0;                    // word 3
    std::array<std::int32_t, kMaxFields> field_type{-1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1};  // words 4-13

    void reset() { *this = rvp8_data_flags{}; }
};

// Day number of the first file of the list.
struct midnight {
    std::int32_t mjd0 = 0;
};

}  // namespace eyewall::radar_input
