/*
 * Keeps all velocities in one flat vector, gates_ floats per ray, so ray i starts at i * gates_,
 * and add and keep_last only change its end.
 */
#include "tools/superob/sweep_rays.hpp"

#include <algorithm>

namespace eyewall::tools::superob {

void SweepRays::reset(int gates, std::span<const float> ranges) {
    gates_ = gates;
    ranges_.assign(ranges.begin(), ranges.end());
    heads_.clear();
    vr_.clear();
}

std::span<float> SweepRays::add(const RayHead& head) {
    heads_.push_back(head);
    const std::size_t at = vr_.size();
    vr_.resize(at + stride());
    // The span points into vr_, so the next add, which may reallocate it, leaves the span
    // dangling.
    return {vr_.data() + at, stride()};
}

void SweepRays::keep_last() {
    if (heads_.empty()) return;
    heads_.front() = heads_.back();
    heads_.resize(1);
    std::copy(vr_.end() - static_cast<std::ptrdiff_t>(stride()), vr_.end(), vr_.begin());
    vr_.resize(stride());
}

}  // namespace eyewall::tools::superob
