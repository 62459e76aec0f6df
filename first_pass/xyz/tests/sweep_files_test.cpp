// The sweep reader's files over a sample flight: the radials file "passeditfile.txt" and
// its binary twin, the real-time file, the edit files, a short sweep, a change of the
// gate count, the pause of a zero-elevation sweep, and the unfolded velocities against
// the flight's truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "first_pass/xyz/tests/sweep_reader_fixture.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::xyz::testing {
namespace {

using test_support::lines_of;
using test_support::read_text;

std::vector<std::string> file_lines(const FlightDir& f, const char* name) {
    return lines_of(read_text(f.dir / name));
}

// The values of `count` fields of `width` columns read from consecutive lines from `at`
// on (eight or ten to a line); `at` moves past them.
std::vector<double> fields(const std::vector<std::string>& lines, std::size_t& at, int count,
                           int per_line, int width) {
    std::vector<double> v;
    while (static_cast<int>(v.size()) < count) {
        const std::string& l = lines.at(at++);
        const int here = std::min(per_line, count - static_cast<int>(v.size()));
        EXPECT_EQ(l.size(), static_cast<std::size_t>(here * width)) << l;
        for (int k = 0; k < here; ++k) {
            v.push_back(std::stod(
                l.substr(static_cast<std::size_t>(k * width), static_cast<std::size_t>(width))));
        }
    }
    return v;
}

std::vector<float> reals_of(const std::vector<std::uint8_t>& payload) {
    ByteReader r(payload, "record");
    std::vector<float> v;
    while (r.remaining() >= 4) v.push_back(r.f32le());
    return v;
}

std::vector<std::int32_t> ints_of(const std::vector<std::uint8_t>& payload) {
    ByteReader r(payload, "record");
    std::vector<std::int32_t> v;
    while (r.remaining() >= 4) v.push_back(r.i32le());
    return v;
}

// A binary record's reals against the text twin's "F10.3" fields of the same values.
void expect_same_values(const std::vector<float>& binary, const std::vector<double>& text) {
    ASSERT_EQ(binary.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_NEAR(binary[i], text[i], 0.0005) << i;
}

std::vector<std::vector<std::uint8_t>> records_of(const FlightDir& f, const char* name) {
    RecordReader in((f.dir / name).string());
    std::vector<std::vector<std::uint8_t>> all;
    std::vector<std::uint8_t> payload;
    while (in.next(payload)) all.push_back(payload);
    return all;
}

// One returned sweep: its ray count and times, and how many rays were marked.
struct Returned {
    int rays = 0;
    int marked = 0;
    float tilt = 0.0f;
};

std::vector<Returned> run_all(ReaderRun& run) {
    std::vector<Returned> out;
    for (int k = 0; k < 50; ++k) {
        const SweepSummary s = run.next();
        Returned r;
        r.rays = s.rays;
        r.tilt = s.tilt;
        for (int j = 0; j < s.rays; ++j)
            r.marked += run.out->iuse[static_cast<std::size_t>(j)] == 1;
        EXPECT_EQ(run.out->ISCANMAX, 50);
        out.push_back(r);
        if (s.status == SweepStatus::end_of_data) break;
    }
    run.reader->finish();  // the files in place, as at the end of a run
    return out;
}

TEST(SweepFiles, RadialsRealTimeAndEditFilesOfASampleFlight) {
    FlightDir f;
    ReaderRun run;
    const std::vector<Returned> sweeps = run_all(run);
    ASSERT_EQ(sweeps.size(), 3u);
    const int g = 400;

    // "passeditfile.txt": the header, the ranges, then per sweep a marker, the beam
    // direction and one record of g + 6 values per ray, eight to a line.
    const std::vector<std::string> radials = file_lines(f, "passeditfile.txt");
    ASSERT_GT(radials.size(), 2u);
    EXPECT_EQ(radials[0], "090823  400");
    std::size_t at = 1;
    const std::vector<double> ranges = fields(radials, at, g, 8, 10);
    EXPECT_EQ(ranges[3], 1000.0);  // the leading gates IBST
    EXPECT_NEAR(ranges[4], 0.75, 0.0005);
    EXPECT_NEAR(ranges[399], 60.0, 0.0005);
    for (const Returned& s : sweeps) {
        const std::vector<double> marker = fields(radials, at, g + 6, 8, 10);
        EXPECT_EQ(marker[0], -1000.0);
        EXPECT_EQ(radials.at(at++), s.tilt > 0 ? "FORE" : "AFT ");
        double previous = 0;
        for (int j = 0; j < s.rays; ++j) {
            const std::vector<double> ray = fields(radials, at, g + 6, 8, 10);
            EXPECT_GT(ray[0], 43000.0);
            if (j > 0) {
                EXPECT_NE(ray[0], previous);
            }
            previous = ray[0];
            EXPECT_EQ(ray[6], -888.8);  // gate 1 holds no data
            if (j == 0) {
                EXPECT_EQ(std::vector<double>(ray.begin() + 1, ray.end()),
                          std::vector<double>(marker.begin() + 1, marker.end()));
            }
        }
    }
    EXPECT_EQ(at, radials.size());

    // The binary twin holds the header and the ranges, value for value.
    const auto binary = records_of(f, "passeditfile");
    ASSERT_EQ(binary.size(), 2u);
    EXPECT_EQ(ints_of(binary[0]), (std::vector<std::int32_t>{9, 8, 23, g}));
    expect_same_values(reals_of(binary[1]), ranges);

    // "realtimefile.txt": eight header lines, then per ray its seconds since 1970 and
    // position and its g - b integer velocities, ten to a line.
    const std::vector<std::string> realtime = file_lines(f, "realtimefile.txt");
    ASSERT_GE(realtime.size(), 8u);
    EXPECT_EQ(
        std::vector<std::string>(realtime.begin(), realtime.begin() + 8),
        (std::vector<std::string>{"20090823", "42", " 1", "396", "  75.0", " 150.0", "010", "2"}));
    at = 8;
    for (const Returned& s : sweeps) {
        for (int j = 0; j < s.rays; ++j) {
            const std::string& head = realtime.at(at++);
            ASSERT_EQ(head.size(), 66u) << head;
            const double secs = std::stod(head.substr(0, 16));
            EXPECT_NEAR(secs, 1251028800.0 - 43200.0 + 43200.0, 100.0);  // 2009-08-23 12:00
            const std::vector<double> tenths = fields(realtime, at, 396, 10, 6);
            EXPECT_EQ(tenths[0], -8888.0);
        }
    }
    EXPECT_EQ(at, realtime.size());

    // "editfile.txt": the header, the returned ranges, then the marked rays.
    const std::vector<std::string> edit = file_lines(f, "editfile.txt");
    EXPECT_EQ(edit.at(0), " 9 823  50");
    at = 1;
    const std::vector<double> edit_ranges = fields(edit, at, 50, 8, 10);
    EXPECT_NEAR(edit_ranges[0], (0.75 + 0.9 + 1.05 + 1.2) / 4.0, 0.0005);
    int marked = 0;
    for (const Returned& s : sweeps) marked += s.marked;
    EXPECT_GT(marked, 100);
    for (int k = 0; k < marked; ++k) {
        const std::vector<double> ray = fields(edit, at, 56, 8, 10);
        EXPECT_GT(ray[0], 43000.0);
    }
    EXPECT_EQ(at, edit.size());
    const auto edit_binary = records_of(f, "editfile");
    ASSERT_EQ(edit_binary.size(), 2u);
    EXPECT_EQ(ints_of(edit_binary[0]), (std::vector<std::int32_t>{9, 8, 23, 50}));
    ASSERT_EQ(reals_of(edit_binary[1]).size(), 50u);
    expect_same_values(reals_of(edit_binary[1]), edit_ranges);

    // "lastsweep.txt" names the ray that ended the last full sweep.
    const std::vector<std::string> last = file_lines(f, "lastsweep.txt");
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].substr(0, 43), "3D PROCESSING COMPLETED ON SWEEP ENDING AT ");
    EXPECT_EQ(last[1].substr(0, 18), "PROCESSOR TIME IS ");
}

// A sweep of 19 rays writes no ray records to the radials and real-time files, but its
// marked rays still go to the edit file.
// The gates handed to the interpolation reach 60 km whatever the grid: averaged 8 to one
// on a grid of 2 km (50 gates), all of the 150 m gates on a grid of 1 km (400 gates, so
// the gates beyond 7.5 km are summed too).
TEST(SweepFiles, TheGatesHandedOnReach60KmOnCoarseAndFineGrids) {
    struct Row {
        float spacing;
        int gates;
    };
    for (const Row row : {Row{2.0f, 50}, Row{1.0f, 400}}) {
        SCOPED_TRACE(row.spacing);
        FlightDir f;
        ReaderRun run;
        run.setup->settings.grid.SX = run.setup->settings.grid.SY = row.spacing;
        run.reader = std::make_unique<Sweepin>(run.setup->settings, run.records, run.io.io);
        const SweepSummary s = run.next();
        ASSERT_GT(s.rays, 0);
        EXPECT_EQ(run.out->ISCANMAX, row.gates);
        // Velocities beyond the first 50 gates handed on reach the caller.
        int beyond = 0;
        for (int j = 1; j <= s.rays; ++j) {
            const auto v = run.buffers->vrswp.ray(j);
            for (int g = 51; g <= std::min(run.out->ISCANMAX, 2048); ++g)
                beyond += v[static_cast<std::size_t>(g - 1)] > -800.0f;
        }
        if (row.gates > 50) {
            EXPECT_GT(beyond, 100);
        }
    }
}

TEST(SweepFiles, ASweepOfNineteenRaysWritesOnlyItsEditRecords) {
    FlightDir f;
    f.rewrite_iris([](const FlightRay& r) {
        return r.sweep != 2 || (r.time_index > 100 && r.time_index <= 120);
    });
    ReaderRun run;
    const std::vector<Returned> sweeps = run_all(run);
    ASSERT_EQ(sweeps.size(), 3u);
    EXPECT_EQ(sweeps[1].rays, 19);
    EXPECT_GT(sweeps[1].marked, 0);
    const std::string radials = read_text(f.dir / "passeditfile.txt");
    int markers = 0;
    for (std::size_t p = radials.find(" -1000.000"); p != std::string::npos;
         p = radials.find(" -1000.000", p + 1))
        ++markers;
    EXPECT_EQ(markers, 2);
    EXPECT_EQ(file_lines(f, "realtimefile.txt").size(),
              8u + static_cast<std::size_t>(sweeps[0].rays + sweeps[2].rays) * 41u);
    int marked = 0;
    for (const Returned& s : sweeps) marked += s.marked;
    EXPECT_EQ(file_lines(f, "editfile.txt").size(),
              1u + 7u + 7u * static_cast<std::size_t>(marked));
}

// A sweep whose tenth ray has a raw tilt of exactly 0 pauses the run: "go" goes on
// without a beam direction line for that sweep; anything else, or the end of the input,
// stops quietly (status 0).
class ZeroElevation : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < kFlightRaysPerSweep; ++i) f.ray(2, i).tilt = 0.0;
        f.rewrite_iris();
    }
    FlightDir f;
};

TEST_F(ZeroElevation, GoContinuesWithoutADirectionLine) {
    ReaderRun run("go\n");
    const std::vector<Returned> sweeps = run_all(run);
    ASSERT_EQ(sweeps.size(), 3u);
    EXPECT_NE(run.io.out.str().find(" ZERO ELEVATION FOUND\n TYPE lower case \"go\" to continue\n"),
              std::string::npos);
    std::vector<std::string> directions;
    for (const std::string& l : file_lines(f, "passeditfile.txt")) {
        if (l == "FORE" || l == "AFT ") directions.push_back(l);
    }
    EXPECT_EQ(directions, (std::vector<std::string>{"AFT ", "AFT "}));
}

TEST_F(ZeroElevation, TheEndOfTheInputStopsQuietly) {
    ReaderRun run("");
    EXPECT_EQ(run.next().rays, 239);
    EXPECT_THROW((void)run.next(), QuietStop);
}

TEST_F(ZeroElevation, AProgramStopsWithStatusZero) {
    const test_support::RunResult probe =
        test_support::run_program(test_support::run_sweep_probe, {}, "stop\n");
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(lines_of(probe.out).size(), 1u) << probe.out;
}

// A change of the gate count between sweeps writes the new ranges and the change records.
TEST(SweepFiles, AChangeOfTheGateCountWritesTheChangeRecords) {
    FlightDir f(flight_options(5.0));
    ASSERT_EQ(f.flight.files.size(), 2u);
    f.rewrite_iris({}, [](int file, test_support::IrisVolume& v) {
        if (file != 1) return;
        v.output_bins = 300;
        for (auto& sweep : v.sweeps) {
            for (auto& ray : sweep.rays) {
                for (std::size_t k = 1; k < ray.fields.size(); ++k) {
                    if (ray.fields[k].empty) continue;
                    ray.fields[k].header.gates = 300;
                    ray.fields[k].words.resize(300);
                }
            }
        }
    });
    ReaderRun run;
    const std::vector<Returned> sweeps = run_all(run);
    ASSERT_EQ(sweeps.size(), 6u);
    const std::vector<std::string> radials = file_lines(f, "passeditfile.txt");
    // Sweeps 1 to 3 (400 gates), then the change: 300 ranges, "FORE", a -1.0 record, the
    // new count; then sweeps 4 to 6, whose records hold the 300 gates the count line says.
    std::size_t at = 1 + 50;
    for (int k = 0; k < 3; ++k) at += static_cast<std::size_t>(sweeps[k].rays + 1) * 51 + 1;
    const std::vector<double> ranges = fields(radials, at, 300, 8, 10);
    EXPECT_NEAR(ranges[299], 45.0, 0.0005);
    EXPECT_EQ(radials.at(at++), "FORE");
    const std::vector<double> change = fields(radials, at, 306, 8, 10);
    EXPECT_EQ(change[0], -1.0);
    EXPECT_EQ(radials.at(at++), "300");
    for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(fields(radials, at, 306, 8, 10)[0], -1000.0) << "sweep " << k + 1;
        ++at;  // the beam line
        for (int r = 0; r < sweeps[static_cast<std::size_t>(k)].rays; ++r)
            EXPECT_GE(fields(radials, at, 306, 8, 10)[0], 0.0) << "sweep " << k + 1;
    }
    EXPECT_EQ(at, radials.size());
    // The binary twin's change records hold the text's values: the new ranges, the -1.0
    // record of ray 1 and the new count.
    const auto binary = records_of(f, "passeditfile");
    ASSERT_EQ(binary.size(), 5u);
    expect_same_values(reals_of(binary[2]), ranges);
    expect_same_values(reals_of(binary[3]), change);
    EXPECT_EQ(ints_of(binary[4]), std::vector<std::int32_t>{300});
    // The gate spacing did not change: the real-time file has no change record.
    for (const std::string& l : file_lines(f, "realtimefile.txt")) EXPECT_NE(l.find("-1.000"), 0u);
    // The edit file: the new ranges, then a -1.0 record of ray 1; the binary twin holds
    // the new ranges as its third record.
    const std::vector<std::string> edit = file_lines(f, "editfile.txt");
    const auto edit_binary = records_of(f, "editfile");
    ASSERT_EQ(edit_binary.size(), 3u);
    const std::vector<float> new_ranges = reals_of(edit_binary[2]);
    const auto marker = std::find_if(edit.begin(), edit.end(), [](const std::string& l) {
        return l.rfind("    -1.000", 0) == 0;
    });
    ASSERT_NE(marker, edit.end());
    const auto range_lines = (new_ranges.size() + 7) / 8;
    std::size_t at_ranges = static_cast<std::size_t>(marker - edit.begin()) - range_lines;
    expect_same_values(new_ranges,
                       fields(edit, at_ranges, static_cast<int>(new_ranges.size()), 8, 10));
}

// Folded at 12.8 m/s, the unfolded velocities agree with the flight's earth-relative
// radial velocity at almost every gate that survives the editing.
TEST(SweepFiles, UnfoldedVelocitiesAgreeWithTheTruth) {
    SampleFlightOptions o = flight_options();
    o.nyquist = 12.8;
    FlightDir f(o);
    std::map<double, const FlightRay*> by_time;
    for (const FlightRay& r : f.flight.rays) by_time[r.time] = &r;
    // The reader's single-precision times lie within 4 ms of the flight's.
    auto ray_at = [&](float t) -> const FlightRay* {
        auto it = by_time.lower_bound(static_cast<double>(t) - 0.005);
        return it != by_time.end() && std::fabs(it->first - t) < 0.005 ? it->second : nullptr;
    };
    ReaderRun run;
    long gates = 0;
    long agree = 0;
    for (int k = 0; k < 10; ++k) {
        const SweepSummary s = run.next();
        for (int j = 1; j <= s.rays; ++j) {
            const float t = run.out->raytime[static_cast<std::size_t>(j - 1)];
            const FlightRay* found = ray_at(t);
            ASSERT_NE(found, nullptr) << t;
            const FlightRay& ray = *found;
            const test_support::AircraftState& ac = ray.aircraft;
            const test_support::Beam b =
                test_support::beam_direction(ac.heading, ac.pitch, ac.roll, ray.rotation, ray.tilt);
            const double motion = ac.ve * b.east + ac.vn * b.north + ac.vu * b.up;
            for (int i = 1; i <= f.flight.gates; ++i) {
                const float v = run.buffers->sweepsave(i, j);
                if (v <= -800.0f) continue;
                const double truth =
                    test_support::true_radial_velocity(f.flight, ray, f.flight.gate_km * i) +
                    motion;
                ++gates;
                agree += std::fabs(v - truth) < 4.0 ? 1 : 0;
            }
        }
        if (s.status == SweepStatus::end_of_data) break;
    }
    // Gates without a first guess (beyond the grid, above its top) are removed: about a
    // third of each sweep's gates with echo survive.
    ASSERT_GT(gates, 15000);
    EXPECT_GE(static_cast<double>(agree) / static_cast<double>(gates), 0.99)
        << agree << " of " << gates;
}

// Sweeps whose gates have no spacing are rejected with a message; the run goes on.
TEST(SweepFiles, ASweepWithoutGateSpacingIsRejected) {
    FlightDir f;
    f.rewrite_iris({}, [](int, test_support::IrisVolume& v) { v.bin_step_cm = 0; });
    ReaderRun run;
    const std::vector<SweepSummary> got = run.all();
    ASSERT_FALSE(got.empty());
    for (const SweepSummary& s : got) EXPECT_EQ(s.rays, 0);
    EXPECT_EQ(got.back().status, SweepStatus::end_of_data);
    EXPECT_NE(run.io.out.str().find(" SWEEP REJECTED: GATE SPACING NOT POSITIVE"),
              std::string::npos);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz::testing
