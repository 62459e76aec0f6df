#include "first_pass/ring/abcd.hpp"

#include <algorithm>
#include <optional>
#include <ostream>

#include "first_pass/common/storm_gate_location.hpp"
#include "first_pass/ring/first_guess.hpp"
#include "first_pass/ring/sweep_display.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/missing_values.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::first_pass::ring {

using fortran::list_print;

namespace {

constexpr float kRangeCap = 200.0f;  // km; gates at or beyond it are not used
constexpr float kMinRange = 0.1f;    // km
constexpr float kVelocityEntry = missing_value::kEditedVelocity;
constexpr float kEchoEntry = -30.0f;
constexpr int kFirstGate = 2;  // gate 1 of every ray is never used
// With a window across midnight, a ray time more than half a day before the window's begin
// is a time of the next day.
constexpr float kHalfDay = 43200.0f;

std::int64_t guess_capacity(SumSet set) {
    return set == SumSet::sums24 ? kGuess24Capacity : kGuess13Capacity;
}

// Start-up: the first guess (when asked for) and the settings' listing.
std::optional<FirstGuess> start_up(const AbcdSettings& s, std::ostream& out) {
    list_print(out, "IGUESS = ", s.use_guess ? 1 : 0);
    std::optional<FirstGuess> guess;
    if (s.use_guess) {
        const bool thirteen = s.sums == SumSet::sums13;
        if (thirteen) {
            list_print(out, "CALLING READWIND");
            list_print(out, "IJKMAX = ", static_cast<std::int32_t>(kGuess13Capacity));
            list_print(out, "ZLOW,ZHIGH,HB2,DPB2 = ", s.fall.dbz_ice, s.fall.dbz_rain, s.fall.HTBB,
                       s.fall.DBB);
        }
        guess = readwind(s.guess_file, s.fall, guess_capacity(s.sums), out);
        if (thirteen) list_print(out, "RETURNED FROM READWIND");
    }
    print_abcd_start(s, nullptr, out);
    return guess;
}

// One ray's gates.
struct RayGates {
    std::span<const float> v, dbz, ranges;
    int gates;  // gates of the ray in use
};

// Whether gate g (from 0) of the ray is used: a velocity or a reflectivity, and a range
// inside the band.
bool usable(const RayGates& ray, std::size_t g) {
    const float range = ray.ranges[g];
    return (ray.v[g] > kVelocityEntry || ray.dbz[g] > kEchoEntry) && range > kMinRange &&
           range < kRangeCap;
}

// The gates of the ray that may be used: first (from 0) and count, from the first to the
// last usable gate from gate kFirstGate on; count 0 when there is none.
struct GateSpan {
    int first = 0;
    int count = 0;
};

GateSpan usable_span(const RayGates& ray) {
    int first = kFirstGate - 1;
    int last = ray.gates - 1;
    while (first <= last && !usable(ray, static_cast<std::size_t>(first))) ++first;
    while (last > first && !usable(ray, static_cast<std::size_t>(last))) --last;
    return first <= last ? GateSpan{first, last - first + 1} : GateSpan{};
}

// Places the usable gates of the span, located[n] the position of gate span.first + n.
void place_gates(const RingSums& sums, const RayGates& ray, GateSpan span,
                 const first_pass::StormRelativeGates& located, const RingBeam& beam,
                 std::int32_t half, std::vector<RingGate>& batch) {
    for (int n = 0; n < span.count; ++n) {
        const auto g = static_cast<std::size_t>(span.first + n);
        if (!usable(ray, g)) continue;
        const auto l = static_cast<std::size_t>(n);
        const StormObservation obs{located.x[l],   located.y[l], located.z[l], located.rad[l],
                                   located.azi[l], ray.v[g],     ray.dbz[g]};
        RingGate placed;
        if (sums.place(obs, beam, half, placed)) batch.push_back(placed);
    }
}

// The ring pass's summation policy: its display, its ray loop and its sums.
class RingPolicy final : public first_pass::StormPolicy<RingSums, RingGate> {
  public:
    RingPolicy(const AbcdSettings& s, RingSums& sums, SweepDisplay& display)
        : StormPolicy(sums), s_(s), display_(display) {}

  private:
    void show(const SweepView& sweep) override {
        if (display_.active()) {
            prepare_sweep_picture(sweep, picture_);
            display_.show(picture_);
        }
    }

    std::int64_t collect_rays(const SweepView& sweep, const SweepWindow& window,
                              std::vector<RingGate>& batch) override {
        return collect_sweep(s_, sums(), sweep, window, state, batch);
    }

    const AbcdSettings& s_;
    SweepDisplay& display_;
    SweepPicture picture_;
};

// The reader's calls with the interpolation's lines around each.
class AnnouncedSource final : public SweepSource {
  public:
    AnnouncedSource(SweepSource& inner, const AbcdSettings& s, std::ostream& out)
        : inner_(inner), s_(s), out_(out) {}
    void start(const SweepStart& start) override { inner_.start(start); }
    SweepStatus next(SweepView& sweep) override {
        list_print(out_, "calling sweepin iusewind = ", s_.use_guess ? 1 : 0);
        const SweepStatus status = inner_.next(sweep);
        list_print(out_, "returned from sweepip");
        if (s_.sums == SumSet::sums24) list_print(out_, "nbins = ", sweep.gates);
        return status;
    }
    void finish() override { inner_.finish(); }

  private:
    SweepSource& inner_;
    const AbcdSettings& s_;
    std::ostream& out_;
};

}  // namespace

void write_sums_listing(const std::string& name, const AbcdGrids& grids) {
    if (name.empty()) return;
    const analysis_files::SumGrids& g = grids.sums;
    OutputFile file(name);
    std::string text;
    const auto n = static_cast<std::size_t>(g.IMAX);
    auto block = [&](const char* label, std::int32_t l, std::int32_t k, std::int32_t j,
                     const std::vector<float>& field) {
        text += fortran::list_line(label, l, k, j);
        text += '\n';
        const std::size_t first = g.index(1, j, k, l);
        const std::vector<fortran::Value> values(
            field.begin() + static_cast<std::ptrdiff_t>(first),
            field.begin() + static_cast<std::ptrdiff_t>(first + n));
        text += fortran::format("(10F8.2)", values);
        text += '\n';
    };
    for (std::int32_t l = 1; l <= 2; ++l) {
        for (std::int32_t k = 1; k <= g.KMAX; ++k) {
            for (std::int32_t j = 1; j <= g.JMAX; ++j) {
                block("SUMWTSAVE,L,K,J = ", l, k, j, grids.SUMWTSAVE);
                block("SUM5,L,K,J = ", l, k, j, g.SUM5);
                block("SUM3,L,K,J = ", l, k, j, g.SUM3);
                block("SUM8,L,K,J = ", l, k, j, g.SUM8);
            }
            file.write(text);
            text.clear();
        }
    }
    file.commit();
}

AbcdGrids::AbcdGrids(const StormGrid& grid, SumSet set)
    : sums(grid.IRMAX, grid.ITMAX, grid.KMAX, 2, 0.0f, sum_file_words(set)),
      SUMWTSAVE(sums.SUM1.size(), 0.0f) {
    std::fill(sums.SUMDBZ.begin(), sums.SUMDBZ.end(), analysis_files::kGridMissing);
}

std::int64_t collect_sweep(const AbcdSettings& s, const RingSums& sums, const SweepView& sweep,
                           const SweepWindow& window, RayLoopState& state,
                           std::vector<RingGate>& batch) {
    const int gates = std::min({sweep.gates, sweep.vrswp->gate_dim(), sweep.refswp->gate_dim(),
                                static_cast<int>(sweep.gate_range.size())});
    const int nrays =
        std::clamp(sweep.nrays, 0, std::min(sweep.vrswp->ray_dim(), sweep.refswp->ray_dim()));
    const first_pass::AnalysisOrigin centre{s.OLAT, s.OLON};
    const first_pass::StormMotion motion{s.ustorm, s.vstorm, window.TCENTER};
    // The window reaches past midnight as the job gives it (not when the reader has moved it
    // onto the day after its data's first).
    const bool past_midnight = s.TEND > kSecondsPerDay;
    const SweepRays& rays = *sweep.rays;
    first_pass::StormRelativeGates located;
    std::int64_t summed = 0;

    for (int r = 0; r < nrays; ++r) {
        const auto ur = static_cast<std::size_t>(r);
        const std::int32_t half = rays.raytilt[ur] > 0.0f ? 2 : 1;
        state.last_beam = half;
        RayPosition ray = ray_position(rays, ur);  // direction: the compass bearing
        if (past_midnight && ray.time < window.TSTART - kHalfDay) ray.time += kSecondsPerDay;
        state.last_time = ray.time;
        if (ray.time > window.TEND) {
            state.finished = true;
            return summed;
        }
        if (ray.time < window.TSTART) continue;
        ++summed;
        const RingBeam beam = ring_beam(ray.direction, ray.elevation, s.grid.ROT);
        if (beam.c > s.max_sin_elevation) continue;
        // Only the gates from the first to the last usable one are located (each gate's
        // position is its own range's alone).
        const RayGates gates_of_ray{sweep.vrswp->ray(r + 1), sweep.refswp->ray(r + 1),
                                    sweep.gate_range, gates};
        const GateSpan span = usable_span(gates_of_ray);
        if (span.count == 0) continue;
        first_pass::vrlocate(ray, centre, motion, first_pass::GateOffset{},
                             sweep.gate_range.subspan(static_cast<std::size_t>(span.first)),
                             span.count, located);
        place_gates(sums, gates_of_ray, span, located, beam, half, batch);
    }
    return summed;
}

AbcdOutcome abcd(const AbcdSettings& s, SweepSource& source, SweepDisplay& display,
                 AbcdGrids& grids, std::ostream& out) {
    if (display.active()) display.open();
    const std::optional<FirstGuess> guess = start_up(s, out);
    RingSums sums(s.grid, s.influence, s.sums, s.threads);

    RingPolicy policy(s, sums, display);
    AnnouncedSource announced(source, s, out);
    SweepStart start;
    if (guess) {
        start.guess = &*guess;
        start.grid = guess->grid;
        start.origin = {guess->OLAT, guess->OLON};
    }
    start.motion = {s.ustorm, s.vstorm, s.TCENTER};
    announced.start(start);
    const AbcdOutcome outcome = run_storm_summation(announced, policy, s, out);
    sums.normalise(grids.sums, grids.SUMWTSAVE);
    if (s.sums == SumSet::sums24) {
        for (std::int32_t half = 1; half <= 2; ++half) {
            print_sum_point(grids.sums, grids.SUMWTSAVE, half, out);
        }
    } else {
        write_sums_listing(s.listing_file, grids);
    }
    return outcome;
}

}  // namespace eyewall::first_pass::ring
