// Fortran READ statements on text lines: list-directed ("READ(u,*)") and formatted
// ("READ(u,'(3I2,X,3I2)')"), as gfortran's run-time library performs them.
//
//   int h, m, s;
//   auto r = fortran::read_formatted(line, "(3I2)", {&h, &m, &s});
//   if (!r) ... r.iostat() ...
//
// Two forms of each:
//   - on one line (std::string_view): the line is the whole input, as in a READ from a
//     CHARACTER variable.  A list with fewer values than targets ends with status
//     short_line; so does a format that asks for a second record.
//   - on a LineReader: the statement starts at the next line and, like a READ from a file,
//     a list-directed read continues over as many lines as it needs (blank lines included)
//     and a format's '/' or its reversion takes the next line.  Values left on the last
//     line read are ignored: "read one value and ignore the rest of the line" is a read
//     with one target.  Running out of lines is end_of_file.
//
// Status and IOSTAT (the values gfortran gives):
//   ok           0
//   end_of_file  -1   no (further) line in the file
//   short_line   -1   the one line held too few values / records
//   bad_value    5010 a value that is not of its target's type: "abc" or "1.5" for an
//                     integer, "1.2.3" for a real, "X" for a logical; an integer beyond its
//                     kind in list-directed input
//   overflow     5011 an integer beyond its kind in a formatted field
// Targets before the one that failed keep what was read; the failing one and those after
// it are left unchanged, as are targets given a null value (",,", "r*") or that follow a
// '/' in list-directed input.
//
// List-directed input: values are separated by blanks, a comma (with optional blanks
// around it) or the end of a line; two commas in a row, or a comma first, give a null
// value; "r*value" is r copies, "r*" r null values; '/' ends the statement.  Integers:
// optional sign and digits.  Reals: optional sign, digits with an optional point, an
// optional exponent (E, D or Q, or just a sign: "1.5+3"), or Inf/Infinity/NaN.  Logicals:
// an optional '.', then T or F, the rest ignored (".TRUE.").  Texts: between ' or " (a
// doubled quote stands for one), or undelimited up to a blank, comma or '/'.
//
// Formatted input: Iw, Fw.d, Ew.d, Dw.d, Gw.d, Lw, A, Aw, nX, Tn, TLn, TRn, '/', ':', kP,
// BN (default: blanks in a numeric field are ignored and an all-blank field is 0) and BZ
// (blanks are zeros).  A line shorter than the format reads as if padded with blanks.  A
// real field without a decimal point has one implied d digits from the right ("-56" in
// F7.2 is -0.56).  Aw into a FixedText of length len keeps the rightmost len characters
// when w >= len and pads on the right otherwise; Aw into a std::string gives exactly the w
// characters (padding blanks included); A without w gives the length of a FixedText or,
// for a std::string, the rest of the line.
//
// A target whose type does not suit its edit descriptor, text in an input format, or a
// malformed format throws InputError: these are faults of the calling code, not of the
// input.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::fortran {

enum class ReadStatus { ok, end_of_file, short_line, bad_value, overflow };

// IOSTAT value of a status (see above).
int iostat_of(ReadStatus s);

struct ReadResult {
    ReadStatus status = ReadStatus::ok;
    int items = 0;       // targets dealt with (given a value or a null value)
    std::string detail;  // what went wrong, for messages: `bad integer "abc" for item 1`

    int iostat() const { return iostat_of(status); }
    bool ok() const { return status == ReadStatus::ok; }
    explicit operator bool() const { return ok(); }
};

// A CHARACTER(len) variable.
struct FixedText {
    std::string* text;
    std::size_t length;
};
inline FixedText chars(std::string& s, std::size_t length) {
    return {&s, length};
}

// One input item: the address of the variable that receives the value.
class Target {
  public:
    Target(std::int32_t* p) : v_(p) {}
    Target(std::int64_t* p) : v_(p) {}
    Target(float* p) : v_(p) {}
    Target(double* p) : v_(p) {}
    Target(bool* p) : v_(p) {}
    Target(std::string* p) : v_(p) {}
    Target(FixedText t) : v_(t) {}

    using Variant =
        std::variant<std::int32_t*, std::int64_t*, float*, double*, bool*, std::string*, FixedText>;
    const Variant& get() const { return v_; }

  private:
    Variant v_;
};

using Targets = std::span<const Target>;

ReadResult read_list(std::string_view line, Targets targets);
ReadResult read_list(LineReader& in, Targets targets);
ReadResult read_formatted(std::string_view line, const Format& fmt, Targets targets);
ReadResult read_formatted(LineReader& in, const Format& fmt, Targets targets);

inline ReadResult read_list(std::string_view line, std::initializer_list<Target> t) {
    return read_list(line, Targets(t.begin(), t.size()));
}
inline ReadResult read_list(LineReader& in, std::initializer_list<Target> t) {
    return read_list(in, Targets(t.begin(), t.size()));
}
inline ReadResult read_formatted(std::string_view line, std::string_view fmt,
                                 std::initializer_list<Target> t) {
    return read_formatted(line, Format(fmt), Targets(t.begin(), t.size()));
}
inline ReadResult read_formatted(LineReader& in, std::string_view fmt,
                                 std::initializer_list<Target> t) {
    return read_formatted(in, Format(fmt), Targets(t.begin(), t.size()));
}
inline ReadResult read_formatted(std::string_view line, const Format& fmt,
                                 std::initializer_list<Target> t) {
    return read_formatted(line, fmt, Targets(t.begin(), t.size()));
}
inline ReadResult read_formatted(LineReader& in, const Format& fmt,
                                 std::initializer_list<Target> t) {
    return read_formatted(in, fmt, Targets(t.begin(), t.size()));
}

// Skips one line ("READ(u,*)" without items): ok, or end_of_file.
ReadResult skip_line(LineReader& in);

// "<file>, line <n>: <detail>" (or "<file>, end of file after line <n>") for messages.
std::string describe(const ReadResult& r, const LineReader& in);

// For reads the system does not check (a bad or missing line ends the run through the
// run-time library's I/O error): throws InputError with describe()'s message unless ok.
void require_ok(const ReadResult& r, const LineReader& in);

// The text without trailing blanks (for texts read with A).
std::string trim_right(std::string_view s);

}  // namespace eyewall::fortran
