// The wind-file routines of the storm-centred programs (the leg-profile and ring first
// passes and their solvers).  The file layout is the library's (analysis_files/
// wind_header.hpp, wind_planes.hpp): one 256-byte header record, then one plane record
// per grid row, level k outermost, row j inside it, points i = 1 .. IMAX.
//
// How these routines differ from the file library's routines of the same names:
//   - writeheader writes KEYWORD, CREATIME and EXTRA1 exactly as the caller passes them;
//   - the plane writers store the fifth field as passed, never divided by the density
//     factor rho = exp(-0.10437052 z) of the level (u, v and w still are);
//   - the packed reader takes the horizontal wind and w apart: a missing direction word
//     (below -31999) leaves w readable, a missing w word (below -31998) leaves the wind;
//     it prints no line per point;
//   - ldplnwd returns the reflectivity as well.
//
// Packed point (IUV 0, "WIND"), five int16:
//   0  direction x 10 (wrplnrt: 10 u / rho)       missing wind: -32000 in words 0 and 1
//   2  speed x 10     (wrplnrt: 10 (v / rho + 45))
//   4  w x 100 / rho                              missing: -32000
//   6  reflectivity x 10, rounded half away from 0  below -100 dBZ: -32000
//   8  fifth x 100000, not scaled                 |fifth| >= 0.32766 or missing: 32767
// A word that does not fit in 16 bits is written as missing, never wrapped.
// Real point (IUV 1, "RUV "), 18 bytes: u, v, w / rho (real32), reflectivity word
// (int16), fifth as passed (real32); -1e10 marks a missing real.
//
// The library's routines of the same names take the same records, so argument-dependent
// lookup finds them for an unqualified call: call these qualified (storm_files::wrpln).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::storm_files {

using analysis_files::GridDims;
using analysis_files::RuvPoint;
using analysis_files::WindComponents;
using analysis_files::WindFields;
using analysis_files::WindHeader;
using analysis_files::WindVector;
using analysis_files::WindWords;

// A reflectivity word at or below this is a missing reflectivity on reading.
inline constexpr std::int16_t kDbzWordMissingAtOrBelow = -9000;

// Creates or overwrites the named wind file (trailing blanks of the name ignored) and
// writes the header record exactly as h holds it; the returned writer stays open for the
// planes, and the file is put in place when the caller commits it.  Prints "WRITEHEADER
// ENTERED", then "OPENED LU <unit> AS" and the file name padded to 80 characters.
RecordWriter writeheader(std::int32_t unit, const std::string& filename, const WindHeader& h,
                         std::ostream& out);

// One point, packed and unpacked (density-weighted u, v, w and fifth in, rho of the level).
WindWords pack_wind_point(float u, float v, float w, float fifth, float dbz, float rho);
WindWords pack_wind_point_rt(float u, float v, float w, float fifth, float dbz, float rho);
RuvPoint pack_ruv_point(float u, float v, float w, float fifth, float dbz, float rho);
WindVector unpack_wind_point(const WindWords& words, float rho);
// -1e10 for a word at or below -9000, else 0.1 x word.
float unpack_reflectivity(std::int16_t word);

// Write every plane of fields on unit (open after its header) in the form IUV names (0
// packed, 1 real); ZZ is the height of level 1 and SZ the level spacing, km.  The unit
// stays open.  An IUV other than 0 or 1, fields smaller than their grid or rows beyond
// 200 points are an InputError.
void wrpln(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ);
// As wrpln, with words 0 and 1 holding the first two fields as scaled values.
void wrplnrt(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float ZZ, float SZ);

// Density-weighted u, v, w and the reflectivity (dBZ) of every point.
struct WindComponentsDbz {
    std::vector<float> u, v, w, dBZ;
};

// Read every plane of a grid of dims from unit (positioned after the header) in the form
// IUV names and return density-weighted u, v, w.  Real points missing any of u, v, w are
// missing in all three.  Prints "INSIDE LDPLNW" and "IMAX,JMAX,KMAX,IUV = " with the
// four values.  The rows must all be in the file (FormatError otherwise) before anything
// is sized from them.
WindComponents ldplnw(RecordReader& unit, const GridDims& dims, std::int32_t IUV, float ZZ,
                      float SZ, std::ostream& out);
// As ldplnw, also returning the reflectivity.  Prints "INSIDE LDPLNW", "lu = " with the
// unit number, "IMAX,JMAX,KMAX,IUV = " with the four values, and "level " with the
// level number at the start of each level.
WindComponentsDbz ldplnwd(RecordReader& unit, std::int32_t lu, const GridDims& dims,
                          std::int32_t IUV, float ZZ, float SZ, std::ostream& out);

}  // namespace eyewall::storm_files
