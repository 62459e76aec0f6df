// The leg sweep reader over one sample-flight leg (40 km, 51 sweeps of 240 rays, 400
// gates): every sweep read, checked, stored and edited, with "BINOUT", "inoutradazi.txt"
// and "aircraftdata.txt" written; and, apart, the text output of the same leg alone (207
// lines of "BINOUT" for every ray, a track line and an aircraft line a second), so that
// the share of the text output in the reader's time can be read off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/leg/sweepin.hpp"
#include "first_pass/leg/track_files.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::first_pass;

struct Leg {
    test_support::ScratchDir dir;
    test_support::SampleFlight flight;
    JobFile job;
    FirstGuess guess;
    Leg() {
        flight = test_support::plan_sample_flight(test_support::SampleFlightOptions{});
        test_support::write_sample_flight(dir.path(), flight);
        job = test_support::sample_job(flight);
        std::ostringstream quiet;
        guess = readwind(kFirstGuessFile, job.IMAX, job.JMAX, job.KMAX,
                         {job.dbz_all_ice, job.dbz_all_water, job.HTBB, job.DBB}, quiet);
    }
};

Leg& the_leg() {
    static Leg leg;
    return leg;
}

// Argument 0: leg_gridder_p3's reader, 1: leg_gridder's.
void BM_LegReaderOneSampleLeg(benchmark::State& state) {
    Leg& leg = the_leg();
    const leg::ReaderBuild& build = state.range(0) == 0 ? leg::kP3Reader : leg::kPlainReader;
    state.SetLabel(build.program);
    auto buffers = std::make_unique<leg::SweepBuffers>();
    leg::SweepOut sweep;
    std::int64_t rays = 0;
    std::int64_t sweeps = 0;
    for (auto _ : state) {
        FirstPassRecords records;
        std::istringstream in;
        std::ostringstream out, err;
        Io io{in, out, err};
        leg::SweepinSettings s;
        s.build = build;
        s.guess = &leg.guess;
        s.ustorm = leg.job.storm_u;
        s.vstorm = leg.job.storm_v;
        s.center_time = leg.job.center_time.seconds();
        leg::Sweepin reader(s, records, io);
        for (;;) {
            const leg::SweepStatus status = reader.sweepin(*buffers, sweep);
            rays += sweep.nrays;
            ++sweeps;
            if (status == leg::SweepStatus::end_of_data) break;
        }
        reader.finish();
    }
    state.counters["rays_read"] = static_cast<double>(leg.flight.rays.size());
    state.counters["rays_delivered"] =
        benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kAvgIterations);
    state.counters["sweeps"] =
        benchmark::Counter(static_cast<double>(sweeps), benchmark::Counter::kAvgIterations);
    // Seconds per sweep handed back (the set-up and the files' commit included).
    state.counters["per_sweep"] = benchmark::Counter(
        static_cast<double>(sweeps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LegReaderOneSampleLeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text the reader writes for the same leg: a "BINOUT" record for every ray read and a
// track line and an aircraft line a second, formatted and written to the three files.
void BM_LegReaderTextOutputOfOneSampleLeg(benchmark::State& state) {
    Leg& leg = the_leg();
    const std::size_t n = leg.flight.rays.size();
    std::vector<float> vel(2048, -888.8f);
    for (int g = 4; g < 400; ++g) vel[static_cast<std::size_t>(g)] = 20.0f * std::sin(0.05f * g);
    leg::TrackPoint p;
    p.flag = 1;
    p.radius = 12.34f;
    p.azimuth = 181.5f;
    p.hours = 11;
    p.radial_wind = -5.25f;
    p.tangential_wind = 48.0f;
    p.center_lat = 20.0123f;
    p.center_lon = -70.0456f;
    p.gs = 130.0f;
    const std::size_t seconds = static_cast<std::size_t>(leg.flight.t_end - leg.flight.t_start);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        OutputFile binout((leg.dir / "BINOUT").string());
        OutputFile track((leg.dir / "inoutradazi.txt").string());
        OutputFile aircraft((leg.dir / "aircraftdata.txt").string());
        std::string text;
        for (std::size_t k = 0; k < n; ++k) {
            leg::append_gate_dump(text, static_cast<std::int32_t>(k % 240), "leg_gridder_p3", vel);
            binout.write(text);
            bytes += static_cast<std::int64_t>(text.size());
            text.clear();
        }
        for (std::size_t k = 0; k < seconds; ++k) {
            first_pass::append_track_line(text, p);
            track.write(text);
            text.clear();
            first_pass::append_aircraft_line(text, p);
            aircraft.write(text);
            text.clear();
        }
        binout.commit();
        track.commit();
        aircraft.commit();
    }
    state.SetBytesProcessed(bytes);
    state.counters["rays"] = static_cast<double>(n);
}
BENCHMARK(BM_LegReaderTextOutputOfOneSampleLeg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
