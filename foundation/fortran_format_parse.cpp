/*
 * Turns a Fortran format string into a tree of FormatItem values with a recursive-descent Parser.
 * parse removes one optional outer parenthesis, parse_list gathers items up to the matching ')' or
 * the end, and item dispatches on the first uppercased character to counted, data, tab or
 * blank_mode. Blanks and tabs are skipped before every token, even inside numbers. Any error
 * throws InputError with the 1-based column where parsing stopped. column_after then moves a
 * record position for the positioning items.
 */
#include "foundation/fortran_format_parse.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

#include "foundation/errors.hpp"

namespace eyewall::fortran {
namespace {

class Parser {
  public:
    explicit Parser(std::string_view s) : s_(s) {}

    FormatSpec parse() {
        FormatSpec spec;
        spec.source = std::string(s_);
        skip_blanks();
        // The outer parenthesis is optional, so "I3,F8.2" parses like "(I3,F8.2)". With it,
        // parse_list must find the matching ')', and anything after it fails below.
        bool outer = at('(');
        if (outer) ++pos_;
        spec.items = parse_list(outer);
        skip_blanks();
        if (pos_ != s_.size()) fail("text after the closing parenthesis");
        // Keeps the index of the last top-level group and stays 0 when there is none, e.g.
        // "(1X,2(I3),A)" gives 1.
        for (std::size_t i = 0; i < spec.items.size(); ++i)
            if (spec.items[i].kind == FormatItem::Kind::group) spec.reversion = i;
        spec.has_data = contains_data(spec.items);
        return spec;
    }

  private:
    std::string_view s_;
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw InputError("format " + std::string(s_) + ": " + what + " at column " +
                         std::to_string(pos_ + 1));
    }

    void skip_blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool at(char c) {
        skip_blanks();
        return pos_ < s_.size() && std::toupper(static_cast<unsigned char>(s_[pos_])) == c;
    }
    bool digit_next() {
        skip_blanks();
        return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]));
    }
    std::optional<int> number() {
        if (!digit_next()) return std::nullopt;
        long long n = 0;
        // digit_next skips blanks, so blanks inside a number are ignored and "I1 0" reads as I10.
        // A value above INT_MAX / 16 fails as soon as it is reached.
        while (digit_next()) {
            n = n * 10 + (s_[pos_++] - '0');
            if (n > INT_MAX / 16) fail("number too large");
        }
        return static_cast<int>(n);
    }
    int required_number(const char* what) {
        auto n = number();
        if (!n) fail(std::string("missing ") + what);
        return *n;
    }

    static bool contains_data(const std::vector<FormatItem>& items) {
        for (const auto& it : items) {
            if (it.kind == FormatItem::Kind::data) return true;
            if (it.kind == FormatItem::Kind::group && contains_data(it.children)) return true;
        }
        return false;
    }

    std::string quoted() {
        // pos_ is on the opening quote, and only the same quote character closes. A doubled quote
        // stands for one, so 'it''s' yields it's, and reaching the end first fails.
        char q = s_[pos_++];
        std::string text;
        while (true) {
            if (pos_ >= s_.size()) fail("unterminated text");
            char c = s_[pos_++];
            if (c == q) {
                if (pos_ < s_.size() && s_[pos_] == q) {
                    text += q;
                    ++pos_;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }

    FormatItem data(int repeat) {
        FormatItem it;
        it.kind = FormatItem::Kind::data;
        it.repeat = repeat;
        // Uppercased so "f8.2" and "F8.2" give the same item.
        it.code = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_++])));
        switch (it.code) {
            case 'I':
                it.w = required_number("field width");
                if (at('.')) {
                    ++pos_;
                    it.m = required_number("minimum digits");
                }
                break;
            case 'F':
            case 'E':
            case 'D':
            case 'G':
                it.w = required_number("field width");
                // F, E, D and G all need .d, but only E and G may add Ee, and an exponent width of
                // 0 fails.
                if (!at('.')) fail("missing decimals");
                ++pos_;
                it.d = required_number("decimals");
                if (it.code != 'F' && it.code != 'D' && at('E')) {
                    ++pos_;
                    it.e = required_number("exponent digits");
                    if (it.e == 0) fail("zero exponent digits");
                }
                break;
            case 'L':
                it.w = required_number("field width");
                break;
            case 'A':
                // The width of A is optional, and without one w stays -1.
                if (auto w = number()) it.w = *w;
                break;
            default:
                // Steps back so the error column points at the unknown letter itself.
                --pos_;
                fail("unknown edit descriptor");
        }
        if (it.w == 0 && it.code != 'I' && it.code != 'F') fail("zero field width");
        return it;
    }

    static char upper(char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }

    // The items up to the closing parenthesis of a group (nested) or to the end of the text.
    std::vector<FormatItem> parse_list(bool nested) {
        std::vector<FormatItem> items;
        while (true) {
            skip_blanks();
            if (pos_ >= s_.size()) {
                if (nested) fail("missing closing parenthesis");
                return items;
            }
            char c = upper(s_[pos_]);
            if (c == ')') {
                if (!nested) fail("unbalanced parenthesis");
                ++pos_;
                return items;
            }
            // Commas are skipped but never required: after an item the loop just reads the next
            // one, which is how "(1X'N='I3)" parses.
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (auto it = item(c)) items.push_back(std::move(*it));
        }
    }

    // One item opening with c; nothing for the sign modes S and SS, which change nothing.
    std::optional<FormatItem> item(char c) {
        FormatItem it;
        if (c == '/') {
            ++pos_;
            it.kind = FormatItem::Kind::slash;
            it.count = 1;
        } else if (c == ':') {
            ++pos_;
            it.kind = FormatItem::Kind::colon;
        } else if (c == '\'' || c == '"') {
            it.kind = FormatItem::Kind::literal;
            it.text = quoted();
        } else if (c == '(') {
            ++pos_;
            it.kind = FormatItem::Kind::group;
            it.children = parse_list(true);
        } else if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) {
            it = counted(c);
        } else if (c == 'X') {
            ++pos_;
            it.kind = FormatItem::Kind::skip;
            it.count = 1;
        } else if (c == 'T') {
            it = tab();
        } else if (c == 'B') {
            it = blank_mode();
        } else if (c == 'S') {
            ++pos_;
            if (at('P')) fail("SP is not supported");
            if (at('S')) ++pos_;
            return std::nullopt;  // S and SS: no plus signs, as by default
        } else {
            // Any other character must open a data descriptor with repeat 1, and data fails on an
            // unknown letter.
            it = data(1);
        }
        return it;
    }

    // An item after a signed or unsigned number: a scale factor (kP), or a repeated or
    // counted item (nX, nH text, n/, n(group), n data descriptors).
    FormatItem counted(char c) {
        int sign = 1;
        if (c == '-' || c == '+') {
            sign = c == '-' ? -1 : 1;
            ++pos_;
        }
        int n = required_number("number");
        skip_blanks();
        if (pos_ >= s_.size()) fail("number without an edit descriptor");
        char d = upper(s_[pos_]);
        FormatItem it;
        // kP keeps its sign and may be zero: "-2P" gives count -2 and "0P" gives count 0.
        if (d == 'P') {
            ++pos_;
            it.kind = FormatItem::Kind::scale;
            it.count = sign * n;
            return it;
        }
        // Only P may follow a sign or a zero, so "+2X", "-1I3", "0X" and "0(I3)" all fail.
        if (sign < 0 || (c == '+')) fail("sign without P");
        if (n == 0) fail("zero repeat count");
        if (d == 'X') {
            ++pos_;
            it.kind = FormatItem::Kind::skip;
            it.count = n;
        } else if (d == 'H') {
            ++pos_;
            // nH takes the next n characters raw, with blanks, commas and quotes included: "3HA,B"
            // gives the text "A,B". Fewer than n characters left fails.
            if (s_.size() - pos_ < static_cast<std::size_t>(n)) fail("short H text");
            it.kind = FormatItem::Kind::literal;
            it.text = std::string(s_.substr(pos_, static_cast<std::size_t>(n)));
            pos_ += static_cast<std::size_t>(n);
        } else if (d == '/') {
            ++pos_;
            it.kind = FormatItem::Kind::slash;
            it.count = n;
        } else if (d == '(') {
            ++pos_;
            it.kind = FormatItem::Kind::group;
            it.repeat = n;
            it.children = parse_list(true);
        } else {
            it = data(n);
        }
        return it;
    }

    // Tn, TLn, TRn (TRn skips like nX).
    FormatItem tab() {
        ++pos_;
        FormatItem it;
        // at skips blanks and uppercases, so "tl5" reads as TL5.
        if (at('L')) {
            ++pos_;
            it.kind = FormatItem::Kind::tab_left;
        } else if (at('R')) {
            ++pos_;
            // TRn becomes a skip item, so column_after moves it exactly like nX.
            it.kind = FormatItem::Kind::skip;
        } else {
            it.kind = FormatItem::Kind::tab;
        }
        it.count = required_number("tab position");
        // T0 fails, while TL0 and TR0 are accepted and leave the column where it is.
        if (it.kind == FormatItem::Kind::tab && it.count < 1) fail("tab to column 0");
        return it;
    }

    // BN (blanks ignored) and BZ (blanks are zeros).
    FormatItem blank_mode() {
        ++pos_;
        if (!at('N') && !at('Z')) fail("unknown edit descriptor");
        FormatItem it;
        it.kind = FormatItem::Kind::blank_mode;
        // pos_ has not moved since the check above, so at('Z') looks at the same letter again.
        it.count = at('Z') ? 1 : 0;
        ++pos_;
        return it;
    }
};

}  // namespace

FormatSpec parse_format(std::string_view format) {
    return Parser(format).parse();
}

std::size_t column_after(const FormatItem& item, std::size_t column) {
    const auto n = static_cast<std::size_t>(item.count);
    switch (item.kind) {
        case FormatItem::Kind::skip:
            // Example: at column 5, either 2X or TR2 gives 7.
            return column + n;
        case FormatItem::Kind::tab:
            // Tn counts from 1 and the result from 0, so T10 gives column 9 whatever the current
            // column.
            return static_cast<std::size_t>(item.count - 1);
        case FormatItem::Kind::tab_left:
            // Clamped at the first column: at column 3, TL5 gives 0 instead of wrapping round.
            return column - std::min(column, n);
        default:
            return column;
    }
}

}  // namespace eyewall::fortran
