/*
 * Formats printf-style text into a std::string, trying a 256-byte stack buffer first and
 * formatting again straight into the string only when the output is longer; to_int clamps a double
 * before truncating it.
 */
#include "grid_viewer/c_format.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace eyewall::grid_viewer {

std::string cformat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // A va_list is used up by one vsnprintf, so a copy is kept for the second, full-length pass.
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

int to_int(double value) {
    constexpr double kLimit = 1e9;
    if (std::isnan(value)) return 0;
    if (value > kLimit) return static_cast<int>(kLimit);
    if (value < -kLimit) return -static_cast<int>(kLimit);
    return static_cast<int>(value);
}

}  // namespace eyewall::grid_viewer
