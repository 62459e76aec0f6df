// Fortran-style text output.
//
// List-directed output ("PRINT *," / "WRITE(u,*)"): the layout gfortran's run-time
// library produces, so the suite's messages read as its users know them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace eyewall::fortran {

// Builds the text of one list-directed output statement.
class ListWriter {
public:
    ListWriter& operator<<(std::int32_t v);
    ListWriter& operator<<(std::int64_t v);
    ListWriter& operator<<(float v);   // REAL(4)
    ListWriter& operator<<(double v);  // REAL(8)
    ListWriter& operator<<(bool v);    // LOGICAL
    ListWriter& operator<<(std::string_view s);
    ListWriter& operator<<(const char* s) { return *this << std::string_view(s); }
    ListWriter& operator<<(const std::string& s) { return *this << std::string_view(s); }

    // The statement's text without the final newline (lines separated by '\n' where the
    // run-time library would start a new record).
    std::string str() const { return text_; }

private:
    void item(const std::string& formatted, bool is_char);
    std::string text_ = "";
    bool last_was_char_ = false;
    bool started_ = false;
};

template <class... T>
std::string list_line(const T&... items) {
    ListWriter w;
    (w << ... << items);
    return w.str();
}

// Writes one list-directed statement and its newline.
template <class... T>
void list_print(std::ostream& os, const T&... items) {
    os << list_line(items...) << '\n';
}

}  // namespace eyewall::fortran
