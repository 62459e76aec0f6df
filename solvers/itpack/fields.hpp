// Fixed-width fields of the package's printed reports, written as a Fortran edit
// descriptor writes them: Iw (integer right-justified), Dw.d (0.ddddD+ee), Fw.d
// (fixed point) and Lw.  A value that does not fit fills the field with asterisks.
//
// Private to the solver package: only the few descriptors its reports use.
#pragma once

#include <cstdint>
#include <string>

namespace eyewall::itpack {

std::string fI(std::int64_t v, int w);
std::string fD(double x, int w, int d);
std::string fF(double x, int w, int d);
std::string fL(bool v, int w);
inline std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

}  // namespace eyewall::itpack
