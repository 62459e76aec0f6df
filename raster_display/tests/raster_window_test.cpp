// The raster window on a virtual X server (an 8-bit PseudoColor screen started by the
// test); the tests skip with a message where Xvfb is missing.
#include "raster_display/raster_window.hpp"

#include <gtest/gtest.h>
// Xlib's macros (None, Bool, ...) after GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "foundation/errors.hpp"
#include "raster_display/sweep_display.hpp"
#include "test_support/png.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::raster_display {
namespace {

using test_support::XvfbServer;

constexpr std::size_t kCells = static_cast<std::size_t>(kRasterWidth) * kRasterHeight;

std::vector<std::int32_t> read_back(RasterWindow& w) {
    std::vector<std::int32_t> raster(kCells, -1);
    std::ostringstream ignored;
    EXPECT_EQ(rasx_get_image(kRasterWidth, raster, w), WindowStatus::ok);
    return raster;
}

// Colour index at primitive coordinates (x, y): raster row y - 1.
std::int32_t at(const std::vector<std::int32_t>& raster, int x, int y) {
    return raster[static_cast<std::size_t>(y - 1) * kRasterWidth + static_cast<std::size_t>(x)];
}

// Indices as the readback gives them: "Black" reads 17 and "Gray70" 28.
std::int32_t read_as(std::int32_t index) {
    if (index == 0) return 17;
    if (index == 15) return 28;
    return index;
}

class RasterWindowX : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << test_support::xvfb_skip_message(*server_);
    }
    RasterWindow open(const char* title = "test window") {
        RasterWindow w;
        const WindowStatus status = rasx_open_window(w, title, out_);
        EXPECT_EQ(status, WindowStatus::ok);
        return w;
    }
    static std::unique_ptr<XvfbServer> server_;
    std::ostringstream out_;
};
std::unique_ptr<XvfbServer> RasterWindowX::server_;

TEST(RasterWindowNoServer, OpeningFailsWithMinusOneAndPrintsNothing) {
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved ? saved : "";
    for (const char* display : {static_cast<const char*>(nullptr), ":987"}) {
        if (display)
            ::setenv("DISPLAY", display, 1);
        else
            ::unsetenv("DISPLAY");
        RasterWindow w;
        std::ostringstream out;
        EXPECT_EQ(rasx_open_window(w, "title", out), WindowStatus::no_display);
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(w.is_open());
        // A window that did not open draws nothing and reads back nothing.
        x_tvline(0, 0, 10, 10, 3, w);
        std::vector<std::int32_t> raster(kCells);
        EXPECT_EQ(rasx_get_image(kRasterWidth, raster, w), WindowStatus::not_open);
        Click click;
        EXPECT_EQ(x_cross(w, click), WindowStatus::not_open);
    }
    if (saved)
        ::setenv("DISPLAY", previous.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

TEST_F(RasterWindowX, OpensWithItsFontsColoursAndAGreyPixmap) {
    RasterWindow w = open();
    EXPECT_EQ(out_.str(), " XGetImage ok. bits_per_pixel = 8 \n");
    EXPECT_TRUE(w.font_loaded(0));
    EXPECT_TRUE(w.font_loaded(1));
    EXPECT_EQ(w.current_font(), 0);
    EXPECT_GT(w.line_height(), 20);  // the 24-point font
    EXPECT_EQ(w.width(), 900);
    EXPECT_EQ(w.height(), 350);
    // The names that appear twice share a pixel on the pseudo-colour screen.
    EXPECT_EQ(w.pixel(0), w.pixel(17));
    EXPECT_EQ(w.pixel(15), w.pixel(28));
    EXPECT_NE(w.pixel(0), w.pixel(18));

    ColourTable table;
    ASSERT_EQ(get_color_table(w, table), WindowStatus::ok);
    EXPECT_EQ(table.red[16], 65535);  // White
    EXPECT_EQ(table.blue[16], 65535);
    EXPECT_EQ(table.red[2], 0);  // Navy
    EXPECT_EQ(table.blue[2], 128 * 257);
    EXPECT_EQ(table.red[13], 65535);  // Red
    EXPECT_EQ(table.green[13], 0);

    // "Gray" is not among the 32 colours: a window only opened reads back 0 everywhere.
    const auto raster = read_back(w);
    for (std::int32_t v : raster) ASSERT_EQ(v, 0);
}

TEST_F(RasterWindowX, PrimitivesDrawWithYUpward) {
    RasterWindow w = open();
    x_tvback(3, w);
    x_tvdot(5, 350, 13, w);              // the top pixel row
    x_tvdot(7, 0, 13, w);                // just below the drawable: nothing
    x_tvfrec(100, 100, 100, 100, 9, w);  // one pixel
    x_tvfrec(200, 10, 203, 12, 6, w);    // 4 x 3, corners included
    x_tvline(300, 50, 310, 50, 12, w);
    x_tvline_nf(300, 60, 300, 70, 11, w);
    x_tvflush(w);
    const auto r = read_back(w);
    EXPECT_EQ(at(r, 5, 350), 13);
    EXPECT_EQ(at(r, 7, 1), 3);
    EXPECT_EQ(at(r, 100, 100), 9);
    EXPECT_EQ(at(r, 101, 100), 3);
    EXPECT_EQ(at(r, 100, 101), 3);
    for (int x = 200; x <= 203; ++x)
        for (int y = 10; y <= 12; ++y) EXPECT_EQ(at(r, x, y), 6) << x << "," << y;
    EXPECT_EQ(at(r, 204, 11), 3);
    EXPECT_EQ(at(r, 202, 13), 3);
    EXPECT_EQ(at(r, 300, 50), 12);
    EXPECT_EQ(at(r, 310, 50), 12);
    EXPECT_EQ(at(r, 300, 65), 11);

    // A wider line.
    x_set_linewidth(w, 5);
    x_tvline(400, 100, 450, 100, 8, w);
    x_set_linewidth(w, 0);
    const auto wide = read_back(w);
    EXPECT_EQ(at(wide, 420, 102), 8);
    EXPECT_EQ(at(wide, 420, 98), 8);
    EXPECT_EQ(at(wide, 420, 104), 3);
}

TEST_F(RasterWindowX, WholeRasterAndBothReadbacksAgree) {
    RasterWindow w = open();
    std::vector<std::int32_t> raster(kCells);
    for (int r = 0; r < kRasterHeight; ++r)
        for (int k = 0; k < kRasterWidth; ++k)
            raster[static_cast<std::size_t>(r * kRasterWidth + k)] = (k / 7 + r / 5) % 32;
    raster[5] = 40;  // outside 0-31: shown as colour 0
    rasx_display_image(kRasterWidth, raster, w, "");
    const auto back = read_back(w);
    for (std::size_t i = 0; i < kCells; ++i)
        ASSERT_EQ(back[i], read_as(i == 5 ? 0 : raster[i])) << "cell " << i;

    std::vector<std::int32_t> old(kCells, -1);
    ASSERT_EQ(old_rasx_get_image(kRasterWidth, old, w), WindowStatus::ok);
    EXPECT_EQ(old, back);

    // Only n columns are shown; the rest of the pixmap is filled black.
    rasx_display_image(100, raster, w, "");
    const auto part = read_back(w);
    EXPECT_EQ(part[50], read_as(raster[50]));
    EXPECT_EQ(part[500], 17);
}

TEST_F(RasterWindowX, ShowIzThenReadbackGivesTheSpecifiedIndices) {
    RasterWindow w = open("cleaned up radial velocities");
    // 750 x 250 tenths: a ramp of velocities from -95 to 95 m/s across, missing in the
    // first ten rows, the cut-off band in the next ten.
    const int nx = 750, ny = 250;
    std::vector<std::int16_t> cells(static_cast<std::size_t>(nx * ny));
    for (int i = 1; i <= ny; ++i)
        for (int j = 1; j <= nx; ++j) {
            std::int16_t v = static_cast<std::int16_t>(-950 + (1900 * (j - 1)) / (nx - 1));
            if (i <= 10) v = -9999;
            if (i > 10 && i <= 20) v = -1500;
            cells[static_cast<std::size_t>((i - 1) * nx + (j - 1))] = v;
        }
    const DisplayScale scale{-90.0f, 90.0f, 2, -200.0f, -100.0f};
    const TenthsView view{cells, nx, nx, ny};
    show_iz(20, 20, view, scale, w, "", {"123456", "123510", " FORE"});
    const auto back = read_back(w);
    const auto expected = show_iz_raster(20, 20, view, scale);

    // Data cells away from the frame and the text: the colours of show_iz_raster.
    for (int i = 2; i < ny; ++i)
        for (int j = 2; j <= nx; ++j) {
            const std::size_t c =
                static_cast<std::size_t>((20 + i - 1) * kRasterWidth + 20 + j - 1);
            ASSERT_EQ(back[c], read_as(expected[c])) << j << "," << i;
        }
    EXPECT_EQ(back[static_cast<std::size_t>(25 * kRasterWidth + 300)], 17);  // missing: black
    EXPECT_EQ(back[static_cast<std::size_t>(35 * kRasterWidth + 300)], 1);   // cut-off band
    // Ramp rows (0 reads back as 17).
    EXPECT_EQ(back[static_cast<std::size_t>(3 * kRasterWidth + 5)], 17);
    EXPECT_EQ(back[static_cast<std::size_t>(3 * kRasterWidth + 899)], 16);
    // Frame in colour 15 (read 28): the bottom line just below the first input row, the
    // top line over the last input row, the left line over the first input column.
    EXPECT_EQ(at(back, 400, 20), 28);
    EXPECT_EQ(at(back, 400, 20 + ny), 28);
    EXPECT_EQ(at(back, 20, 150), 28);
    EXPECT_EQ(at(back, 20 + nx, 150), 28);
    // The velocity bar: colour 1 at the bottom, then the 13 scale colours upward.
    EXPECT_EQ(at(back, 780, 20 + 10), 1);
    for (int i = 2; i <= 14; ++i) EXPECT_EQ(at(back, 780, 20 + 20 * (i - 1) + 10), i) << i;
    // Text in colour 16: the title around (400, 300) and the labels beside the bar.
    int title = 0, labels = 0;
    for (int y = 290; y <= 320; ++y)
        for (int x = 400; x < 600; ++x) title += at(back, x, y) == 16;
    for (int y = 22; y <= 300; ++y)
        for (int x = 791; x < 900; ++x) labels += at(back, x, y) == 16;
    EXPECT_GT(title, 50);
    EXPECT_GT(labels, 200);
}

TEST_F(RasterWindowX, CaptionShowsAtTheTopLeft) {
    RasterWindow w = open();
    std::vector<std::int32_t> raster(kCells, 3);
    rasx_display_image(kRasterWidth, raster, w, "CAPTION TEXT");
    const auto back = read_back(w);
    int white = 0;
    for (int y = 300; y <= 350; ++y)
        for (int x = 0; x < 250; ++x) white += at(back, x, y) == 16;
    EXPECT_GT(white, 50);
}

// Injects pointer motion and button events from a connection of its own.
struct Injector {
    Display* d = XOpenDisplay(nullptr);
    ~Injector() {
        if (d) XCloseDisplay(d);
    }
    bool usable() {
        int a, b, c, e;
        return d && XTestQueryExtension(d, &a, &b, &c, &e);
    }
    // Window-relative (x, y) of a window at the root's (0, 0) with its border of 4.
    void move(int x, int y) { XTestFakeMotionEvent(d, 0, x + 4, y + 4, 0); }
    void button(unsigned b, bool press) { XTestFakeButtonEvent(d, b, press ? True : False, 0); }
    void sync() { XSync(d, False); }
};

TEST_F(RasterWindowX, CrossReturnsTheInjectedClick) {
    RasterWindow w = open();
    XSync(w.display(), False);  // the window is mapped before the pointer moves
    Injector inject;
    if (!inject.usable()) GTEST_SKIP() << "the X server lacks the XTest extension";

    struct Case {
        unsigned button;
        int x, y;
        int code;
    };
    for (const Case& c : {Case{1, 100, 50, 1}, Case{2, 640, 200, 2}, Case{3, 10, 349, 4}}) {
        inject.move(c.x, c.y);
        inject.button(c.button, true);
        inject.button(c.button, false);
        inject.sync();
        Click click;
        ASSERT_EQ(x_cross(w, click), WindowStatus::ok);
        EXPECT_EQ(click.x, c.x);
        EXPECT_EQ(click.y, 350 - c.y);
        EXPECT_EQ(click.button, c.code);
    }
    // A wheel button keeps the code it had; its release still ends the wait.
    inject.move(300, 100);
    inject.button(4, true);
    inject.button(4, false);
    inject.sync();
    Click click;
    click.button = 7;
    ASSERT_EQ(x_cross(w, click), WindowStatus::ok);
    EXPECT_EQ(click.button, 7);
    EXPECT_EQ(click.x, 300);
    EXPECT_EQ(click.y, 250);
}

TEST_F(RasterWindowX, LinkedCrossHairMarksTheReleaseInBothPixmaps) {
    RasterWindow b = open("window b");
    RasterWindow a = open("window a");  // mapped last: on top, receives the pointer
    for (RasterWindow* w : {&a, &b}) x_tvback(3, *w);
    XSync(b.display(), False);
    XSync(a.display(), False);
    Injector inject;
    if (!inject.usable()) GTEST_SKIP() << "the X server lacks the XTest extension";
    inject.move(150, 120);
    inject.move(200, 100);
    inject.button(1, true);
    inject.button(1, false);
    inject.sync();
    Click click;
    ASSERT_EQ(x_cross_2(a, b, 13, click), WindowStatus::ok);
    EXPECT_EQ(click.x, 200);
    EXPECT_EQ(click.y, 250);
    EXPECT_EQ(click.button, 1);
    for (RasterWindow* w : {&a, &b}) {
        const auto r = read_back(*w);
        EXPECT_EQ(at(r, 200, 250), 13);
        EXPECT_EQ(at(r, 192, 250), 13);
        EXPECT_EQ(at(r, 200, 258), 13);
        EXPECT_EQ(at(r, 215, 250), 3);  // arms of 10 pixels
        EXPECT_EQ(at(r, 150, 230), 3);  // the moving cross-hair went to the window only
    }
}

// A server without the display's fonts: both fall back to the default font.
TEST(RasterWindowFonts, MissingFontsUseTheDefaultFont) {
    XvfbServer server({"-fp", "built-ins"});
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    RasterWindow w;
    std::ostringstream out;
    ASSERT_EQ(rasx_open_window(w, "no fonts", out), WindowStatus::ok);
    const std::string expected =
        std::string(" XGetImage ok. bits_per_pixel = 8 \n") + " cannot open " + kFontNames[1] +
        " font \n" + " Trouble loading font. Will use default." + " cannot open " + kFontNames[0] +
        " font \n" + " Trouble loading font. Will use default.";
    EXPECT_EQ(out.str(), expected);
    EXPECT_FALSE(w.font_loaded(0));
    EXPECT_FALSE(w.font_loaded(1));
    EXPECT_GT(w.line_height(), 5);
    // Text in either font still draws.
    x_tvback(3, w);
    x_tvtype(10, 100, "HELLO WORLD", 11, 1, 16, w);
    x_tvtype(10, 200, "HELLO WORLD", 5, 0, 16, w);
    const auto r = read_back(w);
    int lit_low = 0, lit_high = 0;
    for (int y = 90; y <= 120; ++y)
        for (int x = 0; x < 200; ++x) lit_low += at(r, x, y) == 16;
    for (int y = 190; y <= 220; ++y)
        for (int x = 0; x < 200; ++x) lit_high += at(r, x, y) == 16;
    EXPECT_GT(lit_low, 20);
    EXPECT_GT(lit_high, 10);
}

TEST(WindowRefusal, EachXErrorGivesItsStatusAndMessage) {
    struct Case {
        int code;
        bool detailed;
        WindowStatus status;
        std::string_view message;
    };
    const Case cases[] = {
        {BadAlloc, true, WindowStatus::no_window, " insuffic res to create simple window "},
        {BadMatch, true, WindowStatus::window_bad_match,
         " bad parameter, can't create simple window "},
        {BadValue, true, WindowStatus::window_bad_value,
         " width or ht is 0, can't create simple window "},
        {BadWindow, true, WindowStatus::window_bad_parent,
         " Parent window is InputOnly, could not create simple window "},
        {BadPixmap, true, WindowStatus::no_window, " could not create simple window "},
        {BadValue, false, WindowStatus::no_window, " could not create simple window "},
        {BadMatch, false, WindowStatus::no_window, " could not create simple window "},
    };
    for (const Case& c : cases) {
        const WindowRefusal r = window_refusal(c.code, c.detailed);
        EXPECT_EQ(r.status, c.status) << c.code << " " << c.detailed;
        EXPECT_EQ(r.message, c.message) << c.code << " " << c.detailed;
    }
}

// A window of another shape: 800 x 580 whose upper 540 rows are the drawing area, opened
// as the job-file editor opens its window.
WindowSettings tall_settings() {
    WindowSettings s;
    s.width = 800;
    s.height = 580;
    s.zero_row = 540;
    s.fill = "Black";
    s.announce_title = true;
    s.detailed_refusals = true;
    s.message_lines = true;
    return s;
}

TEST_F(RasterWindowX, ARefusedWindowIsAStatusNotTheEndOfTheProgram) {
    for (bool detailed : {false, true}) {
        WindowSettings s = tall_settings();
        s.detailed_refusals = detailed;
        s.message_lines = detailed;
        s.width = 0;
        RasterWindow w;
        std::ostringstream out;
        const WindowStatus status = rasx_open_window(w, "refused", out, s);
        EXPECT_FALSE(w.is_open());
        if (detailed) {
            EXPECT_EQ(status, WindowStatus::window_bad_value);
            EXPECT_EQ(out.str(),
                      " window name ins rasx is refused \n"
                      " width or ht is 0, can't create simple window \n");
        } else {
            EXPECT_EQ(status, WindowStatus::no_window);
            EXPECT_EQ(out.str(),
                      " window name ins rasx is refused \n"
                      " could not create simple window ");
        }
    }
    // The connection still works: a window opens after the refusals.
    RasterWindow w;
    std::ostringstream out;
    EXPECT_EQ(rasx_open_window(w, "after", out, tall_settings()), WindowStatus::ok);
}

TEST_F(RasterWindowX, ATallWindowReadsBackItsDrawingAreaAndCaptionsBelowIt) {
    RasterWindow w;
    std::ostringstream out;
    ASSERT_EQ(rasx_open_window(w, "tall", out, tall_settings()), WindowStatus::ok);
    EXPECT_EQ(out.str(), " window name ins rasx is tall \n XGetImage ok. bits_per_pixel = 8 \n");
    EXPECT_EQ(w.width(), 800);
    EXPECT_EQ(w.height(), 580);
    EXPECT_EQ(w.drawing_rows(), 540);
    const std::size_t cells = 800u * 540u;
    std::vector<std::int32_t> back(cells, -1);
    // Filled black: every pixel reads back as 17 (black's higher index).
    ASSERT_EQ(rasx_get_image(800, back, w), WindowStatus::ok);
    for (std::int32_t v : back) ASSERT_EQ(v, 17);

    // y = 0 is window row 540, just below the drawing area; raster row r is window row
    // 539 - r, y = r + 1.
    x_tvfrec(10, 0, 110, 20, 13, w);
    ASSERT_EQ(rasx_get_image(800, back, w), WindowStatus::ok);
    const auto cell = [&](int x, int r) { return back[static_cast<std::size_t>(r) * 800 + x]; };
    EXPECT_EQ(cell(10, 0), 13);
    EXPECT_EQ(cell(110, 19), 13);
    EXPECT_EQ(cell(111, 0), 17);
    EXPECT_EQ(cell(10, 20), 17);
    std::vector<std::int32_t> old(cells, -1);
    ASSERT_EQ(old_rasx_get_image(800, old, w), WindowStatus::ok);
    EXPECT_EQ(old, back);
    // A raster too small for the drawing area is refused.
    std::vector<std::int32_t> small(kCells);
    EXPECT_THROW((void)rasx_get_image(800, small, w), InputError);

    // A whole raster fills the drawing area; its caption goes on the caption line below.
    std::vector<std::int32_t> raster(cells, 4);
    rasx_display_image(800, raster, w, "CAPTION TEXT");
    RgbImage rgb;
    ASSERT_EQ(x_read_rgb(w, rgb), WindowStatus::ok);
    int white_below = 0;
    for (int r = 540; r < 580; ++r)
        for (int x = 0; x < 250; ++x)
            white_below += rgb.at(x, r) == std::array<std::uint8_t, 3>{255, 255, 255};
    EXPECT_GT(white_below, 50);
    ASSERT_EQ(rasx_get_image(800, back, w), WindowStatus::ok);
    for (std::int32_t v : back) ASSERT_EQ(v, 4);
}

// Children of the root, bottom to top.
std::vector<Window> stacking(Display* d) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
    std::vector<Window> order(children, children + n);
    if (children != nullptr) XFree(children);
    return order;
}

TEST_F(RasterWindowX, LowerRaiseAndMapRaisedRestackTheWindow) {
    RasterWindow a = open("a");
    RasterWindow b = open("b");
    Display* d = b.display();
    const auto position = [&](const RasterWindow& w) {
        XSync(a.display(), False);
        XSync(d, False);
        const auto order = stacking(d);
        return std::find(order.begin(), order.end(), w.window_id()) - order.begin();
    };
    EXPECT_GT(position(b), position(a));  // opened last: on top
    x_lower_window(b);
    EXPECT_LT(position(b), position(a));
    x_raise_window(b);
    EXPECT_GT(position(b), position(a));
    x_lower_window(b);
    x_map_raised_window(b);  // no flush of its own
    XFlush(d);
    EXPECT_GT(position(b), position(a));
}

}  // namespace
}  // namespace eyewall::raster_display
