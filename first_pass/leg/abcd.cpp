#include "first_pass/leg/abcd.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <ostream>

#include "first_pass/leg/sweep_display.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::first_pass::leg {

using fortran::list_print;

namespace {

constexpr float kDay = 86400.0f;
constexpr float kRangeCap = 200.0f;  // ranges beyond it become 200.01 km
constexpr float kCappedRange = 200.01f;
constexpr float kMinRange = 0.1f;  // km
constexpr float kVelocityEntry = missing_value::kEditedVelocity;
constexpr float kEchoEntry = -30.0f;
constexpr int kFirstGate = 2;  // gate 1 of every ray is never used

// "SUMMINGS" is made (empty) when it is not there; an existing one is left as it is.
void touch_summings(const std::string& name) {
    if (name.empty()) return;
    std::ofstream f(name, std::ios::app);
    if (!f) throw IoError(name, errno, "cannot open");
}

void print_setup(const AbcdSettings& s, std::ostream& out) {
    const StormGrid& g = s.grid;
    const StormInfluence& in = s.influence;
    list_print(out, "IMAXB,JMAXB,KMAXB = ", g.IRMAX, g.ITMAX, g.KMAX);
    list_print(out, "MDIM = IMAXB*JMAXB*KMAXB = ", g.IRMAX * g.ITMAX * g.KMAX);
    list_print(out, "entered abcd");
    list_print(out, "IMAXB,JMAXB,KMAXB,SXB,SYB,SZB,ROTB");
    list_print(out, g.IRMAX, g.ITMAX, g.KMAX, g.radius_step(), g.azimuth_step(), g.level_step(),
               g.ROT);
    list_print(out, "Entered ABCD");
    list_print(out, "EHMAX,EZMAX,RXMAX,RYMAX,RZMAX");
    list_print(out, in.radial_efold, in.vertical_efold, in.radial_radius, in.azimuthal_radius,
               in.vertical_radius);
    list_print(out, "XACC = ", s.XACC);
    list_print(out, "YACC = ", s.YACC);
    list_print(out, "ZACC = ", s.ZACC);
}

// NBINMAX, the highest gate whose range lies strictly between 0 and 200 km (at least 1).
int highest_gate_in_range(std::span<const float> ranges) {
    int n = 1;
    for (std::size_t g = 0; g < ranges.size(); ++g) {
        if (ranges[g] > 0.0f && ranges[g] < kRangeCap) n = static_cast<int>(g) + 1;
    }
    return n;
}

}  // namespace

void cap_ranges(std::span<const float> ranges, std::vector<float>& capped) {
    capped.assign(ranges.begin(), ranges.end());
    for (float& r : capped) {
        if (r > kRangeCap) r = kCappedRange;
    }
}

void collect_sweep(const AbcdSettings& s, const StormSums& sums, const LegSweep& sweep,
                   std::span<const float> ranges, RayLoopState& state,
                   std::vector<StormGate>& batch, AbcdOutcome& outcome) {
    const int gates = std::min({kLocatedGates, sweep.vrswp->gate_dim(), sweep.refswp->gate_dim(),
                                static_cast<int>(ranges.size())});
    const int nrays =
        std::clamp(sweep.nrays, 0, std::min(sweep.vrswp->ray_dim(), sweep.refswp->ray_dim()));
    const AnalysisOrigin centre{s.OLAT, s.OLON};
    const StormMotion motion{s.ustorm, s.vstorm, s.TCENTER};
    StormRelativeGates located;

    for (int r = 0; r < nrays; ++r) {
        const auto ur = static_cast<std::size_t>(r);
        const std::int32_t beam = sweep.raytilt[ur] > 0.0f ? 2 : 1;
        state.last_beam = beam;

        RayPosition ray;
        ray.time = sweep.raytime[ur];
        float bearing = 90.0f - sweep.rayaz[ur];
        if (bearing < 0.0f) bearing += 360.0f;
        if (bearing > 360.0f) bearing -= 360.0f;
        ray.direction = bearing;
        ray.elevation = sweep.rayel[ur];
        ray.altitude = sweep.rayalt[ur];
        ray.aircraft_lat = sweep.raylat[ur];
        ray.aircraft_lon = sweep.raylon[ur];

        if (state.summed && ray.time < s.TSTART) ray.time += kDay;
        state.last_time = ray.time;
        if (ray.time > s.TEND) {
            state.finished = true;
            return;
        }
        if (ray.time < s.TSTART) continue;

        vrlocate(ray, centre, motion, s.offsets[static_cast<std::size_t>(beam - 1)], ranges, gates,
                 located);
        const GridCosines cosines = grid_cosines(bearing, ray.elevation, s.grid.ROT);
        const auto v = sweep.vrswp->ray(r + 1);
        const auto dbz = sweep.refswp->ray(r + 1);
        for (int gate = kFirstGate; gate <= gates; ++gate) {
            const auto g = static_cast<std::size_t>(gate - 1);
            const float range = ranges[g];
            if (!((v[g] > kVelocityEntry || dbz[g] > kEchoEntry) && range > kMinRange &&
                  range < kRangeCap && cosines.c <= s.max_sin_elevation)) {
                continue;
            }
            const StormObservation obs{located.x[g],   located.y[g], located.z[g], located.rad[g],
                                       located.azi[g], v[g],         dbz[g]};
            StormGate placed;
            if (sums.place(obs, cosines, beam, placed)) batch.push_back(placed);
        }
        state.summed = true;
        ++outcome.rays_summed;
    }
}

AbcdGrids::AbcdGrids(const analysis_files::GridDims& dims)
    : sums(dims.IMAX, dims.JMAX, dims.KMAX, 2),
      SUMWTSAVE(sums.SUM1.size(), 0.0f),
      SUMDBZWT(sums.SUM1.size(), 0.0f) {}

AbcdOutcome abcd(const AbcdSettings& s, SweepSource& source, SweepDisplay& display,
                 AbcdGrids& grids, std::ostream& out) {
    const LegAzimuthTable table = read_leg_azimuth_table(s.table_file);
    if (display.active()) display.open();
    const FirstGuess guess = readwind(s.guess_file, s.fall, out);
    touch_summings(s.summings_file);
    StormSums sums(s.grid, s.influence, table, s.threads);
    print_setup(s, out);

    AbcdOutcome outcome;
    RayLoopState state;
    std::vector<StormGate> batch;
    std::vector<float> capped;
    SweepPicture picture;
    source.start(guess, StormMotion{s.ustorm, s.vstorm, s.TCENTER});

    // Shows the sweep with the ranges it carries (capped for the rings).
    auto show = [&](const LegSweep& sweep) {
        list_print(out, "NBINMAX = ", highest_gate_in_range(sweep.gate_range));
        cap_ranges(sweep.gate_range, capped);
        if (display.active() && sweep.nrays > 0) {
            prepare_sweep_picture(sweep, capped, picture);
            display.show(picture);
        }
    };

    LegSweep sweep;
    while (!state.finished) {
        const bool more = source.next(sweep);
        if (sweep.nrays < 1) {
            if (outcome.sweeps > 0 && state.last_time >= s.TEND) show(sweep);
            if (more) continue;
            outcome.data_ended = true;
            break;
        }
        ++outcome.sweeps;
        show(sweep);

        batch.clear();
        collect_sweep(s, sums, sweep, capped, state, batch, outcome);
        outcome.gates_summed += static_cast<std::int64_t>(batch.size());
        const auto started = std::chrono::steady_clock::now();
        sums.add(batch);
        outcome.summation_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!more) {
            outcome.data_ended = !state.finished;
            break;
        }
    }
    outcome.last_time = state.last_time;
    outcome.last_beam = state.last_beam;
    outcome.visits = sums.visits();
    outcome.pairs = sums.pairs();

    list_print(out, "JUST FINISHED VR SUMMATION");
    (void)sums.clear_points_without_octant_cover();
    list_print(out, "IN ABCD");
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
                    grids.SUMWTSAVE[n] = weight;
                    grids.SUMDBZWT[n] = echo_weight;
                    (*fields[13])[n] = echo_weight > 0.0f
                                           ? 10.0f * std::log10(p[kSlotDbz] / echo_weight)
                                           : analysis_files::kGridMissing;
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
        const std::size_t n = sg.index(1, 1, 1, beam);
        list_print(out, "SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE = ", sg.SUM1[n], sg.SUM2[n], sg.SUM3[n],
                   sg.SUMDBZ[n], grids.SUMWTSAVE[n]);
    }
}

}  // namespace eyewall::first_pass::leg
