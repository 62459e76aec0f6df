/*
 * Pulls sweeps from the source one at a time and lets the policy collect each one with the window
 * shifted by that sweep's day offset. It times the policy's summation, and it stops when the
 * policy reports the window finished or the source reports end of data.
 */
#include "first_pass/common/sweep_loop.hpp"

#include <chrono>
#include <cmath>

namespace eyewall::first_pass {

bool SweepWindow::crosses_midnight() const {
    // For example, TSTART 85000 gives floor(0.98) + 1 = 1, so the next midnight is 86400; a TEND
    // of 86500 crosses it.
    const float next_midnight = (std::floor(TSTART / kSecondsPerDay) + 1.0f) * kSecondsPerDay;
    return TEND >= next_midnight;
}

SweepLoopOutcome sweep_loop(SweepSource& source, SweepPolicy& policy, const SweepWindow& window) {
    SweepLoopOutcome outcome;
    SweepView sweep;
    for (;;) {
        // The sweep that comes with end_of_data is still summed if it has rays.
        const bool last = source.next(sweep) == SweepStatus::end_of_data;
        if (sweep.nrays < 1) {
            policy.no_rays(sweep, outcome);
            if (!last) continue;
            outcome.data_ended = true;
            return outcome;
        }
        ++outcome.sweeps;
        const CollectedSweep got = policy.collect(sweep, window.shifted(sweep.day_offset));
        outcome.rays_summed += got.rays;
        outcome.gates_summed += got.gates;
        const auto started = std::chrono::steady_clock::now();
        policy.add();
        outcome.summation_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // finished is tested before last, so a window that ends on the final sweep is not reported
        // as data that ran out.
        if (got.finished) return outcome;
        if (last) {
            outcome.data_ended = true;
            return outcome;
        }
    }
}

}  // namespace eyewall::first_pass
