// The records that stormfix_disc's disc-file reader fills: `rayheader` (the radar reader's
// ray record, radar_input/ray_records.hpp, in its 512-gate build) and `tapeheader` in the
// 512-gate build of this program (the IRIS readers' builds hold 2048 gates; words 6 to 32
// and the raw copy hold the disc tape header's own words here), and the reader's own
// position and sweep index, `tsearch`.
//
// Every word is 4 bytes (int32 or IEEE single) and the word numbers of the records are
// kept: each struct is standard-layout with its members in word order, pinned by the
// static_asserts below.  The records are plain data owned by the reader object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "radar_input/ray_records.hpp"

namespace eyewall::stormfix::disc {

inline constexpr int kGates = 512;  // gates per ray and per range table
using GateArray = std::array<float, kGates>;

inline constexpr float kNoDbz = -32.0f;         // a gate without reflectivity
inline constexpr float kNoVelocity = -888.88f;  // a gate without velocity
inline constexpr float kUnset = -999.0f;        // a gate spacing or range not set yet

// The current ray (1574 words): the radar reader's ray record in the 512-gate build.
// Paired values are LF (antenna 1) first, TA (2) second; word 14 `raytime` is seconds of
// day, +86400 after a midnight, and `ihr` its hours (24 and more after a midnight).
using rayheader = radar_input::basic_rayheader<kGates>;

// The ray record as the reader starts it: every reflectivity gate kNoDbz, every velocity
// gate kNoVelocity, every other word 0.
inline rayheader fresh_rayheader() {
    rayheader r;
    r.ray_dbz.fill(kNoDbz);
    r.ray_vel.fill(kNoVelocity);
    return r;
}

// The radar geometry of the latest tape header (1078 words and the raw copy).
struct tapeheader {
    std::int32_t nbytes_hdr = 0;                 // 0  tape-header word 2 (2048)
    std::int32_t itape = 0;                      // 1  word 3
    std::int32_t word4 = 0;                      // 2  word 4
    std::int32_t thh = 0, tmm = 0, tss = 0;      // 3-5 words 9-11
    std::int32_t word37 = 0;                     // 6  word 37
    std::int32_t code38 = 0;                     // 7  1 or 2 from word 38 (8 or 9)
    std::int32_t NAIRCRAFT = 0;                  // 8  word 39
    std::array<char, 8> flight_id{};             // 9-10 words 40-43
    std::array<char, 16> text{};                 // 11-14 words 81-88
    std::array<std::int32_t, 2> block_word1{};   // 15-16
    std::array<float, 2> block_word3{};          // 17-18 / 4096
    std::array<float, 2> block_word4{};          // 19-20 / 16
    std::array<float, 2> block_word6{};          // 21-22 / 256
    std::array<float, 2> block_word7{};          // 23-24 / 16
    std::array<float, 2> block_word8{};          // 25-26 / 16
    std::array<std::int32_t, 2> block_word15{};  // 27-28
    std::array<std::int32_t, 2> block_word59{};  // 29-30
    std::array<float, 2> block_word92{};         // 31-32 |word| x 0.1
    float GTLN = kUnset;                         // 33 LF gate spacing, km
    std::int32_t ivar_lf = 0, ivar_ta = 0;       // 34-35 variable-spacing flags
    float GTLN1 = kUnset;                        // 36 TA gate spacings of the three
    float GTLN2 = kUnset;                        // 37 segments, km
    float GTLN3 = kUnset;                        // 38
    std::array<float, 2> RDEL{};                 // 39-40 first-gate range delay, km
    float rdelcor_lf = 0, RDELCORTA = 0;         // 41-42 range-delay corrections
    std::int32_t nbins_lf = 0, nbins_ta = 0;     // 43-44 gate counts
    std::int32_t nbins = 0;                      // 45 gate count of the current record
    float rmax_lf = kUnset, rmax_ta = kUnset;    // 46-47 range of the last gate, km
    GateArray ranges_ta{};                       // 48-559 km
    GateArray ranges_lf{};                       // 560-1071 km
    std::int32_t idual_lf = 0, idual_ta = 0;     // 1072-1073 dual-PRF index
    float prf_lf = 0, prf_ta = 0;                // 1074-1075 Hz
    float vnyq_lf = 0, vnyq_ta = 0;              // 1076-1077 Nyquist velocity, m/s
    std::array<std::int16_t, 1024> rawhdr{};     // 1078 on: the whole tape header,
                                                 // with the header-copy flag
};

// A sweep index: the data-record count and the first ray's time (whole seconds) at the
// first record of each sweep after the latest tape header.
template <std::size_t N>
struct SweepIndex {
    std::array<std::int32_t, N> record{};
    std::array<std::int32_t, N> time{};
};

inline constexpr std::int32_t kLfSweeps = 1024;
inline constexpr std::int32_t kTaSweeps = 4096;
inline constexpr std::int32_t kRecordWords = 4096;  // the record buffer, 8192 bytes

// The reader's position and sweep index.  Paired values are LF first, TA second.
struct tsearch {
    std::int32_t nrec = 0;                                   // 0 data records since the tape header
    std::array<std::int32_t, 2> isweep1{};                   // 1-2 first sweep after the header
    SweepIndex<kLfSweeps> keylf{};                           // 3-2050
    SweepIndex<kTaSweeps> keyta{};                           // 2051-10242
    std::array<std::int32_t, 2> isweep{};                    // 10243-10244 latest record's sweep
    std::array<std::int32_t, 2> itime{-1, -1};               // 10245-10246 latest ray, whole s
    std::array<std::int32_t, 2> nkey{kLfSweeps, kTaSweeps};  // 10247-10248
    std::int32_t thdrtime = 0;                               // 10249 time of the tape header
    std::array<std::int32_t, 2> isweep_done{};               // 10250-10251 latest ray delivered
    std::int32_t kword = 0;                                  // 10252 words of the buffer consumed
    std::int32_t nwords = -1;          // 10253 words buffered; -1: read afresh
    std::int32_t isize = 0;            // 10254 current ray, words
    std::vector<std::int16_t> ibuf{};  // the record buffer (at most 4096 words)
};

namespace detail {
using radar_input::detail::word;
}  // namespace detail

static_assert(offsetof(rayheader, raytime) == detail::word(14));
static_assert(offsetof(rayheader, rlat) == detail::word(19));
static_assert(offsetof(rayheader, wd) == detail::word(28));
static_assert(offsetof(rayheader, IRCU) == detail::word(31));
static_assert(offsetof(rayheader, heading) == detail::word(37));
static_assert(offsetof(rayheader, ray_dbz) == detail::word(38));
static_assert(offsetof(rayheader, ray_vel) == detail::word(550));
static_assert(offsetof(rayheader, ray_width) == detail::word(1062));
static_assert(sizeof(rayheader) == detail::word(1574));

static_assert(offsetof(tapeheader, NAIRCRAFT) == detail::word(8));
static_assert(offsetof(tapeheader, flight_id) == detail::word(9));
static_assert(offsetof(tapeheader, text) == detail::word(11));
static_assert(offsetof(tapeheader, block_word1) == detail::word(15));
static_assert(offsetof(tapeheader, block_word92) == detail::word(31));
static_assert(offsetof(tapeheader, GTLN) == detail::word(33));
static_assert(offsetof(tapeheader, GTLN1) == detail::word(36));
static_assert(offsetof(tapeheader, RDEL) == detail::word(39));
static_assert(offsetof(tapeheader, nbins) == detail::word(45));
static_assert(offsetof(tapeheader, ranges_ta) == detail::word(48));
static_assert(offsetof(tapeheader, ranges_lf) == detail::word(560));
static_assert(offsetof(tapeheader, idual_lf) == detail::word(1072));
static_assert(offsetof(tapeheader, vnyq_ta) == detail::word(1077));
static_assert(offsetof(tapeheader, rawhdr) == detail::word(1078));

static_assert(offsetof(tsearch, keylf) == detail::word(3));
static_assert(offsetof(tsearch, keyta) == detail::word(2051));
static_assert(offsetof(tsearch, isweep) == detail::word(10243));
static_assert(offsetof(tsearch, thdrtime) == detail::word(10249));
static_assert(offsetof(tsearch, isize) == detail::word(10254));

}  // namespace eyewall::stormfix::disc
