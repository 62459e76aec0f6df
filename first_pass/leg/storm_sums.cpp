/*
 * Sums gates onto a storm-centred grid with Gaussian weights, for two beams. The constructor
 * checks the grid, limits the level range and thread count, and works out the squared e-folding
 * distances, box half-widths and per-radius and per-level tables. It also allocates the sums and
 * the eight octant distances per point. place turns an observation into a StormGate carrying its
 * box. add splits the radii among threads, each running add_radii over every gate in order. clear
 * resets between uses, clear_points_without_octant_cover post-processes the sums, and visits and
 * pairs total the per-thread counters.
 */
#include "first_pass/leg/storm_sums.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::first_pass::leg {

namespace {

// rho(z) = exp(-kDensityScale z), with z in km: about 0.35 at 10 km.
constexpr float kDensityScale = 0.10437052f;                      // 1/km
constexpr float kVelocityEntry = missing_value::kEditedVelocity;  // a velocity above it is used
constexpr float kEchoEntry = -100.0f;                             // a reflectivity above it is used
constexpr float kPi = 3.14159f;                                   // of the arc length
// Column indices whose size reaches this are rejected before the cast to int64, which keeps that
// cast defined.
constexpr double kFarIndex = 1.0e9;  // beyond any index that can reach the grid

// nint (half away from zero) of x, limited to lo .. hi; NaN gives lo.
std::int32_t nint_within(float x, std::int32_t lo, std::int32_t hi) {
    const float r = std::round(x);
    // The negated test sends NaN, which fails every comparison, to lo. For example, with lo 1, x =
    // 0.4 rounds to 0 and gives 1.
    if (!(r >= static_cast<float>(lo))) return lo;
    if (r > static_cast<float>(hi)) return hi;
    return static_cast<std::int32_t>(r);
}

// int(q) + 1 for a half-width q >= 0 in grid steps, limited to cap.
std::int32_t half_width(float q, std::int32_t cap) {
    // The negated test also sends NaN and infinity to cap. For example, q = 2.7 gives int(2.7) + 1
    // = 3 points each side.
    if (!(q < static_cast<float>(cap))) return cap;
    return static_cast<std::int32_t>(q) + 1;
}

}  // namespace

// This is the density of the grid level, not of a gate's own height.
float level_density(const StormGrid& grid, std::int32_t k) {
    return std::exp(-kDensityScale * grid.z_of(k));
}

StormSums::StormSums(const StormGrid& grid, const StormInfluence& influence,
                     const LegAzimuthTable& table, unsigned threads,
                     std::size_t min_gates_per_thread)
    : grid_(grid),
      influence_(influence),
      table_(table),
      threads_(std::max(1u, threads)),
      min_gates_per_thread_(std::max<std::size_t>(1, min_gates_per_thread)) {
    if (grid.IRMAX < 1 || grid.ITMAX < 1 || grid.KMAX < 1) {
        throw InputError("storm-centred grid of " + std::to_string(grid.IRMAX) + " x " +
                         std::to_string(grid.ITMAX) + " x " + std::to_string(grid.KMAX) +
                         " points has no points");
    }
    if (!(grid.radius_step() > 0.0f && grid.azimuth_step() > 0.0f && grid.level_step() > 0.0f)) {
        throw InputError("storm-centred grid: the spacings must be greater than 0");
    }
    // place reads table_[iG - 1] for every iG up to IRMAX, so the table must have at least IRMAX
    // entries.
    if (grid.IRMAX > kLegAzimuthBins) {
        throw InputError("storm-centred grid of " + std::to_string(grid.IRMAX) +
                         " radii: the leg azimuth table holds " + std::to_string(kLegAzimuthBins));
    }
    // If level_min ends above level_max, every box comes out empty and no gate adds anything.
    influence_.level_min = std::max(influence.level_min, 1);
    influence_.level_max = std::min(influence.level_max, grid.KMAX);
    // Threads share the radii, so with threads_ <= IRMAX each slice in add holds at least one
    // radius.
    threads_ = std::min(threads_, static_cast<unsigned>(grid.IRMAX));
    er2_ = influence.radial_efold * influence.radial_efold;
    et2_ = influence.azimuthal_efold * influence.azimuthal_efold;
    ez2_ = influence.vertical_efold * influence.vertical_efold;
    // A half-width beyond the grid reaches no further than one that spans it.
    ni_ = half_width(influence.radial_radius / grid.radius_step(), grid.IRMAX + 1);
    nj_ = half_width(influence.azimuthal_radius / grid.azimuth_step(), 3 * grid.ITMAX + 1);
    nk_ = half_width(influence.vertical_radius / grid.level_step(), grid.KMAX + 1);
    // These tables are indexed from 0 by i - 1 and k - 1.
    for (std::int32_t i = 1; i <= grid.IRMAX; ++i) radius_.push_back(grid.r_of(i));
    for (std::int32_t k = 1; k <= grid.KMAX; ++k) {
        level_z_.push_back(grid.z_of(k));
        density_.push_back(level_density(grid, k));
    }
    const std::size_t points = grid.dims().points();
    // Each grid point gets kSlotCount sums per beam, laid out as slot() computes, and eight octant
    // distances per beam.
    sums_.assign(points * 2 * kSlotCount, 0.0f);
    octants_.assign(points * 2 * 8, kInitialOctantDistance);
    // Thread t of add writes only counters_[t], never another thread's counter.
    counters_.resize(threads_);
    // add uses more than one thread only when threads_ > 1, so workers_ always exists whenever run
    // is called.
    if (threads_ > 1) workers_ = std::make_unique<SummationWorkers>(threads_);
}

// An initial distance of kEmptyOctantDistance or more makes octants that no velocity gate reaches
// count as empty in clear_points_without_octant_cover.
void StormSums::clear(float initial_octant_distance) {
    std::fill(sums_.begin(), sums_.end(), 0.0f);
    std::fill(octants_.begin(), octants_.end(), initial_octant_distance);
}

bool StormSums::place(const StormObservation& obs, const GridCosines& beam, std::int32_t beam_index,
                      StormGate& gate) const {
    const StormGrid& g = grid_;
    const float R = obs.radius;
    // The negated test also rejects a NaN radius.
    if (!(R > 0.0f)) return false;

    // For example, rmin 0, dr 2 and R = 7 give 7 / 2 + 1 = 4.5, which rounds to iG = 5.
    const std::int32_t iG = nint_within((R - g.rmin) / g.radius_step() + 1.0f, 1, g.IRMAX);
    float dtheta = obs.azimuth - table_[static_cast<std::size_t>(iG - 1)];
    // This folds one turn only. For example, azimuth 350 against a table value of 10 gives 340,
    // which becomes -20.
    if (dtheta > 180.0f) dtheta -= 360.0f;
    if (dtheta < -180.0f) dtheta += 360.0f;
    // For example, -20 degrees at R = 30 km gives s of about -10.47 km.
    const float s = dtheta * kPi / 180.0f * R;
    if (!(std::fabs(s) <= influence_.azimuthal_radius)) return false;

    const std::int32_t lmin = influence_.level_min;
    const std::int32_t lmax = influence_.level_max;
    // The clamp stops just past the reach of the box, so a far-off height cannot overflow the cast
    // and still fails the next test.
    const std::int32_t kG =
        nint_within((obs.height - g.z0) / g.level_step() + 1.0f, lmin - nk_ - 1, lmax + nk_ + 1);
    if (kG - nk_ > lmax || kG + nk_ < lmin) return false;

    float A = obs.azimuth;
    if (A < 0.0f) A += 360.0f;
    const float jq = std::round((A - g.azmin) / g.azimuth_step() + 1.0f);
    // The negated test also rejects NaN.
    if (!(std::fabs(jq) < kFarIndex)) return false;
    const auto jG = static_cast<std::int64_t>(jq);
    // Columns that the wrap brings into the grid: 1 - ITMAX .. 2 ITMAX.
    const std::int64_t jlo = std::max<std::int64_t>(jG - nj_, 1 - g.ITMAX);
    const std::int64_t jhi =
        std::min<std::int64_t>(jG + nj_, 2 * static_cast<std::int64_t>(g.ITMAX));
    if (jlo > jhi) return false;

    gate.radius = R;
    gate.arc = s;
    gate.height = obs.height;
    gate.v = obs.v;
    gate.velocity = obs.v > kVelocityEntry;
    gate.reflectivity = obs.dbz > kEchoEntry;
    gate.echo = gate.reflectivity ? std::pow(10.0f, obs.dbz * influence_.dbz_factor / 10.0f) : 0.0f;
    // The beam cosines are rotated by the gate's horizontal offset over R. This needs R > 0, which
    // was checked above.
    gate.cosines = GridCosines{(beam.a * obs.x + beam.b * obs.y) / R,
                               (beam.b * obs.x - beam.a * obs.y) / R, beam.c};
    gate.ilo = std::max(iG - ni_, 1);
    gate.ihi = std::min(iG + ni_, g.IRMAX);
    gate.jlo = static_cast<std::int32_t>(jlo);
    gate.jhi = static_cast<std::int32_t>(jhi);
    gate.klo = std::max(kG - nk_, lmin);
    gate.khi = std::min(kG + nk_, lmax);
    gate.beam = beam_index;
    return true;
}

void StormSums::add(std::span<const StormGate> gates) {
    if (gates.empty()) return;
    // For example, 20000 gates with 8192 per thread and threads_ 4 use 2 threads.
    const auto threads = static_cast<unsigned>(
        std::clamp<std::size_t>(gates.size() / min_gates_per_thread_, 1, threads_));
    if (threads == 1) {
        add_radii(gates, 1, grid_.IRMAX, counters_[0]);
        return;
    }
    // Thread t takes radii first(t) .. first(t + 1) - 1.
    auto first = [this, threads](unsigned t) {
        // first(threads) is IRMAX + 1. For example, IRMAX 10 with 3 threads gives radii 1-3, 4-6
        // and 7-10.
        return 1 + static_cast<std::int32_t>(static_cast<std::int64_t>(grid_.IRMAX) * t / threads);
    };
    // Each thread walks every gate in order but writes only the points of its own radii, so no two
    // threads share a slot.
    workers_->run(threads, [this, gates, first](unsigned t) {
        add_radii(gates, first(t), first(t + 1) - 1, counters_[t]);
    });
}

namespace {

// The levels of the current gate within the vertical radius: the slot offset, height
// difference, its square and weight term, the density-weighted velocity and the octant bit
// of each.  Sized once for the grid's levels and refilled for every gate.
struct GateLevels {
    // klo .. khi always lies within 1 .. KMAX, so count never exceeds these sizes.
    explicit GateLevels(std::size_t kmax)
        : offset(kmax), dz(kmax), term(kmax), d(kmax), dz2(kmax), octant(kmax) {}
    std::vector<std::size_t> offset;
    std::vector<float> dz, term, d, dz2;
    std::vector<int> octant;
    std::size_t count = 0;
};

void find_gate_levels(const StormGate& gate, const std::vector<float>& level_z,
                      const std::vector<float>& density, float ez2, float vertical_radius,
                      GateLevels& L) {
    std::size_t nk = 0;
    for (std::int32_t k = gate.klo; k <= gate.khi; ++k) {
        const auto kk = static_cast<std::size_t>(k - 1);
        const float dz = gate.height - level_z[kk];
        // The negated test also passes over NaN heights.
        if (!(std::fabs(dz) <= vertical_radius)) continue;
        L.offset[nk] = kk * kSlotCount;
        L.dz[nk] = dz;
        L.dz2[nk] = dz * dz;
        L.term[nk] = dz * dz / ez2;
        L.d[nk] = density[kk] * gate.v;
        // This is bit 0 of the octant index. The dR bit (4) and arc bit (2) are added in
        // add_radii, matching octant_distance's (o1 - 1) * 4 + (o2 - 1) * 2 + (o3 - 1).
        L.octant[nk] = dz <= 0.0f ? 0 : 1;
        ++nk;
    }
    L.count = nk;
}

// Where the columns of a gate's box lie in the sums and octant distances.
struct BoxColumns {
    float* sums;
    float* octants;
    std::size_t row_stride;  // from one column to the next
    std::int32_t itmax;      // columns, for the wrap of the azimuth
};

// One level of a gate at one radius: the same weight and distance for every column.
struct LevelPair {
    std::size_t base;  // slot of the radius and level in column 1
    float w;
    float distance;
    int octant;
    float d;
    float dz;
};

// Adds the gate to every column of its box at one radius and level.
inline void add_box_columns(const BoxColumns& box, const StormGate& gate, const LevelPair& l,
                            float dr, float s) {
    for (std::int32_t j = gate.jlo; j <= gate.jhi; ++j) {
        // Columns 1 - ITMAX .. 0 map to 1 .. ITMAX, and ITMAX + 1 .. 2 ITMAX map back to 1 ..
        // ITMAX.
        const std::int32_t jj = j <= 0 ? j + box.itmax : j > box.itmax ? j - box.itmax : j;
        const std::size_t at = l.base + static_cast<std::size_t>(jj - 1) * box.row_stride;
        float* p = box.sums + at;
        if (gate.reflectivity) {
            p[kSlotDbz] += l.w * gate.echo;
            p[kSlotEchoWeight] += l.w;
        }
        if (gate.velocity) {
            // at / kSlotCount gives the point index, which has eight octant distances.
            float& nearest = box.octants[at / kSlotCount * 8 + static_cast<std::size_t>(l.octant)];
            if (l.distance < nearest) nearest = l.distance;
            add_velocity_terms(p, l.w, gate.cosines, l.d, dr, s, l.dz);
        }
    }
}

}  // namespace

void StormSums::add_radii(std::span<const StormGate> gates, std::int32_t first, std::int32_t last,
                          Counters& counters) {
    const StormGrid& g = grid_;
    const float radial_radius = influence_.radial_radius;
    const float vertical_radius = influence_.vertical_radius;
    // The levels of the current gate within the vertical radius.
    const auto kmax = static_cast<std::size_t>(g.KMAX);
    GateLevels levels(kmax);
    // These strides match slot(): k fastest, then i, then j, then beam.
    const std::size_t column_stride = kmax * kSlotCount;  // from one radius to the next
    const std::size_t row_stride = static_cast<std::size_t>(g.IRMAX) * column_stride;
    const BoxColumns box{sums_.data(), octants_.data(), row_stride, g.ITMAX};

    for (const StormGate& gate : gates) {
        // The box is clipped to this thread's radii, and other threads cover the rest.
        const std::int32_t ilo = std::max(gate.ilo, first);
        const std::int32_t ihi = std::min(gate.ihi, last);
        if (ilo > ihi) continue;
        // This counts the whole clipped box, including points later passed over. Summed over
        // threads, the total does not depend on the split.
        counters.visits += static_cast<std::uint64_t>(ihi - ilo + 1) *
                           static_cast<std::uint64_t>(gate.jhi - gate.jlo + 1) *
                           static_cast<std::uint64_t>(gate.khi - gate.klo + 1);

        find_gate_levels(gate, level_z_, density_, ez2_, vertical_radius, levels);
        const std::size_t nk = levels.count;
        if (nk == 0) continue;

        const float s = gate.arc;
        const float s2 = s * s;
        const float s_term = s2 / et2_;
        const int o2 = s <= 0.0f ? 0 : 2;
        const std::size_t beam_base = static_cast<std::size_t>(gate.beam - 1) *
                                      static_cast<std::size_t>(g.ITMAX) * row_stride;

        for (std::int32_t i = ilo; i <= ihi; ++i) {
            const float dr = gate.radius - radius_[static_cast<std::size_t>(i - 1)];
            // The square box reaches further than the radial radius at its corners, so those radii
            // are skipped here.
            if (!(std::fabs(dr) <= radial_radius)) continue;
            const float dr2 = dr * dr;
            const float r_term = dr2 / er2_ + s_term;
            const int o1 = dr <= 0.0f ? 0 : 4;
            const std::size_t radius_base =
                beam_base + static_cast<std::size_t>(i - 1) * column_stride;
            for (std::size_t n = 0; n < nk; ++n) {
                // The same weight and distance for every column of the box.
                const LevelPair l{radius_base + levels.offset[n],
                                  std::exp(-(r_term + levels.term[n])),
                                  std::sqrt(dr2 + s2 + levels.dz2[n]),
                                  o1 + o2 + levels.octant[n],
                                  levels.d[n],
                                  levels.dz[n]};
                add_box_columns(box, gate, l, dr, s);
                // This counts every column of each radius-level pair that passed the radial and
                // vertical tests.
                counters.pairs += static_cast<std::uint64_t>(gate.jhi - gate.jlo + 1);
            }
        }
    }
}

std::int64_t StormSums::clear_points_without_octant_cover() {
    std::int64_t cleared = 0;
    for (std::int32_t beam = 1; beam <= 2; ++beam) {
        for (std::int32_t j = 1; j <= grid_.ITMAX; ++j) {
            for (std::int32_t i = 1; i <= grid_.IRMAX; ++i) {
                // Only the filled levels are examined, so an empty level range clears nothing.
                for (std::int32_t k = influence_.level_min; k <= influence_.level_max; ++k) {
                    const std::size_t at = slot(i, j, k, beam);
                    const float* oct = octants_.data() + at / kSlotCount * 8;
                    bool uncovered = false;
                    for (int o = 0; o < 8; ++o) {
                        const bool above = (o & 1) != 0;
                        // For k <= 4 only octants with bit 0 set, where the gate lies above the
                        // point, are tested. Above level 4 all eight are tested.
                        if ((k > 4 || above) && oct[o] >= kEmptyOctantDistance) uncovered = true;
                    }
                    if (!uncovered) continue;
                    float* p = sums_.data() + at;
                    for (int v = 0; v < 13; ++v) p[kSlotSum1 + v] = 0.0f;
                    // This reads kSlotWeight before the next line sets it to 0, so this order is
                    // required.
                    for (int v = 0; v < 3; ++v) p[kSlotVelsX + v] = 1000.0f * p[kSlotWeight];
                    p[kSlotWeight] = 0.0f;
                    ++cleared;
                }
            }
        }
    }
    return cleared;
}

std::uint64_t StormSums::visits() const {
    std::uint64_t n = 0;
    // The counters are summed across threads, giving totals since construction; clear leaves them
    // unchanged.
    for (const Counters& c : counters_) n += c.visits;
    return n;
}

std::uint64_t StormSums::pairs() const {
    std::uint64_t n = 0;
    for (const Counters& c : counters_) n += c.pairs;
    return n;
}

}  // namespace eyewall::first_pass::leg
