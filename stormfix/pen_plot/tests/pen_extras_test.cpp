// The pen layer's routines that the legs map does not call, each against a table: numbers
// as text, dashed and dotted lines, and the degree sine and cosine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stormfix/pen_plot/pen_plot.hpp"
#include "stormfix/pen_plot/tests/page_fixture.hpp"

namespace eyewall::pen_plot {
namespace {

using testing::drawing_lines;
using testing::PageFixture;

// Each case is checked as text first, and one is then drawn on a page.
TEST(Numbr, TextOfANumber) {
    struct Case {
        float value;
        std::int32_t ndec;
        const char* text;
    };
    const std::vector<Case> cases = {
        {12.5f, 1, "12.5"},
        {-0.5f, 1, "-0.5"},
        {7.6f, 0, "8."},
        {7.6f, -1, "8"},
        {3.14159f, 2, "3.14"},
        {-12.5f, 1, "-12.5"},
        {0.0f, 0, "0."},
        {-0.4f, 0, "-0."},
        // The rounding carries into the integer part; leading zeros of the fraction stay.
        {9.96f, 1, "10.0"},
        {0.05f, 2, "0.05"},
        {-0.05f, 2, "-0.05"},
        {-9.96f, 1, "-10.0"},
        {2.5f, 0, "3."},
        {-2.5f, -1, "-3"},
        {1.0f, 12, "1.0000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbr_text(c.value, c.ndec), c.text) << c.value << " with " << c.ndec;

    PageFixture f;
    f.begin_page();
    // 9.96 with one decimal rounds up into the integer part; the text goes at (72, 72) as a move
    // followed by a show.
    numbr(f.pen, 1.0f, 1.0f, 0.1f, 9.96f, 0.0f, 1);
    EXPECT_EQ(drawing_lines(f.page_lines()),
              (std::vector<std::string>{"  72   72  m", " (10.0) show"}));
}

TEST(DegreeTrigonometry, PiIsTakenAs314159) {
    // With pi taken as 3.14159, cosd(90) is about 1.27e-6 instead of zero, and sind(30) falls just
    // short of one half.
    EXPECT_NEAR(cosd(90.0f), 1.27e-6f, 0.1e-6f);
    EXPECT_NE(cosd(90.0f), 0.0f);
    EXPECT_NEAR(sind(30.0f), 0.4999996f, 1e-7f);
    EXPECT_FLOAT_EQ(cosd(0.0f), 1.0f);
    EXPECT_NEAR(sind(270.0f), -1.0f, 1e-6f);
}

// Dash and gap are in inches and become points here: 0.5 in is 36 points and 0.25 in is 18.
TEST(MyDash, DashedAndDottedLines) {
    struct Piece {
        float x, y;
        std::int32_t pen;
    };
    struct Case {
        const char* what;
        float dash, gap;
        std::vector<Piece> pieces;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"dashes of 0.5 in, gaps of 0.25 in, along 1.25 in",
         0.5f,
         0.25f,
         {{1.0f, 1.0f, 3}, {2.25f, 1.0f, 2}},
         {"  72.000   72.000  m", " 108.000   72.000  d", " 126.000   72.000  m",
          " 162.000   72.000  d"}},
        {"a second piece goes on in the middle of a dash",
         0.5f,
         0.25f,
         {{1.0f, 1.0f, 3}, {1.25f, 1.0f, 2}, {2.0f, 1.0f, 2}},
         {"  72.000   72.000  m", "  90.000   72.000  d", "  90.000   72.000  m",
          " 108.000   72.000  d", " 126.000   72.000  m", " 144.000   72.000  d"}},
        {"a piece that ends inside a gap draws nothing more",
         0.5f,
         0.5f,
         {{1.0f, 1.0f, 3}, {1.75f, 1.0f, 2}, {1.875f, 1.0f, 2}},
         {"  72.000   72.000  m", " 108.000   72.000  d", " 126.000   72.000  m"}},
        {"a zero-length piece draws nothing",
         0.5f,
         0.25f,
         {{1.0f, 1.0f, 3}, {1.0f, 1.0f, 2}},
         {"  72.000   72.000  m"}},
        {"dots every 0.5 in",
         -0.5f,
         0.0f,
         {{1.0f, 1.0f, 3}, {2.2f, 1.0f, 2}},
         {"  72.000   72.000  m", "  72.000   72.000  d", " 108.000   72.000  m",
          " 108.000   72.000  d", " 144.000   72.000  m", " 144.000   72.000  d"}},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps the dash position of one case from carrying into the
        // next.
        PageFixture f;
        f.begin_page();
        for (const Piece& p : c.pieces) my_dash(f.pen, p.x, p.y, p.pen, c.dash, c.gap);
        EXPECT_EQ(drawing_lines(f.page_lines()), c.lines) << c.what;
    }
}

}  // namespace
}  // namespace eyewall::pen_plot
