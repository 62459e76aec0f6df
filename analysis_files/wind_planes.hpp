// The plane records of a wind file: after the header, one record per grid row, level k
// outermost, row j inside it, points i = 1 .. IMAX in each record.  Two forms, chosen
// by the header keyword and passed as the plane flag IUV:
//
//   IUV = 0, "WIND": 10 bytes a point, five int16
//     0  wind direction x 10, degrees the wind blows from, clockwise from +y; truncated
//     2  wind speed x 10, m/s, truncated
//     4  w x 100, m/s, truncated
//     6  reflectivity x 10, dBZ, rounded half away from zero
//     8  fifth field (divergence, 1/s) x 100000, truncated
//     missing: -32000; the fifth word is 32767 when missing or of magnitude >= 0.32766
//
//   IUV = 1, "RUV ": 18 bytes a point, no alignment
//     0 real32 u, 4 real32 v, 8 real32 w (m/s), 12 int16 reflectivity x 10 (as above),
//     14 real32 fifth field; missing reals -1e10, missing reflectivity -32000
//
// The writers take density-weighted u, v, w and fifth field (as the solvers hold them)
// and store physical values, dividing by rho = exp(-0.10437052 z) of the level at
// z = ZZ + (k - 1) SZ km; the reader multiplies u, v, w by rho again.  Reflectivity is
// never scaled.  A grid value is present when it is greater than -1e10.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::analysis_files {

inline constexpr std::int32_t kPlaneRowLimit = 200;
inline constexpr std::int16_t kWordMissing = -32000;
inline constexpr std::int16_t kDivergenceOutOfRange = 32767;

// Five grids IMAX x JMAX x KMAX, i fastest: u, v, w and the fifth field density-weighted,
// reflectivity in dBZ.
struct WindFields {
    std::int32_t IMAX = 0;
    std::int32_t JMAX = 0;
    std::int32_t KMAX = 0;
    std::vector<float> u, v, w, fifth, dBZ;

    WindFields() = default;
    // Every grid sized and set to fill; throws InputError for a size below 1.
    WindFields(std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX, float fill = kGridMissing);
    std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(IMAX) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(JMAX) * static_cast<std::size_t>(k - 1));
    }
};

// Density-weighted u, v, w as ldplnw returns them.
struct WindComponents {
    std::vector<float> u, v, w;
};

// Density factor of level k (from 1): exp(-0.10437052 * (ZZ + (k - 1) * SZ)), in single
// precision.
float level_density(float ZZ, float SZ, std::int32_t k);

// One point, packed and unpacked: the per-point rules of the writers and the reader.
using WindWords = std::array<std::int16_t, 5>;
struct RuvPoint {
    float u, v, w;
    std::int16_t dbz;
    float fifth;
};
struct WindVector {
    float u, v, w;
};
std::int16_t pack_reflectivity(float dbz);
WindWords pack_wind_point(float u, float v, float w, float fifth, float dbz, float rho);
// Storm-centred packing: words 1 and 2 are 10 u and 10 (v + 45) instead of direction and
// speed.
WindWords pack_wind_point_rt(float u, float v, float w, float fifth, float dbz, float rho);
RuvPoint pack_ruv_point(float u, float v, float w, float fifth, float dbz, float rho);
WindVector unpack_wind_point(const WindWords& words, float rho);
WindVector unpack_ruv_point(const RuvPoint& p, float rho);

// Write every plane of fields on unit (open after its header) in the form IUV names
// (0 packed, 1 real); ZZ and SZ give each level's density.  The unit stays open.
void wrpln(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ);
// As wrpln; the wind, w and fifth field of a point whose mask value is not 1 are missing.
void wrpln4(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ,
            std::span<const std::int32_t> mask);
// As wrpln with the storm-centred packing of the horizontal wind.
void wrplnrt(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ);

// Reads every plane of an IMAX x JMAX x KMAX grid from unit (positioned after the header)
// in the form IUV names and returns density-weighted u, v, w; a point missing any of the
// three returns -1e10 in all three.  Prints "INSIDE LDPLNW", the sizes and, in the packed
// form, one line per point.
WindComponents ldplnw(RecordReader& unit, std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX,
                      std::int32_t IUV, float ZZ, float SZ, std::ostream& out);

// ---- Steps shared with the storm-centred plane writers and reader ------------------------

// Truncation toward zero into a 16-bit word.  A value that does not fit (or is not a
// number) is the missing word -32000, never wrapped round into a plausible one.
std::int16_t truncate_word(float x);

// The horizontal wind of a point is missing when u or v is missing or both are exactly 0.
bool horizontal_wind_missing(float u, float v);

// The per-point rules of a plane writer, for each form.
struct PlanePacking {
    WindWords (*packed)(float u, float v, float w, float fifth, float dbz, float rho);
    RuvPoint (*real)(float u, float v, float w, float fifth, float dbz, float rho);
};

// Writes every plane of fields on unit with packing's rules in the form IUV names; with
// a mask, the wind, w and fifth field of a point whose mask value is not 1 are missing.
// An IUV other than 0 or 1, fields smaller than their grid or rows beyond 200 points are
// an InputError naming routine.
void write_wind_planes(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ,
                       float SZ, const PlanePacking& packing, const char* routine,
                       std::span<const std::int32_t> mask = {});

// Checks a plane read before anything is sized from it: IUV 0 or 1 and a grid of 1 to
// 200 points per row (InputError), and every row asked for present in the rest of the
// file (FormatError).  Returns the grid's point count.
std::size_t check_wind_planes(const RecordReader& unit, const GridDims& dims, std::int32_t IUV);

// One point as stored, with its place and the density factor of its level.
struct StoredPoint {
    std::int32_t i = 0, j = 0, k = 0;
    float rho = 1.0f;
    WindWords words{};  // IUV 0
    RuvPoint real{};    // IUV 1
};

// Reads the KMAX x JMAX plane rows of the form IUV names (checked as above; a row of the
// wrong length is a FormatError) and hands every point to visit in file order.
void read_wind_planes(RecordReader& unit, const GridDims& dims, std::int32_t IUV, float ZZ,
                      float SZ, const std::function<void(const StoredPoint&)>& visit);

}  // namespace eyewall::analysis_files
