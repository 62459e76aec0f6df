// The sweep loop of the first passes' interpolations: asks the source for one sweep at a
// time and hands each to the pass's summation policy until a ray beyond the end of the
// time window has been examined or the data end.  The loop owns what every pass does
// alike: the end of the data (a run whose data end before its window does says so), the
// day offset of the reader (the window and the centre time moved onto the scale of the ray
// times), and the outcome counters (sweeps, rays and gates summed, the summation's time).
#pragma once

#include <cstdint>

#include "first_pass/common/sweep_source.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::first_pass {

// The time window of the interpolation and its centre time, seconds of day (the end past
// 86400 across midnight).
struct SweepWindow {
    float TSTART = 0.0f;
    float TEND = 0.0f;
    float TCENTER = 0.0f;

    // The window on the reader's scale, day_offset (0 or 86400) later.
    SweepWindow shifted(float day_offset) const {
        return {TSTART + day_offset, TEND + day_offset, TCENTER + day_offset};
    }

    // True when the window reaches the midnight that follows its start.
    bool crosses_midnight() const;

    // The time of a ray on the window's scale for the ray loops.  Once the window has
    // been entered, a ray more than half a day before its start belongs to the next day
    // when the window passes midnight; otherwise it stays where it is and the loop passes
    // over it.  Such a ray just before the start is one of the first sweep's: the reader
    // hands a sweep out in the order of the antenna's rotation, not of time, so a window
    // that starts inside a sweep meets it after the rays that entered the window, and
    // across midnight too it must not end the run as a ray of the next day.
    float ray_time(float time, bool entered) const {
        return entered && time < TSTART - kHalfDay && crosses_midnight() ? time + kSecondsPerDay
                                                                          : time;
    }

    static constexpr float kHalfDay = 0.5f * kSecondsPerDay;
};

// How the summation of a run ended, for the caller's report.
struct SweepLoopOutcome {
    bool data_ended = false;  // the radar data ran out before the end of the window
    std::int64_t sweeps = 0;  // sweeps with rays received
    std::int64_t rays_summed = 0;
    std::int64_t gates_summed = 0;
    double summation_seconds = 0.0;  // wall time of the Gaussian summation alone
};

// How the summation of a storm-centred pass (leg or ring) ended: the loop's outcome and the
// pass's own figures.
struct StormSummationOutcome : SweepLoopOutcome {
    float last_time = 0.0f;      // time of the last ray examined (on the window's scale)
    std::int32_t last_beam = 1;  // beam (half) of the last ray examined (1 when none was)
    std::uint64_t visits = 0;    // grid points of the gates' boxes
    std::uint64_t pairs = 0;     // gate-point pairs that passed the tests
};

// What one sweep gave.
struct CollectedSweep {
    std::int64_t rays = 0;   // rays summed
    std::int64_t gates = 0;  // gates collected for the summation
    bool finished = false;   // a ray beyond the end of the window was examined
};

// A pass's summation policy: its own ray loop (which rays and gates are used, where they
// lie on its grid) and its sums.
class SweepPolicy {
  public:
    virtual ~SweepPolicy() = default;
    // A call that gave no rays (the loop asks again unless the data ended).
    virtual void no_rays(const SweepView& sweep, const SweepLoopOutcome& so_far) {
        (void)sweep;
        (void)so_far;
    }
    // Shows the sweep and collects its usable gates, the window on the reader's scale.
    virtual CollectedSweep collect(const SweepView& sweep, const SweepWindow& window) = 0;
    // Sums the gates collected (the loop times it).
    virtual void add() = 0;
};

// Runs the sweeps of source through policy over the window.
SweepLoopOutcome sweep_loop(SweepSource& source, SweepPolicy& policy, const SweepWindow& window);

}  // namespace eyewall::first_pass
