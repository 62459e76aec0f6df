#include "first_pass/xyz/gaussian_sums.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis_files/grid_geometry.hpp"
#include "first_pass/common/gate_location.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass::xyz {

using analysis_files::GridSpec;

namespace {

constexpr float kDensityScale = 0.10437052f;  // 1/km
constexpr float kVelocityLimit = 800.0f;      // |v| below it is a velocity
constexpr float kEchoFloor = -31.99f;         // reflectivity above it is an echo
constexpr std::size_t kLanes = 4;             // points of a row tested together
constexpr std::size_t kLanePad = kLanes - 1;  // zeros after the per-point tables

// The additions of one used pair as five groups of four slots: slot s receives
// (w P[s]) Q[s] where M[s] is set, nothing (an added +0, which leaves a sum as it is:
// the sums start at +0 and so never become -0) where it is clear.  P and Q put the
// factors of each slot's product in the order the terms are formed (w a b is (w a) b,
// w a is (w a) 1, w is (w 1) 1), so each lane does the scalar operations.
//   slots  0-3   P (1, a, b, b)   Q (1, b, d, b)      w, wa b, wb d, wb b
//   slots  4-7   P (a, a, a, b)   Q (d, a, c, c)      wa d, wa a, wa c, wb c
//   slots  8-11  P (c, c, a, b)   Q (c, d, 1, 1)      wc c, wc d, wa, wb
//   slots 12-15  P (c, d, 1, 1)   Q (1, 1, dx, dy)    wc, wd, w dx, w dy
//   slots 16-19  P (1, dbz, 1, 0) Q (dz, factor, 1, 0) w dz, w dbz factor, w, -
// The velocity terms (slots 0-16) are masked by the gate's velocity test, slots 17 and 18
// by its echo test; the spare slot 19 always.
struct GateLanes {
    __m128 p0, p1, p2, p4;  // the same on every level
    __m128 m[5];
};

// What changes with the level: d = v rho(k) and dz.
struct LevelLanes {
    __m128 p3, q0, q1, q2, q4;
    float term = 0.0f;  // dz^2 / EZMAX^2
    std::size_t offset = 0;
};

__m128 lane_mask(bool l0, bool l1, bool l2, bool l3) {
    const auto bits = [](bool b) { return b ? -1 : 0; };
    return _mm_castsi128_ps(_mm_setr_epi32(bits(l0), bits(l1), bits(l2), bits(l3)));
}

GateLanes gate_lanes(const GridCosines& beam, float dbz, bool velocity, bool echo) {
    const float a = beam.a, b = beam.b, c = beam.c;
    GateLanes g{};
    g.p0 = _mm_setr_ps(1.0f, a, b, b);
    g.p1 = _mm_setr_ps(a, a, a, b);
    g.p2 = _mm_setr_ps(c, c, a, b);
    g.p4 = _mm_setr_ps(1.0f, dbz, 1.0f, 0.0f);
    const __m128 all = lane_mask(velocity, velocity, velocity, velocity);
    g.m[0] = g.m[1] = g.m[2] = g.m[3] = all;
    g.m[4] = lane_mask(velocity, echo, echo, false);
    return g;
}

LevelLanes level_lanes(const GridCosines& beam, float d, float dz, float factor, float term,
                       std::size_t offset) {
    const float a = beam.a, b = beam.b, c = beam.c;
    LevelLanes l{};
    l.p3 = _mm_setr_ps(c, d, 1.0f, 1.0f);
    l.q0 = _mm_setr_ps(1.0f, b, d, b);
    l.q1 = _mm_setr_ps(d, a, c, c);
    l.q2 = _mm_setr_ps(c, d, 1.0f, 1.0f);
    l.q4 = _mm_setr_ps(dz, factor, 1.0f, 0.0f);
    l.term = term;
    l.offset = offset;
    return l;
}

// Adds the terms of weight w to the point's slots s.
inline void add_lanes(float* s, float w, const GateLanes& g, const LevelLanes& l, __m128 q3) {
    const __m128 wv = _mm_set1_ps(w);
    const auto add = [s](std::size_t n, __m128 term) {
        float* at = s + 4 * n;
        _mm_storeu_ps(at, _mm_add_ps(_mm_loadu_ps(at), term));
    };
    add(0, _mm_and_ps(_mm_mul_ps(_mm_mul_ps(wv, g.p0), l.q0), g.m[0]));
    add(1, _mm_and_ps(_mm_mul_ps(_mm_mul_ps(wv, g.p1), l.q1), g.m[1]));
    add(2, _mm_and_ps(_mm_mul_ps(_mm_mul_ps(wv, g.p2), l.q2), g.m[2]));
    add(3, _mm_and_ps(_mm_mul_ps(_mm_mul_ps(wv, l.p3), q3), g.m[3]));
    add(4, _mm_and_ps(_mm_mul_ps(_mm_mul_ps(wv, g.p4), l.q4), g.m[4]));
}

}  // namespace

InfluenceSettings influence_of_spacing(const GridSpec& grid) {
    InfluenceSettings s;
    s.RXMAX = s.RYMAX = 6.0f * grid.SX;
    s.RZMAX = 2.0f * grid.SZ;
    s.EHMAX = grid.SX;
    s.EZMAX = grid.SZ;
    s.radial_limit = 2.0f * grid.SX;
    s.arc_limit = 4.0f * grid.SX;
    return s;
}

float level_density(const GridSpec& grid, std::int32_t k) {
    return std::exp(-kDensityScale * grid.z_of(k));
}

GaussianSums::GaussianSums(const GridSpec& grid, const InfluenceSettings& settings,
                           unsigned threads)
    : grid_(grid), settings_(settings), threads_(std::max(1u, threads)) {
    const std::size_t points = grid.points();
    if (grid.IMAX < 1 || grid.JMAX < 1 || grid.KMAX < 1) {
        throw InputError("summation grid of " + std::to_string(grid.IMAX) + " x " +
                         std::to_string(grid.JMAX) + " x " + std::to_string(grid.KMAX) +
                         " points has no points");
    }
    threads_ = std::min(threads_, static_cast<unsigned>(grid.JMAX));
    eh2_ = settings.EHMAX * settings.EHMAX;
    ez2_ = settings.EZMAX * settings.EZMAX;
    turn_ = analysis_files::grid_turn(grid);
    for (std::int32_t i = 1; i <= grid.IMAX; ++i) x_of_i_.push_back(grid.x_of(i));
    x_of_i_.resize(x_of_i_.size() + kLanePad, 0.0f);
    for (std::int32_t j = 1; j <= grid.JMAX; ++j) y_of_j_.push_back(grid.y_of(j));
    for (std::int32_t k = 1; k <= grid.KMAX; ++k) {
        const float z = grid.z_of(k);
        level_z_.push_back(z);
        level_limit_.push_back(std::max(grid.SZ, 2.0f * z));
        density_.push_back(level_density(grid, k));
    }
    // The polar form of every point, as diffdistxyrt's cache holds it.
    analysis_files::PolarCache cache(grid);
    for (std::int32_t j = 1; j <= grid.JMAX; ++j) {
        for (std::int32_t i = 1; i <= grid.IMAX; ++i) {
            const analysis_files::Point2 p = cache.polar(grid, i, j);
            azimuth_.push_back(p.x);
            radius_.push_back(p.y);
        }
    }
    azimuth_.resize(azimuth_.size() + kLanePad, 0.0f);
    radius_.resize(radius_.size() + kLanePad, 0.0f);
    sums_.assign(points * 2 * kSlotCount, 0.0f);
    counters_.resize(threads_);
    if (threads_ > 1) workers_ = std::make_unique<SummationWorkers>(threads_);
}

GaussianSums::~GaussianSums() = default;

void GaussianSums::clear() {
    std::fill(sums_.begin(), sums_.end(), 0.0f);
}

std::uint64_t GaussianSums::visits() const {
    std::uint64_t n = 0;
    for (const Counters& c : counters_) n += c.visits;
    return n;
}

std::uint64_t GaussianSums::pairs() const {
    std::uint64_t n = 0;
    for (const Counters& c : counters_) n += c.pairs;
    return n;
}

void GaussianSums::add(const GateBatch& batch) {
    if (batch.gates.empty()) return;
    if (threads_ == 1) {
        add_rows(batch, 0, 1, counters_[0]);
        return;
    }
    // Worker t sums rows t + 1, t + 1 + threads, ...: every row belongs to one worker.
    const auto stride = static_cast<std::int32_t>(threads_);
    workers_->run(threads_, [this, &batch, stride](unsigned t) {
        add_rows(batch, static_cast<std::int32_t>(t), stride, counters_[t]);
    });
}

void GaussianSums::add_rows(const GateBatch& batch, std::int32_t phase, std::int32_t stride,
                            Counters& counters) {
    const GridSpec& g = grid_;
    const analysis_files::HalfWidths reach{settings_.RXMAX, settings_.RYMAX, settings_.RZMAX};
    const float rzmax = settings_.RZMAX;
    const float factor = settings_.dbz_factor;
    const __m128 radial_limit = _mm_set1_ps(settings_.radial_limit);
    const __m128 arc_limit = _mm_set1_ps(settings_.arc_limit);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 eh2 = _mm_set1_ps(eh2_);

    // The levels of the current gate that pass the height tests.
    std::vector<LevelLanes> levels(static_cast<std::size_t>(g.KMAX));
    std::vector<float> weights(kLanes * static_cast<std::size_t>(g.KMAX));
    alignas(16) float dx_lanes[kLanes];
    alignas(16) float h_lanes[kLanes];

    for (const GateSample& gate : batch.gates) {
        const float z = gate.z;
        const analysis_files::IndexBox box =
            analysis_files::diffoblong(gate.x, gate.y, z, reach, g);
        // This thread's first row of the box.
        const std::int32_t j_first =
            box.jlo + ((phase - (box.jlo - 1) % stride) % stride + stride) % stride;
        if (j_first > box.jhi) continue;
        const std::uint64_t rows = static_cast<std::uint64_t>((box.jhi - j_first) / stride + 1);
        counters.visits += rows * static_cast<std::uint64_t>(box.ihi - box.ilo + 1) *
                           static_cast<std::uint64_t>(box.khi - box.klo + 1);

        const BeamOfRay& beam = batch.beams[static_cast<std::size_t>(gate.beam)];
        std::size_t nk = 0;
        for (std::int32_t k = box.klo; k <= box.khi; ++k) {
            const auto kk = static_cast<std::size_t>(k - 1);
            const float dz = z - level_z_[kk];
            if (!(std::fabs(dz) < rzmax && z < level_limit_[kk])) continue;
            levels[nk++] = level_lanes(beam.cosines, gate.v * density_[kk], dz, factor,
                                       dz * dz / ez2_, kk * kSlotCount);
        }
        if (nk == 0) continue;

        // The observation in the grid frame and its polar form about the origin.
        const analysis_files::ObservationPolar obs =
            analysis_files::observation_polar(gate.x, gate.y, turn_);
        const GateLanes lanes = gate_lanes(beam.cosines, gate.dbz,
                                           std::fabs(gate.v) < kVelocityLimit, gate.dbz > kEchoFloor);
        const __m128 obs_radius = _mm_set1_ps(obs.radius);
        const __m128 obs_azimuth = _mm_set1_ps(obs.azimuth);
        const __m128 obs_x = _mm_set1_ps(obs.x);

        for (std::int32_t j = j_first; j <= box.jhi; j += stride) {
            const float dy = y_of_j_[static_cast<std::size_t>(j - 1)] - obs.y;
            const __m128 dy2 = _mm_set1_ps(dy * dy);
            const std::size_t row =
                static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(g.IMAX);
            float* row_sums = sums_.data() + offset(1, j, 1, beam.half);
            // Four points at a time: |dr| < radial limit and |arc| < arc limit, then the
            // horizontal part of the weight, (dx^2 + dy^2) / EHMAX^2.
            for (std::int32_t i0 = box.ilo; i0 <= box.ihi; i0 += static_cast<std::int32_t>(kLanes)) {
                const std::size_t p = row + static_cast<std::size_t>(i0 - 1);
                const __m128 radius = _mm_loadu_ps(radius_.data() + p);
                const __m128 dr = _mm_sub_ps(radius, obs_radius);
                const __m128 daz = _mm_sub_ps(_mm_loadu_ps(azimuth_.data() + p), obs_azimuth);
                const __m128 arc =
                    _mm_mul_ps(_mm_mul_ps(_mm_add_ps(radius, obs_radius), half), daz);
                const __m128 pass =
                    _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(dr, magnitude), radial_limit),
                               _mm_cmplt_ps(_mm_and_ps(arc, magnitude), arc_limit));
                const std::int32_t in_row = std::min(box.ihi - i0 + 1, 4);
                unsigned used = static_cast<unsigned>(_mm_movemask_ps(pass)) &
                                ((1u << static_cast<unsigned>(in_row)) - 1u);
                if (used == 0) continue;
                const __m128 dx =
                    _mm_sub_ps(_mm_loadu_ps(x_of_i_.data() + static_cast<std::size_t>(i0 - 1)), obs_x);
                _mm_store_ps(dx_lanes, dx);
                _mm_store_ps(h_lanes, _mm_div_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2), eh2));
                // The weights of the group's used pairs first, then their additions, so
                // that the calls of exp do not come between the additions.
                for (unsigned left = used; left != 0; left &= left - 1) {
                    const auto lane = static_cast<std::size_t>(__builtin_ctz(left));
                    const float h = h_lanes[lane];
                    float* w = weights.data() + lane * nk;
                    for (std::size_t n = 0; n < nk; ++n) w[n] = std::exp(-(h + levels[n].term));
                }
                for (; used != 0; used &= used - 1) {
                    const auto lane = static_cast<std::size_t>(__builtin_ctz(used));
                    const __m128 q3 = _mm_setr_ps(1.0f, 1.0f, dx_lanes[lane], dy);
                    float* column =
                        row_sums + (static_cast<std::size_t>(i0 - 1) + lane) *
                                       static_cast<std::size_t>(g.KMAX) * kSlotCount;
                    const float* w = weights.data() + lane * nk;
                    counters.pairs += nk;
                    for (std::size_t n = 0; n < nk; ++n) {
                        const LevelLanes& level = levels[n];
                        add_lanes(column + level.offset, w[n], lanes, level, q3);
                    }
                }
            }
        }
    }
}

}  // namespace eyewall::first_pass::xyz
