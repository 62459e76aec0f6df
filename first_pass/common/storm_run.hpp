// What the storm-centred interpolations (the leg pass's and the ring pass's `abcd` and
// their gridders) share: the run settings taken from the job file, the checks and reads of
// the job's lines beyond the echo, the listing at abcd's start, the summation policy's
// common steps, the run of the sweeps and the point line of the normalised sums.  Each pass
// keeps its own influence, ray loop, sums and outputs.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/sum_file.hpp"
#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/gaussian_terms.hpp"
#include "first_pass/common/storm_job_echo.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "first_pass/common/sweep_loop.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::first_pass {

inline constexpr float kStormDbzFactor = 1.0f;
inline constexpr float kPrintedAccuracy = 99.0f;      // XACC, YACC, ZACC (printed only)
inline constexpr float kMaxAzimuthalDegrees = 45.0f;  // printed only
inline constexpr float kMaxElevation = 90.0f;         // degrees

// The run settings both passes' gridders hand to their abcd.
struct StormRunSettings {
    storm_files::StormGrid grid;
    float XACC = 99.0f;  // printed only
    float YACC = 99.0f;
    float ZACC = 99.0f;
    float max_sin_elevation = 1.0f;  // sine of the largest usable beam elevation
    float OLAT = 0.0f;               // storm centre at the centre time, degrees
    float OLON = 0.0f;
    float TSTART = 0.0f;  // time window, seconds of day; TEND past 86400 across midnight
    float TEND = 0.0f;
    float TCENTER = 0.0f;  // centre time, on the same scale
    float ustorm = 0.0f;   // storm motion, m/s
    float vstorm = 0.0f;
    FallSpeedLimits fall;  // for the first guess
    std::string guess_file = kFirstGuessFile;
    unsigned threads = 1;  // threads that share the summation

    // The time window as the sweep loop takes it.
    SweepWindow window() const { return SweepWindow{TSTART, TEND, TCENTER}; }
};

// The sine of the largest usable elevation: exactly 1 from 90 degrees on.
float sine_of_limit(float degrees);

// The settings of the job (ProfileJobFile or RingJobFile): the window (a centre time
// before the start moved to the next day when the window reaches past midnight), the
// grid, the storm's origin and motion, the printed accuracies, the elevation limit, the
// fall-speed limits and the summation threads.
template <class JobFile>
void take_storm_job(const JobFile& j, StormRunSettings& s) {
    s.TSTART = j.time_window.begin.seconds();
    s.TEND = j.time_window.end_seconds();
    s.TCENTER = j.center_time.seconds();
    if (s.TCENTER < s.TSTART && s.TEND > kSecondsPerDay) s.TCENTER += kSecondsPerDay;
    s.grid = storm_files::grid_of_job(j);
    s.OLAT = j.OLAT;
    s.OLON = j.OLON;
    s.ustorm = j.storm_u;
    s.vstorm = j.storm_v;
    s.XACC = s.YACC = s.ZACC = kPrintedAccuracy;
    s.max_sin_elevation = sine_of_limit(kMaxElevation);
    s.fall = FallSpeedLimits{j.dbz_all_ice, j.dbz_all_water, j.HTBB, j.DBB};
    s.threads = summation_threads();
}

// Line 7 of the job: the grid spacings must be greater than 0 (InputError naming the file).
void check_storm_spacings(float dr, float dtheta, float dz, const char* file);

// Lines 10 to 21 of the job after its echo: lines 10 to 19 belong to other programs and
// must be there; lines 20 and 21 are read into j.
template <class JobFile>
void read_storm_job_rest(JobFileReader& job, JobFile& j) {
    require_lines(job, 10, 19);
    for (int n = 20; n <= 21; ++n) job.require(n, read_job_line(job, n, j));
}

// The echo of an influence record's reach with the printed limits.
template <class Influence>
void print_storm_influence(const Influence& in, std::ostream& out) {
    print_storm_reach(storm_reach_echo(in, kMaxAzimuthalDegrees, kMaxElevation), out);
}

// The listing at abcd's start: the grid size, "entered abcd", "Entered ABCD" and the
// printed accuracies.  With `reach` (the leg pass) the grid's dimensions and steps and the
// e-folding distances and radii are listed too.
void print_abcd_start(const StormRunSettings& s, const StormReachEcho* reach, std::ostream& out);

// "SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE = " for point (1, 1, 1) of half (beam) `half` of the
// normalised sums, with its velocity weight.
void print_sum_point(const analysis_files::SumGrids& sums, const std::vector<float>& weights,
                     std::int32_t half, std::ostream& out);

// What a storm-centred ray loop keeps from ray to ray and sweep to sweep.
struct StormRayLoopState {
    bool summed = false;    // a ray inside the window has been summed
    bool finished = false;  // a ray beyond the end of the window was examined
    float last_time = 0.0f;
    std::int32_t last_beam = 1;
};

// A storm-centred pass's summation policy over its sums (with add(), visits() and pairs())
// and their gates: it shows each sweep, runs the pass's ray loop into a batch and adds the
// batch to the sums.
template <class Sums, class Gate>
class StormPolicy : public SweepPolicy {
  public:
    explicit StormPolicy(Sums& sums) : sums_(sums) {}

    CollectedSweep collect(const SweepView& sweep, const SweepWindow& window) override {
        show(sweep);
        batch_.clear();
        CollectedSweep got;
        got.rays = collect_rays(sweep, window, batch_);
        got.gates = static_cast<std::int64_t>(batch_.size());
        got.finished = state.finished;
        return got;
    }

    void add() override { sums_.add(batch_); }

    const Sums& sums() const { return sums_; }

    StormRayLoopState state;

  protected:
    // Shows the sweep before its rays are collected.
    virtual void show(const SweepView& sweep) = 0;
    // The pass's ray loop over one sweep into batch; returns the rays summed.
    virtual std::int64_t collect_rays(const SweepView& sweep, const SweepWindow& window,
                                      std::vector<Gate>& batch) = 0;

  private:
    Sums& sums_;
    std::vector<Gate> batch_;
};

// Runs the sweeps of the started source through the policy over the run's window and
// reports "JUST FINISHED VR SUMMATION".
template <class Sums, class Gate>
StormSummationOutcome run_storm_summation(SweepSource& source, StormPolicy<Sums, Gate>& policy,
                                          const StormRunSettings& s, std::ostream& out) {
    StormSummationOutcome outcome;
    static_cast<SweepLoopOutcome&>(outcome) = sweep_loop(source, policy, s.window());
    outcome.last_time = policy.state.last_time;
    outcome.last_beam = policy.state.last_beam;
    outcome.visits = policy.sums().visits();
    outcome.pairs = policy.sums().pairs();
    fortran::list_print(out, "JUST FINISHED VR SUMMATION");
    return outcome;
}

}  // namespace eyewall::first_pass
