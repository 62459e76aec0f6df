#include "foundation/fortran_format.hpp"

#include "foundation/fortran_edit.hpp"

namespace eyewall::fortran {

void ListWriter::item(const std::string& formatted, bool is_char) {
    if (!started_) {
        text_ = " ";
        started_ = true;
    } else if (!(is_char && last_was_char_)) {
        text_ += ' ';
    }
    text_ += formatted;
    last_was_char_ = is_char;
}

ListWriter& ListWriter::operator<<(std::int32_t v) {
    item(list_integer(v), false);
    return *this;
}
ListWriter& ListWriter::operator<<(std::int64_t v) {
    item(list_integer(v), false);
    return *this;
}
ListWriter& ListWriter::operator<<(float v) {
    item(list_real(v), false);
    return *this;
}
ListWriter& ListWriter::operator<<(double v) {
    item(list_real(v), false);
    return *this;
}
ListWriter& ListWriter::operator<<(bool v) {
    item(v ? "T" : "F", false);
    return *this;
}
ListWriter& ListWriter::operator<<(std::string_view s) {
    item(std::string(s), true);
    return *this;
}

}  // namespace eyewall::fortran
