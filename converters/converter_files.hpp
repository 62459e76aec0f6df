// What the converters share of the wind files: the plane reader `ldpln` of the first-guess
// chain (both plane forms into real fields), the header writer `writeheader` that keeps
// the keyword given, the 15-line header echo, and the per-point rules of the chain's plane
// writers as settings of the file library's plane codec.
//
// The chain's words are rounded half away from zero and mark missing values with -9999
// (32767 for the divergence); a value whose scaled form does not fit a 16-bit word has no
// packed form and is written as missing, never wrapped round into a plausible word.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::converters {

using analysis_files::WindFields;
using analysis_files::WindHeader;

inline constexpr std::int16_t kChainMissingWord = -9999;
inline constexpr std::int16_t kChainMissingDivergence = 32767;

// Polar grid capacities of coef_expander.
inline constexpr std::int32_t kMaxRadii = 200;
inline constexpr std::int32_t kMaxAzimuths = 360;
inline constexpr std::int32_t kMaxLevels = 200;
inline constexpr std::int64_t kMaxPolarPoints = 1600000;

// Half away from zero: the integer part of x + 0.5 for x > 0, of x - 0.5 otherwise; no
// value when the result does not fit a 16-bit word (or x is not a number).
std::optional<std::int16_t> round_word(float x);
// The reflectivity word of the chain: rounded 10 dBZ, -9999 when dBZ is missing (at or
// below -1e10) or does not fit.
std::int16_t chain_reflectivity_word(float dbz);

// IUV of a keyword: 1 for "RUV " and "ruv ", 0 for anything else.
std::int32_t plane_form(const WindHeader& h);

// Reads KMAX x JMAX rows of IMAX points from unit (positioned after the header) in the form
// IUV names, into physical fields (fifth = divergence), missing -1e10:
//   IUV 1: u, v, w, div as stored, each at or below -100000 becoming -1e10;
//   IUV 0: direction = word 0.1; when it is at least 0, speed = word 0.1,
//          u = -speed sin(direction), v = -speed cos(direction) (pi as 3.14159), else
//          u = v = -1e10; w = word 0.01, -1e10 below -8999; div = word / 100000, -1e10
//          for 32767;
//   both:  dBZ = word 0.1, -1e10 below -8999.
// Rows beyond 200 points, a short file or a row of the wrong length are errors naming the
// file.
WindFields ldpln(RecordReader& unit, std::int32_t IMAX, std::int32_t JMAX, std::int32_t KMAX,
                 std::int32_t IUV);

// Creates (or rewrites) the named file through the safe-output layer, prints "OPENED LU "
// unit " AS " and the name on a line of its own, and writes h as the header record with
// its keyword exactly as given.  The writer stays open for the planes; the file is put in
// place when the caller commits it.
RecordWriter writeheader(std::int32_t unit, const std::string& filename, const WindHeader& h,
                         std::ostream& out);

// The 15 lines of the header echo: CREATIME, FLTNAME, STMNAME, then labelled lines of the
// keyword, radar and experiment, the integers and the reals.
void print_header_echo(const WindHeader& h, std::ostream& out);

// The plane writers' rules:
//   coef_expander (RUV): where u is present, u, v, w and div divided by the level's
//       density; where it is missing, written as they stand; reflectivity word above.
//   polar_regridder (RUV): every value as it stands; reflectivity word above.
//   ruv_rewriter (WIND): direction and speed words from u and v (-9999 when u or v is
//       below -900; 10 and 0 for a calm point), w 100, the reflectivity word, div 100000
//       (32767 when missing or too large); no density factor.
extern const analysis_files::PlanePacking kExpandedRuv;
extern const analysis_files::PlanePacking kRegriddedRuv;
extern const analysis_files::PlanePacking kFirstGuessWind;

// The WIND words of one point as ruv_rewriter writes them.
analysis_files::WindWords first_guess_words(float u, float v, float w, float div, float dbz);

// Checks a polar grid against coef_expander's capacities and for whole circles of
// azimuths; InputError naming the file.
void check_polar_grid(const std::string& file, const WindHeader& h);

}  // namespace eyewall::converters
