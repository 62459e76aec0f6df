// The pen layer's window on a virtual X server of 960 x 768 pixels at 24 bits and 96 pixels
// per inch (254 x 203 mm); the tests skip with a message where Xvfb is missing.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, ...) after GoogleTest's headers.
#include <X11/Xlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "raster_display/raster_window.hpp"
#include "stormfix/pen_plot/pen_plot.hpp"
#include "stormfix/pen_plot/tests/page_fixture.hpp"
#include "stormfix/pen_plot/x11_backend.hpp"
#include "test_support/png.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::pen_plot {
namespace {

using test_support::XvfbScreen;
using test_support::XvfbServer;
using testing::PageFixture;
namespace rd = raster_display;

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// The screen's pixels per inch across and upwards, from its own figures.
struct ScreenFigures {
    int width_mm = 0;
    float across = 0.0f;
    float up = 0.0f;
};
ScreenFigures server_figures() {
    ScreenFigures f;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return f;
    const int s = DefaultScreen(d);
    f.width_mm = DisplayWidthMM(d, s);
    f.across =
        static_cast<float>(DisplayWidth(d, s)) / (static_cast<float>(DisplayWidthMM(d, s)) / 25.4f);
    f.up = static_cast<float>(DisplayHeight(d, s)) /
           (static_cast<float>(DisplayHeightMM(d, s)) / 25.4f);
    XCloseDisplay(d);
    return f;
}

// The legs map's window: 8.1 x 8.1 inches, background code 2.
std::int32_t open_legs_window(PenPlot& pen) {
    std::int32_t status = 0;
    initl(pen, SurfaceRequest{1, 81, 81, 2, 0}, status);
    return status;
}

// The same drawing for the window and the page.
void draw_sample(PenPlot& pen) {
    init_ps_plot(pen, PageRequest{81, 81, 25, 10, 0}, testing::kPageName);
    plot(pen, 0.0f, 0.0f, -3);
    newpn(pen, -1);
    plot(pen, 1.0f, 1.0f, 3);
    plot(pen, 7.0f, 7.0f, 2);
    plot(pen, 1.0f, 0.0f, 3);  // along y = 0: the row just below the window
    plot(pen, 7.0f, 0.0f, 2);
    newpn(pen, -8);
    symbl(pen, 2.0f, 5.0f, 0.1f, "Hello", 0.0f, 5);
    symbl(pen, 6.0f, 3.0f, -0.1f, "RMW 1", 0.0f, 5);
    newpn(pen, -3);
    plot10_circle(pen, 1.2f, 4.0f, 0.5f, {1.05f, 1.05f, 7.05f, 7.05f});
    plot(pen, 0.0f, 0.0f, 998);
}

class PenWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<XvfbServer>(XvfbScreen{960, 768, 24},
                                               std::vector<std::string>{"-dpi", "96"});
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << test_support::xvfb_skip_message(*server_);
    }
    static std::unique_ptr<XvfbServer> server_;
};
std::unique_ptr<XvfbServer> PenWindow::server_;

TEST_F(PenWindow, SizedInInchesOfTheScreenWithOnePauseToPlaceIt) {
    PageFixture f("\nnot read\n");
    EXPECT_EQ(open_legs_window(f.pen), kWindowOk);
    const ScreenFigures screen = server_figures();
    EXPECT_EQ(f.pen.x.width_px, static_cast<int>(screen.across * (0.1f * 81.0f)));
    EXPECT_EQ(f.pen.x.height_px, static_cast<int>(screen.up * (0.1f * 81.0f)));
    EXPECT_EQ(f.pen.x.px_per_inch_x, screen.across);
    ASSERT_EQ(screen.width_mm, 254);
    EXPECT_EQ(f.pen.x.width_px, 777);  // 960 pixels over 254 mm: 96 per inch, 777.6 cut
    EXPECT_EQ(f.pen.guphe.window_count, 2);
    EXPECT_EQ(f.pen.guphe.background, 2);
    const std::string out = f.io.out.str();
    EXPECT_EQ(out.rfind("Structure size ", 0), 0u) << out;
    EXPECT_NE(out.find(" Backing Store"), std::string::npos) << out;
    // No font "timi18" on the server: the default font stands in.
    EXPECT_NE(out.find(" cannot open timi18 font \n Trouble loading font. Will use default."),
              std::string::npos)
        << out;
    EXPECT_GT(f.pen.x.line_height, 0);
    const std::string prompt = " arrange window then hit return.\n";
    ASSERT_GE(out.size(), prompt.size());
    EXPECT_EQ(out.substr(out.size() - prompt.size()), prompt);

    // Opened again, the window is only cleared: no second pause.
    std::int32_t status = 0;
    initl(f.pen, SurfaceRequest{1, 81, 81, 1, 0}, status);
    EXPECT_EQ(f.io.out.str(), out);
    std::string rest;
    std::getline(f.io.in, rest);
    EXPECT_EQ(rest, "not read");
    rd::RgbImage image;
    ASSERT_EQ(rd::x_read_rgb(f.pen.x.window, image), rd::WindowStatus::ok);
    EXPECT_EQ(image.at(10, 10), kWhite);

    // The end of the input counts as the Return of the pause.
    PageFixture g("");
    EXPECT_EQ(open_legs_window(g.pen), kWindowOk);
}

TEST_F(PenWindow, LinesAndTextReadBackWhereThePenPutThem) {
    PageFixture f("\n");
    ASSERT_EQ(open_legs_window(f.pen), kWindowOk);
    draw_sample(f.pen);
    rd::RgbImage image;
    ASSERT_EQ(rd::x_read_rgb(f.pen.x.window, image), rd::WindowStatus::ok);
    const std::filesystem::path png =
        std::filesystem::path(EYEWALL_BINARY_DIR) / "stormfix_pen_plot_window.png";
    test_support::write_png(png, image.width, image.height, image.rgb);

    const hideyhole& x = f.pen.x;
    auto column = [&](float in) { return static_cast<int>(x.px_per_inch_x * in); };
    auto row = [&](float in) {
        return static_cast<int>(static_cast<float>(x.height_px) - x.px_per_inch_y * in);
    };
    // The diagonal from (1, 1) to (7, 7) inches.
    for (float t = 1.0f; t <= 7.0f; t += 0.5f)
        EXPECT_EQ(image.at(column(t), row(t)), kRed) << t << " in";
    EXPECT_EQ(image.at(column(4.0f) + 3, row(4.0f)), kBlack);
    // Nothing of the line along y = 0 is in the window.
    for (int c = 0; c < image.width; ++c) ASSERT_NE(image.at(c, image.height - 1), kRed) << c;

    // "Hello" starts at (2, 5) inches: white pixels to the right of and above that point;
    // "RMW 1" ends at (6, 3): white pixels to its left only.
    auto white_in = [&](int c0, int c1, int r0, int r1) {
        int n = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) n += image.at(c, r) == kWhite ? 1 : 0;
        return n;
    };
    const int lh = x.line_height;
    EXPECT_GT(white_in(column(2.0f), column(2.0f) + 40, row(5.0f) - lh, row(5.0f)), 10);
    EXPECT_EQ(white_in(column(2.0f) - 30, column(2.0f) - 1, row(5.0f) - lh, row(5.0f)), 0);
    EXPECT_GT(white_in(column(6.0f) - 40, column(6.0f) - 1, row(3.0f) - lh, row(3.0f)), 10);
    EXPECT_EQ(white_in(column(6.0f) + 1, column(6.0f) + 30, row(3.0f) - lh, row(3.0f)), 0);
}

TEST_F(PenWindow, ColoursByNameAndPensBeyondTheTable) {
    PageFixture f("\n");
    ASSERT_EQ(open_legs_window(f.pen), kWindowOk);
    f.io.out.str("");
    EXPECT_FALSE(set_color(f.pen.x, "NoSuchColour"));
    EXPECT_EQ(f.io.out.str(), "Can't alloc NoSuchColour");

    // Colour pen -9 is black by name, width pen 9 a 1-pixel line.
    newpn(f.pen, -8);
    plot(f.pen, 1.0f, 2.0f, 3);
    plot(f.pen, 3.0f, 2.0f, 2);
    newpn(f.pen, -9);
    newpn(f.pen, 9);
    plot(f.pen, 2.0f, 1.0f, 3);
    plot(f.pen, 2.0f, 3.0f, 2);
    rd::RgbImage image;
    ASSERT_EQ(rd::x_read_rgb(f.pen.x.window, image), rd::WindowStatus::ok);
    const int r =
        static_cast<int>(static_cast<float>(f.pen.x.height_px) - f.pen.x.px_per_inch_y * 2.0f);
    const int c = static_cast<int>(f.pen.x.px_per_inch_x * 2.0f);
    EXPECT_EQ(image.at(c - 5, r), kWhite);
    EXPECT_EQ(image.at(c, r), kBlack);  // the black line across the white one
    EXPECT_EQ(image.at(c + 1, r), kWhite);

    // A colour the server does not know: its message, and pixel 0 for that pen.
    rd::RasterWindow w;
    std::ostringstream out;
    const std::array<const char*, 2> names = {"Red", "NoSuchColour"};
    rd::WindowSettings settings;
    settings.colours = names;
    ASSERT_EQ(rd::rasx_open_window(w, "colours", out, settings), rd::WindowStatus::ok);
    EXPECT_NE(out.str().find("Can't alloc NoSuchColour \n"), std::string::npos) << out.str();
    EXPECT_EQ(w.pixel(1), 0u);
    EXPECT_NE(w.pixel(0), 0u);
}

TEST_F(PenWindow, WithoutADisplayThePageIsTheSame) {
    std::string with_window;
    {
        PageFixture f("\n");
        ASSERT_EQ(open_legs_window(f.pen), kWindowOk);
        draw_sample(f.pen);
        with_window = test_support::read_text(f.dir / testing::kPageName);
    }
    test_support::ScopedEnvironment no_display("DISPLAY", std::nullopt);
    PageFixture f("");
    EXPECT_EQ(open_legs_window(f.pen), kNoDisplay);
    EXPECT_FALSE(f.pen.x.window.is_open());
    EXPECT_EQ(f.io.out.str().find("arrange window"), std::string::npos);
    draw_sample(f.pen);
    EXPECT_EQ(test_support::read_text(f.dir / testing::kPageName), with_window);
}

}  // namespace
}  // namespace eyewall::pen_plot
