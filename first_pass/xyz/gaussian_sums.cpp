#include "first_pass/xyz/gaussian_sums.hpp"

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
    for (std::int32_t i = 1; i <= grid.IMAX; ++i) x_of_i_.push_back(grid.x_of(i));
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
    const float radial_limit = settings_.radial_limit;
    const float arc_limit = settings_.arc_limit;
    const float factor = settings_.dbz_factor;
    analysis_files::PolarCache cache(g);  // for the observation's own polar form

    // The levels of the current gate that pass the height tests.
    const auto kmax = static_cast<std::size_t>(g.KMAX);
    std::vector<std::size_t> level_offset(kmax);
    std::vector<float> level_dz(kmax), level_term(kmax), level_d(kmax);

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

        std::size_t nk = 0;
        for (std::int32_t k = box.klo; k <= box.khi; ++k) {
            const auto kk = static_cast<std::size_t>(k - 1);
            const float dz = z - level_z_[kk];
            if (!(std::fabs(dz) < rzmax && z < level_limit_[kk])) continue;
            level_offset[nk] = kk * kSlotCount;
            level_dz[nk] = dz;
            level_term[nk] = dz * dz / ez2_;
            level_d[nk] = gate.v * density_[kk];
            ++nk;
        }
        if (nk == 0) continue;

        // The observation in the grid frame and its polar form about the origin.
        analysis_files::ObservationPolar obs;
        (void)analysis_files::diffdistxyrt(gate.x, gate.y, z, 1, 1, 1, g, obs, cache);

        const BeamOfRay& beam = batch.beams[static_cast<std::size_t>(gate.beam)];
        const bool velocity = std::fabs(gate.v) < kVelocityLimit;
        const bool echo = gate.dbz > kEchoFloor;
        const float dbz = gate.dbz;

        for (std::int32_t j = j_first; j <= box.jhi; j += stride) {
            const float dy = y_of_j_[static_cast<std::size_t>(j - 1)] - obs.y;
            const float dy2 = dy * dy;
            const std::size_t row =
                static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(g.IMAX);
            for (std::int32_t i = box.ilo; i <= box.ihi; ++i) {
                const std::size_t p = row + static_cast<std::size_t>(i - 1);
                const float dr = radius_[p] - obs.radius;
                if (!(std::fabs(dr) < radial_limit)) continue;
                const float daz = azimuth_[p] - obs.azimuth;
                const float arc = (radius_[p] + obs.radius) * 0.5f * daz;
                if (!(std::fabs(arc) < arc_limit)) continue;
                const float dx = x_of_i_[static_cast<std::size_t>(i - 1)] - obs.x;
                const float h = (dx * dx + dy2) / eh2_;
                float* column = sums_.data() + offset(i, j, 1, beam.half);
                counters.pairs += nk;
                for (std::size_t n = 0; n < nk; ++n) {
                    const float w = std::exp(-(h + level_term[n]));
                    float* s = column + level_offset[n];
                    if (echo) {
                        s[kSlotDbz] += w * dbz * factor;
                        s[kSlotEchoWeight] += w;
                    }
                    if (velocity) {
                        add_velocity_terms(s, w, beam.cosines, level_d[n], dx, dy, level_dz[n]);
                    }
                }
            }
        }
    }
}

}  // namespace eyewall::first_pass::xyz
