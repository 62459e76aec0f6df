// The field appenders for records written by the thousand: Fw.d of a float, Iw and Ew.d
// laid out in a small buffer without printf, and rows of one descriptor written straight
// into the text.  Every field is the one the general appenders give; what these do not
// take (wide fields, exact ties in the E form, values beyond their ranges) goes to them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_edit_detail.hpp"

namespace eyewall::fortran {
namespace {

// The widest field laid out in the buffer of a row; every field of one is copied as a
// block of this size (the bytes beyond its width are overwritten by what follows).
constexpr int kBlock = 16;

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};  // all exact
constexpr int kMaxExactPower = 22;
constexpr std::uint64_t kIntPow10[] = {1,          10,          100,         1000,
                                       10000,      100000,      1000000,     10000000,
                                       100000000,  1000000000,  10000000000};

// x rounded to the nearest integer, ties to even (0 <= x < 2**52; the default rounding
// mode): adding 2**52 leaves no fraction bits.  nearbyint without its cost of saving and
// restoring the floating-point environment.
double round_to_integer(double x) {
    constexpr double kShift = 4503599627370496.0;  // 2**52
    return (x + kShift) - kShift;
}

struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kPairs;

// The decimal digits of q written leftwards, ending just before `end`; returns the first.
char* put_digits(char* end, std::uint64_t q) {
    while (q >= 100) {
        end -= 2;
        std::memcpy(end, kPairs.text + 2 * (q % 100), 2);
        q /= 100;
    }
    if (q >= 10) {
        end -= 2;
        std::memcpy(end, kPairs.text + 2 * q, 2);
    } else {
        *--end = static_cast<char>('0' + q);
    }
    return end;
}

// Exactly n digits of q (q < 10**n), with leading zeros.
char* put_fixed_digits(char* end, std::uint64_t q, int n) {
    for (; n >= 2; n -= 2) {
        end -= 2;
        std::memcpy(end, kPairs.text + 2 * (q % 100), 2);
        q /= 100;
    }
    if (n == 1) *--end = static_cast<char>('0' + q);
    return end;
}

// A field is built leftwards from the end of a scratch buffer whose last kBlock bytes are
// blanks: a field of width w (<= kBlock) is the w bytes before that end, and kBlock bytes
// can always be read from its start.
struct Scratch {
    static constexpr int kEnd = 40;
    char text[kEnd + kBlock];
    Scratch() { std::memset(text + kEnd - kBlock, ' ', 2 * kBlock); }
    char* end() { return text + kEnd; }
    // The field of width w whose text begins at `first`: blanks before it are already in
    // place; too long a text gives w asterisks.
    const char* field(char* first, int w) {
        char* start = end() - w;
        if (first < start) std::memset(start, '*', static_cast<std::size_t>(w));
        return start;
    }
    // Blanks again before the end, for the next field.
    void clear() { std::memset(text + kEnd - kBlock, ' ', kBlock); }
};

// A field from the general appender (w >= 1: always w characters).
template <class Append>
const char* general_field(Scratch& b, int w, Append append) {
    std::string s;
    append(s);
    char* start = b.end() - w;
    std::memcpy(start, s.data(), std::min(s.size(), static_cast<std::size_t>(w)));
    return start;
}

// Fw.d of a float (1 <= w <= kBlock).  A float times 10**d (d <= 8) is exact in a double,
// so rounding it to the nearest integer (ties to even) gives the digits of the exact
// decimal conversion.
const char* put_F(Scratch& b, float v, int w, int d) {
    b.clear();
    const double mag = std::fabs(static_cast<double>(v));
    if (d < 0 || d > 8 || !std::isfinite(v) || !(mag * kPow10[d] < 4.0e15)) {
        return general_field(b, w, [&](std::string& s) {
            detail::append_general_F(s, static_cast<double>(v), w, d);
        });
    }
    const auto q = static_cast<std::uint64_t>(round_to_integer(mag * kPow10[d]));
    char* const end = b.end();
    char* p = put_fixed_digits(end, q % kIntPow10[d], d);
    *--p = '.';
    p = put_digits(p, q / kIntPow10[d]);
    // An integer part of 0 is dropped when the field is too narrow for it.
    const bool negative = std::signbit(v);
    if ((end - p) + (negative ? 1 : 0) > w && end - p >= 2 && p[0] == '0') *p++ = ' ';
    if (negative) *--p = '-';
    return b.field(p, w);
}

// Iw (1 <= w <= kBlock).
const char* put_I(Scratch& b, std::int64_t v, int w) {
    b.clear();
    const bool negative = v < 0;
    const std::uint64_t mag =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char* p = put_digits(b.end(), mag);
    if (negative) *--p = '-';
    return b.field(p, w);
}

// ---- Ew.d -------------------------------------------------------------------------------

// round(m * 10**s) when the rounding is certain: the exact product lies strictly within
// half a unit of the nearest integer (an exact tie, |s| beyond the exact powers of ten or
// a product of 2**52 or more gives false).  fma gives the sign of each exact difference.
bool round_scaled(double m, int s, std::uint64_t& r) {
    if (s > kMaxExactPower || s < -kMaxExactPower) return false;
    double y = 0;
    double below = 0;  // (exact product) - (y - 1/2)
    double above = 0;  // (y + 1/2) - (exact product)
    if (s >= 0) {
        const double p = kPow10[s];
        const double x = m * p;
        if (!(x < 4.0e15)) return false;
        y = round_to_integer(x);
        below = std::fma(m, p, -(y - 0.5));
        above = -std::fma(m, p, -(y + 0.5));
    } else {
        const double q = kPow10[-s];
        const double x = m / q;
        if (!(x < 4.0e15)) return false;
        y = round_to_integer(x);
        below = -std::fma(y - 0.5, q, -m);
        above = std::fma(y + 0.5, q, -m);
    }
    if (!(below > 0.0 && above > 0.0)) return false;
    r = static_cast<std::uint64_t>(y);
    return true;
}

// Whether m * 10**s (|s| within the exact powers) is at least the integer r (< 2**52).
bool scaled_at_least(double m, int s, std::uint64_t r) {
    const auto y = static_cast<double>(r);
    if (s >= 0) return std::fma(m, kPow10[s], -y) >= 0.0;
    return std::fma(y, kPow10[-s], -m) <= 0.0;
}

// The d significant digits of m > 0 as printf's "%.*e" rounds them (r, 10**(d-1) <= r <
// 10**d) and the exponent of the form 0.ddddE+xx; false when not certain.
bool significant_digits(double m, int d, std::uint64_t& r, int& exponent) {
    // m in [2**e2, 2**(e2+1)) (a normal number), and e10 = floor(e2 * log10(2)).
    const auto biased = static_cast<int>((std::bit_cast<std::uint64_t>(m) >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return false;
    const int e2 = biased - 1023;
    const int e10 = (e2 * 78913) >> 18;
    int s = d - 1 - e10;  // within one of the scale that gives d digits
    const std::uint64_t low = kIntPow10[d - 1];
    const std::uint64_t high = kIntPow10[d];
    for (int tries = 0; tries < 4; ++tries) {
        if (!round_scaled(m, s, r)) return false;
        if (r > high) {
            --s;
        } else if (r == high) {
            // 10**d - 1/2 <= m * 10**s < 10**d + 1/2: one digit fewer gives 10**(d-1).
            r = low;
            exponent = d - (s - 1);
            return true;
        } else if (r < low || (r == low && !scaled_at_least(m, s, r))) {
            ++s;
        } else {
            exponent = d - s;
            return true;
        }
    }
    return false;
}

// "0.dddd" (d digits of r, or zeros) and "E+xx" when the form fits; nullptr otherwise.
const char* put_E_form(Scratch& b, bool negative, std::uint64_t r, int d, int exponent, int w) {
    const int mag = std::abs(exponent);
    const int length = (negative ? 1 : 0) + 2 + d + 4;
    if (mag > 99 || length > w) return nullptr;
    char* p = b.end() - 2;
    std::memcpy(p, kPairs.text + 2 * mag, 2);
    *--p = exponent < 0 ? '-' : '+';
    *--p = 'E';
    p = put_fixed_digits(p, r, d);
    *--p = '.';
    *--p = '0';
    if (negative) *--p = '-';
    return b.field(p, w);
}

// Ew.d (1 <= w <= kBlock).
const char* put_E(Scratch& b, double v, int w, int d) {
    b.clear();
    if (d >= 1 && d <= 9 && std::isfinite(v)) {
        std::uint64_t r = 0;
        int exponent = 0;
        const bool digits = v == 0.0 || significant_digits(std::fabs(v), d, r, exponent);
        const char* field = digits ? put_E_form(b, std::signbit(v), r, d, exponent, w) : nullptr;
        if (field != nullptr) return field;
        b.clear();
    }
    return general_field(b, w, [&](std::string& s) { detail::append_general_E(s, v, w, d); });
}

// ---- rows -------------------------------------------------------------------------------

// Whether every value of `values` has the key `k`.
template <class T, class Key, class K>
bool all_keyed(std::span<const T> values, const K& k, Key key) {
    for (const T v : values) {
        if (key(v) != k) return false;
    }
    return true;
}

// Fields of width w (1..kBlock), per_line to a record, the first at `column`, laid out
// into the end of `out`; a field whose value is the one before is copied from it, and a
// whole record of that value from the last such record laid out.
template <class T, class Key, class Put>
int append_rows(std::string& out, std::span<const T> values, int w, int per_line, int column,
                Key key, Put put) {
    if (values.empty()) return column;
    const auto width = static_cast<std::size_t>(w);
    const auto per_record = static_cast<std::size_t>(per_line);
    const std::size_t lines = (static_cast<std::size_t>(column) + values.size()) / per_record;
    const std::size_t at = out.size();
    const std::size_t total = values.size() * width + lines;
    out.resize(at + total + kBlock);
    char* p = out.data() + at;
    Scratch b;
    const char* field = nullptr;
    decltype(key(values[0])) last{};
    const char* record = nullptr;  // a whole record of fields of `record_key`, with its newline
    decltype(key(values[0])) record_key{};
    const std::size_t record_size = per_record * width + 1;
    for (std::size_t i = 0; i < values.size();) {
        if (column == 0 && field != nullptr && values.size() - i >= per_record &&
            all_keyed(values.subspan(i, per_record), last, key)) {
            if (record != nullptr && record_key == last) {
                std::memcpy(p, record, record_size);
                p += record_size;
                i += per_record;
                continue;
            }
            record = p;  // the record laid out next, field by field
            record_key = last;
        }
        const T v = values[i++];
        if (field == nullptr || key(v) != last) {
            field = put(b, v);
            last = key(v);
        }
        std::memcpy(p, field, kBlock);
        p += width;
        if (++column == per_line) {
            *p++ = '\n';
            column = 0;
        }
    }
    out.resize(at + total);
    return column;
}

bool row_layout_fits(int w, int per_line, int column) {
    return w >= 1 && w <= kBlock && per_line >= 1 && column >= 0 && column < per_line;
}

}  // namespace

void append_edit_F(std::string& out, float v, int w, int d) {
    if (w < 1 || w > kBlock) {
        detail::append_general_F(out, static_cast<double>(v), w, d);
        return;
    }
    Scratch b;
    out.append(put_F(b, v, w, d), static_cast<std::size_t>(w));
}

void append_edit_I(std::string& out, std::int64_t v, int w) {
    if (w < 1 || w > kBlock) {
        detail::append_general_I(out, v, w);
        return;
    }
    Scratch b;
    out.append(put_I(b, v, w), static_cast<std::size_t>(w));
}

void append_edit_E(std::string& out, double v, int w, int d) {
    if (w < 1 || w > kBlock) {
        detail::append_general_E(out, v, w, d);
        return;
    }
    Scratch b;
    out.append(put_E(b, v, w, d), static_cast<std::size_t>(w));
}

int append_F_rows(std::string& out, std::span<const float> values, int w, int d, int per_line,
                  int column) {
    if (!row_layout_fits(w, per_line, column)) {
        for (const float v : values) {
            append_edit_F(out, v, w, d);
            if (++column >= per_line) {
                out += '\n';
                column = 0;
            }
        }
        return column;
    }
    return append_rows(
        out, values, w, per_line, column, [](float v) { return std::bit_cast<std::uint32_t>(v); },
        [&](Scratch& b, float v) { return put_F(b, v, w, d); });
}

int append_I_rows(std::string& out, std::span<const std::int32_t> values, int w, int per_line,
                  int column) {
    if (!row_layout_fits(w, per_line, column)) {
        for (const std::int32_t v : values) {
            append_edit_I(out, v, w);
            if (++column >= per_line) {
                out += '\n';
                column = 0;
            }
        }
        return column;
    }
    return append_rows(
        out, values, w, per_line, column, [](std::int32_t v) { return v; },
        [&](Scratch& b, std::int32_t v) { return put_I(b, v, w); });
}

}  // namespace eyewall::fortran
