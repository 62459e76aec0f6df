/*
 * Checks sweep buffer extents against the 2048 by 800 limit and builds the editing work space with
 * the reader's extents.
 */
#include "first_pass/common/sweep.hpp"

#include <string>

#include "foundation/errors.hpp"

namespace eyewall::first_pass {

void check_sweep_extents(int gate_dim, int ray_dim) {
    if (gate_dim < 1 || gate_dim > kSweepGates || ray_dim < 1 || ray_dim > kSweepRays) {
        throw InputError("sweep buffer of " + std::to_string(gate_dim) + " gates by " +
                         std::to_string(ray_dim) + " rays: the sweep holds 1 to " +
                         std::to_string(kSweepGates) + " gates and 1 to " +
                         std::to_string(kSweepRays) + " rays");
    }
}

SweepWork::SweepWork(int gate_dim, int ray_dim)
    : sort_reals(gate_dim, ray_dim), sort_ints(gate_dim, ray_dim), sweepkeep(gate_dim, ray_dim) {
    const auto rays = static_cast<std::size_t>(ray_dim);
    // Reserving the per-ray lists at the extents lets them be resized later up to these sizes
    // without reallocating.
    order.reserve(rays);
    ray_reals.reserve(rays + 2);
    ray_ints.reserve(rays + 2);
    ray_angles.reserve(rays);
    good_gates.reserve(static_cast<std::size_t>(gate_dim));
    neighbour_rays.reserve(7 * rays);
    dirty_low.reserve(rays);
    dirty_high.reserve(rays);
    next_low.reserve(rays);
    next_high.reserve(rays);
}

}  // namespace eyewall::first_pass
