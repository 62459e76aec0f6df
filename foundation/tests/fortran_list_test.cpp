// List-directed output against the golden table written by gfortran
// (data/fortran_list_golden.f90 -> data/fortran_list_golden.txt).  Exact match.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/fortran_format.hpp"
#include "foundation/tests/fortran_test_util.hpp"

namespace eyewall::fortran {
namespace {

using i8 = std::int64_t;

// produce returns the line without a newline. print is the same statement through list_print, or
// null when only produce exists.
struct ListCase {
    std::string label;
    std::function<std::string()> produce;
    // The statement through list_print (empty: the text of produce and a newline).
    std::function<void(std::ostream&)> print;
};

// Both lambdas capture the items by copy, so the case can run after lc returns. The two routes
// write the same items.
template <class... T>
ListCase lc(std::string label, T... items) {
    return {std::move(label), [=] { return list_line(items...); },
            [=](std::ostream& os) { list_print(os, items...); }};
}

// Infinity and NaN come as both float and double so each kind's layout is checked.
std::vector<ListCase> list_cases() {
    const float inf4 = std::numeric_limits<float>::infinity();
    const double inf8 = std::numeric_limits<double>::infinity();
    const float nan4 = std::numeric_limits<float>::quiet_NaN();
    const double nan8 = std::numeric_limits<double>::quiet_NaN();
    // std::nextafter just below 0.1, 10, 1e9 and 1e17 puts each value on the other side of a
    // threshold of the same order.
    std::vector<ListCase> c = {
        lc("i4 0", 0),
        lc("i4 1", 1),
        lc("i4 -1", -1),
        lc("i4 max", std::numeric_limits<std::int32_t>::max()),
        lc("i4 min", std::numeric_limits<std::int32_t>::min()),
        lc("i4 pair", 12, -345),
        lc("i8 0", i8{0}),
        lc("i8 big", i8{123456789012}),
        lc("i8 max", std::numeric_limits<i8>::max()),
        lc("i8 min", std::numeric_limits<i8>::min()),
        lc("i4 i8", 7, i8{7}),
        lc("l T", true),
        lc("l TF", true, false),
        lc("l i4 l", false, 3, true),
        lc("r4 0", 0.0f),
        lc("r4 -0", -0.0f),
        lc("r4 1", 1.0f),
        lc("r4 -1", -1.0f),
        lc("r4 1e-30", 1.0e-30f),
        lc("r4 -1e-30", -1.0e-30f),
        lc("r4 1e-10", 1.0e-10f),
        lc("r4 1e-5", 1.0e-5f),
        lc("r4 1e-2", 1.0e-2f),
        lc("r4 0.0999", 0.0999f),
        lc("r4 below 0.1", std::nextafter(0.1f, 0.0f)),
        lc("r4 0.1", 0.1f),
        lc("r4 0.5", 0.5f),
        lc("r4 3.14159265", 3.14159265f),
        lc("r4 below 10", std::nextafter(10.0f, 0.0f)),
        lc("r4 10", 10.0f),
        lc("r4 123.456", 123.456f),
        lc("r4 -99999.5", -99999.5f),
        lc("r4 1e5", 1.0e5f),
        lc("r4 1e8", 1.0e8f),
        lc("r4 below 1e9", std::nextafter(1.0e9f, 0.0f)),
        lc("r4 1e9", 1.0e9f),
        lc("r4 1e10", 1.0e10f),
        lc("r4 1e15", 1.0e15f),
        lc("r4 1e30", 1.0e30f),
        lc("r4 -1e30", -1.0e30f),
        lc("r4 huge", FLT_MAX),
        lc("r4 tiny", FLT_MIN),
        lc("r4 denormal", FLT_MIN / 1024.0f),
        lc("r4 inf", inf4),
        lc("r4 -inf", -inf4),
        lc("r4 nan", nan4),
        lc("r4 tie 0.125", 0.125f),
        lc("r4 tie 2.5e-3", 2.5e-3f),
        lc("r4 1/3", 1.0f / 3.0f),
        lc("r4 2/3", 2.0f / 3.0f),
        lc("r4 -2/3e7", -2.0e7f / 3.0f),
        lc("r4 pair", 1.5f, -2.25f),
        lc("r4 tie E down", std::ldexp(1.0f, -13)),
        lc("r4 tie E neg", -std::ldexp(1.0f, -13)),
        lc("r4 tie E up", 3.0f * std::ldexp(1.0f, -13)),
        lc("r4 tie F down", 1234567.125f),
        lc("r4 tie F up", 1234567.375f),
        lc("r8 0", 0.0),
        lc("r8 -0", -0.0),
        lc("r8 1", 1.0),
        lc("r8 0.1", 0.1),
        lc("r8 below 0.1", std::nextafter(0.1, 0.0)),
        lc("r8 1e-30", 1.0e-30),
        lc("r8 1e-5", -1.0e-5),
        lc("r8 pi", 3.14159265358979323846),
        lc("r8 1/3", 1.0 / 3.0),
        lc("r8 12345.678", 12345.678),
        lc("r8 below 1e17", std::nextafter(1.0e17, 0.0)),
        lc("r8 1e16", 1.0e16),
        lc("r8 1e17", 1.0e17),
        lc("r8 1e30", 1.0e30),
        lc("r8 1e100", 1.0e100),
        lc("r8 1e-100", 1.0e-100),
        lc("r8 1e-300", -1.0e-300),
        lc("r8 huge", DBL_MAX),
        lc("r8 denormal", DBL_MIN / 1024.0),
        lc("r8 inf", inf8),
        lc("r8 -inf", -inf8),
        lc("r8 nan", nan8),
        lc("r8 tie 0.125", 0.125),
        lc("r8 tie E down", std::ldexp(1.0, -25)),
        lc("r8 tie E up", 3.0 * std::ldexp(1.0, -25)),
        lc("r8 r4 mixed", 0.1f, 0.1),
        lc("c only", "Hello"),
        lc("c empty", ""),
        lc("c blanks", "  two leading"),
        lc("c c", "ab", "cd"),
        lc("c i4", "N =", 42),
        lc("i4 c", 42, "items"),
        lc("c i4 c i4", "from", 1, "to", 10),
        lc("c r4", "x=", 2.5f),
        lc("r4 c", 2.5f, "m/s"),
        lc("c r8", "y=", -2.5),
        lc("c l", "flag", true),
        lc("l c", true, "flag"),
        lc("c e-form", "small", 1.0e-20f),
        lc("c c i4 c c", "a", "b", 5, "c", "d"),
        lc("c trailing", "end  "),
        lc("msg", " Bad Input Data", 12, " line", 3),
        lc("long reals", 1.5f, 3.0f, 4.5f, 6.0f, 7.5f, 9.0f, 10.5f, 12.0f),
        lc("long chars", std::string(70, 'x'), std::string(30, 'y')),
        lc("long mixed", std::string(75, 'z'), 123456),
        {"empty list", [] { return list_line(); }, [](std::ostream& os) { list_print(os); }},
    };
    // This case builds its line item by item through ListWriter, and w.str() gives the text
    // compared with the table. print is null, so the succession test writes produce() and a
    // newline.
    c.push_back({"long ints",
                 [] {
                     ListWriter w;
                     for (int i = 1; i <= 12; ++i) w << i;
                     return w.str();
                 },
                 nullptr});
    c.push_back({"long reals8",
                 [] {
                     ListWriter w;
                     // i / 7.0 gives doubles with long repeating digit strings, six to a line.
                     for (int i = 1; i <= 6; ++i) w << static_cast<double>(i) / 7.0;
                     return w.str();
                 },
                 nullptr});
    return c;
}

// The check on at least 50 entries stops the test if the golden file reads as empty or cut short,
// before any case is looked up.
TEST(FortranListOutput, MatchesGfortranGoldenTable) {
    auto golden = testing::read_golden("fortran_list_golden.txt");
    auto cases = list_cases();
    ASSERT_GE(golden.size(), 50u);
    for (const auto& c : cases) {
        auto it = golden.find(c.label);
        ASSERT_NE(it, golden.end()) << "no golden case " << c.label;
        EXPECT_EQ(c.produce(), it->second) << "case " << c.label;
    }
    // every golden case is exercised
    EXPECT_EQ(cases.size(), golden.size());
}

// list_print lays every statement out in one buffer kept between statements: printed one
// after another, long and short, the lines are still those of the table.
TEST(FortranListOutput, PrintedStatementsInSuccessionMatchTheGoldenTable) {
    // Two passes put long statements before short ones and repeat the whole table, so any state
    // kept in the shared buffer would show up in later lines.
    const auto golden = testing::read_golden("fortran_list_golden.txt");
    std::ostringstream printed;
    std::string expected;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : list_cases()) {
            if (c.print) {
                c.print(printed);
            } else {
                printed << c.produce() << '\n';
            }
            // The expected text is each golden line with the newline that list_print adds.
            expected += golden.at(c.label) + '\n';
        }
    }
    EXPECT_EQ(printed.str(), expected);
}

TEST(FortranListOutput, OtherIntegerTypesTakeTheLayoutOfTheirSize) {
    // The int16 -5 fills 12 columns, and the other integers are right-aligned in wider fields. The
    // char 'c' is written as text, with "d" following it without a blank.
    EXPECT_EQ(list_line(std::int16_t{-5}, 7u, std::size_t{12}, 3LL, 'c', "d"),
              "          -5                    7                   12                    3 cd");
}

TEST(FortranListOutput, PrintAddsTheNewline) {
    std::ostringstream os;
    // The record starts with a blank and 3 is right-aligned in its integer field. list_print with
    // no items then writes only the newline, giving an empty line.
    list_print(os, "N =", 3);
    list_print(os);
    EXPECT_EQ(os.str(), " N =           3\n\n");
}

}  // namespace
}  // namespace eyewall::fortran
