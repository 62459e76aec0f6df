// Fortran edit descriptors for output: one value to the characters of one field, laid out
// the way gfortran's run-time library does it.
//
//   edit_I  Iw, Iw.m          integer right-justified; Iw.m at least m digits (zero-filled)
//   edit_F  Fw.d              fixed point, d decimals; the leading "0" of a value below 1 is
//                             dropped when the field is too narrow for it
//   edit_E  Ew.d, Ew.dEe, Dw.d  exponent form 0.ddddE+xx (scale factor 0) or with k digits
//                             before the point (kP); exponents beyond two digits drop the
//                             letter ("+100"), beyond three they do not fit
//   edit_G  Gw.d, Gw.dEe      F or E form by magnitude (reals)
//   edit_L  Lw                T or F right-justified
//   edit_A  A, Aw             text; Aw keeps the leftmost w characters or pads on the left
//
// A value that does not fit its field gives w asterisks.  Infinity and NaN are written as
// "Infinity"/"Inf" (signed when negative) and "NaN", right-justified.  A width of 0 (I0,
// F0.d) means the minimal width.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace eyewall::fortran {

std::string edit_I(std::int64_t v, int w, int m = -1);
std::string edit_F(double v, int w, int d);
// e = 0: exponent digits chosen by the run-time rules; letter 'E' or 'D'; k = scale factor.
std::string edit_E(double v, int w, int d, int e = 0, char letter = 'E', int k = 0);
// Gw.d, Gw.dEe of a real: F form with d significant digits and e+2 (or 4) trailing blanks
// for magnitudes in [0.1, 10**d), E form (scale factor k) otherwise.  The kind matters for
// the bounds, so REAL(4) and REAL(8) have their own overloads.
std::string edit_G(float v, int w, int d, int e = 0, int k = 0);
std::string edit_G(double v, int w, int d, int e = 0, int k = 0);
std::string edit_L(bool v, int w);
std::string edit_A(std::string_view s, int w = -1);

// The same fields appended to `out`, for records written by the thousand: laid out
// without any allocation and without printf for the usual values (a single precision
// Fw.d with d <= 8; Ew.d with d <= 9 whose rounding is certain, i.e. not an exact tie,
// and whose form "0.d...dE+xx" fits).  Results are those of edit_F, edit_I and
// edit_E(v, w, d) (exponent digits by the run-time rules, letter E, no scale factor).
void append_edit_F(std::string& out, float v, int w, int d);
void append_edit_I(std::string& out, std::int64_t v, int w);
void append_edit_E(std::string& out, double v, int w, int d);

// Rows of one descriptor, as a format "(nFw.d)" or "(nIw)" lays them out: per_line fields
// to a record, the first at `column` (0 <= column < per_line) of a record already begun,
// a newline after every full record.  Returns the column after the last field (0: every
// record is complete; otherwise the caller ends the last one).  The fields are those of
// append_edit_F / append_edit_I; up to 16 columns wide they are laid out straight into
// `out`, a value equal to the one before copied from its field.
int append_F_rows(std::string& out, std::span<const float> values, int w, int d, int per_line,
                  int column = 0);
int append_I_rows(std::string& out, std::span<const std::int32_t> values, int w, int per_line,
                  int column = 0);

// List-directed forms of the numeric kinds (without the separating blank).
std::string list_integer(std::int32_t v);  // 11 columns
std::string list_integer(std::int64_t v);  // 20 columns
std::string list_real(float v);            // 16 columns (REAL(4))
std::string list_real(double v);           // 25 columns (REAL(8))
// The same appended to `out`, without any allocation once `out` has grown.
void append_list_integer(std::string& out, std::int32_t v);
void append_list_integer(std::string& out, std::int64_t v);
void append_list_real(std::string& out, float v);
void append_list_real(std::string& out, double v);

}  // namespace eyewall::fortran
