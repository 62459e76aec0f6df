/*
 * Formats numbers, integers and booleans as right-aligned text fields of fixed width, in the style
 * of Fortran I, D, F and L edit descriptors. fit pads each result with leading blanks, or fills
 * the field with asterisks when the text is too wide. fD builds a 0.dddd mantissa and exponent
 * from the C library's %e output. fF uses %f and drops a sign or leading zero only where shown.
 */
#include "solvers/itpack/fields.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eyewall::itpack {

namespace {

// Text wider than w is never truncated; it becomes w asterisks.
std::string fit(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return blanks(w - static_cast<int>(s.size())) + s;
}

}  // namespace

std::string fI(std::int64_t v, int w) {
    return fit(std::to_string(v), w);
}

std::string fD(double x, int w, int d) {
    if (std::isnan(x)) return fit("NaN", w);
    if (std::isinf(x)) return fit(x < 0 ? "-Infinity" : "Infinity", w);
    // Zero is excluded so that -0.0 prints without a minus sign.
    const bool neg = std::signbit(x) && x != 0.0;
    std::string digits;
    int exponent = 0;
    if (x == 0.0) {
        digits.assign(static_cast<std::size_t>(d), '0');
    } else {
        // %e rounds to d significant digits: m.mmm e±xx = 0.mmmm × 10^(xx+1).
        char buf[64];
        // Example: x = 1234.6 and d = 4. %.3e gives "1.235e+03", so digits become "1235" and the
        // exponent is 3 + 1 = 4. The result is "0.1235D+04".
        std::snprintf(buf, sizeof buf, "%.*e", d > 0 ? d - 1 : 0, std::fabs(x));
        const std::string e(buf);
        const auto epos = e.find('e');
        for (std::size_t i = 0; i < epos; ++i)
            if (e[i] != '.') digits += e[i];
        // %.0e still prints one digit, so it is cleared and the mantissa is "0." alone.
        if (d == 0) digits.clear();
        exponent = std::atoi(e.c_str() + epos + 1) + 1;
    }
    std::string exp_text;
    const int ae = std::abs(exponent);
    char eb[16];
    if (ae <= 99) {
        std::snprintf(eb, sizeof eb, "D%c%02d", exponent < 0 ? '-' : '+', ae);
    } else {
        // An exponent above 99 drops the letter to keep three digits. Example: 1e150 with d = 2
        // gives "0.10+151".
        std::snprintf(eb, sizeof eb, "%c%03d", exponent < 0 ? '-' : '+', ae);
    }
    exp_text = eb;
    std::string body = "0." + digits + exp_text;
    if (neg) body = "-" + body;
    // Example: -1234.6 in a field of 10 gives "-0.1235D+04", 11 characters, which becomes
    // "-.1235D+04".
    if (static_cast<int>(body.size()) > w && body.size() > 1) {
        // The leading zero is optional when the field is tight.
        const auto zero = body.find("0.");
        if (zero != std::string::npos) body.erase(zero, 1);
    }
    return fit(body, w);
}

std::string fF(double x, int w, int d) {
    if (std::isnan(x)) return fit("NaN", w);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d, x);
    std::string s(buf);
    if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos))
        s.erase(0, 1);  // no minus sign on a value that prints as zero
    // Example: 0.5 with d = 3 in a field of 4 turns "0.500" into ".500".
    if (static_cast<int>(s.size()) > w) {
        if (s.rfind("0.", 0) == 0)
            s.erase(0, 1);
        else if (s.rfind("-0.", 0) == 0)
            s.erase(1, 1);
    }
    return fit(s, w);
}

std::string fL(bool v, int w) {
    return fit(v ? "T" : "F", w);
}

}  // namespace eyewall::itpack
