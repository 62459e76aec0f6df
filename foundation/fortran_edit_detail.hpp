// The general field appenders of fortran_edit.cpp, for the fast appenders of
// fortran_edit_fast.cpp to fall back on (values, widths or decimals they do not take).
#pragma once

#include <cstdint>
#include <string>

namespace eyewall::fortran::detail {

void append_general_F(std::string& out, double v, int w, int d);
void append_general_E(std::string& out, double v, int w, int d);  // Ew.d, letter E
void append_general_I(std::string& out, std::int64_t v, int w);   // Iw

}  // namespace eyewall::fortran::detail
