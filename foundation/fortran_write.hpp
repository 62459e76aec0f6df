// Formatted output ("WRITE(u,'(...)')"): values laid out by a Fortran format.
//
//   std::string s = fortran::format("(1X,'FILE NO. ',I3,' IS ',A)", {n, name});
//
// The result is the records the statement writes, joined by '\n' (no final newline).
// Format control follows the language: items are taken by the data edit descriptors in
// order; text, X, T, '/' and P are acted on as they are met; output stops at the first
// data descriptor (or ':') met when the items are used up; when the format ends with
// items left, a new record starts and control goes back to the last top-level group (with
// its repeat count) or to the start of the format.  Positioning (X, T) moves without
// writing, so blanks appear only when something is written beyond them.
//
// Items: integers (I, and G), float and double (F E D G; an integer given to one of these
// is converted), bool (L, G), text (A, G).  A text is written at its own length: Aw pads
// a shorter text on the LEFT.  A CHARACTER(len) variable of the system is its text padded
// with blanks to len, so pass fixed_text(name, 80) where the system writes an 80-character
// name with A80 or A.  Any other pairing, or items left over for a
// format without data descriptors, throws InputError naming the format and the item.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/fortran_format_parse.hpp"

namespace eyewall::fortran {

// One output item.
class Value {
  public:
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>) Value(I v)
        : v_(static_cast<std::int64_t>(v)) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(char c) : v_(std::string(1, c)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}

    using Variant = std::variant<std::int64_t, float, double, bool, std::string>;
    const Variant& get() const { return v_; }

  private:
    Variant v_;
};

// The text as a CHARACTER(length) variable holds it: cut or padded with blanks on the right.
inline std::string fixed_text(std::string_view s, std::size_t length) {
    std::string t(s.substr(0, std::min(s.size(), length)));
    t.resize(length, ' ');
    return t;
}

// A parsed format, for statements executed many times.
class Format {
  public:
    explicit Format(std::string_view format) : spec_(parse_format(format)) {}
    const FormatSpec& spec() const { return spec_; }

  private:
    FormatSpec spec_;
};

std::string format(const Format& fmt, std::span<const Value> items);
std::string format(std::string_view fmt, std::span<const Value> items);
inline std::string format(const Format& fmt, std::initializer_list<Value> items) {
    return format(fmt, std::span<const Value>(items.begin(), items.size()));
}
inline std::string format(std::string_view fmt, std::initializer_list<Value> items) {
    return format(fmt, std::span<const Value>(items.begin(), items.size()));
}

// Writes the statement's records, each followed by a newline.
inline void format_print(std::ostream& os, std::string_view fmt,
                         std::initializer_list<Value> items) {
    os << format(fmt, items) << '\n';
}
inline void format_print(std::ostream& os, const Format& fmt, std::span<const Value> items) {
    os << format(fmt, items) << '\n';
}

}  // namespace eyewall::fortran
