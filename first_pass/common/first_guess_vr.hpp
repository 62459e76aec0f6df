// First-guess radial velocity along one ray of the storm-centred sweep readers (leg and
// ring): for every gate, the radial velocity that the first-guess wind would give along the beam.
// The first guess is the Cartesian wind of "first_guess_fourier_xy.w", centred on the storm; the
// guess wind of each of the eight grid points around a gate is moved to the gate's bearing keeping
// its radial and tangential parts about the storm centre, so that the swirl of the vortex is
// carried round instead of averaged across, and the eight values are averaged with weights
// 1/distance (1e6 at distance 0).  w enters unchanged.
//
// How this differs from the Cartesian first pass's first_guess_radial_velocity
// (first_pass/common/first_guess.hpp): only gates with a measured velocity get a value
// (a velocity of -800 or less gives -888.8), no ray is blanked for a flat raw tilt, no
// gate distance is handed out, and the eight points are summed with i outermost and k
// innermost.
#pragma once

#include <span>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/guess_nodes.hpp"

namespace eyewall::first_pass {

// One ray's gates in the frame of the first guess (from vrlocater called with the guess
// origin OLAT, OLON, the storm motion and the centre time) and its beam.
struct GuessRay {
    std::span<const float> x;         // km east of the moving storm centre
    std::span<const float> y;         // km north
    std::span<const float> z;         // km height
    std::span<const float> velocity;  // the ray's velocity gates, m/s; -800 or less missing
    float azimuth = 0.0f;             // degrees counter-clockwise from east
    float elevation = 0.0f;           // degrees
};

// Fills vrrad, one value per gate (m/s; -888.8 where the gate has no velocity or no grid
// point around it holds a guess).  A gate or grid point exactly on the vertical through
// the storm centre takes the guess wind's own components there.  Throws InputError when
// a gate array is shorter than vrrad or the guess fields do not match their grid.
void first_guess_radial_velocity_of_measured_gates(const FirstGuess& guess, const GuessRay& ray,
                                                   std::span<float> vrrad);

// The same from the guess's terms per grid node (made once for a run), to the bit.
void first_guess_radial_velocity_of_measured_gates(const GuessNodes& nodes, const GuessRay& ray,
                                                   std::span<float> vrrad);

}  // namespace eyewall::first_pass
