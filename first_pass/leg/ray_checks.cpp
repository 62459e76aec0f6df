#include "first_pass/leg/ray_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass::leg {

namespace {

constexpr float kUnusableRange = 1000.0f;  // km
constexpr float kRemovedReflectivity = -888.88f;

// 10 log10(range / 10 km) per gate with a positive range, worked out again only when the
// ranges differ in some bit from those of the last ray (they seldom change in a run).
class RangeLoss {
  public:
    std::span<const float> of(std::span<const float> ranges) {
        if (ranges.size() != ranges_.size() ||
            (!ranges.empty() &&
             std::memcmp(ranges.data(), ranges_.data(), ranges.size_bytes()) != 0)) {
            ranges_.assign(ranges.begin(), ranges.end());
            loss_.resize(ranges.size());
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                const float r = ranges[i];
                loss_[i] = r > 0.0f ? 10.0f * std::log10(r / 10.0f) : 0.0f;
            }
        }
        return loss_;
    }

  private:
    std::vector<float> ranges_;
    std::vector<float> loss_;
};

// Whether some value lies below the one before it (a loop without an early exit, which the
// compiler makes a vector loop).
bool drops(std::span<const float> ranges) {
    unsigned any = 0;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        any |= ranges[i - 1] > ranges[i] ? 1U : 0U;
    }
    return any != 0;
}

// Whether some reflectivity lies above `limit`.
bool any_above(std::span<const float> dbz, float limit) {
    unsigned any = 0;
    for (const float z : dbz) any |= z > limit ? 1U : 0U;
    return any != 0;
}

}  // namespace

void clear_falling_ranges(std::span<float> ranges) {
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i - 1] > ranges[i]) ranges[i] = kUnusableRange;
    }
}

void cut_ranges_from_first_drop(std::span<float> ranges) {
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i - 1] > ranges[i]) {
            std::fill(ranges.begin() + static_cast<std::ptrdiff_t>(i), ranges.end(),
                      kUnusableRange);
            return;
        }
    }
}

void check_ray(radar_input::rayheader& ray, radar_input::tapeheader& tape, float track,
               std::int32_t antenna_type, std::span<float> vel, std::span<float> dbz) {
    const std::span<float> ranges(tape.ranges_ta);
    const std::size_t gates = std::min({vel.size(), dbz.size(), ranges.size()});
    const auto nbins = static_cast<std::size_t>(std::clamp(tape.nbins, 0, static_cast<int>(gates)));

    // 1. Falling ranges.  Ranges that never fall are left as they are by this step and by
    // step 8 (nothing between changes them).
    const bool falling = drops(ranges);
    if (falling) clear_falling_ranges(ranges);

    // 2. Echo too weak for its range.
    thread_local RangeLoss range_loss;
    const std::span<const float> loss = range_loss.of(ranges.first(nbins));
    for (std::size_t i = 0; i < nbins; ++i) {
        const float r = ranges[i];
        if (!(dbz[i] > kNoEcho) || !(r > 0.0f)) continue;
        if (dbz[i] - loss[i] < -100.0f) {
            ray.ray_vel[i] = kVelocityRemoved;
            ray.ray_dbz[i] = kNoEcho;
            vel[i] = kVelocityRemoved;
            dbz[i] = kRemovedReflectivity;
        }
    }

    // 3. Track against the ground track.
    if (first_pass::track_off(track, ray.gse, ray.gsn, 1.0f)) {
        std::fill_n(vel.begin(), gates, kVelocityFill);
        std::fill_n(dbz.begin(), gates, kNoEcho);
    }

    // 4. The ORVA antenna's reflectivity.
    if (antenna_type == kAntennaOrva) {
        for (std::size_t i = 0; i < gates; ++i) {
            if (dbz[i] > kNoEcho) dbz[i] += 7.0f;
        }
    }

    // 5, 6. Attitude and vertical motion.
    const bool flat = std::fabs(ray.angle1) < 0.001f;
    if (flat || std::fabs(ray.roll) > 5.0f || std::fabs(ray.vgs) > 15.0f) {
        std::fill_n(vel.begin(), gates, kVelocityRemoved);
    }
    if (flat) std::fill_n(dbz.begin(), gates, kNoEcho);

    // 7. Reflectivity too strong to be weather.
    if (any_above(dbz.first(gates), 60.0f)) {
        for (std::size_t i = 0; i < gates; ++i) {
            if (dbz[i] > 60.0f) {
                dbz[i] = kNoEcho;
                vel[i] = kVelocityRemoved;
            }
        }
    }

    // 8. Ranges from the first drop on.
    if (falling) cut_ranges_from_first_drop(ranges);
}

}  // namespace eyewall::first_pass::leg
