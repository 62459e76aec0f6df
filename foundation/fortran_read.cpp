/*
 * Carries out Fortran-style READs, list-directed and formatted, over a source of records that is
 * either one given line or the lines of a LineReader. Records hides that difference: each reader
 * asks it for the next line and, when none is left, asks which status to report. ListInput and
 * FormattedInput keep a cursor into the current record and the index of the next target, and they
 * share the conversions (to_integer, to_real, to_logical, assign_text). Data that does not convert
 * ends the read with a ReadResult built by bad or ran_out, while a format that cannot serve its
 * targets throws InputError. The public functions at the end only choose the record source and run
 * one reader.
 */
#include "foundation/fortran_read.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::fortran {
namespace {

// ---------------------------------------------------------------------------------------
// Records: the one line of a per-line read, or the lines of a LineReader.

class Records {
  public:
    virtual ~Records() = default;
    // Puts the next record into line and returns true, or returns false when none is left;
    // exhausted() then gives the status to report.
    virtual bool next(std::string& line) = 0;
    virtual ReadStatus exhausted() const = 0;
};

// Gives its line once; any later request fails with short_line, so a one-line read that needs more
// values or a second record ends with that status. line_ views the caller's text, which must
// outlive the object.
class OneLine : public Records {
  public:
    explicit OneLine(std::string_view line) : line_(line) {}
    bool next(std::string& line) override {
        if (used_) return false;
        used_ = true;
        line.assign(line_);
        return true;
    }
    ReadStatus exhausted() const override { return ReadStatus::short_line; }

  private:
    std::string_view line_;
    bool used_ = false;
};

// Holds the LineReader by reference, so lines taken during a read stay consumed after it.
class FileLines : public Records {
  public:
    explicit FileLines(LineReader& in) : in_(in) {}
    bool next(std::string& line) override { return in_.next(line); }
    ReadStatus exhausted() const override { return ReadStatus::end_of_file; }

  private:
    LineReader& in_;
};

// ---------------------------------------------------------------------------------------
// Conversions shared by both kinds of input.

bool iequals(std::string_view a, std::string_view b) {
    // Only a is upper-cased, so b must already be upper case: iequals("inf", "INF") is true but
    // iequals("INF", "inf") is false.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// The default is success; what names the expected kind of value for a failure message.
struct Outcome {
    ReadStatus status = ReadStatus::ok;
    std::string what;  // for a bad value: "integer", "real", "logical"
};

// Optional sign and digits only.
Outcome to_integer(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out,
                   ReadStatus on_overflow) {
    // lo and hi are the bounds of the target's kind, and on_overflow is the status to give when
    // they are passed (bad_value for list input, overflow for formatted input). For example,
    // "2147483648" into int32 accumulates to -2147483648, which is below -hi (-2147483647), so it
    // overflows; "-2147483648" fits.
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // An empty string or a lone sign is not an integer.
    if (i == s.size()) return {ReadStatus::bad_value, "integer"};
    // accumulate as a negative number so that the most negative value fits
    std::int64_t v = 0;
    bool too_big = false;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return {ReadStatus::bad_value, "integer"};
        int digit = s[i] - '0';
        // This is exactly the test for whether v * 10 - digit would go below the int64 minimum.
        // Once it is set, later characters are still checked as digits but are no longer added.
        if (v < (std::numeric_limits<std::int64_t>::min() + digit) / 10) too_big = true;
        if (!too_big) v = v * 10 - digit;
    }
    if (!negative) {
        // A positive value is checked in its negated form; -hi always fits because hi is at most
        // the int64 maximum.
        if (too_big || v < -hi) return {on_overflow, "integer"};
        v = -v;
    } else if (too_big || v < lo) {
        return {on_overflow, "integer"};
    }
    out = v;
    return {};
}

// The mantissa of a real from s[i]: its digits, whether it has a point and the digits
// after it.  Returns the position after it.
std::size_t read_mantissa(std::string_view s, std::size_t i, std::string& digits, bool& point,
                          int& after_point) {
    // A second point stops the scan. read_exponent then rejects it, so "1.2.3" is a bad real.
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            if (point) ++after_point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return i;
}

// The exponent of a real, s[i] to the end: a letter E, D or Q and a signed integer, or
// the signed integer alone.  False where it is not one.
bool read_exponent(std::string_view s, std::size_t i, long long& exponent) {
    // The caller ensures i < s.size(). A bare sign also starts an exponent, so "1.5+3" is 1.5e3.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    if (c == 'E' || c == 'D' || c == 'Q')
        ++i;
    else if (c != '+' && c != '-')
        return false;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        // Digits past the cap are checked but not added, so the long long cannot overflow. The
        // result is then far outside any float range, and from_chars reports it as out of range.
        if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
    return true;
}

// A real in Fortran syntax.  implied >= 0: a mantissa without a point has that many
// decimals.  scale: the kP factor, applied when there is no exponent.
template <class T>
Outcome to_real(std::string_view s, int implied, int scale, T& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string_view rest = s.substr(i);
    // These checks look at the text after the sign. NaN takes any text in parentheses, and its
    // sign is dropped.
    if (iequals(rest, "INF") || iequals(rest, "INFINITY")) {
        out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {};
    }
    if (rest.size() >= 3 && iequals(rest.substr(0, 3), "NAN") &&
        (rest.size() == 3 || (rest[3] == '(' && rest.back() == ')'))) {
        out = std::numeric_limits<T>::quiet_NaN();
        return {};
    }
    std::string digits;
    bool point = false;
    int after_point = 0;
    i = read_mantissa(s, i, digits, point, after_point);
    // A mantissa with no digits, such as "." or "E5", is bad.
    if (digits.empty()) return {ReadStatus::bad_value, "real"};
    long long exponent = 0;
    // Anything left after the mantissa must form a complete exponent, or the value is bad.
    const bool has_exponent = i < s.size();
    if (has_exponent && !read_exponent(s, i, exponent)) return {ReadStatus::bad_value, "real"};
    // For example, "-56" read with F7.2 has implied 2 and no point, so e10 = -2 and the text
    // "-56e-2" gives -0.56. "1.5" gives the digits "15" with e10 = -1. Under 2P with no exponent,
    // "1.5" gives 15e-3.
    long long e10 = exponent - (point ? after_point : (implied > 0 ? implied : 0));
    if (!has_exponent) e10 -= scale;
    // The value is rebuilt as canonical "digits e exponent" text so that from_chars does the
    // decimal-to-binary rounding.
    std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(e10);
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars does not set v when the result is out of range. A large exponent on nonzero
    // digits becomes infinity, and anything else becomes zero; the sign is kept in both cases.
    if (ec == std::errc::result_out_of_range) {
        bool zero_mantissa = digits.find_first_not_of('0') == std::string::npos;
        v = (e10 > 0 && !zero_mantissa) ? std::numeric_limits<T>::infinity() : T(0);
        if (negative) v = -v;
    } else if (ec != std::errc() || end != text.data() + text.size()) {
        return {ReadStatus::bad_value, "real"};
    }
    out = v;
    return {};
}

// Leading blanks are skipped for formatted fields. An optional point and then T or F decide the
// value, and the rest is ignored, so ".TRUE." and "Tx" are both true. An empty or all-blank field
// is bad.
Outcome to_logical(std::string_view s, bool& out) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == '.') ++i;
    if (i < s.size()) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        if (c == 'T' || c == 'F') {
            out = c == 'T';
            return {};
        }
    }
    return {ReadStatus::bad_value, "logical"};
}

// A std::string takes the value unchanged. For a FixedText of length 3, a formatted field "abcde"
// keeps "cde", a list value "abcde" keeps "abc", and "ab" becomes "ab ". Other kinds of target are
// left untouched.
void assign_text(const Target::Variant& t, std::string_view value, bool field) {
    if (auto p = std::get_if<std::string*>(&t)) {
        (*p)->assign(value);
    } else if (auto f = std::get_if<FixedText>(&t)) {
        std::string s;
        if (field && value.size() >= f->length) {
            s = value.substr(value.size() - f->length);  // Aw, w >= len: rightmost len
        } else {
            s = value.substr(0, std::min(value.size(), f->length));
            s.resize(f->length, ' ');
        }
        *f->text = std::move(s);
    }
}

bool is_text(const Target::Variant& t) {
    return std::holds_alternative<std::string*>(t) || std::holds_alternative<FixedText>(t);
}

// The indices follow the order of Target::Variant: 0 is int32, 1 is int64, 2 is float, 3 is
// double, 4 is bool, and the rest are texts. type_word and read_item rely on the same order.
const char* kind_name(const Target::Variant& t) {
    switch (t.index()) {
        case 0:
        case 1:
            return "INTEGER";
        case 2:
        case 3:
            return "REAL";
        case 4:
            return "LOGICAL";
        default:
            return "CHARACTER";
    }
}

// A numeric or logical value into its target.  implied/scale as for to_real.
Outcome assign_value(const Target::Variant& t, std::string_view s, int implied, int scale,
                     ReadStatus on_overflow) {
    // An int32 target is parsed into the int64 n against int32 bounds, so the cast below stays in
    // range. A target is written only on success, so a failing target keeps its old value. A text
    // target returns ok without being written. An implied value of -1 means no implied decimals.
    std::int64_t n = 0;
    if (auto p = std::get_if<std::int32_t*>(&t)) {
        Outcome o = to_integer(s, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max(), n, on_overflow);
        if (o.status == ReadStatus::ok) **p = static_cast<std::int32_t>(n);
        return o;
    }
    if (auto p = std::get_if<std::int64_t*>(&t)) {
        Outcome o = to_integer(s, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max(), n, on_overflow);
        if (o.status == ReadStatus::ok) **p = n;
        return o;
    }
    if (auto p = std::get_if<float*>(&t)) return to_real(s, implied, scale, **p);
    if (auto p = std::get_if<double*>(&t)) return to_real(s, implied, scale, **p);
    if (auto p = std::get_if<bool*>(&t)) return to_logical(s, **p);
    return {};
}

// items is the zero-based index of the failing target, which equals the number of targets already
// dealt with; the message numbers items from 1.
ReadResult bad(const Outcome& o, int item, std::string_view value) {
    ReadResult r;
    r.status = o.status;
    r.items = item;
    r.detail =
        (o.status == ReadStatus::overflow ? "integer overflow \"" : "bad " + o.what + " \"") +
        std::string(value) + "\" for item " + std::to_string(item + 1);
    return r;
}

// items is the count of targets dealt with before the records ran out.
ReadResult ran_out(ReadStatus status, int items) {
    ReadResult r;
    r.status = status;
    r.items = items;
    r.detail = status == ReadStatus::short_line
                   ? "too few values on the line: " + std::to_string(items) + " read"
                   : "end of file after " + std::to_string(items) + " values";
    return r;
}

// ---------------------------------------------------------------------------------------
// List-directed input.

class ListInput {
  public:
    // Holds the records source, the remaining record text rec_, the cursor pos_, and item_, the
    // index of the next target.
    ListInput(Records& records, Targets targets) : records_(records), targets_(targets) {}

    ReadResult run() {
        if (!records_.next(rec_)) return ran_out(records_.exhausted(), 0);
        // After "1,,3" has been read, the first comma only ends 1 and the second comma gives item
        // 2 a null value. A comma at the start nulls item 1.
        bool need_separator = false;  // a comma now ends the previous value, not a null
        while (item_ < targets_.size()) {
            while (pos_ < rec_.size() && (rec_[pos_] == ' ' || rec_[pos_] == '\t')) ++pos_;
            // An empty or used-up record moves the read to the next one, so blank lines are
            // crossed. With OneLine this ends in short_line.
            if (pos_ >= rec_.size()) {
                if (!records_.next(rec_)) return ran_out(records_.exhausted(), done());
                pos_ = 0;
                continue;
            }
            char c = rec_[pos_];
            if (c == ',') {
                ++pos_;
                if (need_separator)
                    need_separator = false;
                else
                    ++item_;  // null value
                continue;
            }
            // A '/' ends the statement early and leaves the remaining targets unchanged.
            if (c == '/') return ok();
            std::size_t repeat = 1;
            bool null_repeat = false;
            // "3*7" stores 7 into three targets. "2*" followed by a delimiter or the end of the
            // record gives two null values.
            if (auto r = repeat_count()) {
                repeat = *r;
                null_repeat = pos_ >= rec_.size() || at_delimiter();
            }
            if (null_repeat) {
                // item_ may pass the number of targets here; done() clamps it.
                item_ += repeat;
                need_separator = true;
                continue;
            }
            auto [value, quoted] = token();
            if (!quoted && value.empty()) return bad({ReadStatus::bad_value, "value"}, done(), "");
            if (auto failed = store(value, quoted, repeat)) return *failed;
            need_separator = true;
        }
        // Every target has been dealt with, and whatever is left on the record is ignored.
        return ok();
    }

  private:
    Records& records_;
    Targets targets_;
    std::string rec_;
    std::size_t pos_ = 0;
    std::size_t item_ = 0;

    // Clamped because a null repeat can advance item_ beyond the last target.
    int done() const { return static_cast<int>(std::min(item_, targets_.size())); }
    // A value into the next `repeat` items (as many as are left); the result of a value
    // that does not fit its item.
    std::optional<ReadResult> store(const std::string& value, bool quoted, std::size_t repeat) {
        // A repeat larger than the number of targets left stops at the last one. Copies stored
        // earlier in the same repeat keep their values even if a later copy fails.
        for (std::size_t k = 0; k < repeat && item_ < targets_.size(); ++k) {
            const auto& t = targets_[item_].get();
            if (is_text(t)) {
                assign_text(t, value, false);
            } else {
                // Quoted text is never converted into a number or a logical.
                if (quoted) return bad({ReadStatus::bad_value, type_word(t)}, done(), value);
                Outcome o = assign_value(t, value, -1, 0, ReadStatus::bad_value);
                if (o.status != ReadStatus::ok) return bad(o, done(), value);
            }
            ++item_;
        }
        return std::nullopt;
    }
    ReadResult ok() const {
        ReadResult r;
        r.items = done();
        return r;
    }
    // Called only for targets that are not text, so the default case is the bool target.
    static std::string type_word(const Target::Variant& t) {
        switch (t.index()) {
            case 0:
            case 1:
                return "integer";
            case 2:
            case 3:
                return "real";
            default:
                return "logical";
        }
    }
    // The caller ensures pos_ < rec_.size().
    bool at_delimiter() const {
        char c = rec_[pos_];
        return c == ' ' || c == '\t' || c == ',' || c == '/';
    }
    // "r*" at pos_: consumes it and returns r.
    std::optional<std::size_t> repeat_count() {
        // The digits must be followed directly by '*', and the count must be from 1 to 10^9.
        // Otherwise pos_ is left alone and the text is read as an ordinary value, so "0*5" is a
        // bad integer.
        std::size_t p = pos_;
        std::size_t r = 0;
        while (p < rec_.size() && std::isdigit(static_cast<unsigned char>(rec_[p]))) {
            r = r * 10 + static_cast<std::size_t>(rec_[p] - '0');
            if (r > 1000000000) return std::nullopt;
            ++p;
        }
        if (p == pos_ || p >= rec_.size() || rec_[p] != '*' || r == 0) return std::nullopt;
        pos_ = p + 1;
        return r;
    }
    // A quoted text or an undelimited value.
    std::pair<std::string, bool> token() {
        // Inside quotes, a doubled quote gives one quote character. The text may run across record
        // ends with nothing inserted between the parts, and if no record is left, it ends with
        // what was read.
        std::string value;
        char q = rec_[pos_];
        if (q == '\'' || q == '"') {
            ++pos_;
            while (true) {
                if (pos_ >= rec_.size()) {
                    // a text continued on the next line
                    if (!records_.next(rec_)) break;
                    pos_ = 0;
                    continue;
                }
                char c = rec_[pos_++];
                if (c == q) {
                    if (pos_ < rec_.size() && rec_[pos_] == q) {
                        value += q;
                        ++pos_;
                        continue;
                    }
                    break;
                }
                value += c;
            }
            return {value, true};
        }
        while (pos_ < rec_.size() && !at_delimiter()) value += rec_[pos_++];
        return {value, false};
    }
};

// ---------------------------------------------------------------------------------------
// Formatted input.

class FormattedInput {
  public:
    FormattedInput(Records& records, const FormatSpec& spec, Targets targets)
        : records_(records), spec_(spec), targets_(targets) {}

    // Without a data edit descriptor, the reversion loop below could never place a target, so this
    // is treated as a fault of the calling code.
    ReadResult run() {
        if (!targets_.empty() && !spec_.has_data)
            throw InputError("format " + spec_.source + " has no data edit descriptor for " +
                             std::to_string(targets_.size()) + " items");
        if (!records_.next(rec_)) return ran_out(records_.exhausted(), 0);
        std::size_t start = 0;
        std::size_t before = 0;
        // Each pass walks the format from start. If targets remain when the format ends, the read
        // takes the next record and continues from spec_.reversion.
        while (true) {
            Flow f = walk(spec_.items, start);
            if (f == Flow::failed) return failure_;
            if (f == Flow::stop || item_ >= targets_.size()) break;
            // A pass from the reversion point that placed no target would take records forever.
            if (start == spec_.reversion && item_ == before && start != 0)
                throw InputError("format " + spec_.source +
                                 ": the part it reverts to has no data edit descriptor");
            before = item_;
            if (!next_record()) return ran_out(records_.exhausted(), static_cast<int>(item_));
            start = spec_.reversion;
        }
        ReadResult r;
        r.items = static_cast<int>(item_);
        return r;
    }

  private:
    enum class Flow { go_on, stop, failed };
    Records& records_;
    const FormatSpec& spec_;
    Targets targets_;
    std::string rec_;
    std::size_t pos_ = 0;
    std::size_t item_ = 0;
    // The kP and BN/BZ settings last until changed within this statement, including across
    // reversion, and each read starts with 0 and BN.
    int scale_ = 0;
    bool blank_zero_ = false;
    // Set just before walk returns Flow::failed, and returned by run.
    ReadResult failure_;

    bool next_record() {
        if (!records_.next(rec_)) return false;
        pos_ = 0;
        return true;
    }

    [[noreturn]] void mismatch(const FormatItem& it, const Target::Variant& t) const {
        throw InputError("format " + spec_.source + ": item " + std::to_string(item_ + 1) + " is " +
                         kind_name(t) + ", not for the " + std::string(1, it.code) +
                         " edit descriptor");
    }

    // The w characters at pos_ (fewer when the line ends first: padding is blanks).
    std::string field(int w) {
        // pos_ moves by w even past the end of the line, so later fields read as empty, which
        // counts as all blanks.
        std::string f;
        if (pos_ < rec_.size()) f = rec_.substr(pos_, static_cast<std::size_t>(w));
        pos_ += static_cast<std::size_t>(w);
        return f;
    }

    // Blank handling of a numeric field: BN drops blanks, BZ makes them zeros.
    std::string numeric(const std::string& f) const {
        // With BN, " 1 2" becomes "12"; with BZ, it becomes "0102".
        std::string s;
        for (char c : f) {
            if (c == ' ' || c == '\t') {
                if (blank_zero_) s += '0';
            } else {
                s += c;
            }
        }
        return s;
    }

    bool read_item(const FormatItem& it, const Target::Variant& t) {
        char code = it.code;
        if (code == 'G') {
            if (is_text(t))
                code = 'A';
            else if (std::holds_alternative<bool*>(t))
                code = 'L';
            else if (t.index() <= 1)
                code = 'I';
            else
                code = 'F';
        }
        switch (code) {
            case 'A': {
                if (!is_text(t)) mismatch(it, t);
                int w = it.w;
                // A without w reads the FixedText's length, or for a std::string the rest of the
                // line.
                if (w < 0) {
                    if (auto f = std::get_if<FixedText>(&t))
                        w = static_cast<int>(f->length);
                    else
                        w = static_cast<int>(pos_ < rec_.size() ? rec_.size() - pos_ : 0);
                }
                std::string f = field(w);
                // Padding to w gives a std::string exactly w characters, and it makes the
                // rightmost-characters rule of assign_text apply to the full width.
                f.resize(static_cast<std::size_t>(w), ' ');
                assign_text(t, f, true);
                return true;
            }
            case 'L': {
                if (!std::holds_alternative<bool*>(t)) mismatch(it, t);
                std::string f = field(it.w);
                Outcome o = to_logical(f, *std::get<bool*>(t));
                if (o.status != ReadStatus::ok) return fail(o, f);
                return true;
            }
            case 'I': {
                if (t.index() > 1) mismatch(it, t);
                std::string f = field(it.w);
                std::string s = numeric(f);
                // An all-blank field, or one holding only a sign, reads as 0.
                if (s.empty() || s == "+" || s == "-") s = "0";
                Outcome o = assign_value(t, s, -1, 0, ReadStatus::overflow);
                if (o.status != ReadStatus::ok) return fail(o, f);
                return true;
            }
            default: {  // F E D
                if (t.index() != 2 && t.index() != 3) mismatch(it, t);
                std::string f = field(it.w);
                std::string s = numeric(f);
                if (s.empty() || s == "+" || s == "-") s = "0";
                // it.d supplies the implied decimals for a field without a point, and scale_
                // supplies the kP factor.
                Outcome o = assign_value(t, s, it.d, scale_, ReadStatus::overflow);
                if (o.status != ReadStatus::ok) return fail(o, f);
                return true;
            }
        }
    }

    // Records the failure and returns false so that walk can report Flow::failed.
    bool fail(const Outcome& o, const std::string& f) {
        failure_ = bad(o, static_cast<int>(item_), f);
        return false;
    }

    // Groups are walked recursively. The result is stop when a data item or a ':' finds no targets
    // left, and go_on when the list ends.
    Flow walk(const std::vector<FormatItem>& list, std::size_t begin) {
        for (std::size_t i = begin; i < list.size(); ++i) {
            const FormatItem& it = list[i];
            switch (it.kind) {
                case FormatItem::Kind::data:
                    for (int r = 0; r < it.repeat; ++r) {
                        // Items after the last target still run until the next data item, so with
                        // "(I2,/,I2)" and one target, the '/' still takes a record.
                        if (item_ >= targets_.size()) return Flow::stop;
                        if (!read_item(it, targets_[item_].get())) return Flow::failed;
                        ++item_;
                    }
                    break;
                case FormatItem::Kind::literal:
                    throw InputError("format " + spec_.source + ": text in an input format");
                case FormatItem::Kind::skip:
                case FormatItem::Kind::tab:
                case FormatItem::Kind::tab_left:
                    pos_ = column_after(it, pos_);
                    break;
                case FormatItem::Kind::slash:
                    // Each '/' in the count takes one record, and running out fails with the
                    // records' status.
                    for (int r = 0; r < it.count; ++r) {
                        if (!next_record()) {
                            failure_ = ran_out(records_.exhausted(), static_cast<int>(item_));
                            return Flow::failed;
                        }
                    }
                    break;
                case FormatItem::Kind::colon:
                    if (item_ >= targets_.size()) return Flow::stop;
                    break;
                case FormatItem::Kind::scale:
                    scale_ = it.count;
                    break;
                case FormatItem::Kind::blank_mode:
                    // A count of 1 selects BZ; any other count selects BN.
                    blank_zero_ = it.count == 1;
                    break;
                case FormatItem::Kind::group:
                    for (int r = 0; r < it.repeat; ++r) {
                        Flow f = walk(it.children, 0);
                        if (f != Flow::go_on) return f;
                    }
                    break;
            }
        }
        return Flow::go_on;
    }
};

}  // namespace

// These are the values gfortran gives; the return after the switch covers values outside the enum.
int iostat_of(ReadStatus s) {
    switch (s) {
        case ReadStatus::ok:
            return 0;
        case ReadStatus::end_of_file:
        case ReadStatus::short_line:
            return -1;
        case ReadStatus::bad_value:
            return 5010;
        case ReadStatus::overflow:
            return 5011;
    }
    return 5010;
}

ReadResult read_list(std::string_view line, Targets targets) {
    OneLine records(line);
    return ListInput(records, targets).run();
}

ReadResult read_list(LineReader& in, Targets targets) {
    FileLines records(in);
    return ListInput(records, targets).run();
}

ReadResult read_formatted(std::string_view line, const Format& fmt, Targets targets) {
    OneLine records(line);
    return FormattedInput(records, fmt.spec(), targets).run();
}

ReadResult read_formatted(LineReader& in, const Format& fmt, Targets targets) {
    FileLines records(in);
    return FormattedInput(records, fmt.spec(), targets).run();
}

ReadResult skip_line(LineReader& in) {
    // With no targets, the list read takes one record and stops, so it gives ok, or end_of_file
    // when no line is left.
    return read_list(in, Targets{});
}

std::string describe(const ReadResult& r, const LineReader& in) {
    // No detail is added for end_of_file or ok.
    if (r.status == ReadStatus::end_of_file) return in.where();
    if (r.ok()) return in.where();
    return in.where() + ": " + r.detail;
}

void require_ok(const ReadResult& r, const LineReader& in) {
    if (!r.ok()) throw InputError(describe(r, in));
}

std::string trim_right(std::string_view s) {
    // Only blanks and tabs are removed.
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    return std::string(s.substr(0, n));
}

}  // namespace eyewall::fortran
