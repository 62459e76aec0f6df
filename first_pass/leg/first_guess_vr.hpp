// The leg reader's first-guess radial velocity along a ray is the storm-centred readers'
// shared one (first_pass/common/first_guess_vr.hpp).
#pragma once

#include "first_pass/common/first_guess_vr.hpp"

namespace eyewall::first_pass::leg {

using first_pass::FirstGuess;
using first_pass::first_guess_radial_velocity_of_measured_gates;
using first_pass::GuessRay;

}  // namespace eyewall::first_pass::leg
