/*
 * Builds the sample flight once per test process, runs xyz_gridder over it in a scratch directory
 * and caches the resulting radials text. parse_radials splits that text into header, gate count,
 * ranges and sweeps, and the layout functions rebuild it as edit or radials text. expected_stem
 * names a parsed sweep's file.
 */
#include "tools/superob/tests/flight_radials.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "first_pass/xyz/xyz_gridder.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"
#include "tools/superob/tests/radials_fixture.hpp"

namespace eyewall::tools::superob::testing {

using namespace eyewall::test_support;

const SampleFlight& test_flight() {
    // A function-local static, so the flight is planned on the first call only.
    static const SampleFlight flight = [] {
        SampleFlightOptions o;
        o.leg_km = 5.0;
        return plan_sample_flight(o);
    }();
    return flight;
}

const std::string& flight_radials() {
    static const std::string text = [] {
        ScratchDir dir;
        write_sample_flight(dir.path(), test_flight());
        const RunResult r = run_program(first_pass::xyz::run_xyz_gridder, {});
        // If this throws, the static stays uninitialised and the next call runs the gridder again.
        if (r.status != 0) throw std::runtime_error("xyz_gridder failed: " + r.err);
        return read_text(dir / "passeditfile.txt");
    }();
    return text;
}

FlightRadials parse_radials(const std::string& text) {
    const std::vector<std::string> lines = lines_of(text);
    FlightRadials f;
    f.header = lines.at(0);
    // The gate count is read from column 8 of the header onward.
    f.gates = std::stoi(f.header.substr(7));
    // Ranges are eight to a line: 3 gates take 1 line, 9 gates take 2.
    const std::size_t range_lines = static_cast<std::size_t>((f.gates + 7) / 8);
    // A record holds 6 fields plus one per gate: with 3 gates, 9 fields take 2 lines.
    const std::size_t record_lines = static_cast<std::size_t>((f.gates + 6 + 7) / 8);
    std::size_t at = 1;
    for (; at < 1 + range_lines; ++at) f.ranges += lines.at(at) + "\n";
    auto take_record = [&] {
        std::string rec;
        for (std::size_t k = 0; k < record_lines; ++k) rec += lines.at(at++) + "\n";
        return rec;
    };
    while (at < lines.size()) {
        const std::string marker = take_record();
        if (marker.substr(0, 10) != " -1000.000") throw std::runtime_error("no sweep marker");
        FlightSweep s;
        // The beam text line directly follows the marker record.
        s.beam = lines.at(at++);
        // A sweep's rays run until the next line starting with the marker time, or the end of the
        // text.
        while (at < lines.size() && lines.at(at).substr(0, 10) != " -1000.000") {
            s.rays.push_back(take_record());
            s.times.push_back(std::stod(s.rays.back().substr(0, 10)));
        }
        f.sweeps.push_back(s);
    }
    return f;
}

std::string edit_layout(const FlightRadials& f) {
    std::string text =
        f.header.substr(0, 6) + fortran::format("(X,I3)", {f.gates}) + "\n" + f.ranges;
    for (const FlightSweep& s : f.sweeps) {
        for (const std::string& r : s.rays) text += r;
    }
    return text;
}

std::string radials_layout(const FlightRadials& f) {
    std::string text = f.header + "\n" + f.ranges;
    for (const FlightSweep& s : f.sweeps) {
        // Every sweep needs at least one ray, because the marker is a copy of the first ray with
        // its time replaced.
        std::string marker = s.rays.front();
        marker.replace(0, 10, " -1000.000");
        text += marker + s.beam + "\n";
        for (const std::string& r : s.rays) text += r;
    }
    return text;
}

void set_elevation(std::string& ray, double elevation) {
    ray.replace(50, 10, f10(elevation));
}

std::string expected_stem(const FlightRadials& f, const FlightSweep& s, int beam) {
    // The time is truncated to whole seconds: 3725.4 gives 010205.
    const auto t = static_cast<long>(s.times.front());
    char name[32];
    std::snprintf(name, sizeof name, "%s%02ld%02ld%02ld_%d", f.header.substr(0, 6).c_str(),
                  t / 3600, t % 3600 / 60, t % 60, beam);
    return name;
}

}  // namespace eyewall::tools::superob::testing
