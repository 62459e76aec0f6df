/*
 * Supplies the summation's thread count, bounded by the processors this run may use, and a beam's
 * direction cosines on a grid turned by rot degrees.
 */
#include "first_pass/common/gaussian_terms.hpp"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "first_pass/common/gate_location.hpp"

namespace eyewall::first_pass {

unsigned summation_threads() {
    constexpr unsigned kMaxThreads = 8;
    unsigned n = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    // A readable affinity mask replaces the hardware count; a count of 0 from either still clamps
    // to 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
    return std::clamp(n, 1u, kMaxThreads);
}

GridCosines grid_cosines(float bearing, float elevation, float rot) {
    const float h = (bearing - rot) * kLocateDegToRad;
    const float e = elevation * kLocateDegToRad;
    const float ce = std::cos(e);
    return {std::sin(h) * ce, std::cos(h) * ce, std::sin(e)};
}

}  // namespace eyewall::first_pass
