/*
 * Builds the text of a list-directed output statement one item at a time. Each operator puts in
 * the separating blank and then appends the item's text, with numbers handed to the edit routines.
 * print_writer gives each thread one writer that it reuses.
 */
#include "foundation/fortran_format.hpp"

#include "foundation/fortran_edit.hpp"

namespace eyewall::fortran {

// The blank before an item: the record's first column, and one between items except
// between two character items.
void ListWriter::separate(bool is_char) {
    // Example: "N =" then 3 gives " N = " followed by the integer text, while "a" then "b" gives "
    // ab" because two character items run together.
    if (!started_ || !(is_char && last_was_char_)) text_ += ' ';
    started_ = true;
    last_was_char_ = is_char;
}

ListWriter& ListWriter::operator<<(std::int32_t v) {
    separate(false);
    append_list_integer(text_, v);
    return *this;
}
ListWriter& ListWriter::operator<<(std::int64_t v) {
    separate(false);
    append_list_integer(text_, v);
    return *this;
}
ListWriter& ListWriter::operator<<(float v) {
    separate(false);
    append_list_real(text_, v);
    return *this;
}
ListWriter& ListWriter::operator<<(double v) {
    separate(false);
    append_list_real(text_, v);
    return *this;
}
ListWriter& ListWriter::operator<<(bool v) {
    separate(false);
    text_ += v ? 'T' : 'F';
    return *this;
}
ListWriter& ListWriter::operator<<(std::string_view s) {
    separate(true);
    text_ += s;
    return *this;
}

namespace detail {
ListWriter& print_writer() {
    // Being thread_local, threads printing at the same time never share one buffer.
    thread_local ListWriter writer;
    return writer;
}
}  // namespace detail

}  // namespace eyewall::fortran
