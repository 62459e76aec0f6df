#include "first_pass/xyz/abcd.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include "first_pass/common/gate_location.hpp"
#include "first_pass/xyz/sums_listing.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::first_pass::xyz {

using fortran::list_print;

namespace {

constexpr float kRangeCap = 300.0f;  // ranges beyond it become 300.01 km
constexpr float kCappedRange = 300.01f;
constexpr float kMinHeight = 0.075f;  // gates at or below it add nothing, km
constexpr float kMinRange = 0.1f;     // km
constexpr float kVelocityEntry = missing_value::kEditedVelocity;
constexpr float kEchoEntry = -31.99f;
constexpr float kGuessPresent = -999.0f;       // a first-guess u above it is present
constexpr float kEmptyDisplacement = 1000.0f;  // mean displacement of an empty point, km
constexpr float kNoReflectivityWeight = 2.0f;  // reflectivity kept above this weight alone

// Point n of the sum grids from the sums p of one grid point: the normalised sums where
// the point has weight, echo and a first guess (`present`), else the empty point (with the
// reflectivity where enough echo weight came).
void normalise_point(std::span<const float, kSlotCount> p, std::size_t n, bool present,
                     const std::array<std::vector<float>*, analysis_files::kSumValues>& fields,
                     AbcdGrids& grids) {
    const float weight = p[kSlotWeight];
    const float summer = p[kSlotEchoWeight];
    grids.summer[n] = summer;
    if (weight > 0.0f && summer > 0.0f && present) {
        (*fields[13])[n] = p[kSlotDbz] / summer;
        for (int v = 0; v < 13; ++v) (*fields[v])[n] = p[kSlotSum1 + v] / weight;
        for (int v = 0; v < 3; ++v) (*fields[14 + v])[n] = p[kSlotVelsX + v] / weight;
        grids.SUMWTSAVE[n] = weight;
        return;
    }
    (*fields[13])[n] =
        summer > kNoReflectivityWeight ? p[kSlotDbz] / summer : analysis_files::kGridMissing;
    for (int v = 0; v < 13; ++v) (*fields[v])[n] = 0.0f;
    for (int v = 0; v < 3; ++v) (*fields[14 + v])[n] = kEmptyDisplacement;
    grids.SUMWTSAVE[n] = 0.0f;
}

// Reads the first guess and makes sure it lies on the job grid.
FirstGuess read_first_guess(const AbcdSettings& s, std::ostream& out) {
    list_print(out, "ZLOW,ZHIGH,HB2,DPB2 = ", s.fall.dbz_ice, s.fall.dbz_rain, s.fall.HTBB,
               s.fall.DBB);
    const analysis_files::GridSpec& g = s.grid;
    try {
        return readwind(s.guess_file, g.IMAX, g.JMAX, g.KMAX, s.fall, out);
    } catch (const GuessGridMismatch& e) {
        // Masking is done with the guess: a guess laid out on another grid cannot serve.
        list_print(out, "IMXG,IMAXB = ", e.header().IMAX, g.IMAX);
        list_print(out, "JMXG,JMAXB = ", e.header().JMAX, g.JMAX);
        list_print(out, "KMXG,KMAXB = ", e.header().KMAX, g.KMAX);
        list_print(out, "SINCE MASKING IS DONE WITH GUESS FIELD");
        list_print(out, "AND FIELDS DONT MATCH I AM SUSPENDING");
        throw;
    }
}

void print_setup(const AbcdSettings& s, std::ostream& out) {
    const analysis_files::GridSpec& g = s.grid;
    const InfluenceSettings& in = s.influence;
    list_print(out, s.text1, s.text2);
    list_print(out, "MDIM = IMAXB*JMAXB*KMAXB = ", g.IMAX * g.JMAX * g.KMAX);
    list_print(out, "A");
    list_print(out, "B");
    list_print(out, "ONE");
    list_print(out, "entered abcd");
    list_print(out, "IMAXB,JMAXB,KMAXB,SXB,SYB,SZB,ROTB");
    list_print(out, g.IMAX, g.JMAX, g.KMAX, g.SX, g.SY, g.SZ, g.ROT);
    list_print(out, "Entered ABCD");
    list_print(out, "EHMAX,EZMAX,RXMAX,RYMAX,RZMAX");
    list_print(out, in.EHMAX, in.EZMAX, in.RXMAX, in.RYMAX, in.RZMAX);
    list_print(out, "XACC = ", s.XACC);
    list_print(out, "YACC = ", s.YACC);
    list_print(out, "ZACC = ", s.ZACC);
}

// What the ray loop keeps from ray to ray.
struct RayLoopState {
    bool window_entered = false;
    float held_elevation = 0.0f;  // no ray yet: outside the skip band of -5 .. -1 degrees
    float held_latitude = 0.0f;
    bool finished = false;  // a ray beyond the end of the window was examined
    float last_time = 0.0f;
};

// The ray as the location takes it: time, aircraft position and beam, the bearing
// clockwise from north (0 .. 360), the latitude held over a ray without one.
RayPosition ray_position(const SweepRays& rays, std::size_t r, RayLoopState& state) {
    RayPosition ray = first_pass::ray_position(rays, r);
    state.held_elevation = ray.elevation;
    if (ray.aircraft_lat == 0.0f) ray.aircraft_lat = state.held_latitude;
    state.held_latitude = ray.aircraft_lat;
    return ray;
}

// The gate positions of one ray, km.
struct LocatedGates {
    explicit LocatedGates(std::size_t n) : x(n), y(n), z(n) {}
    std::vector<float> x, y, z;
};

// The usable gates of one located ray into the batch.
void collect_gates(const AbcdSettings& s, std::span<const float> v, std::span<const float> dbz,
                   const LocatedGates& at, std::span<const float> ranges, std::int32_t beam,
                   GateBatch& batch) {
    for (std::size_t g = 0; g < at.x.size(); ++g) {
        if (!gate_is_summed(v[g], dbz[g], at.z[g], ranges[g])) continue;
        batch.gates.push_back(
            {at.x[g] + s.xshift, at.y[g] + s.yshift, at.z[g], v[g], dbz[g], beam});
    }
}

// Prints the sweep's gate count and times, as each sweep arrives.
void print_sweep(const SweepView& sweep, std::ostream& out) {
    const SweepRays& rays = *sweep.rays;
    list_print(out, "ISCANMAX = ", sweep.gates);
    float earliest = 300000.0f;
    float latest = 0.0f;
    for (int r = 0; r < sweep.nrays; ++r) {
        earliest = std::min(earliest, rays.raytime[static_cast<std::size_t>(r)]);
        latest = std::max(latest, rays.raytime[static_cast<std::size_t>(r)]);
    }
    list_print(out, rays.raytime[0]);
    list_print(out, earliest, latest);
}

// The ray loop over one sweep: decides which rays are summed, locates their gates and
// collects the usable gates into batch.  Sets state.finished at the first examined ray
// later than the window's end.  Returns the rays summed.
std::int64_t collect_sweep(const AbcdSettings& s, const SweepWindow& w, const SweepView& sweep,
                           std::span<const float> ranges, RayLoopState& state, GateBatch& batch) {
    const auto ngates =
        static_cast<std::size_t>(std::clamp(sweep.gates, 0, sweep.vrswp->gate_dim()));
    LocatedGates at(ngates);
    const AnalysisOrigin origin{s.OLAT, s.OLON};
    const StormMotion motion{s.ustorm, s.vstorm, w.TCENTER};
    const SweepRays& rays = *sweep.rays;
    const int nrays = std::clamp(sweep.nrays, 0, sweep.vrswp->ray_dim());
    std::int64_t summed = 0;

    for (int r = 0; r < nrays; ++r) {
        const auto ur = static_cast<std::size_t>(r);
        const bool usable = sweep.iuse[ur] == 1;
        if (!usable && state.held_elevation > -5.0f && state.held_elevation < -1.0f) continue;
        const std::int32_t half = rays.raytilt[ur] > 0.0f ? 2 : 1;
        RayPosition ray = ray_position(rays, ur, state);

        ray.time = w.ray_time(ray.time, state.window_entered);
        state.last_time = ray.time;
        if (ray.time > w.TEND) {
            state.finished = true;
            return summed;
        }
        if (ray.time < w.TSTART) continue;

        state.window_entered = true;
        if (!usable) continue;  // no gate of the ray passes the entry tests
        vrlocate(ray, origin, motion, ranges, at.x, at.y, at.z, static_cast<std::int32_t>(ngates));
        const auto beam = static_cast<std::int32_t>(batch.beams.size());
        batch.beams.push_back({grid_cosines(ray.direction, ray.elevation, s.grid.ROT), half});
        ++summed;
        collect_gates(s, sweep.vrswp->ray(r + 1), sweep.refswp->ray(r + 1), at, ranges, beam,
                      batch);
    }
    return summed;
}

// The Cartesian pass's summation policy: its ray loop, its display and its sums.
class CartesianPolicy final : public SweepPolicy {
  public:
    CartesianPolicy(const AbcdSettings& s, GaussianSums& sums, SweepDisplay& display,
                    std::ostream& out)
        : s_(s), sums_(sums), display_(display), out_(out) {
        state.held_latitude = s.OLAT;
    }

    CollectedSweep collect(const SweepView& sweep, const SweepWindow& window) override {
        print_sweep(sweep, out_);
        ranges_.assign(sweep.gate_range.begin(), sweep.gate_range.end());
        const std::size_t last_gate = static_cast<std::size_t>(std::max(sweep.gates, 1)) - 1;
        const float last_range = last_gate < ranges_.size() ? ranges_[last_gate] : 0.0f;
        for (float& r : ranges_) {
            if (r > kRangeCap) r = kCappedRange;
        }
        if (display_.active()) {
            prepare_sweep_picture(sweep, ranges_, last_range, picture_);
            display_.show(picture_);
        }
        batch_.clear();
        CollectedSweep got;
        got.rays = collect_sweep(s_, window, sweep, ranges_, state, batch_);
        got.gates = static_cast<std::int64_t>(batch_.gates.size());
        got.finished = state.finished;
        return got;
    }

    void add() override { sums_.add(batch_); }

    RayLoopState state;

  private:
    const AbcdSettings& s_;
    GaussianSums& sums_;
    SweepDisplay& display_;
    std::ostream& out_;
    std::vector<float> ranges_;
    GateBatch batch_;
    SweepPicture picture_;
};

}  // namespace

bool gate_is_summed(float v, float dbz, float z, float range) {
    return (v > kVelocityEntry || dbz > kEchoEntry) && z > kMinHeight && range > kMinRange &&
           range < kRangeCap;
}

AbcdGrids::AbcdGrids(const analysis_files::GridDims& dims)
    : sums(dims.IMAX, dims.JMAX, dims.KMAX, 2),
      SUMWTSAVE(sums.SUM1.size(), 0.0f),
      summer(sums.SUM1.size(), 0.0f) {}

AbcdOutcome abcd(const AbcdSettings& s, SweepSource& source, SweepDisplay& display,
                 AbcdGrids& grids, std::ostream& out) {
    if (display.active()) display.open();
    const FirstGuess guess = read_first_guess(s, out);
    print_setup(s, out);

    GaussianSums sums(s.grid, s.influence, s.threads);
    CartesianPolicy policy(s, sums, display, out);
    source.start(SweepStart{&guess, s.grid, {s.OLAT, s.OLON}, {s.ustorm, s.vstorm, s.TCENTER}});
    AbcdOutcome outcome;
    static_cast<SweepLoopOutcome&>(outcome) =
        sweep_loop(source, policy, SweepWindow{s.TSTART, s.TEND, s.TCENTER});
    outcome.last_time = policy.state.last_time;
    outcome.visits = sums.visits();
    outcome.pairs = sums.pairs();

    list_print(out, "JUST FINISHED VR SUMMATION");
    list_print(out, "IN ABCD");
    const analysis_files::GridSpec& g = s.grid;
    if (g.IMAX >= 20 && g.JMAX >= 20 && g.KMAX >= 4) {
        const auto p = sums.point(20, 20, 4, 1);
        list_print(out, "SUM1,SUM2,SUM3 = ", p[kSlotSum1], p[kSlotSum1 + 1], p[kSlotSum1 + 2],
                   p[kSlotDbz], p[kSlotWeight]);
    }
    normalise_sums(s, sums, guess.fields, grids, out);
    return outcome;
}

void normalise_sums(const AbcdSettings& s, const GaussianSums& sums, const GuessFields& guess,
                    AbcdGrids& grids, std::ostream& out) {
    (void)out;
    const analysis_files::GridSpec& g = s.grid;
    analysis_files::SumGrids& sg = grids.sums;
    auto fields = sg.fields();
    const bool have_guess =
        guess.imax == g.IMAX && guess.jmax == g.JMAX && guess.kmax == g.KMAX && !guess.u.empty();
    SumsListing listing(s.listing_file, g.IMAX);
    for (std::int32_t half = 1; half <= 2; ++half) {
        for (std::int32_t k = s.level_min; k <= s.level_max; ++k) {
            for (std::int32_t j = 1; j <= g.JMAX; ++j) {
                for (std::int32_t i = 1; i <= g.IMAX; ++i) {
                    const bool present =
                        have_guess && guess.u[guess.index(i, j, k)] > kGuessPresent;
                    normalise_point(sums.point(i, j, k, half), sg.index(i, j, k, half), present,
                                    fields, grids);
                }
                listing.row(half, k, j, grids, sg.index(1, j, k, half));
            }
        }
    }
    listing.close();
}

}  // namespace eyewall::first_pass::xyz
