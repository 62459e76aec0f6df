// The pen layer's PostScript page, line for line: the template copy and the bounding box,
// pen codes, pens, text, circles and comments, the page's all-or-nothing appearance and
// the inputs it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "stormfix/pen_plot/pen_plot.hpp"
#include "stormfix/pen_plot/postscript_backend.hpp"
#include "stormfix/pen_plot/tests/page_fixture.hpp"

namespace eyewall::pen_plot {
namespace {

using testing::drawing_lines;
using testing::kPageName;
using testing::kPrologue;
using testing::PageFixture;
namespace fs = std::filesystem;

// Mirrors the backend's copying: every template line is cut or padded to 80 columns.
std::string padded(const std::string& s) {
    std::string t = s.substr(0, 80);
    t.resize(80, ' ');
    return t;
}

// The page of a pen layer that only begins and finishes it.
std::vector<std::string> empty_page(const std::vector<std::string>& prologue) {
    PageFixture f;
    // Overwrites the template that the fixture's constructor wrote with the one under test.
    testing::write_prologue(prologue);
    f.begin_page();
    plot(f.pen, 0.0f, 0.0f, 998);
    return f.page_lines();
}

TEST(PostScriptPage, TemplateLinesBoundingBoxAndFont) {
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) expected.push_back(padded(kPrologue[static_cast<std::size_t>(i)]));
    // 81 tenths of an inch times 7.2 is 583.2, truncated to 583.
    expected.push_back("%%BoundingBox:    0    0  583  583");
    for (std::size_t i = 4; i < kPrologue.size(); ++i) expected.push_back(padded(kPrologue[i]));
    for (const char* l :
         {" /Helvetica findfont", " 10 scalefont", " setfont", " stroke", " showpage"})
        expected.push_back(l);
    EXPECT_EQ(empty_page(kPrologue), expected);

    // A line longer than 80 characters is cut.
    std::vector<std::string> longer = kPrologue;
    longer[5] = "% " + std::string(100, 'x');
    // The bounding box comes before the template's sixth line, so it lands at page index 6; "% "
    // takes two of the 80 columns, leaving 78 x's.
    EXPECT_EQ(empty_page(longer)[6], "% " + std::string(78, 'x'));

    // A template of fewer than four lines: copied, no bounding box, then the font lines.
    const std::vector<std::string> shorter(kPrologue.begin(), kPrologue.begin() + 3);
    const auto page = empty_page(shorter);
    // Three template lines, three font lines, then " stroke" and " showpage": eight lines in all.
    ASSERT_EQ(page.size(), 8u);
    EXPECT_EQ(page[2], padded(kPrologue[2]));
    EXPECT_EQ(page[3], " /Helvetica findfont");
}

TEST(PostScriptPage, InitlAsksTheNameAndBeginsInTimesRomanLandscape) {
    // The name read from input carries trailing blanks, yet the page appears as "my_page.ps".
    PageFixture f("my_page.ps  \n");
    std::int32_t orientation = 1;
    initl(f.pen, SurfaceRequest{-1, 110, 85, 30, 12}, orientation);
    plot(f.pen, 0.0f, 0.0f, 998);
    EXPECT_EQ(f.io.out.str(), " Enter postscript output file (< 64 ch): \n");
    const auto page = test_support::lines_of(test_support::read_text(f.dir / "my_page.ps"));
    // 10 template lines, the box, 3 landscape lines, 3 font lines and the 2 closing lines make 19.
    ASSERT_EQ(page.size(), 19u);
    // 110 and 85 tenths times 7.2 give 792 and 612 points.
    EXPECT_EQ(page[4], "%%BoundingBox:    0    0  792  612");
    const std::vector<std::string> tail(page.begin() + 11, page.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{" % Set to landscape orientation", " 90 rotate",
                                        " 0 -612 translate", " /Times-Roman findfont",
                                        " 12 scalefont", " setfont", " stroke", " showpage"}));
    EXPECT_EQ(f.pen.guphe.ps_unit, 30);
    EXPECT_EQ(f.pen.guphe.font_size, 12);
}

TEST(PostScriptPage, PenCodesMoveDrawAndShiftTheOrigin) {
    PageFixture f;
    f.begin_page();
    const fs::path page = f.dir / kPageName;
    struct Step {
        float x, y;
        std::int32_t pen;
    };
    // Origins trace as follows: -3 at (1, 1) sets it to 72; code 0 at (0.5, 0.5) moves it to 108;
    // -2 at (1, 1) draws to 180 and sets it there; -1 continues the draw to 252 and sets that.
    const std::vector<Step> steps = {
        {1.0f, 7.5f, 2},                     // draw
        {1.0f, 1.0f, 3},                     // move
        {2.0f, 1.0f, 1},                     // continue after a move: a move
        {2.0f, 2.0f, 2},                     // draw
        {3.0f, 2.0f, 1},                     // continue after a draw: a draw
        {1.0f, 1.0f, -3},                    // move, then the origin is (72, 72)
        {1.0f, 0.0f, 2},                     // relative to it
        {0.5f, 0.5f, 0},                     // origin (108, 108), no line
        {0.0f, 0.0f, 3},  {1.0f, 1.0f, -2},  // draw and make it the origin
        {1.0f, 1.0f, -1},                    // continue (a draw) and make it the origin
        {5.0f, 5.0f, 7},                     // a refresh: nothing on the page
    };
    for (const Step& s : steps) plot(f.pen, s.x, s.y, s.pen);
    EXPECT_FALSE(fs::exists(page)) << "the page appears only when it is finished";
    plot(f.pen, 0.0f, 0.0f, 998);
    const std::vector<std::string> expected = {"  72.000  540.000  d", "  72.000   72.000  m",
                                               " 144.000   72.000  m", " 144.000  144.000  d",
                                               " 216.000  144.000  d", "  72.000   72.000  m",
                                               " 144.000   72.000  d", " 108.000  108.000  m",
                                               " 180.000  180.000  d", " 252.000  252.000  d"};
    EXPECT_EQ(drawing_lines(f.page_lines()), expected);
    EXPECT_EQ(f.pen.guphe.ps_xorig, 252.0f);
    EXPECT_EQ(f.pen.guphe.ps_yorig, 252.0f);
    // Nothing is written after the end; the files of the directory are the page and its
    // inputs, no temporary left behind.
    plot(f.pen, 1.0f, 1.0f, 2);
    EXPECT_EQ(drawing_lines(f.page_lines()), expected);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(f.dir.path())) ++files;
    // The page, the prologue template and "buoys_file".
    EXPECT_EQ(files, 3);
}

TEST(PostScriptPage, PensWidthsGreysAndColoursWithTheStrokeBefore) {
    struct Case {
        std::int32_t background;
        std::int32_t last_pen;
        std::int32_t pen;
        std::vector<std::string> lines;
    };
    // Widths above 8 wrap (12 to 4, 16 to 0, 9 to 1); codes below -8 set grey; background 2 swaps
    // black and white in both the grey and the colour table.
    const std::vector<Case> cases = {
        {1, 0, 3, {" 3 setlinewidth"}},
        {1, 2, 12, {" stroke", " 4 setlinewidth"}},
        {1, 3, 16, {" stroke", " 0 setlinewidth"}},
        {1, 0, 9, {" 1 setlinewidth"}},
        {1, 0, -9, {" 0 setgray"}},
        {2, 0, -9, {" 1 setgray"}},
        {1, 0, 0, {" 0 0 0 setrgbcolor"}},
        {1, 0, -8, {" 1 1 1 setrgbcolor"}},
        {2, 0, 0, {" 1 1 1 setrgbcolor"}},
        {2, 0, -8, {" 0 0 0 setrgbcolor"}},
        {2, 0, -2, {" 1 0.53 0 setrgbcolor"}},
        {1, 3, -6, {" stroke", " 0 0.65 0.65 setrgbcolor"}},
        {1, 0, -7, {" 0.61 0.24 0.81 setrgbcolor"}},
    };
    for (const Case& c : cases) {
        PageFixture f;
        f.begin_page();
        f.pen.guphe.background = c.background;
        f.pen.guphe.last_pen = c.last_pen;
        newpn(f.pen, c.pen);
        // A pen change must not alter last_pen, even after it writes " stroke".
        EXPECT_EQ(f.pen.guphe.last_pen, c.last_pen);
        std::vector<std::string> lines = drawing_lines(f.page_lines());
        EXPECT_EQ(lines, c.lines) << "pen " << c.pen << " background " << c.background
                                  << " after pen " << c.last_pen;
    }
}

TEST(PostScriptPage, TextPlacedJustifiedTurnedAndEscaped) {
    PageFixture f;
    f.begin_page();
    symbl(f.pen, 1.0f, 7.5f, 0.1f, "Center: 12", 0.0f, 8);
    symbl(f.pen, 2.004f, 1.0f, -0.3f, "RMW 1", 0.0f, 5);  // right-justified
    symbl(f.pen, 1.0f, 1.0f, 0.1f, "up", 30.0f, 4);       // two blanks beyond the text
    symbl(f.pen, 1.0f, 2.0f, 0.1f, "a(b)\\c", 0.0f, 6);
    // A count of 8 cuts "Center: 12" to "Center: "; the turned text is bracketed by a translate
    // and rotate and their reverses; each parenthesis and backslash is preceded by a backslash.
    const std::vector<std::string> expected = {
        "  72  540  m",  " (Center: ) show",      " 144   72  m",  " (RMW 1) rs",
        "  72   72  m",  "   72    72 translate", "  30.0 rotate", " (up  ) show",
        " -30.0 rotate", "  -72   -72 translate", "  72  144  m",  " (a\\(b\\)\\\\c) show"};
    EXPECT_EQ(drawing_lines(f.page_lines()), expected);
}

TEST(PostScriptPage, ScaleFactorScalesPositionsAndTheFont) {
    PageFixture f;
    f.begin_page();
    factr(f.pen, 1.5f);
    symbl(f.pen, 1.0f, 1.0f, 0.1f, "x", 0.0f, 1);
    plot(f.pen, 1.0f, 1.0f, 2);
    factr(f.pen, 1.0f);
    symbl(f.pen, 1.0f, 1.0f, 0.1f, "y", 0.0f, 1);
    // factr writes new font lines with the size scaled from 10 to 15, and positions of 1 in become
    // 108 points; going back to 1.0 writes no font lines here.
    const std::vector<std::string> expected = {
        " /Times-Roman findfont", " 15 scalefont", " setfont", " 108  108  m", " (x) show",
        " 108.000  108.000  d",   "  72   72  m",  " (y) show"};
    EXPECT_EQ(drawing_lines(f.page_lines()), expected);
}

TEST(PostScriptPage, CirclePartlyInsideIsOneClippedCircle) {
    PageFixture f;
    f.begin_page();
    const raster_display::ClipBox box{1.05f, 1.05f, 7.05f, 7.05f};
    // Returns 1 for a circle drawn partly inside the box and 0 for one wholly outside, which
    // writes nothing.
    EXPECT_EQ(plot10_circle(f.pen, 1.2f, 4.0f, 0.5f, box), 1);
    EXPECT_EQ(plot10_circle(f.pen, 0.2f, 0.2f, 0.5f, box), 0);  // wholly outside
    const std::vector<std::string> expected = {" gsave ",
                                               " newpath 75 75 moveto",
                                               " 507 75 lineto",
                                               " 507 507 lineto",
                                               " 75 507 lineto",
                                               " closepath clip",
                                               " newpath 86 288 36 0 360 arc ",
                                               " clip stroke grestore "};
    EXPECT_EQ(drawing_lines(f.page_lines()), expected);
    EXPECT_EQ(f.pen.guphe.ps_on, 1);

    PageFixture g;
    g.begin_page();
    // Calls the backend directly with factor 1 to reach the filled form.
    my_ps_circle_fill(g.pen.page, Circle{1.2f, 4.0f, 0.5f}, box, 1.0f);
    EXPECT_EQ(drawing_lines(g.page_lines()).back(), " clip fill grestore ");
}

TEST(PostScriptPage, CommentsAndPenStateCalls) {
    PageFixture f;
    // With no page begun, the comment is not written anywhere.
    ps_comment(f.pen, "before the page");  // PostScript off: nothing, nowhere
    f.begin_page();
    ps_comment(f.pen, "Map begin");
    penup(f.pen);
    EXPECT_EQ(f.pen.guphe.last_pen, 3);
    pendn(f.pen);
    EXPECT_EQ(f.pen.guphe.last_pen, 2);
    f.pen.guphe.last_pen = 0;
    // rstr finishes the page without touching last_pen.
    rstr(f.pen);  // finishes the page, last_pen untouched
    EXPECT_EQ(f.pen.guphe.last_pen, 0);
    EXPECT_EQ(drawing_lines(f.page_lines()), std::vector<std::string>{" % Map begin"});

    PageFixture off;
    penup(off.pen);  // PostScript off: last_pen stays
    EXPECT_EQ(off.pen.guphe.last_pen, 0);
}

TEST(PostScriptPage, MissingInputsNameTheFileAndLeaveNoPage) {
    struct Case {
        const char* what;
        const char* buoys_file;  // nullptr: no such file
        bool prologue;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"no buoys_file", nullptr, true, "buoys_file"},
        {"buoys_file of one line", "buoys.txt\n", true, "buoys_file: line 2"},
        {"empty buoys_file", "", true, "buoys_file: line 1"},
        {"blank template name", "buoys.txt\n   \n", true, "buoys_file: line 2"},
        {"no template", "buoys.txt\nprologue.ps\n", false, "prologue.ps"},
    };
    for (const Case& c : cases) {
        PageFixture f;
        if (!c.prologue) fs::remove(f.dir / testing::kPrologueName);
        fs::remove(f.dir / "buoys_file");
        if (c.buoys_file != nullptr) test_support::write_text("buoys_file", c.buoys_file);
        // A page left by an earlier run must survive a begin that fails.
        test_support::write_text(kPageName, "the page of an earlier run\n");
        try {
            f.begin_page();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SuiteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
                << c.what << ": " << e.what();
        }
        // Nothing was created (no buoys_file either) and the earlier page is untouched.
        EXPECT_EQ(fs::exists(f.dir / "buoys_file"), c.buoys_file != nullptr) << c.what;
        EXPECT_EQ(test_support::read_text(f.dir / kPageName), "the page of an earlier run\n");
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(f.dir.path())) ++files;
        // The earlier page, plus "buoys_file" when a case writes one, plus the template when a
        // case keeps it.
        EXPECT_EQ(files, 1 + (c.buoys_file != nullptr) + c.prologue) << c.what;
    }
}

}  // namespace
}  // namespace eyewall::pen_plot
