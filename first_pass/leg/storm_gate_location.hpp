// The storm-relative gate location of the leg pass: the one the ring pass shares, in
// first_pass/common/storm_gate_location.hpp, under the leg pass's names.
#pragma once

#include "first_pass/common/storm_gate_location.hpp"

namespace eyewall::first_pass::leg {

using first_pass::AnalysisOrigin;
using first_pass::GateOffset;
using first_pass::RayPosition;
using first_pass::storm_azimuth;
using first_pass::StormGateLocator;
using first_pass::StormMotion;
using first_pass::StormRelativeGates;
using first_pass::vrlocate;

}  // namespace eyewall::first_pass::leg
