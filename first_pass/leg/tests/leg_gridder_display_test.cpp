// leg_gridder_p3 with the display argument under Xvfb: the run opens the two windows with
// their titles, draws every sweep in them and completes, and its sum files are byte for
// byte those of a run without the display (the program table covers "g" without an X
// server).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/leg/leg_gridder.hpp"
#include "first_pass/leg/sweep_display.hpp"
#include "first_pass/leg/tests/window_title.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::read_bytes;
using test_support::run_program;

// What the run's display saw: the titles of its windows once they were open, and the
// sweeps drawn.
struct Seen {
    std::vector<std::string> titles;
    int shown = 0;
};
Seen seen;

// The program's raster windows (those of make_sweep_display), watched.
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
    GridderBuild build = leg_gridder_build(kP3Reader);
    build.make_display = [](bool on, std::ostream& out) -> std::unique_ptr<SweepDisplay> {
        if (!on) return std::make_unique<NoDisplay>();
        return std::make_unique<WatchedDisplay>(out);
    };
    return run_gridder(build, args, io);
}

struct SumFiles {
    std::vector<std::uint8_t> aft, fore;
};

SumFiles run_gridder(test_support::RunFn run, const std::vector<std::string>& args,
                     std::string* out = nullptr) {
    const auto r = run_program(run, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out;
    return SumFiles{read_bytes(kAftSumFile), read_bytes(kForeSumFile)};
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(LegGridderDisplay, OpensBothWindowsShowsEverySweepAndLeavesTheSumsAlone) {
    test_support::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    test_support::ScratchDir dir;
    test_support::SampleFlightOptions options;
    options.leg_km = 2.0;
    test_support::write_sample_flight(dir.path(), test_support::plan_sample_flight(options));
    const SumFiles plain = run_gridder(run_leg_gridder_p3, {});
    ASSERT_GT(plain.aft.size(), 1000u);

    std::string out;
    seen = Seen{};
    const SumFiles shown = run_gridder(run_watched, {"G"}, &out);
    EXPECT_EQ(seen.titles,
              (std::vector<std::string>{"cleaned up radial velocities", "reflectivity (dBZ)"}));
    const std::size_t sweeps = count(out, " NBINMAX = ");
    EXPECT_GE(sweeps, 2u);
    EXPECT_EQ(static_cast<std::size_t>(seen.shown), sweeps);
    EXPECT_EQ(count(out, " XGetImage ok. bits_per_pixel = 8 \n"), 2u);
    EXPECT_EQ(count(out, " Began convt.\n"), 2 * sweeps);  // velocity and reflectivity
    EXPECT_EQ(count(out, kNoDisplayMessage), 0u);
    EXPECT_TRUE(shown.aft == plain.aft);
    EXPECT_TRUE(shown.fore == plain.fore);
}

}  // namespace
}  // namespace eyewall::first_pass::leg
