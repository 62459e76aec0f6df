// Fortran-style text output: list-directed here, formatted in fortran_write.hpp.
//
// List-directed output ("PRINT *," / "WRITE(u,*)"): the layout gfortran's run-time
// library produces, so the suite's messages read as its users know them.
//
//   - the record starts with one blank;
//   - every item after the first is preceded by one blank, except a character item that
//     follows a character item (texts run together);
//   - INTEGER(4) takes 11 columns and INTEGER(8) 20, right-justified;
//   - REAL(4) is written with 9 significant digits, REAL(8) with 17: magnitudes from 0.1
//     up to 10**9 (10**17) in fixed point in 12 (20) columns followed by 4 (5) blanks, zero
//     as 0.00000000, all others in exponent form 1.23456789E-05 (1.2345678901234567E-005)
//     right-justified in 16 (25) columns; a negative zero keeps its sign; Infinity, -Infinity
//     and NaN right-justified in 16 (25) columns;
//   - LOGICAL is T or F;
//   - a record is never split, however long.
#pragma once

#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/fortran_write.hpp"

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
    ListWriter& operator<<(char c) { return *this << std::string_view(&c, 1); }
    // Other integer types: INTEGER(4) layout when the type has at most 32 bits and is signed
    // (or narrower), INTEGER(8) otherwise.
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, std::int32_t> &&
             !std::same_as<I, std::int64_t>) ListWriter&
    operator<<(I v) {
        if constexpr (sizeof(I) < 4 || (sizeof(I) == 4 && std::is_signed_v<I>))
            return *this << static_cast<std::int32_t>(v);
        else
            return *this << static_cast<std::int64_t>(v);
    }

    // The statement's text without the final newline (lines separated by '\n' where the
    // run-time library would start a new record).
    std::string str() const { return text_; }
    std::string_view view() const { return text_; }

    // Starts a new statement in the same text buffer (its capacity is kept, so a writer
    // used again lays out its lines without allocating).
    void clear() {
        text_.clear();
        last_was_char_ = false;
        started_ = false;
    }

  private:
    void separate(bool is_char);
    std::string text_;
    bool last_was_char_ = false;
    bool started_ = false;
};

template <class... T>
std::string list_line(const T&... items) {
    ListWriter w;
    ((void)(w << items), ...);
    return w.str();
}

namespace detail {
// The writer that list_print reuses for every statement of the calling thread.
ListWriter& print_writer();
}  // namespace detail

// Writes one list-directed statement and its newline.  Its text is laid out in a buffer
// kept from one statement to the next, so messages printed sweep after sweep cost no
// allocation once the longest has been written.
template <class... T>
void list_print(std::ostream& os, const T&... items) {
    ListWriter& w = detail::print_writer();
    w.clear();
    ((void)(w << items), ...);
    os << w.view() << '\n';
}

}  // namespace eyewall::fortran
