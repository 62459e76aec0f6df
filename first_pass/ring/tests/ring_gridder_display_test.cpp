// ring_gridder24_p3 with the display argument under Xvfb: the run opens the two windows with
// their titles, draws every sweep with rays in them and completes, and its sum files are
// byte for byte those of a run without the display (the program table covers "G" without an
// X server).
#include <gtest/gtest.h>

// Xlib after GoogleTest: its macros (None, Bool, ...) clash with GoogleTest's names.
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/ring/ring_gridder.hpp"
#include "first_pass/ring/sweep_display.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace ts = test_support;

std::string title_of(raster_display::RasterWindow& w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(w.display(), w.window_id(), &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

// What the run's display saw: the titles of its windows once they were open, and the
// sweeps drawn.
struct Seen {
    std::vector<std::string> titles;
    int shown = 0;
};
Seen seen;

// The program's raster windows, watched.
class WatchedDisplay final : public SweepDisplay {
  public:
    explicit WatchedDisplay(std::ostream& out) : inner_(out, kDisplayLayout) {}
    bool active() const override { return inner_.active(); }
    void open() override {
        inner_.open();
        if (inner_.active())
            seen.titles = {title_of(inner_.velocity_window()),
                           title_of(inner_.reflectivity_window())};
    }
    void show(const SweepPicture& picture) override {
        inner_.show(picture);
        ++seen.shown;
    }

  private:
    RasterSweepDisplay inner_;
};

int run_watched(std::span<const std::string> args, Io& io) {
    GridderBuild build = ring_gridder_program(kRingGridder24P3, guess_switch(args));
    build.make_display = [](bool on, std::ostream& out) -> std::unique_ptr<SweepDisplay> {
        if (!on) return std::make_unique<NoDisplay>();
        return std::make_unique<WatchedDisplay>(out);
    };
    return run_gridder(build, args, io);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(RingGridderDisplay, OpensBothWindowsShowsEverySweepAndLeavesTheSumsAlone) {
    ts::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << ts::xvfb_skip_message(server);
    ts::ScratchDir dir;
    ts::SampleFlightOptions options;
    options.leg_km = 2.0;
    ts::write_sample_flight(dir.path(), ts::plan_sample_flight(options));
    const ts::RunResult plain = ts::run_program(run_ring_gridder24_p3, {});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<std::uint8_t> aft = ts::read_bytes(kAftSumFile);
    const std::vector<std::uint8_t> fore = ts::read_bytes(kForeSumFile);

    seen = Seen{};
    const ts::RunResult shown = ts::run_program(run_watched, {"G"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(seen.titles,
              (std::vector<std::string>{"cleaned up radial velocities", "reflectivity (dBZ)"}));
    EXPECT_GE(seen.shown, 2);
    EXPECT_EQ(count(shown.out, " XGetImage ok. bits_per_pixel = 8 \n"), 2u);
    EXPECT_EQ(count(shown.out, " Began convt.\n"), 2u * static_cast<std::size_t>(seen.shown));
    EXPECT_EQ(count(shown.out, kNoDisplayMessage), 0u);
    EXPECT_TRUE(ts::read_bytes(kAftSumFile) == aft);
    EXPECT_TRUE(ts::read_bytes(kForeSumFile) == fore);
}

}  // namespace
}  // namespace eyewall::first_pass::ring
