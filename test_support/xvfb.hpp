// A virtual X server for tests that draw.  Xvfb picks a free display number itself and
// reports it (-displayfd), so tests running in parallel never collide; DISPLAY is set for
// the process while the server lives and restored when it stops.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace eyewall::test_support {

// The screen of the server: pixels across and up, and bits per pixel (8: PseudoColor, 24:
// TrueColor).  Xvfb reports the screen's size in millimetres at 100 pixels per inch,
// rounded (960 pixels are 244 mm), or at the resolution of an extra "-dpi" argument (with
// -dpi 96, 254 mm).
struct XvfbScreen {
    int width = 1280;
    int height = 1024;
    int depth = 8;
};

class XvfbServer {
  public:
    // Starts Xvfb with one 1280 x 1024 screen of depth 8 (8-bit PseudoColor) and the extra
    // arguments (a font path, for example).  When Xvfb is not installed or does not come up
    // within a few seconds, running() is false and why_not() says why.
    explicit XvfbServer(std::vector<std::string> extra_args = {});
    // The same with another screen.
    explicit XvfbServer(XvfbScreen screen, std::vector<std::string> extra_args = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }  // ":N"
    const std::string& why_not() const { return why_not_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
    std::string why_not_;
    bool had_display_ = false;
    std::string previous_display_;
};

// The message tests skip with when the server is not running.
std::string xvfb_skip_message(const XvfbServer& server);

}  // namespace eyewall::test_support
