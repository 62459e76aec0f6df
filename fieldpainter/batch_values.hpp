// Value lines of the batch file: list-directed reads of one value (the rest of the line
// ignored), or the whole line for file names.  A value that does not read as its type,
// or the end of the file, throws InputError naming the file, the line and the key.  A
// null value ("," or an empty quoted list item) leaves the field as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/fortran_line_reader.hpp"

namespace eyewall::fieldpainter {

class BatchValues {
  public:
    BatchValues(fortran::LineReader& in, std::string_view key) : in_(in), key_(key) {}

    void integer(std::int32_t& v);
    void real(float& v);
    void character(char& c);                         // one character
    void text(std::string& field, std::size_t len);  // cut or padded to len
    void whole_line(std::string& field80);           // the line's first 80 characters
    // A file name, read list-directed as text from the first line that is not blank (blank
    // lines before it are stepped over, as before every value).  A line that gives no name
    // (an unquoted path stops at its first "/", a lone ",") throws InputError naming the
    // file, the line and the key.
    void file_name(std::string& field, std::size_t len);
    // count reals, running on over as many lines as they need
    void reals(std::span<float> values);

  private:
    fortran::LineReader& in_;
    std::string_view key_;
};

}  // namespace eyewall::fieldpainter
