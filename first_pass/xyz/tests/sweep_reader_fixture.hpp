// Test fixtures of the sweep reader: a small sample flight written into a scratch
// directory (the working directory while it lives), ways to edit its IRIS files and job
// file, and a reader run over it with captured standard streams.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/common/params.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "test_support/iris_writer.hpp"
#include "test_support/sample_flight/diagnostics/sweep_probe.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::xyz::testing {

using test_support::FlightRay;
using test_support::SampleFlight;
using test_support::SampleFlightOptions;

inline constexpr int kFlightRaysPerSweep = 240;

inline SampleFlightOptions flight_options(double leg_km = 3.0) {
    SampleFlightOptions o;
    o.leg_km = leg_km;
    return o;
}

// The plan of the default small flight, made once per test program.
inline const SampleFlight& default_flight() {
    static const SampleFlight plan = test_support::plan_sample_flight(flight_options());
    return plan;
}

// A sample flight in a fresh scratch directory.
class FlightDir {
  public:
    FlightDir() : flight(default_flight()) {
        test_support::write_sample_flight(dir.path(), flight);
    }
    explicit FlightDir(const SampleFlightOptions& o) : flight(test_support::plan_sample_flight(o)) {
        test_support::write_sample_flight(dir.path(), flight);
    }

    int sweeps() const { return static_cast<int>(flight.sweep_starts.size()); }
    FlightRay& ray(int sweep, int time_index) {
        return flight.rays[static_cast<std::size_t>(sweep * kFlightRaysPerSweep + time_index)];
    }

    // Rewrites the IRIS files from `flight` (after its rays were changed); rays whose
    // `keep` is false are left out of their sweep, and `edit` may change a file's volume
    // (file index from 0) before it is written.
    void rewrite_iris(const std::function<bool(const FlightRay&)>& keep = {},
                      const std::function<void(int, test_support::IrisVolume&)>& edit = {}) {
        for (std::size_t k = 0; k < flight.files.size(); ++k) {
            test_support::IrisVolume v = test_support::flight_volume(flight, static_cast<int>(k));
            if (edit) edit(static_cast<int>(k), v);
            if (keep) {
                for (std::size_t w = 0; w < v.sweeps.size(); ++w) {
                    const int s = flight.files[k].sweeps[w];
                    std::set<int> dropped;
                    for (int i = 0; i < kFlightRaysPerSweep; ++i) {
                        if (!keep(ray(s, i))) dropped.insert(ray(s, i).stored_index);
                    }
                    auto& rays = v.sweeps[w].rays;
                    std::vector<test_support::IrisRay> kept;
                    for (std::size_t p = 0; p < rays.size(); ++p) {
                        if (!dropped.count(static_cast<int>(p))) kept.push_back(rays[p]);
                    }
                    rays = std::move(kept);
                }
            }
            test_support::write_iris_raw(dir / ("iris/" + flight.files[k].name), v);
        }
    }

    // Replaces line n (from 1) of "jobfile_radar".
    void set_job_line(int n, const std::string& text) {
        std::vector<std::string> lines =
            test_support::lines_of(test_support::read_text(dir / "jobfile_radar"));
        lines.at(static_cast<std::size_t>(n - 1)) = text;
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        test_support::write_text(dir / "jobfile_radar", all);
    }

    // Rays of a sweep that hold data, in time order.
    std::vector<const FlightRay*> data_rays(int sweep) const {
        std::vector<const FlightRay*> out;
        for (int i = 0; i < kFlightRaysPerSweep; ++i) {
            const FlightRay& r =
                flight.rays[static_cast<std::size_t>(sweep * kFlightRaysPerSweep + i)];
            if (!r.empty) out.push_back(&r);
        }
        return out;
    }

    test_support::ScratchDir dir;
    SampleFlight flight;
};

// What a returned sweep held.
struct SweepSummary {
    SweepStatus status = SweepStatus::sweep;
    int rays = 0;
    float first = 0.0f;  // earliest ray time
    float last = 0.0f;   // latest ray time
    float tilt = 0.0f;   // mean raw tilt
};

// The sweep reader over the flight in the current directory.
struct ReaderRun {
    explicit ReaderRun(std::string input = "") : io(std::move(input)) {
        setup = test_support::sweep_reader_setup(guess_log);
        reader = std::make_unique<Sweepin>(setup->settings, records, io.io);
    }

    SweepSummary next() {
        SweepSummary s;
        s.status = reader->sweepin(*buffers, *out);
        s.rays = out->nrays;
        if (s.rays > 0) {
            const auto t =
                std::span<const float>(out->raytime).first(static_cast<std::size_t>(s.rays));
            s.first = *std::min_element(t.begin(), t.end());
            s.last = *std::max_element(t.begin(), t.end());
            double sum = 0.0;
            for (int j = 0; j < s.rays; ++j) sum += out->raytilt[static_cast<std::size_t>(j)];
            s.tilt = static_cast<float>(sum / s.rays);
        }
        return s;
    }

    // Sweeps until the data end (at most `limit`), then the files put in place.
    std::vector<SweepSummary> all(int limit = 100) {
        std::vector<SweepSummary> v;
        for (int k = 0; k < limit; ++k) {
            v.push_back(next());
            if (v.back().status == SweepStatus::end_of_data) break;
        }
        reader->finish();
        return v;
    }

    test_support::CapturedIo io;
    std::ostringstream guess_log;
    std::unique_ptr<test_support::SweepReaderSetup> setup;
    FirstPassRecords records;
    std::unique_ptr<Sweepin> reader;
    // The buffers are the caller's; every reader of a test program uses the same ones.
    static SweepBuffers* shared_buffers() {
        static const std::unique_ptr<SweepBuffers> b = std::make_unique<SweepBuffers>();
        return b.get();
    }
    SweepBuffers* buffers = shared_buffers();
    std::unique_ptr<SweepOut> out = std::make_unique<SweepOut>();
};

}  // namespace eyewall::first_pass::xyz::testing
