// Formatted output against the golden table written by gfortran
// (data/fortran_format_golden.f90 -> data/fortran_format_golden.txt).  Exact match.
#include "foundation/fortran_format.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/tests/fortran_test_util.hpp"

namespace eyewall::fortran {
namespace {

// label is the key into the golden table, format the edit string, and items the values written
// through it.
struct FormatCase {
    std::string label;
    std::string format;
    std::vector<Value> items;
};

// Each label must appear exactly once in the golden table, because the lookup is by label and the
// total counts must match.
std::vector<FormatCase> format_cases() {
    // The single-precision infinity and NaN are built here so the F, E and list cases can carry
    // them as float items.
    const float inf4 = std::numeric_limits<float>::infinity();
    const float nan4 = std::numeric_limits<float>::quiet_NaN();
    // Literals without the f suffix are doubles, as in the r8, D and 1e300 cases, and the plain
    // integers are int. The int64 in the last case and DBL_MAX test the wider kinds.
    return {
        {"I5 42", "(I5)", {42}},
        {"I5 -42", "(I5)", {-42}},
        {"I3 overflow", "(I3)", {1234}},
        {"I3 -99", "(I3)", {-99}},
        {"I3 -100", "(I3)", {-100}},
        {"I5.3 7", "(I5.3)", {7}},
        {"I5.3 -7", "(I5.3)", {-7}},
        {"I3.3 10", "(I3.3)", {10}},
        {"I4.0 0", "(I4.0)", {0}},
        {"I1 0", "(I1)", {0}},
        {"I0 123", "(I0)", {123}},
        {"I0 -5", "(I0)", {-5}},
        {"I11 min", "(I11)", {std::numeric_limits<std::int32_t>::min()}},
        {"I2 overflow neg", "(I2)", {-10}},
        {"F8.2 pi", "(F8.2)", {3.14159f}},
        {"F8.2 -pi", "(F8.2)", {-3.14159f}},
        {"F8.2 0", "(F8.2)", {0.0f}},
        {"F8.2 -0", "(F8.2)", {-0.0f}},
        {"F5.2 -0.001", "(F5.2)", {-0.001f}},
        {"F5.2 0.5", "(F5.2)", {0.5f}},
        {"F4.2 0.5", "(F4.2)", {0.5f}},
        {"F3.2 0.5", "(F3.2)", {0.5f}},
        {"F4.2 -0.5", "(F4.2)", {-0.5f}},
        {"F3.2 -0.5", "(F3.2)", {-0.5f}},
        {"F8.2 overflow", "(F8.2)", {123456.0f}},
        {"F6.1 99.95", "(F6.1)", {99.95f}},
        {"F6.2 2.675", "(F6.2)", {2.675}},
        {"F5.1 tie 0.25", "(F5.1)", {0.25f}},
        {"F5.1 tie 0.75", "(F5.1)", {0.75f}},
        {"F5.1 0.35", "(F5.1)", {0.35f}},
        {"F4.0 tie 2.5", "(F4.0)", {2.5f}},
        {"F4.0 tie 3.5", "(F4.0)", {3.5f}},
        {"F6.2 12.345", "(F6.2)", {12.345f}},
        {"F10.3 1e10", "(F10.3)", {1.0e10f}},
        {"F8.2 big8", "(F8.2)", {1.0e300}},
        {"F8.2 inf", "(F8.2)", {inf4}},
        {"F8.2 -inf", "(F8.2)", {-inf4}},
        {"F9.2 -inf", "(F9.2)", {-inf4}},
        {"F5.2 -inf", "(F5.2)", {-inf4}},
        {"F3.0 inf", "(F3.0)", {inf4}},
        {"F3.0 -inf", "(F3.0)", {-inf4}},
        {"F2.0 nan", "(F2.0)", {nan4}},
        {"F8.2 nan", "(F8.2)", {nan4}},
        {"F0.2 pi", "(F0.2)", {3.14159f}},
        {"F0.2 0.5", "(F0.2)", {0.5f}},
        {"F0.1 -0.25", "(F0.1)", {-0.25f}},
        {"F7.2 r8", "(F7.2)", {-12.345678}},
        {"F6.1 neg small", "(F6.1)", {-0.04f}},
        {"E14.6 12345.678", "(E14.6)", {12345.678f}},
        {"E14.6 -0.000123", "(E14.6)", {-0.000123f}},
        {"E14.6 0", "(E14.6)", {0.0f}},
        {"E14.6 -0", "(E14.6)", {-0.0f}},
        {"E14.4 1e-30", "(E14.4)", {1.0e-30f}},
        {"E13.5 1e100", "(E13.5)", {1.0e100}},
        {"E13.5 1e-100", "(E13.5)", {-1.0e-100}},
        {"E12.3 1e300", "(E12.3)", {1.0e300}},
        {"E10.3 12.3", "(E10.3)", {12.3f}},
        {"E9.3 12.3", "(E9.3)", {12.3f}},
        {"E9.3 -12.3", "(E9.3)", {-12.3f}},
        {"E8.3 -12.3", "(E8.3)", {-12.3f}},
        {"E12.4E3 1.5e-5", "(E12.4E3)", {1.5e-5f}},
        {"E10.3E1 1e10", "(E10.3E1)", {1.0e10f}},
        {"E10.3E1 1e5", "(E10.3E1)", {1.0e5f}},
        {"E14.6 round up", "(E14.6)", {9.9999996}},
        {"D15.8 0.5e-5", "(D15.8)", {0.5e-5}},
        {"D10.3 1e-7", "(D10.3)", {1.0e-7}},
        {"D20.13 pi", "(D20.13)", {3.14159265358979}},
        {"D15.7 -1", "(D15.7)", {-1.0}},
        {"D14.7 big", "(D14.7)", {1.0e120}},
        {"1PE14.6", "(1PE14.6)", {12345.678f}},
        {"2PE14.6", "(2PE14.6)", {12345.678f}},
        {"-1PE14.6", "(-1PE14.6)", {12345.678f}},
        {"1PD15.7", "(1PD15.7)", {-0.000123}},
        {"1P F then E", "(1P,F8.3,E12.4)", {1.5f, 1.5f}},
        {"E14.6 inf", "(E14.6)", {inf4}},
        {"E14.6 nan", "(E14.6)", {nan4}},
        {"G12.5 1", "(G12.5)", {1.0f}},
        {"G12.5 0.01", "(G12.5)", {0.01f}},
        {"G12.5 12345.6", "(G12.5)", {12345.6f}},
        {"G12.5 123456.7", "(G12.5)", {123456.7f}},
        {"G12.5 0", "(G12.5)", {0.0f}},
        {"G14.5E3 r8", "(G14.5E3)", {0.5e-3}},
        {"G6 int", "(G6.0)", {42}},
        {"G3 log", "(G3.0)", {true}},
        {"G5 char", "(G5.0)", {std::string("ab")}},
        {"L1 T", "(L1)", {true}},
        {"L3 F", "(L3)", {false}},
        {"A abc", "(A)", {std::string("abc")}},
        {"A5 abc", "(A5)", {std::string("abc")}},
        {"A2 abc", "(A2)", {std::string("abc")}},
        {"A8 fltid", "(A8)", {std::string("260915H1")}},
        {"A empty", "(A,A)", {std::string(""), std::string("x")}},
        {"I3 5X trailing", "(I3,5X)", {1}},
        {"5X I3", "(5X,I3)", {1}},
        {"X between", "(I2,X,I2)", {1, 2}},
        {"echo 2X",
         "(2X,\"TA AZMCOR=\",F6.2,2X,\"ELCOR= \",F6.2,2X,\"RDELCORTA= \",F6.2)",
         {0.5f, -1.25f, 10.0f}},
        {"bad input data", "('Bad Input Data',I4)", {5010}},
        {"quote doubled", "('it''s',A)", {std::string("!")}},
        {"dquote doubled", "(\"say \"\"go\"\"\")", {}},
        {"3I2", "(3I2)", {1, 2, 3}},
        {"3I2.2", "(3I2.2)", {5, 6, 7}},
        {"3I2 big", "(3I2)", {12, 345, -1}},
        {"8F10.3 x11",
         "(8F10.3)",
         {1.125f, 2.125f, 3.125f, 4.125f, 5.125f, 6.125f, 7.125f, 8.125f, 9.125f, 10.125f,
          11.125f}},
        {"10I6 x13", "(10I6)", {7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91}},
        {"4F7.2", "(4F7.2)", {1.0f, -2.5f, 33.33f, 4444.44f}},
        {"3I2,X,3I2", "(3I2,X,3I2)", {12, 30, 0, 13, 5, 59}},
        {"2(I3,1X),A", "(2(I3,1X),A)", {1, 2, std::string("end")}},
        {"reversion group", "('X=',I2,2(' [',I1,']'))", {1, 2, 3, 4, 5, 6, 7}},
        {"reversion whole", "(I3,' m')", {1, 2}},
        {"reversion repeat group", "('H',2(I2),'T')", {1, 2, 3, 4, 5}},
        {"reversion nested", "('A',(I2,(I3)),'Z')", {1, 2, 3, 4, 5}},
        {"slash", "('A'/'B')", {}},
        {"I3/I3", "(I3/I3)", {1, 2}},
        {"double slash", "('L1',//,'L3')", {}},
        {"2slash", "('L1',2/,'L4')", {}},
        {"I3,/", "(I3,/)", {1}},
        {"stop before literal", "(I3,' and ',I3)", {5}},
        {"colon", "(I3,:,' and ',I3)", {5}},
        {"no items literal", "('hello')", {}},
        {"no items I3", "(I3)", {}},
        {"no items literal then I", "('a=',I3,'b')", {}},
        {"T5", "(T5,\"x\")", {}},
        {"T back", "(I3,T2,\"z\")", {123}},
        {"TL TR", "(\"abcdef\",TL3,\"X\",TR2,\"Y\")", {}},
        {"TL past start", "(\"ab\",TL5,\"Z\")", {}},
        {"T overwrite past", "(\"ab\",T6,\"c\",T1,\"Z\")", {}},
        {"hollerith", "(5HHELLO,I2)", {7}},
        {"no commas", "(1X'N='I3)", {4}},
        {"create error",
         "(1X,'Error on Creating Output File= ',I5,1X,A)",
         {2, std::string("DUMMY")}},
        {"sweep ending", "('3D PROCESSING COMPLETED ON SWEEP ENDING AT ',3I2.2)", {1, 2, 3}},
        {"I1,2F8.2,X,I2,4I1", "(I1,2F8.2,X,I2,4I1)", {1, 12.5f, -270.25f, 9, 1, 2, 3, 4}},
        {"F16.3,5F10.3",
         "(F16.3,5F10.3)",
         {1789123456.789, 15.5f, -80.25f, 3000.0f, 123.4f, -1.5f}},
        {"8E14.4 x9",
         "(8E14.4)",
         {-4.5e-4f, -3.5e-3f, -2.5e-2f, -1.5e-1f, 0.5e0f, 1.5e1f, 2.5e2f, 3.5e3f, 4.5e4f}},
        {"I4,2I2.2", "(I4,2I2.2)", {2026, 9, 5}},
        {"case lower", "(i3,f6.2,a)", {1, 2.0f, std::string("x")}},
        {"group repeat 3", "(3(I1,\"-\"),\"!\")", {1, 2, 3}},
        {"blank mode", "(BN,I3,BZ,I3)", {1, 2}},
        {"1PE14.6 0", "(1PE14.6)", {0.0f}},
        {"G12.5 -0.5", "(G12.5)", {-0.5f}},
        {"G12.5 0.0999996", "(G12.5)", {0.0999996f}},
        {"G12.5 0.099999", "(G12.5)", {0.099999f}},
        {"G12.5 99999.6", "(G12.5)", {99999.6f}},
        {"G12.5 99999.4", "(G12.5)", {99999.4f}},
        {"G15.5 r8 9.99996", "(G15.5)", {9.99996}},
        {"G15.5 r8 9.99994", "(G15.5)", {9.99994}},
        {"E14.6 denormal", "(E14.6)", {FLT_MIN / 1024.0f}},
        {"D24.16 huge", "(D24.16)", {DBL_MAX}},
        {"F12.0 big", "(F12.0)", {1.0e9f}},
        {"F4.1 9.96", "(F4.1)", {9.96f}},
        {"I with i8", "(I20)", {std::int64_t{123456789012}}},
    };
}

// A label missing from the golden table stops the test at once. The final count check then makes
// sure no golden line is left without a case.
TEST(FortranFormattedOutput, MatchesGfortranGoldenTable) {
    auto golden = testing::read_golden("fortran_format_golden.txt");
    auto cases = format_cases();
    for (const auto& c : cases) {
        auto it = golden.find(c.label);
        ASSERT_NE(it, golden.end()) << "no golden case " << c.label;
        // The whole output is compared, records joined by "\n", and the format string is included
        // in the failure message.
        EXPECT_EQ(format(c.format, c.items), it->second) << "case " << c.label << " " << c.format;
    }
    EXPECT_EQ(cases.size(), golden.size());
}

// One parsed Format is used for two calls to show that a call leaves no position behind.
TEST(FortranFormattedOutput, ParsedFormatIsReusable) {
    Format f("(8F10.3)");
    std::vector<Value> row;
    for (int i = 1; i <= 9; ++i) row.emplace_back(static_cast<float>(i));
    // Nine items against 8F10.3 revert to the start of the format, so a new record begins.
    // format() puts "\n" between records but none after the last one.
    EXPECT_EQ(format(f, row),
              "     1.000     2.000     3.000     4.000     5.000     6.000     7.000     8.000\n"
              "     9.000");
    // The second call starts again at the first descriptor and writes a single field.
    EXPECT_EQ(format(f, {1.5}), "     1.500");
    std::ostringstream os;
    // format_print parses its format from the string and, unlike format(), ends the output with a
    // newline.
    format_print(os, "(A,I2)", {"n=", 5});
    EXPECT_EQ(os.str(), "n= 5\n");
}

// message_part only has to appear somewhere in the exception text, so fuller messages still match.
TEST(FortranFormattedOutput, BadFormatsAndMismatchedItemsThrow) {
    struct Bad {
        const char* format;
        std::vector<Value> items;
        const char* message_part;
    };
    // Item numbers in the messages count from 1. The last case reverts, with an item left, to a
    // group that has no data descriptor.
    const std::vector<Bad> bad = {
        {"(I3", {1}, "missing closing parenthesis"},
        {"(I3))", {1}, "text after the closing parenthesis"},
        {"(Q3)", {1}, "unknown edit descriptor"},
        {"(F8)", {1.0}, "missing decimals"},
        {"('abc)", {}, "unterminated text"},
        {"(SP,I3)", {1}, "SP is not supported"},
        {"('no data')", {1}, "no data edit descriptor"},
        {"(I3)", {1.5}, "item 1 is REAL"},
        {"(I3,I3)", {1, "x"}, "item 2 is CHARACTER"},
        {"(A)", {true}, "item 1 is LOGICAL"},
        {"(L1)", {1}, "item 1 is INTEGER"},
        {"(F8.2)", {"x"}, "item 1 is CHARACTER"},
        {"(I3,('x'))", {1, 2}, "reverts to has no data edit descriptor"},
    };
    // A format that returns normally is recorded as a failure and the loop goes on. Only
    // InputError is caught, so any other exception escapes and fails the test.
    for (const auto& b : bad) {
        try {
            format(b.format, b.items);
            ADD_FAILURE() << b.format << " did not throw";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message_part), std::string::npos)
                << b.format << ": " << e.what();
        }
    }
}

// A with no width writes the whole string, and A12 right-aligns "jobfile" after five blanks.
// fixed_text pads to 12 with trailing blanks, so A12 writes "jobfile     ", or cuts to 4 so A
// writes "a lo".
TEST(FortranFormattedOutput, FixedTextWritesLikeACharacterVariable) {
    EXPECT_EQ(format("(A,I3,A)", {"FILE NO. ", 1, " IS "}) + format("(A12)", {"jobfile"}),
              "FILE NO.   1 IS      jobfile");
    EXPECT_EQ(format("(A12,'|')", {fixed_text("jobfile", 12)}), "jobfile     |");
    EXPECT_EQ(format("(A,'|')", {fixed_text("a long name", 4)}), "a lo|");
}

TEST(FortranFormattedOutput, IntegersAreAcceptedByRealDescriptors) {
    // The ints 2 and -3 are written as reals: F6.2 gives "  2.00", and E10.3 gives "-0.300E+01",
    // which fills all 10 columns with no leading blank.
    EXPECT_EQ(format("(F6.2,E10.3)", {2, -3}), "  2.00-0.300E+01");
}

}  // namespace
}  // namespace eyewall::fortran
