// The pen layer's pages through Ghostscript: they interpret without a complaint, and the
// pixels land where the pen put them (72 points to the inch, y upwards from the bottom of
// the page).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "stormfix/pen_plot/pen_plot.hpp"
#include "stormfix/pen_plot/tests/page_fixture.hpp"
#include "test_support/ghostscript.hpp"

namespace eyewall::pen_plot {
namespace {

using testing::kPageName;
using testing::PageFixture;

bool red(const std::array<int, 3>& p) {
    return p[0] > 200 && p[1] < 80 && p[2] < 80;
}
bool white(const std::array<int, 3>& p) {
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

class PageRender : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test_support::ghostscript())
            GTEST_SKIP() << test_support::ghostscript_skip_message();
    }
};

TEST_F(PageRender, EveryKindOfLineInterpretsCleanly) {
    PageFixture f;
    f.begin_page();
    ps_comment(f.pen, "Labels begin");
    newpn(f.pen, 2);
    plot(f.pen, 1.05f, 1.05f, 3);
    plot(f.pen, 7.05f, 1.05f, 2);
    plot(f.pen, 7.05f, 7.05f, 2);
    newpn(f.pen, -2);
    symbl(f.pen, 4.05f, 0.8f, 0.1f, "Inbound start:123000", 0.0f, 20);
    symbl(f.pen, 4.05f, 0.5f, -0.1f, "right", 0.0f, 5);
    symbl(f.pen, 2.0f, 3.0f, 0.1f, "turned", 45.0f, 6);
    // Parentheses and backslashes that would end the string or start an escape unescaped.
    symbl(f.pen, 2.0f, 2.0f, 0.1f, "x) (y\\", 0.0f, 6);
    factr(f.pen, 1.5f);
    symbl(f.pen, 1.0f, 1.0f, 0.1f, "big", 0.0f, 3);
    factr(f.pen, 1.0f);
    newpn(f.pen, -9);
    plot10_circle(f.pen, 1.2f, 4.0f, 0.5f, {1.05f, 1.05f, 7.05f, 7.05f});
    plot(f.pen, 0.0f, 0.0f, 998);
    const auto run = test_support::check_page(f.dir / kPageName);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(PageRender, RedDiagonalLandsOnItsPixels) {
    PageFixture f;
    f.begin_page();
    newpn(f.pen, -1);
    plot(f.pen, 1.0f, 1.0f, 3);
    plot(f.pen, 7.0f, 7.0f, 2);
    // Text with a parenthesis and a backslash, away from the line.
    newpn(f.pen, 0);
    symbl(f.pen, 5.0f, 2.0f, 0.1f, "(a\\b)", 0.0f, 5);
    plot(f.pen, 0.0f, 0.0f, 998);
    test_support::GhostscriptRun run;
    const auto page = test_support::render_page(f.dir / kPageName, 72, "letter", &run);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(page.width, 612);
    ASSERT_EQ(page.height, 792);
    const int h = page.height;
    for (int k = 1; k <= 7; ++k) {
        bool found = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                found = found || red(page.pixel(72 * k + dx, h - 72 * k + dy));
        EXPECT_TRUE(found) << "no red pixel at (" << 72 * k << ", " << h - 72 * k << ")";
    }
    int red_pixels = 0;
    int dark_in_text = 0;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < page.width; ++x) {
            const auto p = page.pixel(x, row);
            if (red(p)) {
                ++red_pixels;
                // On the diagonal, between its ends.
                EXPECT_LE(std::abs(x - (h - row)), 2) << x << "," << row;
                EXPECT_GE(x, 70);
                EXPECT_LE(x, 506);
            } else if (!white(p) && x >= 360 && x < 420 && row > h - 160 && row < h - 140) {
                ++dark_in_text;
            }
        }
    EXPECT_GT(red_pixels, 400);   // a 1-point line over 432 points
    EXPECT_GT(dark_in_text, 20);  // the text is drawn
}

}  // namespace
}  // namespace eyewall::pen_plot
