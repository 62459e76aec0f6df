// The viewer's window under a virtual X server, for tests: a grid file loaded as from the
// command line, the real widget tree in a 1000 x 900 shell, and XTest clicks, drags and key
// strokes from a second connection.  Skips with a message where Xvfb is missing.
#pragma once

// GoogleTest before Xlib, whose macro None would clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/Xm.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "grid_viewer/grid_reader.hpp"
#include "grid_viewer/motif/viewer_window.hpp"
#include "grid_viewer/tests/grid_files.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::grid_viewer {

class ViewerFixture : public ::testing::Test {
  protected:
    // The grid file the viewer loads before its window opens.
    virtual std::vector<std::uint8_t> grid_file() {
        return fixtures::wind_file(fixtures::make_header("WIND", 6, 4, 10),
                                   fixtures::distinct_words);
    }

    static void SetUpTestSuite() { server_ = std::make_unique<test_support::XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << test_support::xvfb_skip_message(*server_);
        fixtures::write_file(dir_ / "wind.w", grid_file());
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

    struct ImageDeleter {
        void operator()(XImage* image) const {
            if (image != nullptr) XDestroyImage(image);
        }
    };
    using Image = std::unique_ptr<XImage, ImageDeleter>;
    // What the drawing area's window shows, or the backing pixmap.
    Image window_image() {
        return Image(XGetImage(v_->display, XtWindow(v_->drawing_a), 0, 0, v_->width, v_->height,
                               AllPlanes, ZPixmap));
    }
    Image pixmap_image() {
        return Image(
            XGetImage(v_->display, v_->pixmap, 0, 0, v_->width, v_->height, AllPlanes, ZPixmap));
    }

    static inline std::unique_ptr<test_support::XvfbServer> server_;
    test_support::ScratchDir dir_;
    chitra flic_;
    std::ostringstream out_, err_;
    std::unique_ptr<ViewerWindow> v_;
    Display* tester_ = nullptr;
};


}  // namespace eyewall::grid_viewer
