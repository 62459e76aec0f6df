// Reading cases beyond the gfortran golden table: the line reader, messages, conversions at
// the edges of each kind, and the faults of calling code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_read.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fortran {
namespace {

// Drives LineReader over an in-memory stream. A CRLF end loses its carriage return, an empty line
// reads as an empty string, and a last line without a newline is still returned. at_end turns true
// only after next has returned nullopt once. Further next calls keep returning nullopt, and
// where() switches to the end-of-file wording with the last line read.
TEST(FortranLineReader, LinesNumbersAndEnds) {
    std::istringstream text("first\r\nsecond\n\nlast without newline");
    LineReader in(text, "jobfile_radar");
    EXPECT_EQ(in.line_number(), 0);
    EXPECT_EQ(in.next(), "first");  // carriage return dropped
    EXPECT_EQ(in.where(), "jobfile_radar, line 1");
    EXPECT_EQ(in.next(), "second");
    EXPECT_EQ(in.next(), "");
    EXPECT_EQ(in.next(), "last without newline");
    EXPECT_EQ(in.line_number(), 4);
    // The last line has been returned but the end is not yet known; it is only found by the next
    // call to next.
    EXPECT_FALSE(in.at_end());
    EXPECT_EQ(in.next(), std::nullopt);
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(in.next(), std::nullopt);
    EXPECT_EQ(in.where(), "jobfile_radar, end of file after line 4");
}

// Constructing a LineReader from a path that does not exist must throw IoError whose message
// contains the file name; the FAIL line runs only if the constructor returns.
TEST(FortranLineReader, MissingFileThrowsNamingIt) {
    test_support::ScratchDir dir;
    try {
        LineReader in(dir / "no_such_jobfile");
        FAIL() << "no exception";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_jobfile"), std::string::npos);
    }
}

// A formatted read and a list-directed read share one reader, and each takes its own line. The
// third read finds no line left and reports end_of_file, whose iostat is -1.
TEST(FortranLineReader, ReadsAFile) {
    test_support::ScratchDir dir;
    test_support::write_text(dir / "jobfile", "260915H1\n  3\n");
    LineReader in(dir / "jobfile");
    std::string fltid;
    std::int32_t n = 0;
    EXPECT_TRUE(read_formatted(in, "(A8)", {chars(fltid, 8)}));
    EXPECT_TRUE(read_list(in, {&n}));
    EXPECT_EQ(fltid, "260915H1");
    EXPECT_EQ(n, 3);
    auto r = read_list(in, {&n});
    EXPECT_EQ(r.status, ReadStatus::end_of_file);
    EXPECT_EQ(r.iostat(), -1);
    // With no name given, the reader names itself by the path it opened.
    EXPECT_EQ(describe(r, in), (dir / "jobfile").string() + ", end of file after line 2");
}

TEST(FortranRead, DescribeNamesLineAndValue) {
    std::istringstream text("1 2\n3 x 5\n");
    LineReader in(text, "jobfile_radar");
    std::int32_t a, b, c;
    ASSERT_TRUE(read_list(in, {&a}));
    auto r = read_list(in, {&a, &b, &c});
    EXPECT_EQ(r.status, ReadStatus::bad_value);
    EXPECT_EQ(r.iostat(), 5010);
    // items counts the values stored before the read stopped: a got 3, then "x" failed for the
    // second target, which describe numbers from 1 as item 2.
    EXPECT_EQ(r.items, 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(describe(r, in), "jobfile_radar, line 2: bad integer \"x\" for item 2");
    EXPECT_THROW(require_ok(r, in), InputError);
    // A default-constructed ReadResult counts as success, so require_ok lets it pass.
    EXPECT_NO_THROW(require_ok(ReadResult{}, in));
}

// One value read list-directed from a line: status and the value's text as printed back.
struct ListValueCase {
    // Text handed to read_list as a single internal record.
    const char* line;
    char kind;  // i: int32, k: int64, r: float, d: double, l: bool, s: string
    ReadStatus status;
    const char* expected;  // value printed with std::to_string / as text; "" when unchanged
};

// Preloads the target with a sentinel (-7, -7.5, false or "unchanged") so that an expected text
// equal to the sentinel shows the read left the variable alone. Any kind letter other than i, k,
// r, d and l falls through to the string target.
std::string read_one(const ListValueCase& c, ReadResult& r) {
    switch (c.kind) {
        case 'i': {
            std::int32_t v = -7;
            r = read_list(c.line, {&v});
            return std::to_string(v);
        }
        case 'k': {
            std::int64_t v = -7;
            r = read_list(c.line, {&v});
            return std::to_string(v);
        }
        case 'r': {
            float v = -7.5f;
            r = read_list(c.line, {&v});
            std::ostringstream os;
            // Nine significant digits are enough to print any float distinctly, so the stored
            // value shows exactly.
            os.precision(9);
            os << v;
            return os.str();
        }
        case 'd': {
            double v = -7.5;
            r = read_list(c.line, {&v});
            std::ostringstream os;
            // Seventeen digits print any double distinctly, which is why "0.1" shows as
            // 0.10000000000000001.
            os.precision(17);
            os << v;
            return os.str();
        }
        case 'l': {
            bool v = false;
            r = read_list(c.line, {&v});
            // false is also the sentinel, so a failed logical read and a read of false print
            // alike; only the status tells them apart.
            return v ? "T" : "F";
        }
        default: {
            std::string v = "unchanged";
            r = read_list(c.line, {&v});
            return v;
        }
    }
}

TEST(FortranRead, ListValuesAtTheEdges) {
    using S = ReadStatus;
    // Expected results at the edges of each kind. Integers read up to their exact limits, one past
    // the limit is bad_value and leaves the sentinel. A real exponent may lack its letter ("1.5+3"
    // is 1500) or use q. Overflow gives inf and underflow gives -0 without error, and inf or nan
    // words are accepted. Logicals go by their first letter after an optional dot. Quoted strings
    // keep commas and slashes and read a doubled quote as one. A slash ends an undelimited value,
    // "2*" is a repeated null value, and a leading slash or comma leaves the target unchanged with
    // status ok.
    const ListValueCase cases[] = {
        {"2147483647", 'i', S::ok, "2147483647"},
        {"-2147483648", 'i', S::ok, "-2147483648"},
        {"2147483648", 'i', S::bad_value, "-7"},
        {"-9223372036854775808", 'k', S::ok, "-9223372036854775808"},
        {"9223372036854775808", 'k', S::bad_value, "-7"},
        {"99999999999999999999999", 'k', S::bad_value, "-7"},
        {"-", 'i', S::bad_value, "-7"},
        {"1e3", 'i', S::bad_value, "-7"},
        {"'12'", 'i', S::bad_value, "-7"},
        {"1.5+3", 'r', S::ok, "1500"},
        {"-2.5q-1", 'd', S::ok, "-0.25"},
        {".5", 'r', S::ok, "0.5"},
        {"5.", 'r', S::ok, "5"},
        {"7", 'r', S::ok, "7"},
        {"0.1", 'd', S::ok, "0.10000000000000001"},
        {"1e400", 'r', S::ok, "inf"},
        {"-1e-400", 'd', S::ok, "-0"},
        {"Infinity", 'r', S::ok, "inf"},
        {"-inf", 'd', S::ok, "-inf"},
        {"NaN", 'r', S::ok, "nan"},
        {".", 'r', S::bad_value, "-7.5"},
        {"1e", 'r', S::bad_value, "-7.5"},
        {"e5", 'r', S::bad_value, "-7.5"},
        {"1.5x", 'r', S::bad_value, "-7.5"},
        {"t", 'l', S::ok, "T"},
        {".F.", 'l', S::ok, "F"},
        {"true", 'l', S::ok, "T"},
        {"1", 'l', S::bad_value, "F"},
        {"'a b, c/d'", 's', S::ok, "a b, c/d"},
        {"\"say \"\"go\"\"\"", 's', S::ok, "say \"go\""},
        {"word/", 's', S::ok, "word"},
        {"2*x", 's', S::ok, "x"},
        {"2*", 's', S::ok, "unchanged"},
        {"/ 5", 'i', S::ok, "-7"},
        {",5", 'i', S::ok, "-7"},
        {"", 'i', S::short_line, "-7"},
    };
    for (const auto& c : cases) {
        ReadResult r;
        std::string got = read_one(c, r);
        // The streamed detail text shows the reader's own explanation when a status differs.
        EXPECT_EQ(r.status, c.status) << c.line << ": " << r.detail;
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

// A repeat count larger than the list fills all three targets with 3 and still succeeds; the
// surplus repeats are dropped, so items is 3 and the sum is 3+3+3.
TEST(FortranRead, RepeatFillsSeveralTargetsAndStopsAtTheLast) {
    std::int32_t a = 0, b = 0, c = 0;
    auto r = read_list("5*3", {&a, &b, &c});
    EXPECT_TRUE(r);
    EXPECT_EQ(r.items, 3);
    EXPECT_EQ(a + b + c, 9);
}

// A quoted string left open at a line end goes on with the next line, with nothing between the
// parts. The list read then continues on that second line and gives n its 4.
TEST(FortranRead, QuotedTextContinuesOnTheNextLine) {
    std::istringstream text("'first\nsecond' 4\n");
    LineReader in(text, "f");
    std::string s;
    std::int32_t n = 0;
    EXPECT_TRUE(read_list(in, {&s, &n}));
    EXPECT_EQ(s, "firstsecond");
    EXPECT_EQ(n, 4);
}

TEST(FortranRead, FormattedFieldsAtTheEdges) {
    std::int32_t i = -7;
    float x = -7.5f;
    std::string s;
    bool l = false;

    EXPECT_EQ(read_formatted("99999999999", "(I11)", {&i}).status, ReadStatus::overflow);
    EXPECT_EQ(read_formatted("-2147483648", "(I11)", {&i}).status, ReadStatus::ok);
    EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(read_formatted("  -", "(I3)", {&i}));  // a sign alone reads as 0
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(read_formatted("  -56", "(F5.3)", {&x}));  // implied point
    EXPECT_FLOAT_EQ(x, -0.056f);
    // With two implied decimals the digits 12 read as 0.12, and the exponent E1 then multiplies by
    // 10, giving 1.2.
    EXPECT_TRUE(read_formatted("  12E1", "(F6.2)", {&x}));  // implied point, then exponent
    EXPECT_FLOAT_EQ(x, 1.2f);
    // "125" with two implied decimals is 1.25, and the 2P scale factor divides by 10^2, giving
    // 0.0125.
    EXPECT_TRUE(read_formatted("   125", "(2P,F6.2)", {&x}));  // scale factor on input
    EXPECT_FLOAT_EQ(x, 0.0125f);
    EXPECT_TRUE(read_formatted("  1.5e2", "(2P,F7.2)", {&x}));  // not with an exponent
    EXPECT_FLOAT_EQ(x, 150.0f);
    // An all-blank L field is not a logical value.
    EXPECT_EQ(read_formatted("     ", "(L5)", {&l}).status, ReadStatus::bad_value);
    // G takes its meaning from the target: fields of widths 3, 4 and 3 over " 42", " 3.5" and "
    // .T" read an integer, a real and a logical.
    EXPECT_TRUE(read_formatted(" 42 3.5 .T", "(G3.0,G4.1,G3.0)", {&i, &x, &l}));
    EXPECT_EQ(i, 42);
    EXPECT_FLOAT_EQ(x, 3.5f);
    EXPECT_TRUE(l);

    // A into a std::string: exactly w characters, or the rest of the line
    EXPECT_TRUE(read_formatted("ab", "(A5)", {&s}));
    // The record "ab" is padded with blanks to the field's five characters.
    EXPECT_EQ(s, "ab   ");
    // A with no width takes everything after the two skipped columns, trailing blanks included.
    EXPECT_TRUE(read_formatted("xxname of file  ", "(2X,A)", {&s}));
    EXPECT_EQ(s, "name of file  ");
    EXPECT_EQ(trim_right(s), "name of file");
    // TR2 moves to "c", A2 reads "cd" into s, and TL4 moves back to column 1. A1 then reads "a"
    // into the same string, so the second write wins.
    EXPECT_TRUE(read_formatted("abcdef", "(TR2,A2,TL4,A1)", {&s, chars(s, 1)}));
    EXPECT_EQ(s, "a");
    // Tn goes to a column, forward or back; TL stops at the record's first column.
    std::string t, u;
    // T4 starts at "d" and reads "de", and T2 reads "b". TL9 from column 3 would go before column
    // 1, so it stops there and reads "a".
    EXPECT_TRUE(read_formatted("abcdef", "(T4,A2,T2,A1,TL9,A1)", {&s, &t, &u}));
    EXPECT_EQ(s, "de");
    EXPECT_EQ(t, "b");
    EXPECT_EQ(u, "a");
}

TEST(FortranRead, FormattedReadContinuesOverLinesOfAFile) {
    std::istringstream text("  1  2\n  3\n  4  5  6\n");
    LineReader in(text, "f");
    std::int32_t v[5] = {};
    EXPECT_TRUE(read_formatted(in, "(2I3)", {&v[0], &v[1], &v[2], &v[3], &v[4]}));
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[3], 0);  // the short second line reads as padded with blanks
    EXPECT_EQ(v[4], 4);
    EXPECT_EQ(in.line_number(), 3);
    std::int32_t w = 0;
    // All three lines are consumed, so the first record the slash format needs is already missing.
    EXPECT_EQ(read_formatted(in, "(I3/I3)", {&w, &w}).status, ReadStatus::end_of_file);
}

// Errors in the calling code throw InputError instead of returning a status. These are a
// descriptor whose type does not match its target (F, I, A, L), a quoted constant in an input
// format, a format with no data descriptor for a target, an unclosed parenthesis, and a format
// whose repeated group holds no data descriptor for the second target.
TEST(FortranRead, FaultsOfTheCallingCodeThrow) {
    std::int32_t i = 0;
    float x = 0;
    std::string s;
    EXPECT_THROW(read_formatted("12", "(F4.1)", {&i}), InputError);
    EXPECT_THROW(read_formatted("12", "(I2)", {&x}), InputError);
    EXPECT_THROW(read_formatted("12", "(A2)", {&i}), InputError);
    EXPECT_THROW(read_formatted("12", "(L2)", {&s}), InputError);
    EXPECT_THROW(read_formatted("12", "('x',I2)", {&i}), InputError);
    EXPECT_THROW(read_formatted("12", "(2X)", {&i}), InputError);
    EXPECT_THROW(read_formatted("12", "(I2", {&i}), InputError);
    std::istringstream text("1\n2\n3\n");
    LineReader in(text, "f");
    EXPECT_THROW(read_formatted(in, "(I1,(1X))", {&i, &i}), InputError);
}

}  // namespace
}  // namespace eyewall::fortran
