// Runs of the editor under a virtual X server with scripted clicks: before each wait for a
// click the run's screen is recorded (a snapshot) and the next click of the script is
// injected into the window through XTest, from a connection of its own; standard input is
// the row's.  A script that runs out of clicks ends the run with an internal error instead
// of waiting for ever.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) would clash with it.
// clang-format off
#include <gtest/gtest.h>
#include "test_support/program_table.hpp"
// clang-format on

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "param_editor/editor_program.hpp"
#include "param_editor/tests/editor_fixtures.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::param_editor::scripted {

// A click at a point of the screen (y upward from the bottom of the drawing area): the
// middle of a box is (xl + 50, yb + 10).  Button 3 is the right button.
struct ClickStep {
    int x = 0;
    int y = 0;
    unsigned button = 1;
};
inline ClickStep right_click() {
    return {700, 480, 3};
}
// The middle of a slot's box.
inline ClickStep box(int xl, int yb) {
    return {xl + 50, yb + 10, 1};
}

// The screen as it stood before a wait: after as many clicks as the wait's number less one.
struct Snapshot {
    SlotTable table;
    RunValues run;
    ScreenChoices choices;
    std::string antenna;  // the antenna box's text
    bool job_files = false;
};

struct Script {
    std::vector<ClickStep> clicks;
    std::vector<Snapshot> snapshots;
};
inline Script& script() {
    static Script s;
    return s;
}

// Injects pointer motion and button events from its own connection.
class Injector {
  public:
    Injector() : d_(XOpenDisplay(nullptr)) {}
    ~Injector() {
        if (d_ != nullptr) XCloseDisplay(d_);
    }
    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

    bool usable() const {
        int a = 0, b = 0, c = 0, e = 0;
        return d_ != nullptr && XTestQueryExtension(d_, &a, &b, &c, &e);
    }
    // Presses and releases the button at pixel (column, row) of the window.
    void click(unsigned long window, int column, int row, unsigned button) {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(d_, window, DefaultRootWindow(d_), column, row, &rx, &ry, &child);
        XTestFakeMotionEvent(d_, -1, rx, ry, 0);
        XTestFakeButtonEvent(d_, button, True, 0);
        XTestFakeButtonEvent(d_, button, False, 0);
        XSync(d_, False);
    }

  private:
    Display* d_;
};

// Records the screen, then injects the script's next click at the screen point.
inline EditorHooks scripted_hooks() {
    return {[](EditorScreen& s, int wait) {
        Script& sc = script();
        sc.snapshots.push_back(
            {s.table, s.run, s.choices, s.antenna_shown, std::filesystem::exists("jobfile_radar")});
        const auto n = static_cast<std::size_t>(wait - 1);
        if (n >= sc.clicks.size())
            throw std::logic_error("the script has no click for wait " + std::to_string(wait));
        XSync(s.window.display(), False);  // the window is mapped before the pointer moves
        Injector inject;
        if (!inject.usable()) throw std::logic_error("the X server lacks the XTest extension");
        const ClickStep& c = sc.clicks[n];
        inject.click(s.window.window_id(), c.x, s.window.zero_row() - c.y, c.button);
    }};
}

inline int run_scripted(std::span<const std::string> args, Io& io) {
    return run_editor(args, io, kParamEditor, scripted_hooks());
}
inline int run_scripted_rvp5(std::span<const std::string> args, Io& io) {
    return run_editor(args, io, kParamEditorRvp5, scripted_hooks());
}

// A row's setup: the clicks of its run.
inline std::function<void(const std::filesystem::path&)> clicks(std::vector<ClickStep> steps) {
    return [steps](const std::filesystem::path&) { script() = Script{steps, {}}; };
}

// The snapshot after n clicks.
inline const Snapshot& after(std::size_t n) {
    const auto& shots = script().snapshots;
    if (n >= shots.size()) throw std::logic_error("no snapshot after " + std::to_string(n));
    return shots[n];
}

// A test suite with a virtual X server of its own; its tests skip where Xvfb is missing.
class XvfbSuite {
  public:
    static void start() { server() = std::make_unique<test_support::XvfbServer>(); }
    static void stop() { server().reset(); }
    static bool skip_message(std::string& why) {
        if (server() && server()->running()) return false;
        why = server() ? test_support::xvfb_skip_message(*server()) : "no X server";
        return true;
    }

  private:
    static std::unique_ptr<test_support::XvfbServer>& server() {
        static std::unique_ptr<test_support::XvfbServer> s;
        return s;
    }
};

}  // namespace eyewall::param_editor::scripted
