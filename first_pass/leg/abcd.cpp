/*
 * Runs the leg pass's storm-centred summation and turns its sums into weighted means. abcd reads
 * the leg azimuth table and the first guess, then hands a StormCentredPolicy to
 * run_storm_summation, which feeds it sweeps. The policy's show fills the capped gate ranges that
 * its collect_rays passes on to collect_sweep. collect_sweep walks each ray inside the time
 * window, locates it about the moving storm centre, and lets place_gates put every usable gate on
 * the grid into the batch. normalise_sums finally divides the sums by their weights into
 * AbcdGrids, beam by beam.
 */
#include "first_pass/leg/abcd.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <ostream>

#include "first_pass/common/storm_job_echo.hpp"
#include "first_pass/leg/sweep_display.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::first_pass::leg {

using fortran::list_print;

namespace {

// A range above the cap is set just past it, so the strict range < 200 entry test in place_gates
// still rejects it.
constexpr float kRangeCap = 200.0f;  // ranges beyond it become 200.01 km
constexpr float kCappedRange = 200.01f;
constexpr float kMinRange = 0.1f;  // km
constexpr float kVelocityEntry = missing_value::kEditedVelocity;
constexpr float kEchoEntry = -30.0f;
constexpr int kFirstGate = 2;  // gate 1 of every ray is never used

// "SUMMINGS" is made (empty) when it is not there; an existing one is left as it is.
void touch_summings(const std::string& name) {
    if (name.empty()) return;
    // Append mode creates a missing file without truncating an existing one; the stream closes
    // when the function returns.
    std::ofstream f(name, std::ios::app);
    if (!f) throw IoError(name, errno, "cannot open");
}

// NBINMAX, the highest gate whose range lies strictly between 0 and 200 km (at least 1).
int highest_gate_in_range(std::span<const float> ranges) {
    // For example, ranges {0, 0.15, 150, 250} qualify at gates 2 and 3, giving 3; an empty span or
    // no qualifying gate gives 1.
    int n = 1;
    for (std::size_t g = 0; g < ranges.size(); ++g) {
        if (ranges[g] > 0.0f && ranges[g] < kRangeCap) n = static_cast<int>(g) + 1;
    }
    return n;
}

// One ray's gates and their ranges.
struct RayGates {
    std::span<const float> v, dbz, ranges;
    int gates;  // gates of the ray located
};

// Gates 2 .. gates of a located ray that pass the entry tests, placed on the grid, into
// batch.
void place_gates(const AbcdSettings& s, const StormSums& sums, const RayGates& ray,
                 const StormGateLocator& located, const GridCosines& cosines, std::int32_t beam,
                 std::vector<StormGate>& batch) {
    // The loop starts at gate 2, so gate 1 is never placed; it stops at ray.gates, which
    // collect_sweep has already bounded by every array's size.
    for (int gate = kFirstGate; gate <= ray.gates; ++gate) {
        const auto g = static_cast<std::size_t>(gate - 1);
        const float range = ray.ranges[g];
        if (!((ray.v[g] > kVelocityEntry || ray.dbz[g] > kEchoEntry) && range > kMinRange &&
              range < kRangeCap && cosines.c <= s.max_sin_elevation)) {
            continue;
        }
        StormObservation obs = located.at(range);
        obs.v = ray.v[g];
        obs.dbz = ray.dbz[g];
        StormGate placed;
        // Gates that sums.place rejects are dropped silently; the accepted ones keep gate order
        // within the ray.
        if (sums.place(obs, cosines, beam, placed)) batch.push_back(placed);
    }
}

}  // namespace

void cap_ranges(std::span<const float> ranges, std::vector<float>& capped) {
    capped.assign(ranges.begin(), ranges.end());
    for (float& r : capped) {
        if (r > kRangeCap) r = kCappedRange;
    }
}

std::int64_t collect_sweep(const AbcdSettings& s, const StormSums& sums, const SweepView& sweep,
                           std::span<const float> ranges, RayLoopState& state,
                           std::vector<StormGate>& batch) {
    // The gate count is the smallest of 300 and every source's extent, so a 1024-gate sweep with
    // 512 ranges gives 300.
    const int gates = std::min({kLocatedGates, sweep.gates, sweep.vrswp->gate_dim(),
                                sweep.refswp->gate_dim(), static_cast<int>(ranges.size())});
    // A negative ray count becomes 0, and the count never exceeds the ray extent of either sweep.
    const int nrays =
        std::clamp(sweep.nrays, 0, std::min(sweep.vrswp->ray_dim(), sweep.refswp->ray_dim()));
    const AnalysisOrigin centre{s.OLAT, s.OLON};
    const StormMotion motion{s.ustorm, s.vstorm, s.TCENTER};
    const SweepRays& rays = *sweep.rays;
    const SweepWindow window{s.TSTART, s.TEND, s.TCENTER};
    std::int64_t summed = 0;

    for (int r = 0; r < nrays; ++r) {
        const auto ur = static_cast<std::size_t>(r);
        // A positive tilt selects beam 2 (fore); a tilt of 0 or below selects beam 1 (aft), which
        // also chooses the offset used below.
        const std::int32_t beam = rays.raytilt[ur] > 0.0f ? 2 : 1;
        state.last_beam = beam;
        RayPosition ray = ray_position(rays, ur);

        // state.summed carries over from earlier sweeps, so once any ray has been summed, a time
        // before the window's begin is read as the next day's.
        ray.time = window.ray_time(ray.time, state.summed);
        state.last_time = ray.time;
        if (ray.time > s.TEND) {
            state.finished = true;
            // The rest of the sweep is skipped; state.finished tells the summation loop that no
            // further sweeps are wanted.
            return summed;
        }
        if (ray.time < s.TSTART) continue;

        // Only the gates that pass the entry tests are located.
        const StormGateLocator located(ray, centre, motion,
                                       s.offsets[static_cast<std::size_t>(beam - 1)]);
        // The cosines are computed once per ray and shared by all its gates, including the
        // elevation test in place_gates.
        const GridCosines cosines = grid_cosines(ray.direction, ray.elevation, s.grid.ROT);
        place_gates(s, sums, {sweep.vrswp->ray(r + 1), sweep.refswp->ray(r + 1), ranges, gates},
                    located, cosines, beam, batch);
        state.summed = true;
        ++summed;
    }
    return summed;
}

// Both weight arrays are given the size of the sum grids, zero-filled, so points that
// normalise_sums never visits stay 0.
AbcdGrids::AbcdGrids(const analysis_files::GridDims& dims)
    : sums(dims.IMAX, dims.JMAX, dims.KMAX, 2),
      SUMWTSAVE(sums.SUM1.size(), 0.0f),
      SUMDBZWT(sums.SUM1.size(), 0.0f) {}

namespace {

// The storm-centred pass's summation policy: its display, its ray loop and its sums.
class StormCentredPolicy final : public first_pass::StormPolicy<StormSums, StormGate> {
  public:
    StormCentredPolicy(const AbcdSettings& s, StormSums& sums, SweepDisplay& display,
                       std::ostream& out)
        : StormPolicy(sums), s_(s), display_(display), out_(out) {}

    // An empty call after the end of the window is shown as well.
    void no_rays(const SweepView& sweep, const SweepLoopOutcome& so_far) override {
        // This needs at least one earlier sweep and a last ray time that has reached TEND;
        // otherwise an empty sweep is not shown.
        if (so_far.sweeps > 0 && state.last_time >= s_.TEND) show(sweep);
    }

  private:
    // Shows the sweep with the ranges it carries (capped for the rings).
    void show(const SweepView& sweep) override {
        list_print(out_, "NBINMAX = ", highest_gate_in_range(sweep.gate_range));
        // capped_ is refilled for every sweep shown, and collect_rays reads it, so a sweep's rays
        // rely on show having run for that sweep.
        cap_ranges(sweep.gate_range, capped_);
        if (display_.active() && sweep.nrays > 0) {
            prepare_sweep_picture(sweep, capped_, picture_);
            display_.show(picture_);
        }
    }

    std::int64_t collect_rays(const SweepView& sweep, const SweepWindow& window,
                              std::vector<StormGate>& batch) override {
        (void)window;  // the reader works on the window's own day
        return collect_sweep(s_, sums(), sweep, capped_, state, batch);
    }

    const AbcdSettings& s_;
    SweepDisplay& display_;
    std::ostream& out_;
    std::vector<float> capped_;
    SweepPicture picture_;
};

}  // namespace

AbcdOutcome abcd(const AbcdSettings& s, SweepSource& source, SweepDisplay& display,
                 AbcdGrids& grids, std::ostream& out) {
    // The table, the display, the first guess and SUMMINGS are all set up before any sweep is
    // read, so a failure in any of them throws before summation starts.
    const LegAzimuthTable table = read_leg_azimuth_table(s.table_file);
    if (display.active()) display.open();
    const FirstGuess guess = readwind(s.guess_file, s.fall, out);
    touch_summings(s.summings_file);
    StormSums sums(s.grid, s.influence, table, s.threads);
    const first_pass::StormReachEcho reach =
        storm_reach_echo(s.influence, first_pass::kMaxAzimuthalDegrees, first_pass::kMaxElevation);
    print_abcd_start(s, &reach, out);

    StormCentredPolicy policy(s, sums, display, out);
    source.start(
        SweepStart{&guess, guess.grid, {guess.OLAT, guess.OLON}, {s.ustorm, s.vstorm, s.TCENTER}});
    const AbcdOutcome outcome = run_storm_summation(source, policy, s, out);
    (void)sums.clear_points_without_octant_cover();
    list_print(out, "IN ABCD");
    // Point (1, 1, 1) of beam 1 is printed from the raw sums, before normalisation.
    const auto p = sums.point(1, 1, 1, 1);
    list_print(out, "SUM1,SUM2,SUM3 = ", p[kSlotSum1], p[kSlotSum1 + 1], p[kSlotSum1 + 2],
               p[kSlotDbz], p[kSlotWeight]);
    normalise_sums(s, sums, grids, out);
    return outcome;
}

void normalise_sums(const AbcdSettings& s, const StormSums& sums, AbcdGrids& grids,
                    std::ostream& out) {
    const StormGrid& g = s.grid;
    analysis_files::SumGrids& sg = grids.sums;
    auto fields = sg.fields();
    // The levels filled are clamped to 1 .. KMAX; levels outside that range are not written here.
    const std::int32_t lmin = std::max(s.influence.level_min, 1);
    const std::int32_t lmax = std::min(s.influence.level_max, g.KMAX);
    for (std::int32_t beam = 1; beam <= 2; ++beam) {
        for (std::int32_t k = lmin; k <= lmax; ++k) {
            for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
                for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                    const auto p = sums.point(i, j, k, beam);
                    const std::size_t n = sg.index(i, j, k, beam);
                    const float weight = p[kSlotWeight];
                    const float echo_weight = p[kSlotEchoWeight];
                    // Field 13 below is SUMDBZ: a Z sum of 2000 with an echo weight of 2 gives 10
                    // log10(1000) = 30 dBZ.
                    grids.SUMWTSAVE[n] = weight;
                    grids.SUMDBZWT[n] = echo_weight;
                    (*fields[13])[n] = echo_weight > 0.0f
                                           ? 10.0f * std::log10(p[kSlotDbz] / echo_weight)
                                           : analysis_files::kGridMissing;
                    // The means need both weights positive; without them, fields 0 .. 12 become 0
                    // and fields 14 .. 16 keep their undivided sums.
                    const bool means = weight > 0.0f && echo_weight > 0.0f;
                    for (int v = 0; v < 13; ++v) {
                        (*fields[v])[n] = means ? p[kSlotSum1 + v] / weight : 0.0f;
                    }
                    for (int v = 0; v < 3; ++v) {
                        (*fields[14 + v])[n] =
                            means ? p[kSlotVelsX + v] / weight : p[kSlotVelsX + v];
                    }
                }
            }
        }
        // Point (1, 1, 1) is printed once for each beam, after that beam has been normalised.
        print_sum_point(sg, grids.SUMWTSAVE, beam, out);
    }
}

}  // namespace eyewall::first_pass::leg
