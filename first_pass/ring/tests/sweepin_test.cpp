#include "first_pass/ring/sweepin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <string>
#include <vector>

#include "first_pass/common/first_guess_vr.hpp"
#include "first_pass/common/gate_location.hpp"
#include "first_pass/ring/sweep_reader_source.hpp"
#include "first_pass/ring/sweepin_state.hpp"
#include "first_pass/ring/tests/ring_flight.hpp"
#include "foundation/errors.hpp"
#include "radar_input/ram_file.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace fs = std::filesystem;
using test_support::lines_of;
using test_support::read_text;

// Ray times as the IRIS files hold them are within a few milliseconds of the flight's
// (rays are 25 ms apart).
constexpr float kRayTime = 0.01f;

test_support::SampleFlightOptions three_sweeps() {
    test_support::SampleFlightOptions o;
    o.leg_km = 2.0;
    return o;
}

std::tm clock_10_11_12() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 10;
    t.tm_min = 11;
    t.tm_sec = 12;
    return t;
}

// Three sweeps of 240 rays: sweep 0 is in progress at the start time and passed over with
// the first ray of sweep 1; sweep 1 ends when sweep 2 begins, and its last two rays are
// dropped; the ray that began sweep 2 is ray 1 of the next call, which runs to the end of
// the data (sweep 2 has one empty ray).
TEST(RingSweepin, ThreeSweepFlightStartsAtTheSecondRayOfTheFirstFullSweep) {
    RingFlight f(three_sweeps());
    ASSERT_EQ(f.flight.sweep_starts.size(), 3u);
    f.open(kRingP3, false, clock_10_11_12);

    ASSERT_EQ(f.next(), SweepStatus::sweep);
    EXPECT_EQ(f.sweep.nrays, 240 - 1 - 2);
    EXPECT_NEAR(f.sweep.raytime[0], f.time_of(1, 1), kRayTime);
    EXPECT_NEAR(f.sweep.raytime[236], f.time_of(1, 237), kRayTime);
    for (int j = 0; j < 237; ++j) {
        EXPECT_NEAR(f.sweep.raytilt[static_cast<std::size_t>(j)], -20.0f, 0.01f);
    }
    EXPECT_EQ(f.sweep.done, 1);
    EXPECT_FLOAT_EQ(f.sweep.sweep_ranges[3], 1000.0f);  // within IBST
    EXPECT_FLOAT_EQ(f.sweep.sweep_ranges[4], 0.75f);
    // The progress file: the pass, the sweep end (the ray that began sweep 2) and the
    // injected processor clock.
    const radar_input::HourMinSec end = radar_input::ctme1(f.time_of(2, 0));
    const std::vector<std::string> progress = lines_of(read_text(f.dir / "lastsweep.txt"));
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], " wavenumber 0 pass");
    EXPECT_EQ(progress[1], fortran::format("('PROCESSING COMPLETED ON SWEEP ENDING AT ',3I2.2)",
                                           {end.hours, end.minutes, end.seconds}));
    EXPECT_EQ(progress[2], "PROCESSOR TIME IS 101112 on 20261214");

    const std::string out = f.out.str();
    // The echo of the job file, E1 to E12 in order.
    const std::vector<std::string> echo = {
        " TELM program to write doppler on disc: jobfile_radar" + std::string(67, ' '),
        "  Date: 090823H1  Name: SAMPLE STORM",
        "  Line-Printer:  6  Tape-LU#: 4",
        "  IUNFOLDFLAG= 0 WD=    0.0 WS=    1.0",
        "  IBST=    4 INOB=   10",
        "  TA AZMCOR=  0.00  ELCOR=   0.00  RDELCORTA=   0.00",
        "  TA PCOR=   0.0  DCOR=   0.0  RCOR=   0.0",
        "  TF AZMCOR=  0.00  ELCOR=   0.00  RDELCORTA=   0.00",
        "  TF PCOR=   0.0  DCOR=   0.0  RCOR=   0.0",
        "  NOISE VALUE= -10.0  DBZRS=   0.0DBZSLOPE=   1.0  DBZCOR=   0.0",
        "  SPECTRAL WIDTH THRESHOLD=   8.0",
        "  VT= N HTBB=   5.50 DBB=   2.00 IRSW= 0",
        "  Start Time:115952  End Time:120006",
    };
    std::size_t at = 0;
    for (const std::string& line : echo) {
        const std::size_t found = out.find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << out.substr(0, 2000);
        at = found + 1;
    }
    // IRIS data carry no aircraft number: the tape prefix ends in N and the job file's
    // flight id (H) differs, which is only reported.
    EXPECT_TRUE(contains(out, "\n inair =            3\n090823N\n"));
    EXPECT_TRUE(contains(out, " flight id on jobfile inconsistent with tape\n"));
    EXPECT_TRUE(contains(out, " ibst(1) = "));
    EXPECT_TRUE(contains(out, " setting isweepset to 2\n"));
    EXPECT_TRUE(contains(out, " I GOT HERE AND NUM_RAYS =          237\n"));
    EXPECT_TRUE(
        contains(out, "\n SWEEP END TIME IS \n12 0 3\nPROCESSOR TIME IS 101112 on 20261214\n"))
        << out;
    EXPECT_FALSE(contains(out, "SPECIAL END TO SWEEP"));

    ASSERT_EQ(f.next(), SweepStatus::end_of_data);
    EXPECT_NEAR(f.sweep.raytime[0], f.time_of(2, 0), kRayTime);  // the ray that ended sweep 1
    EXPECT_NEAR(f.sweep.raytilt[100], 20.0f, 0.01f);
    EXPECT_EQ(f.sweep.nrays, 240 - 1 - 2);  // one empty ray
    EXPECT_FLOAT_EQ(f.sweep.wind_speed[0], -999.9f);
    EXPECT_FLOAT_EQ(f.sweep.wind_speed[1], 0.0f);
    ASSERT_EQ(f.next(), SweepStatus::end_of_data);
    EXPECT_EQ(f.sweep.nrays, 0);
    EXPECT_TRUE(contains(f.out.str(), " END OF RADAR DATA BEFORE THE END OF THE SWEEP WINDOW"));
    EXPECT_EQ(f.err.str(), "");

    // The ray dumps are put in place by finish(): four lines a ray, aft and fore apart.
    EXPECT_FALSE(fs::exists(f.dir / "fort.96"));
    f.reader->finish();
    const std::vector<std::string> aft = lines_of(read_text(f.dir / "fort.96"));
    const std::vector<std::string> fore = lines_of(read_text(f.dir / "fort.97"));
    EXPECT_EQ(aft.size() % 4, 0u);
    EXPECT_EQ(fore.size() % 4, 0u);
    EXPECT_EQ(aft.size() / 4, 240u);  // the whole of sweep 1
    ASSERT_GE(fore.size(), 8u);
    EXPECT_EQ(fore[0].size(), 18u);
    EXPECT_EQ(fore[1].substr(0, 10), "     20.00");
    EXPECT_EQ(fore[2], "      0.00      0.00      0.00");
    EXPECT_EQ(aft[1].substr(0, 10), "    -20.00");
}

// Sweeps of 801 rays: a sweep that fills the 800 columns ends with "SPECIAL END TO
// SWEEP" and carries its 801st ray, which is ray 1 of the next call.
TEST(RingSweepin, AnOverlongSweepIsCutAt800RaysAndItsLastRayCarried) {
    test_support::SampleFlightOptions o;
    o.rays_per_sweep = 801;
    o.leg_km = 12.0;
    RingFlight f(o);
    ASSERT_EQ(f.flight.sweep_starts.size(), 5u);
    f.open(kRingPlain);
    // Sweep 1 from its second ray: 800 rays, ended by sweep 2.
    ASSERT_EQ(f.next(), SweepStatus::sweep);
    EXPECT_EQ(f.sweep.nrays, 798);
    // Sweep 2 (one empty ray): its ray 0 and rays 1..800 fill 800 columns; sweep 3 ends it.
    ASSERT_EQ(f.next(), SweepStatus::sweep);
    EXPECT_NEAR(f.sweep.raytime[0], f.time_of(2, 0), kRayTime);
    EXPECT_EQ(f.sweep.nrays, 798);
    const std::size_t before = f.out.str().size();
    // Sweep 3 has no empty ray: rays 0..799 fill the columns, ray 800 ends the call.
    ASSERT_EQ(f.next(), SweepStatus::sweep);
    EXPECT_NEAR(f.sweep.raytime[0], f.time_of(3, 0), kRayTime);
    EXPECT_NEAR(f.sweep.raytime[797], f.time_of(3, 797), kRayTime);
    EXPECT_EQ(f.sweep.nrays, 798);
    const std::string third = f.out.str().substr(before);
    EXPECT_TRUE(contains(third, " SPECIAL END TO SWEEP\n"));
    // The carried ray 800 of sweep 3 and the ray that begins sweep 4: one ray, none left
    // (the count is never negative), and no ray for the band edits.
    const std::size_t before_last = f.out.str().size();
    ASSERT_EQ(f.next(), SweepStatus::sweep);
    EXPECT_NEAR(f.sweep.raytime[0], f.time_of(3, 800), kRayTime);
    EXPECT_EQ(f.sweep.nrays, 0);
    const std::string last = f.out.str().substr(before_last);
    EXPECT_TRUE(contains(last, " I GOT HERE AND NUM_RAYS =            0\n"));
    EXPECT_FALSE(contains(last, "IRINSIDE"));
}

// With a first guess, each stored ray's first-guess radial velocity is that of its own
// position and beam (not its neighbour's), the carried ray's included.
TEST(RingSweepin, EachRayGetsTheFirstGuessOfItsOwnGates) {
    RingFlight f(three_sweeps());
    f.open(kRingP3, true);
    int total = 0;
    auto check = [&](int j) {
        const std::size_t k = static_cast<std::size_t>(j - 1);
        RayPosition p;
        p.time = f.sweep.raytime[k];
        p.aircraft_lat = f.sweep.raylat[k];
        p.aircraft_lon = f.sweep.raylon[k];
        p.altitude = f.sweep.rayalt[k];
        p.elevation = f.sweep.rayel[k];
        p.direction = f.sweep.rayaz[k];
        std::vector<float> x(kMaxBins), y(kMaxBins), z(kMaxBins), vr(kMaxBins);
        const std::vector<float> measured(kMaxBins, 0.0f);
        vrlocater(p, AnalysisOrigin{f.guess.OLAT, f.guess.OLON},
                  StormMotion{f.job.storm_u, f.job.storm_v, f.job.center_time.seconds()},
                  f.sweep.sweep_ranges, x, y, z, kMaxBins);
        first_guess_radial_velocity_of_measured_gates(
            f.guess, GuessRay{x, y, z, measured, p.direction, p.elevation}, vr);
        int compared = 0;
        for (int i = 1; i <= kMaxBins; ++i) {
            const float got = f.buffers->vrrad(i, j);
            if (got <= -800.0f) continue;
            ASSERT_NEAR(got, vr[static_cast<std::size_t>(i - 1)], 1e-4f)
                << "gate " << i << " ray " << j;
            ++compared;
        }
        EXPECT_GT(compared, 10) << "ray " << j;
        total += compared;
    };
    ASSERT_EQ(f.next(), SweepStatus::sweep);
    for (int j : {1, 2, 100, 237}) check(j);
    ASSERT_EQ(f.next(), SweepStatus::end_of_data);
    for (int j : {1, 2, 150}) check(j);
    EXPECT_GT(total, 300);
}

// A start time after the last ray: the data end before the window is reached, which is a
// start-up failure; the reader is spent.
TEST(RingSweepin, AStartAfterTheLastRayEndsTheRun) {
    RingFlight f(three_sweeps());
    f.job.sweep_window = {{12, 30, 0}, {12, 40, 0}};
    f.rewrite_job();
    f.open();
    EXPECT_THROW((void)f.next(), InputError);
    EXPECT_TRUE(contains(f.out.str(), "  Error searching for start time:")) << f.out.str();
    EXPECT_THROW((void)f.next(), InputError);
    f.reader->finish();
    EXPECT_FALSE(fs::exists(f.dir / "fort.96"));
}

TEST(RingSweepin, AMissingJobFileEndsTheRunWithItsMessageOnStandardError) {
    RingFlight f(three_sweeps());
    fs::remove(f.dir / kJobFileName);
    f.open();
    EXPECT_THROW((void)f.next(), IoError);
    EXPECT_TRUE(f.err.str().starts_with(" Error Opening Input File: jobfile_radar")) << f.err.str();
    EXPECT_TRUE(contains(f.err.str(), "IERR= ")) << f.err.str();
}

TEST(RingSweepin, TheProgressLinesRoundTheEndTimeToTheSecond) {
    const std::vector<std::string> lines =
        progress_lines(12 * 3600 + 30 * 60 + 5.4f, 0, clock_10_11_12());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " wavenumber 0 pass");
    EXPECT_EQ(lines[1], "PROCESSING COMPLETED ON SWEEP ENDING AT 123005");
    EXPECT_EQ(lines[2], "PROCESSOR TIME IS 101112 on 20261214");
    EXPECT_EQ(progress_lines(0.0f, 1, clock_10_11_12())[0], " wavenumber 1 pass");
}

// The reader as a sweep source: each view shows the bins and rays of the call.
TEST(RingSweepin, TheSourceHandsOutTheBinnedSweeps) {
    RingFlight f(three_sweeps());
    SweepReaderSource source(kRingPlainWide, f.io);
    source.start(SweepStart{});
    SweepView view;
    ASSERT_EQ(source.next(view), SweepStatus::sweep);
    EXPECT_EQ(view.nrays, 237);
    EXPECT_EQ(view.gates, 399);
    EXPECT_NEAR(view.gate_range[9], 1.5f, 1e-4f);  // bin 10: gate 10 of 0.15 km gates
    EXPECT_FLOAT_EQ(view.gate_range[2], 1000.0f);  // within IBST
    ASSERT_NE(view.rays, nullptr);
    EXPECT_NEAR(view.rays->raytilt[5], -20.0f, 0.01f);
    int good = 0;
    for (int j = 1; j <= view.nrays; ++j) {
        for (int k = 1; k <= view.gates; ++k) good += (*view.vrswp)(k, j) > -800.0f;
    }
    EXPECT_GT(good, 5000);
    ASSERT_EQ(source.next(view), SweepStatus::end_of_data);
    source.finish();
    EXPECT_TRUE(fs::exists(f.dir / "fort.97"));
}

TEST(RingSweepin, EveryRingGridderNamesItsBuild) {
    EXPECT_EQ(ring_build("ring_gridder24_p3"), &kRingP3);
    EXPECT_EQ(ring_build("ring_gridder13_p3"), &kRingP3);
    EXPECT_EQ(ring_build("ring_gridder13_p3_wide"), &kRingP3Wide);
    EXPECT_EQ(ring_build("ring_gridder13"), &kRingPlain);
    EXPECT_EQ(ring_build("ring_gridder24_wide"), &kRingPlainWide);
    EXPECT_EQ(ring_build("leg_gridder"), nullptr);
}

}  // namespace
}  // namespace eyewall::first_pass::ring
