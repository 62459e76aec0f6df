#include "tools/superob/fixed_fields.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::tools::superob {

namespace {

constexpr int kDecimals = 3;

// The plain form of a field: blanks, an optional sign, digits with at most one point,
// nothing after them.  Anything else (inner blanks, an exponent, NaN) is not plain.
struct PlainNumber {
    bool negative = false;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int scale = kDecimals;  // decimals: those after the point, or the implied ones
    bool point = false;
    std::size_t start = 0;  // the sign or first digit, for a text conversion
};

bool scan_plain(std::string_view f, PlainNumber& p) {
    std::size_t i = 0;
    const std::size_t n = f.size();
    while (i < n && f[i] == ' ') ++i;
    p.start = i;
    if (i < n && (f[i] == '-' || f[i] == '+')) p.negative = f[i++] == '-';
    int after = 0;
    for (; i < n; ++i) {
        const char c = f[i];
        if (c >= '0' && c <= '9') {
            if (p.digits < 19) p.mantissa = p.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++p.digits;
            if (p.point) ++after;
        } else if (c == '.' && !p.point) {
            p.point = true;
        } else {
            return false;
        }
    }
    if (p.digits == 0) return false;
    if (p.point) p.scale = after;
    return true;
}

template <class T>
constexpr T kPowers[] = {T(1e0), T(1e1), T(1e2), T(1e3), T(1e4), T(1e5),
                         T(1e6), T(1e7), T(1e8), T(1e9), T(1e10)};

// Any form fixed-point input accepts, through the foundation's reader, over the field's
// own width.
template <class T>
bool parse_general(std::string_view field, T& value) {
    static const fortran::Format kF103("(F10.3)");
    T v{};
    const bool ok =
        field.size() == static_cast<std::size_t>(kFieldWidth)
            ? fortran::read_formatted(field, kF103, {&v}).ok()
            : fortran::read_formatted(
                  field, fortran::Format("(F" + std::to_string(field.size()) + ".3)"), {&v})
                  .ok();
    if (!ok) return false;
    value = v;
    return true;
}

template <class T>
bool parse_number(std::string_view field, T& value) {
    // A mantissa below 2**24 (2**53) and a power of ten up to 10**10 are both exact, so
    // one division gives the correctly rounded value.
    constexpr int kExactDigits = std::numeric_limits<T>::digits10;
    PlainNumber p;
    if (!scan_plain(field, p)) return parse_general(field, value);
    if (p.digits <= kExactDigits && p.scale <= 10) {
        const T v = static_cast<T>(p.mantissa) / kPowers<T>[p.scale];
        value = p.negative ? -v : v;
        return true;
    }
    if (p.point) {
        // A decimal number as written: correctly rounded by the text conversion.
        const char* first = field.data() + p.start + (field[p.start] == '+' ? 1 : 0);
        const char* last = field.data() + field.size();
        T v{};
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec == std::errc() && end == last) {
            value = v;
            return true;
        }
    }
    return parse_general(field, value);
}

}  // namespace

bool parse_field(std::string_view field, float& value) {
    return parse_number(field, value);
}

bool parse_field(std::string_view field, double& value) {
    return parse_number(field, value);
}

bool parse_integer_field(std::string_view field, int& value) {
    bool negative = false;
    bool sign_seen = false;
    bool digit_seen = false;
    std::int64_t v = 0;
    for (char c : field) {
        if (c == ' ') continue;
        if ((c == '-' || c == '+') && !sign_seen && !digit_seen) {
            sign_seen = true;
            negative = c == '-';
        } else if (c >= '0' && c <= '9') {
            digit_seen = true;
            v = v * 10 + (c - '0');
            if (v > std::numeric_limits<int>::max()) return false;
        } else {
            return false;
        }
    }
    if (sign_seen && !digit_seen) return false;
    value = static_cast<int>(negative ? -v : v);
    return true;
}

void append_field(std::string& text, float value) {
    fortran::append_edit_F(text, value, kFieldWidth, kDecimals);
}

void append_field(std::string& text, double value) {
    text += fortran::edit_F(value, kFieldWidth, kDecimals);
}

void FieldLines::add(std::span<const float> values) {
    for (float v : values) add(v);
}

}  // namespace eyewall::tools::superob
