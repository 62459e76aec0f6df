/*
 * Starts a private Xvfb server for a test and points DISPLAY at it for the object's lifetime. The
 * constructor finds Xvfb on PATH, forks it with -displayfd set to a pipe's write end, and waits up
 * to ten seconds for the display number the server writes there. On any failure it leaves pid_
 * unset and puts the reason in why_not_, so running() is false. The destructor stops a started
 * server and restores DISPLAY as it found it.
 */
#include "test_support/xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

namespace eyewall::test_support {

namespace {

// Each PATH entry is tried in order for an executable Xvfb, with /usr/bin:/bin when PATH is unset;
// an empty result means none was found.
std::string find_xvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Xvfb's WIDTHxHEIGHTxDEPTH form, e.g. 1280x1024x8 for the defaults.
std::string screen_text(const XvfbScreen& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "x" + std::to_string(s.depth);
}

}  // namespace

XvfbServer::XvfbServer(std::vector<std::string> extra_args)
    : XvfbServer(XvfbScreen{}, std::move(extra_args)) {}

XvfbServer::XvfbServer(XvfbScreen screen, std::vector<std::string> extra_args) {
    const std::string xvfb = find_xvfb();
    if (xvfb.empty()) {
        why_not_ = "Xvfb is not installed (scripts/install.sh installs it)";
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        why_not_ = "pipe failed";
        return;
    }
    // The write descriptor's number is passed as text and the child inherits it through fork and
    // execv; -noreset keeps the server up when its last client disconnects.
    std::vector<std::string> args = {xvfb,        "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          screen_text(screen),
                                     "-nolisten", "tcp",        "-noreset"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    // argv points into the strings of args, so args must stay alive until execv.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        why_not_ = "fork failed";
        return;
    }
    // In the child: close the read end, send the standard streams to /dev/null so the server's
    // messages stay out of test output, and exit 127 if execv returns.
    if (pid == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);

    // The server writes its display number and a newline once it accepts connections.
    std::string number;
    // One deadline bounds the whole wait; each poll gets only the time still left, and a poll
    // interrupted by a signal is retried.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buf[32];
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        // End of file or a read error means the server exited or closed the pipe before writing a
        // full line.
        if (got <= 0) break;
        number.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    // Without a complete line the child is stopped and reaped, so no zombie remains and running()
    // stays false.
    if (number.find('\n') == std::string::npos) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        why_not_ = "Xvfb did not start";
        return;
    }
    // Drops the newline and anything after it, so a reply of "5\n" makes display_ ":5".
    number.erase(number.find('\n'));
    pid_ = pid;
    display_ = ":" + number;
    // The old DISPLAY is saved before overwriting so the destructor can restore it, or unset it if
    // there was none.
    if (const char* d = std::getenv("DISPLAY"); d != nullptr) {
        had_display_ = true;
        previous_display_ = d;
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    // Nothing was started when the constructor failed, and DISPLAY was never changed.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    if (had_display_)
        ::setenv("DISPLAY", previous_display_.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

std::string xvfb_skip_message(const XvfbServer& server) {
    return "needs an X server: " + server.why_not();
}

}  // namespace eyewall::test_support
