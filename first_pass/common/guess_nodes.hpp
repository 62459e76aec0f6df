// The first guess's terms per grid node, worked out once for a run: the node's position,
// its wind and that wind's components along and across the radius from the grid origin.
// A ray's first-guess radial velocities then need per gate and node only the turn of the
// wind to the gate, the distance and the weight: the same operations, in the same order,
// as first_guess_radial_velocity, so the results are the same to the bit.
#pragma once

#include <span>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "first_pass/common/first_guess.hpp"

namespace eyewall::first_pass {

class GuessNodes {
  public:
    // The guess must have the grid's size (InputError otherwise).
    GuessNodes(const analysis_files::GridSpec& grid, const GuessFields& guess);

    // What first_guess_radial_velocity(grid, guess, ...) gives for the same ray, with the
    // same checks; nothing is summed for a flat ray, whose values are all -888.8.
    void radial_velocity(std::span<const float> x, std::span<const float> y,
                         std::span<const float> z, float az, float el, float raw_tilt, int ngates,
                         std::span<float> vrrad, std::span<float> distance) const;

  private:
    struct Node {
        float xg = 0.0f, yg = 0.0f, zg = 0.0f;  // position, km
        float u = 0.0f, v = 0.0f, w = 0.0f;     // the guess wind
        float ur = 0.0f, ut = 0.0f;             // along and across the radius
        bool used = false;                      // u not missing
        bool turned = false;                    // off the vertical through the origin
    };
    // The weighted sum over the eight nodes about a gate; false without a node in use.
    bool gate_sum(float gx, float gy, float gz, float r, const BeamCosines& beam,
                  float& value) const;

    analysis_files::GridSpec grid_;
    std::vector<Node> nodes_;  // i fastest, then j, then k
};

}  // namespace eyewall::first_pass
