#include "foundation/fortran_edit.hpp"

#include "foundation/fortran_edit_detail.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace eyewall::fortran {
namespace {

// Text of a field being built, on the stack while it is short (every field of a usual
// width), on the heap beyond that.
class Scratch {
  public:
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void append(std::string_view s) {
        // Text stays in small_ only while all of it fits; after the first spill every append goes
        // to big_, so view() is always one contiguous text.
        if (!spilled_ && n_ + s.size() <= sizeof small_) {
            std::memcpy(small_ + n_, s.data(), s.size());
            n_ += s.size();
            return;
        }
        spill();
        big_.append(s);
    }
    void append(std::size_t count, char c) {
        if (!spilled_ && n_ + count <= sizeof small_) {
            std::memset(small_ + n_, c, count);
            n_ += count;
            return;
        }
        spill();
        big_.append(count, c);
    }
    void push(char c) { append(1, c); }
    std::string_view view() const { return spilled_ ? big_ : std::string_view(small_, n_); }

    // printf at the end of the text.
    template <class... A>
    void printf(const char* fmt, A... args) {
        if (!spilled_) {
            const std::size_t room = sizeof small_ - n_;
            const int n = std::snprintf(small_ + n_, room, fmt, args...);
            if (n < 0) return;
            // snprintf returns the whole length it wanted, so only a length below room means the
            // text and its terminating null both fit.
            if (static_cast<std::size_t>(n) < room) {
                n_ += static_cast<std::size_t>(n);
                return;
            }
            // The truncated text was not counted in n_, so spill copies only what came before it
            // and the value is printed again into big_.
            spill();
        }
        const int n = std::snprintf(nullptr, 0, fmt, args...);
        if (n <= 0) return;
        const std::size_t at = big_.size();
        // The extra byte takes snprintf's terminating null, which the next resize trims off.
        big_.resize(at + static_cast<std::size_t>(n) + 1);
        std::snprintf(big_.data() + at, static_cast<std::size_t>(n) + 1, fmt, args...);
        big_.resize(at + static_cast<std::size_t>(n));
    }

    // The digits of printf's "%.*f" (fixed) or "%.*e" (scientific) of v at
    // the end of the text: the same correctly rounded digits, without printf's overhead.
    void digits(double v, std::chars_format format, int precision) {
        if (!spilled_) {
            const std::to_chars_result r =
                std::to_chars(small_ + n_, small_ + sizeof small_, v, format, precision);
            // to_chars fails when the digits overrun small_; the printf call then writes them,
            // spilling to the heap.
            if (r.ec == std::errc()) {
                n_ = static_cast<std::size_t>(r.ptr - small_);
                return;
            }
        }
        printf(format == std::chars_format::fixed ? "%.*f" : "%.*e", precision, v);
    }

  private:
    void spill() {
        if (spilled_) return;
        big_.assign(small_, n_);
        spilled_ = true;
    }
    char small_[160];
    std::size_t n_ = 0;
    std::string big_;
    bool spilled_ = false;
};

void append_stars(std::string& out, int w) {
    // A width of 0 or less still gives one asterisk.
    out.append(static_cast<std::size_t>(w > 0 ? w : 1), '*');
}

// s right-justified in w columns (w <= 0: as it is); asterisks when it does not fit.
void append_right(std::string& out, std::string_view s, int w) {
    if (w <= 0) {
        out.append(s);
        return;
    }
    const auto width = static_cast<std::size_t>(w);
    if (s.size() > width) {
        append_stars(out, w);
        return;
    }
    out.append(width - s.size(), ' ');
    out.append(s);
}

// Infinity and NaN in a real field of width w (0: minimal).
void append_infnan(std::string& out, double v, int w) {
    const bool negative = std::signbit(v) && !std::isnan(v);
    int nb = w;
    // The minimal width is the short spelling: 3 for NaN and Inf, 4 for -Inf; a negative infinity
    // never fits in 3 columns.
    if (nb == 0) nb = std::isnan(v) ? 3 : (negative ? 4 : 3);
    if (nb < 3) return append_stars(out, nb);
    if (std::isnan(v)) return append_right(out, "NaN", nb);
    if (negative && nb == 3) return append_stars(out, nb);
    // The long spelling needs more than 7 columns, or more than 8 with a sign: w = 8 gives
    // "Infinity" but "    -Inf".
    const int mark = negative ? 8 : 7;
    if (negative) return append_right(out, nb > mark ? "-Infinity" : "-Inf", nb);
    append_right(out, nb > mark ? "Infinity" : "Inf", nb);
}

// Fits sign + digits into w columns, dropping an optional leading zero first (always
// dropped in the minimal width w = 0).
void append_fit_number(std::string& out, bool negative, std::string_view digits, int w) {
    const std::size_t sign = negative ? 1 : 0;
    // Only a leading "0." counts: -0.5 in F3.1 has digits "0.5", whose 4 columns with the sign
    // exceed 3, so the field becomes "-.5".
    const bool optional_zero = digits.size() > 1 && digits[0] == '0' && digits[1] == '.';
    if (optional_zero && (w == 0 || sign + digits.size() > static_cast<std::size_t>(w)))
        digits.remove_prefix(1);
    const std::size_t length = sign + digits.size();
    if (w > 0) {
        const auto width = static_cast<std::size_t>(w);
        if (length > width) return append_stars(out, w);
        out.append(width - length, ' ');
    }
    if (negative) out += '-';
    out.append(digits);
}

void append_F(std::string& out, double v, int w, int d) {
    if (std::isnan(v) || std::isinf(v)) return append_infnan(out, v, w);
    if (d < 0) return append_stars(out, w);
    Scratch digits;
    // Digits come from the magnitude and the sign from signbit, so a negative value that rounds to
    // zero keeps its minus: -0.004 in F5.2 gives "-0.00".
    digits.digits(std::fabs(v), std::chars_format::fixed, d);
    // With no decimals "%.0f" prints no point, so one is added: 3.0 in F3.0 gives " 3.".
    if (d == 0) digits.push('.');
    append_fit_number(out, std::signbit(v), digits.view(), w);
}

void append_E(std::string& out, double v, int w, int d, int e, char letter, int k) {
    if (std::isnan(v) || std::isinf(v)) return append_infnan(out, v, w);
    // With kP the point moves: k <= 0 puts -k zeros after it and then d+k digits, k > 0 puts k
    // digits before it and d+1-k after; too few digits or k beyond d+1 gives asterisks.
    const int nd = k <= 0 ? d + k : d + 1;  // significant digits
    if (nd <= 0 || k > d + 1) return append_stars(out, w);

    // The significant digits, and the exponent to print.
    Scratch sig;
    int exponent = 0;
    if (v == 0) {
        sig.append(static_cast<std::size_t>(nd), '0');
    } else {
        // "D.DDDDe+XX": value = 0.DDDDD * 10**(XX+1)
        Scratch s;
        s.digits(std::fabs(v), std::chars_format::scientific, nd - 1);
        const std::string_view t = s.view();
        const std::size_t epos = t.find('e');
        for (std::size_t i = 0; i < epos; ++i)
            if (t[i] != '.') sig.push(t[i]);
        std::size_t at = epos + 1;
        if (at < t.size() && t[at] == '+') ++at;  // from_chars takes no plus sign
        int printed = 0;
        std::from_chars(t.data() + at, t.data() + t.size(), printed);
        // The printed exponent belongs to one digit before the point, and k digits before it lower
        // that by k-1: 1234.5 in E10.3 gives "1.23e+03", digits 123, exponent 4, field "
        // 0.123E+04".
        exponent = printed + 1 - k;
    }

    Scratch body;
    const std::string_view digits = sig.view();
    if (k <= 0) {
        body.append("0.");
        body.append(static_cast<std::size_t>(-k), '0');
        body.append(digits);
    } else {
        const auto before = static_cast<std::size_t>(k);
        body.append(digits.substr(0, before));
        body.push('.');
        body.append(digits.substr(std::min(before, digits.size())));
    }

    const int mag = std::abs(exponent);
    char exp_digits[16];
    const int ndigits =
        static_cast<int>(std::to_chars(exp_digits, exp_digits + sizeof exp_digits, mag).ptr - exp_digits);
    const char sign = exponent < 0 ? '-' : '+';
    if (e == 0) {
        if (mag <= 99) {
            body.push(letter);
            body.push(sign);
            if (mag < 10) body.push('0');
        } else if (mag <= 999) {
            body.push(sign);
        } else {
            return append_stars(out, w);
        }
    } else {
        // With Ee the magnitude is zero-filled to e digits, so exponent 5 with e = 3 gives
        // "E+005"; more digits than e give asterisks.
        if (ndigits > e) return append_stars(out, w);
        body.push(letter);
        body.push(sign);
        body.append(static_cast<std::size_t>(e - ndigits), '0');
    }
    body.append(std::string_view(exp_digits, static_cast<std::size_t>(ndigits)));
    append_fit_number(out, std::signbit(v), body.view(), w);
}

// 10**n computed in the precision of T as the run-time library computes it.
template <class T>
T power_of_ten(int n) {
    T r = 1;
    for (int i = 0; i < std::abs(n); ++i) r *= 10;
    return n >= 0 ? r : T(1) / r;
}

// G editing of a real (gfortran's rules).  Magnitudes from 0.1 up to 10**d (rounded) take
// F form with d significant digits in w-n columns followed by n blanks (n = e+2, or 4
// without Ee), zero takes F form with d-1 decimals, all others E form.  List-directed
// output is G editing with w, d, e of the kind (16/9/2 for REAL(4), 25/17/3 for REAL(8))
// whose E form has one digit before the point (list = true).
template <class T>
void append_G(std::string& out, T v, int w, int d, int e, int k, bool list) {
    if (std::isnan(v) || std::isinf(v)) return append_infnan(out, static_cast<double>(v), w);
    const int npad = e <= 0 ? 4 : e + 2;
    const auto pad = static_cast<std::size_t>(npad);
    const T m = std::fabs(v);
    // Zero is printed with d-1 decimals, so with d significant digits: G10.3 of 0 gives F6.2, "
    // 0.00", then 4 blanks.
    if (m == 0 && d > 0) {
        append_F(out, static_cast<double>(v), w - npad, d - 1);
        out.append(pad, ' ');
        return;
    }

    // The bounds are computed in the precision of the kind, as the run-time library does.
    const T r = T(0.5);
    const T exp_d = power_of_ten<T>(d);
    const T r_sc = T(1) - r / exp_d;
    // volatile makes temp held as a T, so each bound is rounded to the kind before it is compared
    // with m.
    volatile T temp = static_cast<T>(0.1 * static_cast<double>(r_sc));
    // E form when m rounds below 0.1, when it lies within 0.5 of 10**d or beyond and so rounds up
    // to 10**d, or when there are no digits at all (d = 0).
    if (m < temp || r >= exp_d - m || d == 0) {
        // List output puts one digit before the point and keeps d significant digits: scale 1 and
        // d-1 decimals.
        if (list) return append_E(out, static_cast<double>(v), w, d - 1, e, 'E', 1);
        return append_E(out, static_cast<double>(v), w, d, e, 'E', k);
    }

    // The search narrows mid to the power where 10**(mid-1) * r_sc first exceeds m, so mid-1
    // integer digits remain and F gets d+1-mid decimals: m = 5, d = 3 tries 9.995, 0.09995, 0.9995
    // and stops at mid 2, giving "5.00".
    int low = 0, high = d + 1, lbound = 0, ubound = d + 1, mid = 0;
    while (low <= high) {
        mid = (low + high) / 2;
        temp = power_of_ten<T>(mid - 1) * r_sc;
        if (m < temp) {
            ubound = mid;
            if (ubound == lbound + 1) break;
            high = mid - 1;
        } else if (m > temp) {
            lbound = mid;
            if (ubound == lbound + 1) {
                ++mid;
                break;
            }
            low = mid + 1;
        } else {
            ++mid;
            break;
        }
    }
    append_F(out, static_cast<double>(v), w - npad, d + 1 - mid);
    out.append(pad, ' ');
}

// Iw.m (m < 0: Iw).
void append_I(std::string& out, std::int64_t v, int w, int m) {
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also gives the magnitude of the most negative int64.
    std::uint64_t mag =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    auto ndigits = static_cast<std::size_t>(end - p);
    std::size_t zeros = 0;
    if (m >= 0) {
        // Iw.0 of zero prints no digits, only blanks; otherwise m zero-fills: -7 in I5.3 gives "
        // -007".
        if (m == 0 && v == 0) ndigits = 0;
        if (ndigits < static_cast<std::size_t>(m)) zeros = static_cast<std::size_t>(m) - ndigits;
    }
    const std::size_t length = (negative ? 1 : 0) + zeros + ndigits;
    if (w > 0) {
        const auto width = static_cast<std::size_t>(w);
        if (length > width) return append_stars(out, w);
        out.append(width - length, ' ');
    }
    if (negative) out += '-';
    out.append(zeros, '0');
    out.append(end - ndigits, ndigits);
}

}  // namespace

namespace detail {

void append_general_F(std::string& out, double v, int w, int d) {
    append_F(out, v, w, d);
}

// Scale factor 0 and e = 0, so the exponent digits follow the run-time rules.
void append_general_E(std::string& out, double v, int w, int d) {
    append_E(out, v, w, d, 0, 'E', 0);
}

void append_general_I(std::string& out, std::int64_t v, int w) {
    append_I(out, v, w, -1);
}

}  // namespace detail

namespace {

template <class Append>
std::string edited(Append append) {
    std::string s;
    append(s);
    return s;
}

}  // namespace

std::string edit_I(std::int64_t v, int w, int m) {
    return edited([&](std::string& s) { append_I(s, v, w, m); });
}

std::string edit_F(double v, int w, int d) {
    return edited([&](std::string& s) { append_F(s, v, w, d); });
}

std::string edit_E(double v, int w, int d, int e, char letter, int k) {
    return edited([&](std::string& s) { append_E(s, v, w, d, e, letter, k); });
}

std::string edit_L(bool v, int w) {
    // A width below 1 is taken as 1.
    return edited([&](std::string& s) { append_right(s, v ? "T" : "F", w < 1 ? 1 : w); });
}

std::string edit_A(std::string_view s, int w) {
    if (w < 0) return std::string(s);
    auto width = static_cast<std::size_t>(w);
    // w = 0 gives empty text: "abc" in A2 is "ab", and in A5 it is "  abc".
    if (s.size() >= width) return std::string(s.substr(0, width));
    return std::string(width - s.size(), ' ') + std::string(s);
}

std::string edit_G(float v, int w, int d, int e, int k) {
    return edited([&](std::string& s) { append_G<float>(s, v, w, d, e, k, false); });
}
std::string edit_G(double v, int w, int d, int e, int k) {
    return edited([&](std::string& s) { append_G<double>(s, v, w, d, e, k, false); });
}

// 11 and 20 columns hold the sign and all the digits of the most negative int32 and int64.
void append_list_integer(std::string& out, std::int32_t v) {
    append_I(out, v, 11, -1);
}
void append_list_integer(std::string& out, std::int64_t v) {
    append_I(out, v, 20, -1);
}
void append_list_real(std::string& out, float v) {
    append_G<float>(out, v, 16, 9, 2, 1, true);
}
void append_list_real(std::string& out, double v) {
    append_G<double>(out, v, 25, 17, 3, 1, true);
}

std::string list_integer(std::int32_t v) {
    return edited([&](std::string& s) { append_list_integer(s, v); });
}
std::string list_integer(std::int64_t v) {
    return edited([&](std::string& s) { append_list_integer(s, v); });
}
std::string list_real(float v) {
    return edited([&](std::string& s) { append_list_real(s, v); });
}
std::string list_real(double v) {
    return edited([&](std::string& s) { append_list_real(s, v); });
}

}  // namespace eyewall::fortran
