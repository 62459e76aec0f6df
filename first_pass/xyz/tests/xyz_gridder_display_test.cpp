// xyz_gridder with the display argument: the sums do not depend on the display.  The
// sample flight's sum files of a run with "G", under Xvfb and with no X server at all, are
// byte for byte those of a run without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "first_pass/xyz/sweep_display.hpp"
#include "first_pass/xyz/xyz_gridder.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::first_pass::xyz {
namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::run_program;

struct SumFiles {
    std::vector<std::uint8_t> aft, fore;
};

// Runs xyz_gridder in the current directory and takes its two sum files away.
SumFiles run_gridder(const std::vector<std::string>& args, std::string* out = nullptr) {
    const auto r = run_program(run_xyz_gridder, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out;
    SumFiles s{read_bytes(kAftSumFile), read_bytes(kForeSumFile)};
    fs::remove(kAftSumFile);
    fs::remove(kForeSumFile);
    return s;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The sum files of a run with "G" equal those of a run without it: first with no X server
// at all (DISPLAY unset: one message, then the run goes on without the display), then
// under Xvfb.
TEST(XyzGridderDisplay, SumFilesWithTheDisplayEqualThoseWithout) {
    test_support::ScratchDir dir;
    test_support::SampleFlightOptions options;
    options.leg_km = 2.0;
    test_support::write_sample_flight(dir.path(), test_support::plan_sample_flight(options));
    const SumFiles plain = run_gridder({});
    ASSERT_GT(plain.aft.size(), 1000u);

    std::string out;
    {
        const test_support::ScopedEnvironment no_display("DISPLAY", std::nullopt);
        const SumFiles headless = run_gridder({"G"}, &out);
        EXPECT_EQ(count(out, kNoDisplayMessage), 1u);
        EXPECT_EQ(count(out, " Began convt.\n"), 0u);
        EXPECT_TRUE(headless.aft == plain.aft);
        EXPECT_TRUE(headless.fore == plain.fore);
    }

    test_support::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    const SumFiles shown = run_gridder({"G"}, &out);
    EXPECT_EQ(count(out, " XGetImage ok. bits_per_pixel = 8 \n"), 2u);
    EXPECT_GT(count(out, " Began convt.\n"), 2u);  // two per sweep
    EXPECT_EQ(count(out, kNoDisplayMessage), 0u);
    EXPECT_TRUE(shown.aft == plain.aft);
    EXPECT_TRUE(shown.fore == plain.fore);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
