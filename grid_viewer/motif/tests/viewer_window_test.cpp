// The viewer's window under a virtual X server: the real widget tree driven by XTest
// clicks and key strokes, its state checked after each; a screenshot of the drawing area
// after "show".  Skips with a message where Xvfb is missing.
// GoogleTest (and what includes it) before Xlib, whose macro None would clash with it.
// clang-format off
#include <gtest/gtest.h>
#include "test_support/program_table.hpp"
// clang-format on

#include "grid_viewer/motif/viewer_window.hpp"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "grid_viewer/grid_reader.hpp"
#include "grid_viewer/motif/tests/screenshot.hpp"
#include "grid_viewer/tests/grid_files.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::grid_viewer {
namespace {

using test_support::XvfbServer;

class ViewerWindowX : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << test_support::xvfb_skip_message(*server_);
        fixtures::write_file(
            dir_ / "wind.w",
            fixtures::wind_file(fixtures::make_header("WIND", 6, 4, 10), fixtures::distinct_words));
        std::ostringstream quiet;
        ASSERT_EQ(
            load_grid_file((dir_ / "wind.w").string(), flic_, LoadFrom::command_line, quiet, quiet),
            LoadResult::loaded);
        const std::vector<std::string> args = {"-geometry", "1000x900"};
        v_ = open_viewer(args, flic_, out_, err_);
        ASSERT_NE(v_, nullptr) << err_.str();
        realize_viewer(*v_);
        tester_ = XOpenDisplay(nullptr);
        ASSERT_NE(tester_, nullptr);
        settle();
    }

    void TearDown() override {
        if (tester_ != nullptr) XCloseDisplay(tester_);
        v_.reset();
    }

    // Lets the server and the viewer handle everything queued, a few rounds.
    void settle(int rounds = 6) {
        for (int n = 0; n < rounds; ++n) {
            if (tester_ != nullptr) XSync(tester_, False);
            process_pending(*v_);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    void click(Widget w, int button = 1) {
        ASSERT_NE(w, nullptr);
        Dimension width = 0, height = 0;
        XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
        Position x = 0, y = 0;
        XtTranslateCoords(w, static_cast<Position>(width / 2), static_cast<Position>(height / 2),
                          &x, &y);
        XTestFakeMotionEvent(tester_, -1, x, y, 0);
        settle(2);
        XTestFakeButtonEvent(tester_, static_cast<unsigned>(button), True, 0);
        settle(2);
        XTestFakeButtonEvent(tester_, static_cast<unsigned>(button), False, 0);
        settle();
    }

    // Pointer press at (x, y) of the drawing area, a drag to (x2, y2), and the release.
    void drag(int x, int y, int x2, int y2) {
        Position rx = 0, ry = 0, rx2 = 0, ry2 = 0;
        XtTranslateCoords(v_->drawing_a, static_cast<Position>(x), static_cast<Position>(y), &rx,
                          &ry);
        XtTranslateCoords(v_->drawing_a, static_cast<Position>(x2), static_cast<Position>(y2), &rx2,
                          &ry2);
        XTestFakeMotionEvent(tester_, -1, rx, ry, 0);
        XTestFakeButtonEvent(tester_, 1, True, 0);
        settle(2);
        XTestFakeMotionEvent(tester_, -1, rx2, ry2, 0);
        settle(2);
        XTestFakeButtonEvent(tester_, 1, False, 0);
        settle();
    }

    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(tester_, sym);
        XTestFakeKeyEvent(tester_, code, True, 0);
        XTestFakeKeyEvent(tester_, code, False, 0);
        settle(1);
    }

    // Clicks into a text field, empties it and types text, then Enter.
    void type_into(Widget field, const std::string& text) {
        click(field);
        key(XK_End);
        for (int n = 0; n < 12; ++n) key(XK_BackSpace);
        for (char c : text) {
            KeySym sym = static_cast<KeySym>(c);
            if (c == '.') sym = XK_period;
            if (c == '-') sym = XK_minus;
            key(sym);
        }
        key(XK_Return);
        settle();
    }

    // A menu entry: the cascade button, then the entry of its pulled-down menu.
    void choose(const char* cascade, Widget menu, const char* entry) {
        click(XtNameToWidget(XtParent(XtParent(menu)), cascade));
        click(XtNameToWidget(menu, entry));
    }

    std::string label_of(Widget w) {
        XmString s = nullptr;
        XtVaGetValues(w, XmNlabelString, &s, nullptr);
        char* text = static_cast<char*>(
            XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        std::string out = text != nullptr ? text : "";
        XtFree(text);
        XmStringFree(s);
        // The toolkit keeps a label's final line feed as a line break of its own.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Closes the latest dialog, as the window manager does (its shell is destroyed); dialogs
    // open at the screen's corner, over the menu bar.
    void close_dialog() {
        ASSERT_NE(v_->last_dialog, nullptr);
        XtDestroyWidget(v_->last_dialog);
        settle();
        EXPECT_EQ(v_->last_dialog, nullptr);
    }

    // The text fields of the latest dialog, in row order, and its switch button.
    std::vector<Widget> dialog_fields() {
        std::vector<Widget> fields;
        Widget rowcol = XtNameToWidget(v_->last_dialog, "pane.rowcol");
        if (rowcol == nullptr) return fields;
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(rowcol, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        for (Cardinal n = 0; n < count; ++n) {
            if (Widget t = XtNameToWidget(children[n], "text_w")) fields.push_back(t);
        }
        return fields;
    }

    static std::unique_ptr<XvfbServer> server_;
    test_support::ScratchDir dir_;
    chitra flic_;
    std::ostringstream out_, err_;
    std::unique_ptr<ViewerWindow> v_;
    Display* tester_ = nullptr;
};

std::unique_ptr<XvfbServer> ViewerWindowX::server_;

TEST_F(ViewerWindowX, StartsWithTheDrawingAreaAtTheScreensResolution) {
    // 9 x 7 inches at the resolution the server reports (about 100 dots per inch).
    const auto pixels = [&](int orientation, int thousandths) {
        return static_cast<unsigned>(
            XmConvertUnits(v_->drawing_a, orientation, Xm1000TH_INCHES, thousandths, XmPIXELS));
    };
    EXPECT_EQ(v_->width, pixels(XmHORIZONTAL, 9000));
    EXPECT_EQ(v_->height, pixels(XmVERTICAL, 7000));
    EXPECT_NEAR(v_->width, 900, 9);
    EXPECT_NEAR(v_->height, 700, 7);
    EXPECT_EQ(flic_.width, static_cast<int>(v_->width));
    EXPECT_GT(flic_.pic_ht, 500);
    EXPECT_LE(flic_.pic_wid, flic_.pic_ht);
    const std::string out = out_.str();
    EXPECT_NE(out.find(" cannot open timi24 font \n Trouble loading font. Will use default."),
              std::string::npos);
    EXPECT_NE(out.find("XtNumber(colors) is 16 \n"), std::string::npos);
    EXPECT_NE(out.find("I got here "), std::string::npos);
    for (std::size_t i = 1; i < 16; ++i) EXPECT_NE(v_->col_pix[i], v_->col_pix[i - 1]) << i;
}

// The level arrows in XY with 10 levels of 0.5 km: up from the top wraps to the bottom.
TEST_F(ViewerWindowX, LevelArrowsWrapRound) {
    flic_.level = 9;
    click(v_->pb_up);
    EXPECT_EQ(flic_.level, 0);
    EXPECT_EQ(label_of(v_->lev_label), "0.5 km ");
    click(v_->pb_down);
    EXPECT_EQ(flic_.level, 9);
    EXPECT_EQ(label_of(v_->lev_label), "5.0 km ");
}

TEST_F(ViewerWindowX, RadioBoxesSetOrientationAndQuantity) {
    click(v_->orientation_toggles[2]);  // YZ
    EXPECT_EQ(flic_.orientation, kYZ);
    click(v_->orientation_toggles[5]);  // ARB
    EXPECT_EQ(flic_.orientation, kARB);
    click(v_->quantity_toggles[4]);  // Vert Wind
    EXPECT_EQ(flic_.var_type, kVerticalWind);
    click(v_->quantity_toggles[2]);  // Tan. Wind
    EXPECT_EQ(flic_.var_type, kTangentialWind);
    EXPECT_EQ(flic_.level, 0);
}

TEST_F(ViewerWindowX, CenterDialogStoresTheShiftAndTheButtonSwitches) {
    choose("Correct", v_->correct_menu, "Center");
    ASSERT_NE(v_->last_dialog, nullptr);
    const std::vector<Widget> fields = dialog_fields();
    ASSERT_EQ(fields.size(), 2u);
    const float rad_max = flic_.rad_max;
    type_into(fields[0], "2.5");
    EXPECT_EQ(flic_.cen_shift[0], 2.5f);
    EXPECT_EQ(flic_.shift_center, 0);
    EXPECT_EQ(flic_.rad_max, rad_max);
    type_into(fields[1], "x");  // does not parse: unchanged
    EXPECT_EQ(flic_.cen_shift[1], 0.0f);
    ASSERT_NE(v_->shift_label, nullptr);
    EXPECT_EQ(label_of(v_->shift_label), "Not Shifted");
    click(v_->shift_label);
    EXPECT_EQ(flic_.shift_center, 1);
    EXPECT_EQ(label_of(v_->shift_label), "Center Shifted");
    EXPECT_NE(flic_.rad_max, rad_max);
    click(v_->shift_label);
    EXPECT_EQ(flic_.shift_center, 0);
    EXPECT_EQ(flic_.rad_max, rad_max);
}

TEST_F(ViewerWindowX, ScaleAndCorrectDialogsReachTheirMembers) {
    choose("Correct", v_->correct_menu, "Ring Frac");
    std::vector<Widget> fields = dialog_fields();
    ASSERT_EQ(fields.size(), 1u);
    type_into(fields[0], "0.5");
    EXPECT_EQ(flic_.arc_min_frac, 0.5f);
    close_dialog();

    click(v_->quantity_toggles[6]);  // V
    choose("Scale", v_->scale_menu, "Values");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 2u);
    type_into(fields[1], "44");
    EXPECT_EQ(flic_.var_scale[kVComponent][1], 44.0f);
    close_dialog();

    choose("Scale", v_->scale_menu, "Geometry");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 8u);
    type_into(fields[0], "3");
    type_into(fields[7], "75");
    EXPECT_EQ(flic_.iw[0], 3);
    EXPECT_EQ(flic_.rad_max, 75.0f);
    close_dialog();

    choose("Scale", v_->scale_menu, "Arrows");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 3u);
    type_into(fields[1], "80");
    type_into(fields[2], "3");
    EXPECT_EQ(flic_.arrow_shaft_length, 80);
    EXPECT_EQ(flic_.arrow_interval, 3);
    close_dialog();

    choose("Correct", v_->correct_menu, "Motion");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 2u);
    type_into(fields[0], "-4.5");
    EXPECT_EQ(flic_.storm_uv[0], -4.5f);
    click(v_->motion_label);
    EXPECT_EQ(flic_.remove_motion, 1);
    close_dialog();
    EXPECT_EQ(v_->motion_label, nullptr);  // the switch forgets its closed dialog
}

// In ARB a drag sets the slice's end points; in XY the pointer does nothing.
TEST_F(ViewerWindowX, PointerDrawsTheArbitrarySlice) {
    click(v_->show);  // the painting sets the cell sizes the pointer needs
    const float x_end = flic_.x_end;
    const int bottom = flic_.height - flic_.pic_bottom;
    drag(flic_.pic_left + 2, bottom - 2, flic_.pic_left + 3 * flic_.nzx, bottom - 2 * flic_.nzy);
    EXPECT_EQ(flic_.x_end, x_end);  // XY: nothing

    click(v_->orientation_toggles[5]);
    click(v_->show);
    flic_.nzx = flic_.nzy = 40;  // as a painting of ARB leaves them for the pointer
    drag(flic_.pic_left + 40, bottom - 80, flic_.pic_left + 160, bottom - 40);
    EXPECT_EQ(flic_.x_beg, 1.0f);
    EXPECT_EQ(flic_.y_beg, 2.0f);
    EXPECT_EQ(flic_.x_end, 4.0f);
    EXPECT_EQ(flic_.y_end, 1.0f);
    EXPECT_NE(out_.str().find(" Beginning point i 1, j 2 \n"), std::string::npos);
    EXPECT_NE(out_.str().find(" end point: i 4, j 1 \n"), std::string::npos);
    // A press outside the grid keeps the start.
    drag(flic_.pic_left + 600, bottom - 40, flic_.pic_left + 80, bottom - 40);
    EXPECT_EQ(flic_.x_beg, 1.0f);
    EXPECT_EQ(flic_.x_end, 2.0f);
}

// "show" draws the colour scale, frame and caption into the pixmap and the window.
TEST_F(ViewerWindowX, ShowDrawsTheColourScaleAndCaption) {
    click(v_->show);
    XImage* shot = XGetImage(v_->display, XtWindow(v_->drawing_a), 0, 0, v_->width, v_->height,
                             AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    const int x = flic_.pic_left + flic_.pic_wid + 10 + 6;
    for (int i = 0; i < 16; ++i) {
        const int y = flic_.height - (flic_.pic_bottom + (i + 1) * 22) + 11;
        EXPECT_EQ(XGetPixel(shot, x, y), v_->col_pix[static_cast<std::size_t>(i)]) << "box " << i;
    }
    const FontMetrics font = v_->metrics();
    const int line1 =
        flic_.height - (flic_.pic_bottom + flic_.pic_ht + font.ascent + 2 * font.descent);
    int inked = 0;
    for (int yy = line1 - font.ascent; yy <= line1; ++yy)
        for (int xx = flic_.pic_left; xx < flic_.pic_left + 300; ++xx)
            inked += XGetPixel(shot, xx, yy) != v_->col_pix[15] ? 1 : 0;
    EXPECT_GT(inked, 50);

    // Saved for people to look at.
    const std::filesystem::path png =
        screenshots::save_screenshot(v_->display, shot, "grid_viewer_show.png");
    XDestroyImage(shot);
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(ViewerWindowX, DialogFileThatIsTextKeepsThePreviousGrid) {
    test_support::write_text(dir_ / "notes.txt", "not a grid file\n");
    choose("Stuff", v_->stuff_menu, "file");
    ASSERT_NE(v_->file_sb, nullptr);
    Widget text = XmFileSelectionBoxGetChild(v_->file_sb, XmDIALOG_TEXT);
    XmTextFieldSetString(text, const_cast<char*>((dir_ / "notes.txt").c_str()));
    click(XmFileSelectionBoxGetChild(v_->file_sb, XmDIALOG_OK_BUTTON));
    EXPECT_NE(out_.str().find("error reading file."), std::string::npos);
    EXPECT_NE(err_.str().find("notes.txt"), std::string::npos);
    EXPECT_EQ(flic_.idim, 6);
    EXPECT_EQ(flic_.head.KEYWORD, "WIND");
    EXPECT_TRUE(XtIsManaged(v_->file_sb));  // the dialog stays up
}

TEST_F(ViewerWindowX, QuitEndsTheLoop) {
    choose("Stuff", v_->stuff_menu, "quit");
    EXPECT_TRUE(v_->quit_requested);
    EXPECT_TRUE(XtAppGetExitFlag(v_->app));
}

}  // namespace
}  // namespace eyewall::grid_viewer
