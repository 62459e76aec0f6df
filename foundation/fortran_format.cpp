#include "foundation/fortran_format.hpp"

#include <cmath>
#include <cstdio>

namespace eyewall::fortran {

// Provisional layout; replaced by the gfortran-exact formatter.
void ListWriter::item(const std::string& formatted, bool is_char) {
    if (!started_) {
        text_ = " ";
        started_ = true;
    } else if (!(is_char && last_was_char_) && !is_char && !last_was_char_) {
        // numbers carry their own leading blanks
    }
    text_ += formatted;
    last_was_char_ = is_char;
}

ListWriter& ListWriter::operator<<(std::int32_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%12d", v);
    item(b, false);
    return *this;
}
ListWriter& ListWriter::operator<<(std::int64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%21lld", static_cast<long long>(v));
    item(b, false);
    return *this;
}
ListWriter& ListWriter::operator<<(float v) {
    char b[64];
    std::snprintf(b, sizeof b, "%16.8f", static_cast<double>(v));
    item(b, false);
    return *this;
}
ListWriter& ListWriter::operator<<(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%25.16f", v);
    item(b, false);
    return *this;
}
ListWriter& ListWriter::operator<<(bool v) {
    item(v ? " T" : " F", false);
    return *this;
}
ListWriter& ListWriter::operator<<(std::string_view s) {
    item(std::string(s), true);
    return *this;
}

}  // namespace eyewall::fortran
