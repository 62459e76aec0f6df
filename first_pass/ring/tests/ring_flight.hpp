// A sample flight in a scratch directory and a ring sweep reader over it, for the ring
// reader's tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/ring/sweepin.hpp"
#include "foundation/job_file.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::ring {

struct RingFlight {
    test_support::ScratchDir dir;
    test_support::SampleFlight flight;
    JobFile job;
    FirstGuess guess;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Io io{in, out, err};
    FirstPassRecords records;
    std::unique_ptr<Sweepin> reader;
    std::unique_ptr<SweepBuffers> buffers = std::make_unique<SweepBuffers>();
    SweepOut sweep;

    explicit RingFlight(const test_support::SampleFlightOptions& o) {
        flight = test_support::plan_sample_flight(o);
        test_support::write_sample_flight(dir.path(), flight);
        job = test_support::sample_job(flight);
    }
    void rewrite_job() { write_job_file(dir / kJobFileName, job); }
    // The reader of a build; with_guess: the flight's first guess is in use (IUSEWIND 1).
    void open(const ReaderBuild& build = kRingP3, bool with_guess = false,
              ProcessorClock clock = {}) {
        SweepinSettings s;
        s.build = build;
        if (with_guess) {
            std::ostringstream quiet;
            guess = first_pass::readwind(first_pass::kFirstGuessFile, job.IMAX, job.JMAX, job.KMAX,
                                         {job.dbz_all_ice, job.dbz_all_water, job.HTBB, job.DBB},
                                         quiet);
            s.guess = &guess;
            s.ustorm = job.storm_u;
            s.vstorm = job.storm_v;
            s.center_time = job.center_time.seconds();
        }
        s.clock = std::move(clock);
        reader = std::make_unique<Sweepin>(s, records, io);
    }
    SweepStatus next() { return reader->sweepin(*buffers, sweep); }
    // Time of ray i (from 0, in time order) of sweep s (from 0) as the reader sees it.
    float time_of(int s, int i) const {
        for (const test_support::FlightRay& r : flight.rays) {
            if (r.sweep == s && r.time_index == i) return static_cast<float>(r.time);
        }
        return -1.0f;
    }
};

inline bool contains(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

}  // namespace eyewall::first_pass::ring
