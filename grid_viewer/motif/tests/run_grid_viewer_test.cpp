// The program: its runs that end before a window opens (a table, in-process), and one real
// start under Xvfb as a process of its own.
// GoogleTest (and what includes it) before Xlib, whose macro None would clash with it.
// clang-format off
#include <gtest/gtest.h>
#include "test_support/program_table.hpp"
// clang-format on

#include "grid_viewer/motif/run_grid_viewer.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "grid_viewer/motif/tests/screenshot.hpp"
#include "grid_viewer/tests/grid_files.hpp"
#include "test_support/program_table.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::grid_viewer {
namespace {

using namespace test_support;

// Turns fixture bytes into the text form that file contents are written from.
std::string file_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A 6 x 4 x 3 wind file with distinct words, shared by the tests below.
const std::string kWind = file_text(
    fixtures::wind_file(fixtures::make_header("WIND", 6, 4, 3), fixtures::distinct_words));

// Runs that end with status 2 before any window opens: a file that cannot be opened, an empty file
// whose header cannot be read, and a grid too wide for the store. -geometry checks that toolkit
// options before the file name are accepted.
const ProgramCase kGridViewerCases[] = {
    {.name = "nonexistent file",
     .args = {"nowhere.w"},
     .status = 2,
     .out = contains({" Will try to open nowhere.w.\n", "Can't open file nowhere.w\n"}),
     .err = contains({"grid_viewer: nowhere.w: cannot open"})},
    {.name = "empty file",
     .args = {"empty.w"},
     .files = {{"empty.w", ""}},
     .status = 2,
     .out = contains({"error reading file."}),
     .err = contains({"grid_viewer: empty.w: "})},
    {.name = "grid beyond the store",
     .args = {"-geometry", "800x600", "wide.w"},
     .files = {{"wide.w", file_text(fixtures::wind_file(fixtures::make_header("WIND", 241, 2, 1),
                                                        fixtures::distinct_words))}},
     .status = 2,
     .out = contains({" Array dimensions (i,j,k) : 241 2 1 \n"}),
     .err = contains({"wide.w: a grid of 241 x 2 x 1 points (i, j, k) does not fit"})},
};
// Turns each case into a test that runs run_grid_viewer in-process in a scratch directory.
EYEWALL_PROGRAM_TABLE(GridViewerProgram, run_grid_viewer, kGridViewerCases);

// A good file and no display: the header block, then the display's refusal.
TEST(GridViewerProgram, NoDisplay) {
    ScratchDir dir;
    write_text(dir / "wind.w", kWind);
    // With DISPLAY unset, the file loads and prints its header, then the window fails to open.
    ScopedEnvironment no_display("DISPLAY", std::nullopt);
    const RunResult r = run_program(run_grid_viewer, {"wind.w"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(" File type: WIND\n"), std::string::npos);
    EXPECT_NE(r.err.find("grid_viewer: cannot open display"), std::string::npos) << r.err;
}

// The top-level window named grid_viewer, once mapped.
Window find_viewer(Display* d) {
    // Only direct children of the root window are searched.
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned n = 0; n < count && found == 0; ++n) {
        char* name = nullptr;
        XWindowAttributes a{};
        // XFetchName returns zero, or leaves name null, for unnamed windows; a fetched name is
        // freed with XFree.
        if (XFetchName(d, children[n], &name) != 0 && name != nullptr) {
            if (std::string(name) == "grid_viewer" &&
                XGetWindowAttributes(d, children[n], &a) != 0 && a.map_state == IsViewable)
                found = children[n];
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

TEST(GridViewerProgram, StartsPrintsTheHeaderAndMapsItsWindow) {
    XvfbServer server;
    // Without a running Xvfb server the test is skipped rather than failed.
    if (!server.running()) GTEST_SKIP() << xvfb_skip_message(server);
    ScratchDir dir;
    write_text(dir / "wind.w", kWind);
    const std::string program = std::string(EYEWALL_BINARY_DIR) + "/grid_viewer/grid_viewer";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Both output streams go into one file, which is read back after the child has exited.
        const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execl(program.c_str(), program.c_str(), "wind.w", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // With a null name, XOpenDisplay connects to the display named by DISPLAY.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    Window w = 0;
    // Polls every 25 ms, at most 400 times, about 10 seconds in all.
    for (int n = 0; n < 400 && w == 0; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        w = find_viewer(d);
    }
    // Measured from before the fork to the window being found, or to the end of the polling.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(w, 0u) << "no window mapped";
    if (w != 0) {
        // Pauses 300 ms before capturing the window for the screenshot.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        XImage* shot = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                                 static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        (void)screenshots::save_screenshot(d, shot, "grid_viewer_start.png");
        XDestroyImage(shot);
    }
    XCloseDisplay(d);
    ::kill(pid, SIGTERM);  // the viewer runs until its "quit"
    ::waitpid(pid, nullptr, 0);
    // The process has been reaped, so its output file is complete.
    const std::string out = read_text(dir / "out.txt");
    EXPECT_NE(out.find(" File type: WIND\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Array dimensions (i,j,k) : 6 4 3 \n"), std::string::npos);
    EXPECT_NE(out.find("I got here "), std::string::npos) << out;
    // The start-up time is recorded as a test property and printed, not checked against a limit.
    RecordProperty("start_up_seconds", std::to_string(seconds));
    std::printf("grid_viewer mapped its window %.2f s after start\n", seconds);
}

}  // namespace
}  // namespace eyewall::grid_viewer
