// The sweeps the reader hands back over a sample flight: every sweep in order with the
// rays the writer wrote, sweep ends on the sweep number or (French antenna) on the tilt's
// sign, the 800-ray cap, a window across midnight, the end of the data, and the
// storm-relative positions of "inoutradazi.txt".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "first_pass/xyz/tests/sweep_reader_fixture.hpp"

namespace eyewall::first_pass::xyz::testing {
namespace {

// What the reader should hand back for a run of flight rays: a sweep that another ray
// ended loses its last ray; the sweep the data end in keeps all.
struct Expected {
    int rays;
    float first;
    float last;
};

Expected expected_of(const std::vector<const FlightRay*>& rays, bool ended_by_ray) {
    const std::size_t n = ended_by_ray ? rays.size() - 1 : rays.size();
    return {static_cast<int>(n), static_cast<float>(rays.front()->time),
            static_cast<float>(rays[n - 1]->time)};
}

void expect_sweeps(const std::vector<SweepSummary>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("sweep " + std::to_string(k + 1));
        EXPECT_EQ(got[k].rays, want[k].rays);
        EXPECT_NEAR(got[k].first, want[k].first, 0.01);
        EXPECT_NEAR(got[k].last, want[k].last, 0.01);
    }
    EXPECT_EQ(got.back().status, SweepStatus::end_of_data);
    for (std::size_t k = 0; k + 1 < got.size(); ++k) EXPECT_EQ(got[k].status, SweepStatus::sweep);
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SweepinSweeps, EveryFlightSweepInOrderWithTheRaysTheWriterWrote) {
    FlightDir f;
    ASSERT_EQ(f.sweeps(), 4);
    ReaderRun run;
    const std::vector<SweepSummary> got = run.all();
    // The sweep in progress at the window's start is passed over; the data end in the last.
    std::vector<Expected> want;
    for (int s = 1; s < f.sweeps(); ++s)
        want.push_back(expected_of(f.data_rays(s), s + 1 < f.sweeps()));
    expect_sweeps(got, want);
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].tilt, k % 2 == 0 ? -20.0f : 20.0f, 0.01f);  // aft, fore, aft
    }
    // The end of the data is reported once; a later call hands back nothing.
    EXPECT_EQ(count_of(run.io.out.str(), "END OF RADAR DATA"), 1);
    const SweepSummary after = run.next();
    EXPECT_EQ(after.status, SweepStatus::end_of_data);
    EXPECT_EQ(after.rays, 0);
}

// The buffers keep no value of a longer earlier sweep: the third sweep of the flight
// loses its rays after the 100th, so it follows one of 240 rays.  Past its rays and the
// ray that ended it every gate holds the missing values.
TEST(SweepinSweeps, AShorterSweepLeavesNoValueOfALongerOneInTheBuffers) {
    FlightDir f;
    f.rewrite_iris([](const FlightRay& r) { return !(r.sweep == 2 && r.time_index >= 100); });
    ReaderRun run;
    const SweepSummary first = run.next();
    ASSERT_GT(first.rays, 200);
    const SweepSummary second = run.next();
    const int n = second.rays;
    ASSERT_GT(n, 0);
    ASSERT_LT(n, 101);
    for (int j = n + 2; j <= kMaxRays; ++j) {
        for (int i = 1; i <= kMaxBins; ++i) {
            ASSERT_EQ(run.buffers->vrswp(i, j), kVelocityFill) << i << " " << j;
            ASSERT_EQ(run.buffers->refswp(i, j), kNoEcho) << i << " " << j;
        }
    }
}

TEST(SweepinSweeps, AWindowRunningPastTheLastFileEndsTheSweepsNormally) {
    FlightDir f;
    f.set_job_line(18, "115900 130000");
    ReaderRun run;
    const std::vector<SweepSummary> got = run.all();
    ASSERT_EQ(static_cast<int>(got.size()), f.sweeps() - 1);
    EXPECT_EQ(got.back().status, SweepStatus::end_of_data);
    EXPECT_EQ(got.back().rays, static_cast<int>(f.data_rays(f.sweeps() - 1).size()));
    EXPECT_EQ(count_of(run.io.out.str(), " END OF RADAR DATA BEFORE THE END OF THE SWEEP WINDOW;"),
              1);
}

// On a flight from 23:59:58 to 00:00:22, a window across midnight (the flight's own,
// 23:59:59 to 00:00:19) and a window wholly after it both begin in the first sweep and
// deliver the sweeps after it, the rays after midnight on the scale past 86400.
TEST(SweepinSweeps, WindowsAcrossAndAfterMidnightDeliverTheRaysAfterMidnight) {
    SampleFlightOptions o = flight_options();
    o.cross_midnight = true;
    struct Case {
        const char* window;  // job line 18; empty: the flight's own
        float tbeg;
        float tend;
    } const cases[] = {{"", 86399.0f, 86419.0f}, {"000003 000019", 86403.0f, 86419.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        FlightDir f(o);
        if (*c.window) f.set_job_line(18, c.window);
        ReaderRun run;
        const std::vector<SweepSummary> got = run.all();
        EXPECT_EQ(run.records.area.tbeg, c.tbeg);
        EXPECT_EQ(run.records.area.tend, c.tend);
        std::vector<Expected> want;
        for (int s = 1; s < f.sweeps(); ++s)
            want.push_back(expected_of(f.data_rays(s), s + 1 < f.sweeps()));
        expect_sweeps(got, want);
        EXPECT_GT(got.back().last, 86400.0f);
        EXPECT_EQ(run.out->day_offset, *c.window ? 86400.0f : 0.0f);
    }
}

// Sweeps of the French antenna end where the tilt changes sign, whatever the sweep
// numbers; a sweep never holds more than 800 rays: the 801st ends it and starts the next.
TEST(SweepinSweeps, FrenchAntennaEndsSweepsOnTheTiltSignAndCapsThemAt800Rays) {
    FlightDir f(flight_options(5.0));
    ASSERT_EQ(f.sweeps(), 7);
    const double tilts[] = {20, -20, -20, -20, -20, 20, -20};
    for (int s = 0; s < f.sweeps(); ++s) {
        for (int i = 0; i < kFlightRaysPerSweep; ++i) f.ray(s, i).tilt = tilts[s];
    }
    f.rewrite_iris();
    f.set_job_line(25, "1");
    ReaderRun run;
    const std::vector<SweepSummary> got = run.all();

    std::vector<const FlightRay*> aft;  // sweeps 1 to 4: one run of 958 rays
    for (int s = 1; s <= 4; ++s) {
        for (const FlightRay* r : f.data_rays(s)) aft.push_back(r);
    }
    ASSERT_GT(aft.size(), 801u);
    const std::vector<const FlightRay*> first800(aft.begin(), aft.begin() + 800);
    const std::vector<const FlightRay*> rest(aft.begin() + 800, aft.end());
    expect_sweeps(got, {expected_of(first800, true), expected_of(rest, true),
                        expected_of(f.data_rays(5), true), expected_of(f.data_rays(6), false)});
    EXPECT_EQ(got[0].rays, 799);
}

TEST(SweepinSweeps, OtherAntennasEndSweepsOnTheSweepNumber) {
    FlightDir f;
    const double tilts[] = {20, -20, -20, -20};
    for (int s = 0; s < f.sweeps(); ++s) {
        for (int i = 0; i < kFlightRaysPerSweep; ++i) f.ray(s, i).tilt = tilts[s];
    }
    f.rewrite_iris();
    f.set_job_line(25, "3");  // behaves as 2
    ReaderRun run;
    std::vector<Expected> want;
    for (int s = 1; s < f.sweeps(); ++s)
        want.push_back(expected_of(f.data_rays(s), s + 1 < f.sweeps()));
    expect_sweeps(run.all(), want);
}

// One record per second of data from the positioning on, rays before the window
// included; inbound west of the storm (flag 1), outbound east of it (flag 2).
TEST(SweepinSweeps, StormRelativePositionsOfTheRays) {
    FlightDir f;
    ReaderRun run;
    (void)run.all();
    const std::vector<std::string> lines =
        test_support::lines_of(test_support::read_text(f.dir / "inoutradazi.txt"));
    ASSERT_GT(lines.size(), 20u);
    const std::vector<std::string> listing =
        test_support::lines_of(test_support::read_text(f.dir / "fort.96"));
    ASSERT_EQ(listing.size(), lines.size());
    int previous = -1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        ASSERT_EQ(l.size(), 24u) << l;
        EXPECT_EQ(listing[k].substr(0, 24), l);
        EXPECT_EQ(listing[k].size(), 24u + 6 * 8 + 5 * 10);
        const int hh = std::stoi(l.substr(18, 2));
        const int mm = std::stoi(l.substr(20, 2));
        const int ss = std::stoi(l.substr(22, 2));
        const int t = hh * 3600 + mm * 60 + ss;
        EXPECT_GT(t, previous) << l;
        previous = t;
        const int flag = l[0] - '0';
        const float azimuth = std::stof(l.substr(9, 8));
        if (t < 43199) {
            EXPECT_EQ(flag, 1) << l;
            EXPECT_NEAR(azimuth, 180.0f, 10.0f) << l;
        } else if (t > 43201) {
            EXPECT_EQ(flag, 2) << l;
        }
    }
    const int first = std::stoi(lines.front().substr(18, 2)) * 3600 +
                      std::stoi(lines.front().substr(20, 2)) * 60 +
                      std::stoi(lines.front().substr(22, 2));
    EXPECT_LT(static_cast<float>(first), run.records.area.tbeg);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz::testing
