// The first guess of the Cartesian solver: the plane reader `ldplnw`, which returns the
// wind of a wind file as density-weighted momenta (rho u, rho v, rho w), and the check
// that the file lies on the job's grid.
//
// Packed planes (IUV 0), five int16 words a point: direction x 10 (degrees the wind blows
// from), speed x 10 (m/s), w x 100 (m/s), reflectivity x 10, divergence x 100000.
//   - A negative direction word (the library's -32000, the converters' -9999) leaves u and
//     v missing; otherwise u = -sin(a) speed rho, v = -cos(a) speed rho with
//     a = 0.1 word1 3.14159 / 180 and speed = 0.1 word2 (a calm point, 10 / 0, is u = v = 0).
//   - w is missing for a word of -31999 or below (the library's -32000) and for -9999 (the
//     converters' missing word); otherwise 0.01 word3 rho.  w is read apart from u and v.
// Real planes (IUV 1), 18 bytes a point: u, v, w real32, reflectivity x 10 int16,
// divergence real32; a point missing any of u, v, w is missing in all three.
// rho = exp(-0.10437052 z) of the level at z = z0 + (k - 1) dz km; all arithmetic in
// single precision.  Reflectivity and divergence are read and dropped.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::xyz_solver {

// The converters' missing word of the first-guess files.
inline constexpr std::int16_t kConverterMissing = -9999;

// One packed point and one real point, density-weighted.
analysis_files::WindVector first_guess_point(const analysis_files::WindWords& words, float rho);
analysis_files::WindVector first_guess_point(const analysis_files::RuvPoint& p, float rho);

// Reads the KMAX x JMAX plane records of an IMAX x JMAX x KMAX grid from unit (positioned
// after the header) and leaves the unit open.  Prints "INSIDE LDPLNW" and
// "IMAX,JMAX,KMAX,IUV = ".  A row of another length, or too few rows, is a FormatError
// naming the file; IMAX beyond 200 or sizes below 1 an InputError.
analysis_files::WindComponents ldplnw(RecordReader& unit, std::int32_t IMAX, std::int32_t JMAX,
                                      std::int32_t KMAX, std::int32_t IUV, float z0, float dz,
                                      std::ostream& out);

// The plane form a header's keyword selects: 1 for "ruv " or "RUV ", else 0.
std::int32_t plane_form(const analysis_files::WindHeader& h);

// Refuses (InputError naming the file) a first guess whose grid sizes or spacings differ
// from the job's: the solver anchors every grid point to the first-guess value of the same
// index, so another grid would anchor the analysis to winds of other places.
void check_first_guess_grid(const std::string& file, const analysis_files::WindHeader& h,
                            const analysis_files::GridSpec& job);

}  // namespace eyewall::xyz_solver
