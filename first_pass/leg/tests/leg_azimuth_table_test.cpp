/*
 * Tests the leg azimuth table's text form. A 200-value table is formatted, written under
 * kLegAzimuthFile and read back by read_leg_azimuth_table with no argument. Short, damaged or
 * non-finite tables must raise an InputError naming the file and, where one is at fault, its line,
 * and a missing file raises an IoError. The cases depend on the fixed layout: six-character
 * fields, twelve per line, seventeen lines, the last holding eight.
 */
#include "first_pass/leg/leg_azimuth_table.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::ScratchDir;
using ::testing::HasSubstr;

// Bin n holds 1.5 n, so bin 10 reads back as 15.0. Bin 0 is the empty marker, which reads back as
// -99.9. Bin 199 is 359.96, which rounds to one decimal as 360.0 both in the text and when read
// back.
LegAzimuthTable sample_table() {
    LegAzimuthTable t;
    for (int n = 0; n < kLegAzimuthBins; ++n) t[static_cast<std::size_t>(n)] = 1.5f * n;
    t[0] = kEmptyAzimuthBin;
    t[199] = 359.96f;  // prints as 360.0
    return t;
}

TEST(LegAzimuthTable, WrittenAsSeventeenLinesAndReadBack) {
    ScratchDir dir;
    const std::string text = format_leg_azimuth_table(sample_table());
    const auto lines = test_support::lines_of(text);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0].substr(0, 18), " -99.9   1.5   3.0");
    EXPECT_EQ(lines[16].size(), 48u);
    EXPECT_EQ(lines[16].substr(42), " 360.0");
    test_support::write_text(kLegAzimuthFile, text);
    const LegAzimuthTable t = read_leg_azimuth_table();
    EXPECT_EQ(t[0], -99.9f);
    EXPECT_EQ(t[10], 15.0f);
    EXPECT_EQ(t[199], 360.0f);
}

// The first six characters are the first field. Putting "   123" there gives a field with no
// point, which the reader takes as 12.3.
TEST(LegAzimuthTable, AFieldWithoutPointTakesOneImpliedDecimal) {
    ScratchDir dir;
    std::string text = format_leg_azimuth_table(sample_table());
    text.replace(0, 6, "   123");
    test_support::write_text(kLegAzimuthFile, text);
    EXPECT_EQ(read_leg_azimuth_table()[0], 12.3f);
}

TEST(LegAzimuthTable, ShortOrDamagedTablesAreRefusedNamingTheFile) {
    ScratchDir dir;
    const std::string good = format_leg_azimuth_table(sample_table());
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        // 199 values: the last line has seven.
        {good.substr(0, good.size() - 7) + "\n",
         "aziradinout, line 17: value 8 of the line (value 200 of the table) is missing"},
        {good.substr(0, good.find('\n') + 1),
         "aziradinout: the table ends after line 1 with 12 "
         "of its 200 values"},
        {"", "aziradinout: the table ends after line 0 with 0 of its 200 values"},
        {"  abc" + good.substr(5), "aziradinout, line 1"},
        // Values that are not finite numbers.
        {"   nan" + good.substr(6),
         "aziradinout, line 1: value 1 of the line (value 1 of the table) is not a finite "
         "number"},
        {good.substr(0, 12 * 6 + 1) + "   inf" + good.substr(13 * 6 + 1),
         "aziradinout, line 2: value 1 of the line (value 13 of the table) is not a finite"},
    };
    for (const Case& c : cases) {
        test_support::write_text(kLegAzimuthFile, c.text);
        try {
            read_leg_azimuth_table();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const InputError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    // With the file gone, the failure is an IoError, not the InputError used for bad content.
    std::filesystem::remove(kLegAzimuthFile);
    EXPECT_THROW(read_leg_azimuth_table(), IoError);
}

// The table under damage: a field of the seed table replaced by an absurd number or text,
// or a line cut.  Every damaged table reads as finite values or is refused naming its line.
TEST(LegAzimuthTable, DamagedTablesReadAsFiniteValuesOrAreRefusedNamingTheLine) {
    ScratchDir dir;
    const std::string good = format_leg_azimuth_table(sample_table());
    const std::vector<std::string> absurd = {"   nan", "  -inf", "  1e39", " 1.5.2", "     +",
                                             "   abc", " 9+999", "      "};
    // The fixed seed makes the same 200 damaged tables on every run.
    std::mt19937 rng(17);
    int refused = 0;
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<std::string> lines = test_support::lines_of(good);
        const std::size_t l = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng);
        std::string& line = lines[l];
        if (trial % 4 == 0) {
            line.resize(std::uniform_int_distribution<std::size_t>(0, line.size() - 1)(rng));
        } else {
            const std::size_t fields = line.size() / 6;
            const std::size_t f = std::uniform_int_distribution<std::size_t>(0, fields - 1)(rng);
            line.replace(6 * f, 6,
                         absurd[std::uniform_int_distribution<std::size_t>(0, absurd.size() - 1)(rng)]);
        }
        std::string text;
        for (const std::string& x : lines) text += x + "\n";
        test_support::write_text(kLegAzimuthFile, text);
        try {
            for (float v : read_leg_azimuth_table()) {
                ASSERT_TRUE(std::isfinite(v)) << text;
            }
        } catch (const InputError& e) {
            ++refused;
            // l counts lines from 0, so the message must name line l + 1.
            EXPECT_THAT(e.what(), HasSubstr("aziradinout, line " + std::to_string(l + 1))) << text;
        }
    }
    // More than half of the 200 trials must be refused. Tables that are accepted must still hold
    // only finite values.
    EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace eyewall::first_pass::leg
