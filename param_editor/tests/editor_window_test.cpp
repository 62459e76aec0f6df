// The editor's window under a virtual X server: the raster window core opened with the
// editor's settings (size, title, drawing area, fill), its y axis and clicks, and the
// parameter screen as a run draws it, read back pixel by pixel and saved as a PNG in the
// build folder (param_editor/parameter_screen_<platform>.png).
#include <array>
#include <sstream>

#include "param_editor/tests/scripted_editor.hpp"
// After GoogleTest (in scripted_editor.hpp): Xlib's macros would clash with it.
#include <X11/Xutil.h>

#include "test_support/png.hpp"

namespace eyewall::param_editor {
namespace {

namespace rd = raster_display;
using scripted::right_click;
using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

class EditorWindowX : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { scripted::XvfbSuite::start(); }
    static void TearDownTestSuite() { scripted::XvfbSuite::stop(); }
    void SetUp() override {
        if (std::string why; scripted::XvfbSuite::skip_message(why)) GTEST_SKIP() << why;
    }
};

TEST_F(EditorWindowX, OpensAs800x580WithItsTitleAndABlackDrawingArea) {
    rd::RasterWindow w;
    std::ostringstream out;
    const std::string title = fortran::fixed_text(kEditorTitle, kTitleLength);
    ASSERT_EQ(rd::rasx_open_window(w, title, out, editor_window_settings()), rd::WindowStatus::ok);
    EXPECT_EQ(out.str(),
              " window name ins rasx is Doppler Analysis Parameters      \n"
              " XGetImage ok. bits_per_pixel = 8 \n");
    XSync(w.display(), False);
    XWindowAttributes a{};
    ASSERT_NE(XGetWindowAttributes(w.display(), w.window_id(), &a), 0);
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 580);
    EXPECT_EQ(a.border_width, 4);
    EXPECT_EQ(a.map_state, IsViewable);
    char* name = nullptr;
    ASSERT_NE(XFetchName(w.display(), w.window_id(), &name), 0);
    EXPECT_EQ(std::string(name), title);
    XFree(name);
    EXPECT_EQ(w.drawing_rows(), 540);
    EXPECT_TRUE(w.font_loaded(0));
    EXPECT_EQ(w.current_font(), 0);

    std::vector<std::int32_t> raster(800u * 540u, -1);
    ASSERT_EQ(rd::rasx_get_image(800, raster, w), rd::WindowStatus::ok);
    for (std::int32_t v : raster) ASSERT_EQ(v, 17);  // black

    // (10, 0)-(110, 20) fills window rows 520 to 540 and columns 10 to 110.
    rd::x_tvfrec(10, 0, 110, 20, 13, w);
    rd::RgbImage image;
    ASSERT_EQ(rd::x_read_rgb(w, image), rd::WindowStatus::ok);
    const Rgb red{255, 0, 0};
    for (int r : {520, 530, 540})
        for (int x : {10, 60, 110}) EXPECT_EQ(image.at(x, r), red) << x << "," << r;
    for (auto [x, r] : {std::pair{9, 530}, {111, 530}, {60, 519}, {60, 541}})
        EXPECT_EQ(image.at(x, r), kBlack) << x << "," << r;
}

TEST_F(EditorWindowX, ClicksComeBackWithYUpFromTheDrawingAreasBottom) {
    rd::RasterWindow w;
    std::ostringstream out;
    ASSERT_EQ(rd::rasx_open_window(w, "clicks", out, editor_window_settings()),
              rd::WindowStatus::ok);
    XSync(w.display(), False);
    scripted::Injector inject;
    if (!inject.usable()) GTEST_SKIP() << "the X server lacks the XTest extension";
    struct Case {
        int column, row;
        unsigned button;
        int x, y, code;
    };
    for (const Case& c : {Case{0, 0, 1, 0, 540, 1}, Case{799, 579, 1, 799, -39, 1},
                          Case{400, 205, 3, 400, 335, 4}, Case{640, 560, 2, 640, -20, 2}}) {
        inject.click(w.window_id(), c.column, c.row, c.button);
        rd::Click click;
        ASSERT_EQ(rd::x_cross(w, click), rd::WindowStatus::ok);
        EXPECT_EQ(click.x, c.x);
        EXPECT_EQ(click.y, c.y);
        EXPECT_EQ(click.button, c.code);
    }
}

// x_thickline: a line 3 pixels wide in the colour slot, shown in the window at once; the
// width is then back to thin, so the next line is one pixel wide.
TEST_F(EditorWindowX, ThickLineIsThreePixelsWideAndLeavesLinesThin) {
    rd::RasterWindow w;
    std::ostringstream out;
    ASSERT_EQ(rd::rasx_open_window(w, "lines", out, editor_window_settings()),
              rd::WindowStatus::ok);
    const Rgb red{255, 0, 0};
    x_thickline(100, 100, 300, 100, 13, w);   // window row 440
    rd::x_tvline(100, 200, 300, 200, 13, w);  // window row 340
    x_thickline(500, 50, 500, 250, 13, w);    // window column 500, rows 290 to 490
    rd::RgbImage image;
    ASSERT_EQ(rd::x_read_rgb(w, image), rd::WindowStatus::ok);
    struct Case {
        int x, row;
        Rgb colour;
    };
    for (const Case& c : {Case{200, 438, kBlack}, Case{200, 439, red}, Case{200, 440, red},
                          Case{200, 441, red}, Case{200, 442, kBlack}, Case{200, 339, kBlack},
                          Case{200, 340, red}, Case{200, 341, kBlack}, Case{498, 390, kBlack},
                          Case{499, 390, red}, Case{501, 390, red}, Case{502, 390, kBlack}}) {
        EXPECT_EQ(image.at(c.x, c.row), c.colour) << c.x << "," << c.row;
    }
    // Refreshed: the window shows what the pixmap holds.
    XSync(w.display(), False);
    XImage* shown = XGetImage(w.display(), w.window_id(), 0, 0, 800, 580, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    const unsigned long line = XGetPixel(shown, 200, 440);
    EXPECT_EQ(XGetPixel(shown, 200, 439), line);
    EXPECT_EQ(XGetPixel(shown, 500, 390), line);
    EXPECT_NE(XGetPixel(shown, 200, 443), line);
    XDestroyImage(shown);
}

// The screen of a run at its first wait, as rows of RGB from the window's top: the drawing
// area read back through rasx_get_image (colour indices turned into their colours), the
// caption rows below it as the pixmap holds them.
struct Screenshot {
    std::vector<std::int32_t> indices;  // 800 x 540, raster row 0 at the bottom
    rd::RgbImage rgb;                   // 800 x 580
};

Screenshot grab(EditorScreen& s) {
    Screenshot shot;
    shot.indices.assign(800u * 540u, -1);
    EXPECT_EQ(rd::rasx_get_image(800, shot.indices, s.window), rd::WindowStatus::ok);
    rd::ColourTable table;
    EXPECT_EQ(rd::get_color_table(s.window, table), rd::WindowStatus::ok);
    EXPECT_EQ(rd::x_read_rgb(s.window, shot.rgb), rd::WindowStatus::ok);
    // The drawing area from the readback's indices.
    for (int r = 0; r < 540; ++r)
        for (int x = 0; x < 800; ++x) {
            const auto i =
                static_cast<std::size_t>(shot.indices[static_cast<std::size_t>(r) * 800 + x]);
            const std::size_t at = 3 * (static_cast<std::size_t>(539 - r) * 800 + x);
            shot.rgb.rgb[at] = static_cast<std::uint8_t>(table.red[i] >> 8);
            shot.rgb.rgb[at + 1] = static_cast<std::uint8_t>(table.green[i] >> 8);
            shot.rgb.rgb[at + 2] = static_cast<std::uint8_t>(table.blue[i] >> 8);
        }
    return shot;
}

// White pixels in a box of the screen (lower-left corner x, y upward; edges included).
int white_in(const Screenshot& shot, int x, int y, int width, int height) {
    int n = 0;
    for (int row = 540 - y - height; row <= 540 - y; ++row)
        for (int col = x; col <= x + width; ++col) n += shot.rgb.at(col, row) == kWhite;
    return n;
}

// Pixels neither black nor white anywhere.
int coloured(const Screenshot& shot) {
    int n = 0;
    for (int row = 0; row < 580; ++row)
        for (int col = 0; col < 800; ++col) {
            const Rgb p = shot.rgb.at(col, row);
            n += p != kWhite && p != kBlack;
        }
    return n;
}

void screenshot_run(const std::vector<std::string>& args, const std::string& input,
                    const std::string& png,
                    const std::function<void(const Screenshot&, const EditorScreen&)>& check) {
    test_support::ScratchDir dir;
    for (const test_support::InputFile& f : fixtures::parameter_files())
        test_support::write_text(f.path, f.content);
    scripted::script() = {{right_click()}, {}};
    const EditorHooks scripted = scripted::scripted_hooks();
    EditorHooks hooks{[&](EditorScreen& s, int wait) {
        if (wait == 1) {
            XSync(s.window.display(), False);
            const Screenshot shot = grab(s);
            test_support::write_png(
                std::filesystem::path(EYEWALL_BINARY_DIR) / "param_editor" / png, 800, 580,
                shot.rgb.rgb);
            check(shot, s);
        }
        scripted.before_click(s, wait);
    }};
    std::istringstream in(input);
    std::ostringstream out, err;
    Io io{in, out, err};
    EXPECT_EQ(run_editor(args, io, kParamEditor, hooks), 0) << err.str();
}

TEST_F(EditorWindowX, TheAirborneScreenHasItsTextWhereTheLayoutPutsIt) {
    screenshot_run({"W"}, "", "parameter_screen_airborne.png",
                   [](const Screenshot& shot, const EditorScreen& s) {
                       ASSERT_EQ(s.table.size(), 38);
                       // Every box holds its white text and is black elsewhere: its text starts one
                       // pixel in from its lower-left corner.
                       for (const Slot& slot : s.table.slots) {
                           EXPECT_GT(white_in(shot, slot.xl, slot.yb, 100, 20), 15) << slot.label;
                           EXPECT_EQ(white_in(shot, slot.xl + 1, slot.yb - 6, 98, 5), 0)
                               << slot.label;
                       }
                       // Labels left of the boxes of columns 2 and 3, headings, the title, the
                       // flight id and experiment above column 2.
                       EXPECT_GT(white_in(shot, 261, 391, 60, 20), 15);   // "Date"
                       EXPECT_GT(white_in(shot, 491, 391, 150, 20), 50);  // "AFT Corrections"
                       EXPECT_GT(white_in(shot, 491, 181, 150, 20), 50);  // "FORE Corrections"
                       EXPECT_GT(white_in(shot, 10, 450, 150, 20), 50);   // "42 Workstation"
                       EXPECT_GT(white_in(shot, 261, 421, 100, 20), 50);  // "030611H1"
                       EXPECT_GT(white_in(shot, 261, 450, 100, 20), 50);  // "Fabian 03"
                       // The bottom row of buttons in the caption rows (window rows 550 to 570).
                       EXPECT_GT(white_in(shot, 590, -30, 100, 20), 30);  // DONE
                       EXPECT_GT(white_in(shot, 10, -30, 100, 20), 30);   // Hurricane
                       EXPECT_GT(white_in(shot, 210, -30, 100, 20), 30);  // Use Angle Corrs
                       EXPECT_EQ(white_in(shot, 700, -39, 99, 38), 0);    // nothing right of DONE
                       EXPECT_EQ(white_in(shot, 0, -39, 799, 3), 0);      // nor below the buttons
                       // The antenna box over the Antenna slot's box: "G-IV" from x 361.
                       EXPECT_GT(white_in(shot, 360, 330, 40, 20), 15);
                       EXPECT_EQ(s.antenna_shown, "G-IV");
                       // Nothing but black and white.
                       EXPECT_EQ(coloured(shot), 0);
                       // Readback: black boxes and background read 17, the text 16.
                       std::size_t other = 0;
                       for (std::int32_t v : shot.indices) other += v != 16 && v != 17;
                       EXPECT_EQ(other, 0u);
                   });
}

TEST_F(EditorWindowX, TheGroundScreenHas36BoxesAndNoTitle) {
    screenshot_run({"G"}, "-1\n/data/\n", "parameter_screen_ground.png",
                   [](const Screenshot& shot, const EditorScreen& s) {
                       ASSERT_EQ(s.table.size(), 36);
                       for (const Slot& slot : s.table.slots)
                           EXPECT_GT(white_in(shot, slot.xl, slot.yb, 100, 20), 15) << slot.label;
                       EXPECT_EQ(white_in(shot, 10, 450, 240, 20), 0);  // no workstation title
                       // Column 1 ends with Trk Out at yb 90: nothing in the boxes below it.
                       EXPECT_EQ(white_in(shot, 145, 0, 100, 80), 0);
                   });
}

}  // namespace
}  // namespace eyewall::param_editor
