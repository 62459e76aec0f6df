#include "first_pass/common/gaussian_terms.hpp"

#include <cmath>

#include "first_pass/common/gate_location.hpp"

namespace eyewall::first_pass {

GridCosines grid_cosines(float bearing, float elevation, float rot) {
    const float h = (bearing - rot) * kLocateDegToRad;
    const float e = elevation * kLocateDegToRad;
    const float ce = std::cos(e);
    return {std::sin(h) * ce, std::cos(h) * ce, std::sin(e)};
}

}  // namespace eyewall::first_pass
