// Speed of stormfix_disc over 30 minutes of tail-radar rays (72000 rays, 40 a second):
//   StormfixDisc/SampleFlight  the whole program (arguments, search, ray loop with
//                              reflectivity and velocity decoded, estimation, result files;
//                              the legs map left out) on the sample flight's disc file of a
//                              234 km leg, 400 gates a ray;
//   ReadRays/Literal512        the reader alone, radardiscread1 with fields 6, over a file of
//                              the same rays with 512 gates of reflectivity and velocity
//                              that are never zero (every word a literal: the most work
//                              per gate the coding allows).
// Both files are written once, before the timing, into a directory of their own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "stormfix/disc/disc_reader.hpp"
#include "stormfix/disc/stormfix_disc.hpp"
#include "test_support/disc_writer.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace eyewall;

constexpr double kThirtyMinutesKm = 130.0 * 1800.0 / 1000.0;  // at the flight's 130 m/s

struct Files {
    test_support::ScratchDir dir;
    fs::path flight;
    fs::path literal;
    std::string start, end;  // the flight's window, hhmm
    std::uintmax_t flight_bytes = 0, literal_bytes = 0;

    Files() {
        test_support::SampleFlightOptions o;
        o.leg_km = kThirtyMinutesKm;
        const test_support::SampleFlight f = test_support::plan_sample_flight(o);
        flight = dir / "flight.dat";
        test_support::write_sample_disc_file(flight, f);
        flight_bytes = fs::file_size(flight);
        auto hhmm = [](double t) {
            const int s = static_cast<int>(t) % 86400;
            char text[8];
            std::snprintf(text, sizeof text, "%02d%02d", s / 3600, s / 60 % 60);
            return std::string(text);
        };
        start = hhmm(f.t_start);
        end = hhmm(f.t_end + 60.0);

        test_support::DiscFileWriter w;
        w.tape_header({});
        std::vector<test_support::DiscRaySpec> sweep;
        std::vector<std::uint8_t> dbz(512), vel(512);
        for (std::size_t g = 0; g < 512; ++g) {
            dbz[g] = static_cast<std::uint8_t>(1 + (g * 7) % 200);
            vel[g] = static_cast<std::uint8_t>(1 + (g * 13) % 250);
        }
        std::int16_t number = 1;
        for (int k = 0; k < 72000; ++k) {
            test_support::DiscRaySpec r;
            r.hour = 12 + k / 144000;
            r.minute = k / 2400 % 60;
            r.seconds = (k % 2400) * 0.025;
            r.dbz_bytes = dbz;
            r.vel_bytes = vel;
            r.coding = test_support::DiscCoding::literal;
            sweep.push_back(std::move(r));
            if (sweep.size() == 240) {
                w.rays(number++, 2, sweep);
                sweep.clear();
            }
        }
        literal = dir / "literal.dat";
        w.write(literal);
        literal_bytes = fs::file_size(literal);
    }
};

Files& files() {
    static Files f;
    return f;
}

void StormfixDisc_SampleFlight(benchmark::State& state) {
    Files& f = files();
    stormfix::StormfixBuild build = stormfix::stormfix_disc_build();
    build.draw_map = nullptr;
    const std::vector<std::string> args = {f.flight.string(), f.start, f.end};
    for (auto _ : state) {
        test_support::CapturedIo io;
        if (stormfix::run_centre_finder(build, args, io.io) != 0) {
            state.SkipWithError(io.err.str().c_str());
            return;
        }
        benchmark::DoNotOptimize(io.out.str().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.flight_bytes));
    state.SetItemsProcessed(state.iterations() * 72000);
}
BENCHMARK(StormfixDisc_SampleFlight)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadRays_Literal512(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        std::ostringstream out;
        stormfix::disc::DiscReader reader(out);
        (void)reader.openradarfile(f.literal.string(), out);
        std::int64_t rays = 0;
        float sum = 0.0f;
        while (reader.radardiscread1(2, 0, 6) == stormfix::disc::DiscStatus::ray) {
            ++rays;
            sum += reader.ray().ray_vel[511];
        }
        benchmark::DoNotOptimize(sum);
        if (rays != 72000) state.SkipWithError("not every ray was read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.literal_bytes));
    state.SetItemsProcessed(state.iterations() * 72000);
}
BENCHMARK(ReadRays_Literal512)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
