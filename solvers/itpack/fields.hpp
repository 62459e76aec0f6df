// Fixed-width fields of the package's printed reports, as the Fortran edit descriptors
// write them: Iw, Dw.d (0.ddddD+ee), Fw.d and Lw (the suite's formatted output, see
// foundation/fortran_edit.hpp).  A value that does not fit fills the field with asterisks.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/fortran_edit.hpp"

namespace eyewall::itpack {

inline std::string fI(std::int64_t v, int w) {
    return fortran::edit_I(v, w);
}
inline std::string fD(double x, int w, int d) {
    return fortran::edit_E(x, w, d, 0, 'D');
}
inline std::string fF(double x, int w, int d) {
    return fortran::edit_F(x, w, d);
}
inline std::string fL(bool v, int w) {
    return fortran::edit_L(v, w);
}
inline std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

}  // namespace eyewall::itpack
