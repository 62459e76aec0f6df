// The rays of one sweep as they are read: six values per ray and one velocity per gate,
// the gate table growing with the rays (a sweep has no fixed limit of rays).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace eyewall::tools::superob {

// The six values that lead a ray record.
struct RayHead {
    float time = 0.0f;       // `timerad`, s
    double latitude = 0.0;   // `rrlat`, degrees
    double longitude = 0.0;  // `rrlon`, degrees
    float altitude = 0.0f;   // `rra`, in the unit of the file
    float azimuth = 0.0f;    // `eazm`, degrees
    float elevation = 0.0f;  // `eev`, degrees
};

class SweepRays {
  public:
    // Empties the sweep and sets its gate count and ranges.
    void reset(int gates, std::span<const float> ranges);

    int gates() const { return gates_; }
    int rays() const { return static_cast<int>(heads_.size()); }
    std::span<const float> ranges() const { return ranges_; }

    // Ray i from 0.
    const RayHead& head(int i) const { return heads_[static_cast<std::size_t>(i)]; }
    RayHead& head(int i) { return heads_[static_cast<std::size_t>(i)]; }
    std::span<const float> velocities(int i) const {
        return {vr_.data() + static_cast<std::size_t>(i) * stride(), stride()};
    }

    // A new last ray; its velocities are to be filled through the returned span.
    std::span<float> add(const RayHead& head);
    // Keeps only the last ray, as ray 0.
    void keep_last();

  private:
    std::size_t stride() const { return static_cast<std::size_t>(gates_); }
    int gates_ = 0;
    std::vector<float> ranges_;
    std::vector<RayHead> heads_;
    std::vector<float> vr_;  // `vr`: one row of gates_ velocities per ray
};

}  // namespace eyewall::tools::superob
