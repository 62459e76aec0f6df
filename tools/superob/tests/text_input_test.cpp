// The reading layer of the chain's text files: lines through the buffer (across its
// refills, longer than it, with a carriage return, the last one without a newline) and the
// conversion of ten-column fields as fixed-point input does it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "test_support/test_support.hpp"
#include "tools/superob/fixed_fields.hpp"
#include "tools/superob/text_lines.hpp"

namespace eyewall::tools::superob::testing {
namespace {

using namespace eyewall::test_support;

TEST(TextLines, LinesAcrossRefillsAndLongerThanTheBuffer) {
    ScratchDir dir;
    std::vector<std::string> expected;
    std::string text;
    for (int k = 0; k < 40000; ++k) {  // about 3 MB of 80-column lines
        expected.push_back(std::string(79, static_cast<char>('a' + k % 26)) +
                           std::to_string(k % 10));
        text += expected.back() + (k % 7 == 0 ? "\r\n" : "\n");
    }
    expected.push_back(std::string(3'000'000, 'x'));  // longer than the first buffer
    text += expected.back() + "\n";
    expected.push_back("");
    text += "\n";
    expected.push_back("last");
    text += "last";
    write_text(dir / "lines.txt", text);

    TextLines in((dir / "lines.txt").string());
    TextLine line;
    TextLine ahead;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_TRUE(in.peek(ahead));
        ASSERT_TRUE(in.next(line));
        ASSERT_EQ(line.text, expected[k]) << k;
        EXPECT_EQ(ahead.text, expected[k]);
        EXPECT_EQ(line.number, static_cast<long>(k + 1));
        EXPECT_EQ(line.terminated, k + 1 < expected.size());
    }
    EXPECT_FALSE(in.peek(line));
    EXPECT_FALSE(in.next(line));
    EXPECT_EQ(in.line_number(), static_cast<long>(expected.size()));
}

// The buffer is sized to the file as it is opened: lines written after that, one of them
// far longer than the whole file was, still come whole.
TEST(TextLines, AFileThatGrowsAfterOpeningIsReadWhole) {
    ScratchDir dir;
    write_text(dir / "grows.txt", "first\n");
    TextLines in((dir / "grows.txt").string());
    TextLine line;
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line.text, "first");
    const std::string longer(100'000, 'y');
    {
        std::ofstream more(dir / "grows.txt", std::ios::app | std::ios::binary);
        more << "second\n" << longer << "\nthird";
    }
    for (const std::string& expected : {std::string("second"), longer, std::string("third")}) {
        ASSERT_TRUE(in.next(line));
        EXPECT_EQ(line.text, expected);
    }
    EXPECT_FALSE(line.terminated);
    EXPECT_FALSE(in.next(line));
    EXPECT_EQ(in.line_number(), 4);
}

TEST(TextLines, AMissingFileNamesIt) {
    ScratchDir dir;
    try {
        TextLines in("none.txt");
        FAIL();
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "none.txt: cannot open: No such file or directory");
    }
}

struct FieldCase {
    const char* text;
    bool converts;
    double value;
};

TEST(FixedFields, FormsOfFixedPointInput) {
    const FieldCase cases[] = {
        {"   123.456", true, 123.456},   {"  -888.800", true, -888.8},
        {"    -0.000", true, -0.0},      {"    123456", true, 123.456},  // three implied decimals
        {"   -12    ", true, -0.012},                                    // trailing blanks ignored
        {"  1 2.5   ", true, 12.5},                                      // inner blanks ignored
        {"          ", true, 0.0},                                       // all blank
        {"   1.5E+02", true, 150.0},     {"    +2.25 ", true, 2.25},
        {" 99999.999", true, 99999.999}, {"       .5 ", true, 0.5},
        {"       NaN", true, NAN},       {"  12.3.4  ", false, 0},
        {"    abc   ", false, 0},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.text);
        float f = 7.0f;
        double d = 7.0;
        EXPECT_EQ(parse_field(c.text, f), c.converts);
        EXPECT_EQ(parse_field(c.text, d), c.converts);
        if (!c.converts) continue;
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(f) && std::isnan(d));
            continue;
        }
        EXPECT_EQ(f, static_cast<float>(std::strtod(std::to_string(c.value).c_str(), nullptr)));
        EXPECT_EQ(std::signbit(f), std::signbit(c.value));
        EXPECT_NEAR(d, c.value, 1e-12);
    }
    float g = 0.0f;
    EXPECT_TRUE(parse_gate("       NaN", g));
    EXPECT_EQ(g, kMissingGate);
    EXPECT_TRUE(parse_gate("  -888.800", g));
    EXPECT_EQ(g, kMissingGate);
}

// Every value of three decimals, as written by "F10.3", reads back as the nearest float
// and double (what strtof and strtod give) and writes again as the same text.
TEST(FixedFields, WrittenFieldsReadBackCorrectlyRounded) {
    std::mt19937 random(5);
    std::uniform_int_distribution<long> thousandths(-9999999, 99999999);
    std::string written;
    for (int k = 0; k < 200000; ++k) {
        const long n = thousandths(random);
        const std::string text = fortran::edit_F(static_cast<double>(n) / 1000.0, 10, 3);
        float f = 0.0f;
        double d = 0.0;
        ASSERT_TRUE(parse_field(text, f)) << text;
        ASSERT_TRUE(parse_field(text, d)) << text;
        ASSERT_EQ(f, std::strtof(text.c_str(), nullptr)) << text;
        ASSERT_EQ(d, std::strtod(text.c_str(), nullptr)) << text;
        written.clear();
        append_field(written, d);
        ASSERT_EQ(written, text);
        if (std::fabs(f) < 16384.0f) {  // below that a float keeps three decimals apart
            written.clear();
            append_field(written, f);
            ASSERT_EQ(written, text);
        }
    }
}

}  // namespace
}  // namespace eyewall::tools::superob::testing
