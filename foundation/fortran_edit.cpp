#include "foundation/fortran_edit.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace eyewall::fortran {
namespace {

std::string stars(int w) {
    return std::string(static_cast<std::size_t>(w > 0 ? w : 1), '*');
}

std::string right(std::string s, int w) {
    if (w <= 0) return s;
    auto width = static_cast<std::size_t>(w);
    if (s.size() > width) return stars(w);
    return std::string(width - s.size(), ' ') + s;
}

// printf into a std::string of any length.
template <class... A>
std::string printf_string(const char* fmt, A... args) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<std::size_t>(n));
    std::string s(static_cast<std::size_t>(n), '\0');
    std::snprintf(s.data(), s.size() + 1, fmt, args...);
    return s;
}

// Infinity and NaN in a real field of width w (0: minimal).
std::string infnan(double v, int w) {
    bool negative = std::signbit(v) && !std::isnan(v);
    int nb = w;
    if (nb == 0) nb = std::isnan(v) ? 3 : (negative ? 4 : 3);
    if (nb < 3) return stars(nb);
    if (std::isnan(v)) return right("NaN", nb);
    if (negative && nb == 3) return stars(nb);
    int mark = negative ? 8 : 7;
    std::string body = nb > mark ? "Infinity" : "Inf";
    if (negative) body = "-" + body;
    return right(body, nb);
}

// Fits sign + digits into w columns, dropping an optional leading zero first (always
// dropped in the minimal width w = 0).
std::string fit_number(bool negative, std::string digits, int w) {
    std::string s = (negative ? "-" : "") + digits;
    bool optional_zero = digits.size() > 1 && digits[0] == '0' && digits[1] == '.';
    if (optional_zero && (w == 0 || s.size() > static_cast<std::size_t>(w)))
        s = (negative ? "-" : "") + digits.substr(1);
    if (w == 0) return s;
    return right(s, w);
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
std::string g_edit(T v, int w, int d, int e, int k, bool list) {
    if (std::isnan(v) || std::isinf(v)) return infnan(static_cast<double>(v), w);
    const int npad = e <= 0 ? 4 : e + 2;
    const T m = std::fabs(v);
    const std::string pad(static_cast<std::size_t>(npad), ' ');
    if (m == 0 && d > 0) return edit_F(static_cast<double>(v), w - npad, d - 1) + pad;

    // The bounds are computed in the precision of the kind, as the run-time library does.
    const T r = T(0.5);
    const T exp_d = power_of_ten<T>(d);
    const T r_sc = T(1) - r / exp_d;
    volatile T temp = static_cast<T>(0.1 * static_cast<double>(r_sc));
    if (m < temp || r >= exp_d - m || d == 0) {
        if (list) return edit_E(static_cast<double>(v), w, d - 1, e, 'E', 1);
        return edit_E(static_cast<double>(v), w, d, e, 'E', k);
    }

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
    return edit_F(static_cast<double>(v), w - npad, d + 1 - mid) + pad;
}

}  // namespace

std::string edit_I(std::int64_t v, int w, int m) {
    bool negative = v < 0;
    std::uint64_t mag =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(mag);
    if (m >= 0) {
        if (m == 0 && v == 0) digits.clear();
        if (digits.size() < static_cast<std::size_t>(m))
            digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
    }
    std::string s = (negative ? "-" : "") + digits;
    if (w == 0) return s;
    return right(s, w);
}

std::string edit_F(double v, int w, int d) {
    if (std::isnan(v) || std::isinf(v)) return infnan(v, w);
    if (d < 0) return stars(w);
    std::string digits = printf_string("%#.*f", d, std::fabs(v));
    return fit_number(std::signbit(v), digits, w);
}

void append_edit_F(std::string& out, float v, int w, int d) {
    // A float times 10**d (d <= 8) is exact in a double, so rounding it to the nearest
    // integer (ties to even) gives the digits that printf's exact conversion gives.
    constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const double mag = std::fabs(static_cast<double>(v));
    if (w <= 0 || w > 40 || d < 0 || d > 8 || !std::isfinite(v) || !(mag * kScale[d] < 9.0e15)) {
        out += edit_F(static_cast<double>(v), w, d);
        return;
    }
    auto q = static_cast<std::uint64_t>(std::nearbyint(mag * kScale[d]));
    // The field is built from its right end: the fraction, the point, the integer part.
    char field[64];
    char* end = field + sizeof field;
    char* p = end;
    for (int i = 0; i < d; ++i, q /= 10) *--p = static_cast<char>('0' + q % 10);
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + q % 10);
        q /= 10;
    } while (q != 0);
    // An integer part of 0 is dropped when the field is too narrow for it.
    const bool negative = std::signbit(v);
    if ((end - p) + (negative ? 1 : 0) > w && end - p >= 2 && p[0] == '0' && p[1] == '.') ++p;
    if (negative) *--p = '-';
    if (end - p > w) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    while (end - p < w) *--p = ' ';
    out.append(p, static_cast<std::size_t>(w));
}

void append_edit_I(std::string& out, std::int64_t v, int w) {
    if (w <= 0 || w > 40) {
        out += edit_I(v, w);
        return;
    }
    char field[64];
    char* end = field + sizeof field;
    char* p = end;
    const bool negative = v < 0;
    std::uint64_t mag =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do {
        *--p = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (negative) *--p = '-';
    if (end - p > w) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    while (end - p < w) *--p = ' ';
    out.append(p, static_cast<std::size_t>(w));
}

std::string edit_E(double v, int w, int d, int e, char letter, int k) {
    if (std::isnan(v) || std::isinf(v)) return infnan(v, w);
    const int nd = k <= 0 ? d + k : d + 1;  // significant digits
    if (nd <= 0 || k > d + 1) return stars(w);

    std::string sig;
    int exponent = 0;  // printed exponent
    if (v == 0) {
        sig.assign(static_cast<std::size_t>(nd), '0');
    } else {
        // "D.DDDDe+XX": value = 0.DDDDD * 10**(XX+1)
        std::string s = printf_string("%.*e", nd - 1, std::fabs(v));
        std::size_t epos = s.find('e');
        for (std::size_t i = 0; i < epos; ++i)
            if (s[i] != '.') sig += s[i];
        exponent = std::atoi(s.c_str() + epos + 1) + 1 - k;
    }

    std::string mantissa;
    if (k <= 0) {
        mantissa = "0." + std::string(static_cast<std::size_t>(-k), '0') + sig;
    } else {
        mantissa = sig.substr(0, static_cast<std::size_t>(k)) + "." +
                   sig.substr(static_cast<std::size_t>(k));
    }

    int mag = std::abs(exponent);
    std::string exp_digits = std::to_string(mag);
    char sign = exponent < 0 ? '-' : '+';
    std::string exp_text;
    if (e == 0) {
        if (mag <= 99) {
            exp_text = std::string(1, letter) + sign + (mag < 10 ? "0" : "") + exp_digits;
        } else if (mag <= 999) {
            exp_text = std::string(1, sign) + exp_digits;
        } else {
            return stars(w);
        }
    } else {
        if (exp_digits.size() > static_cast<std::size_t>(e)) return stars(w);
        exp_text = std::string(1, letter) + sign +
                   std::string(static_cast<std::size_t>(e) - exp_digits.size(), '0') + exp_digits;
    }
    bool negative = std::signbit(v);
    std::string body = mantissa + exp_text;
    return fit_number(negative, body, w);
}

std::string edit_L(bool v, int w) {
    return right(v ? "T" : "F", w < 1 ? 1 : w);
}

std::string edit_A(std::string_view s, int w) {
    if (w < 0) return std::string(s);
    auto width = static_cast<std::size_t>(w);
    if (s.size() >= width) return std::string(s.substr(0, width));
    return std::string(width - s.size(), ' ') + std::string(s);
}

std::string list_integer(std::int32_t v) {
    return edit_I(v, 11);
}
std::string list_integer(std::int64_t v) {
    return edit_I(v, 20);
}
std::string edit_G(float v, int w, int d, int e, int k) {
    return g_edit<float>(v, w, d, e, k, false);
}
std::string edit_G(double v, int w, int d, int e, int k) {
    return g_edit<double>(v, w, d, e, k, false);
}
std::string list_real(float v) {
    return g_edit<float>(v, 16, 9, 2, 1, true);
}
std::string list_real(double v) {
    return g_edit<double>(v, 25, 17, 3, 1, true);
}

}  // namespace eyewall::fortran
