// The first guess's terms per grid node, worked out once for a run: the node's position,
// its wind and that wind's components along and across the radius from the grid origin.
// A ray's first-guess radial velocities then need per gate and node only the turn of the
// wind to the gate, the distance and the weight: the same operations, in the same order,
// as first_guess_radial_velocity, so the results are the same to the bit.
#pragma once

#include <cmath>
#include <cstddef>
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

    // What guess_point_sample(grid, guess, i, j, k, x, y, z, r, beam) gives, to the bit.
    GuessSample sample(int i, int j, int k, float x, float y, float z, float r,
                       const BeamCosines& beam) const {
        GuessSample s;
        if (i < 1 || i > grid_.IMAX || j < 1 || j > grid_.JMAX || k < 1 || k > grid_.KMAX) {
            return s;
        }
        const Node& n =
            nodes_[static_cast<std::size_t>(i - 1) +
                   static_cast<std::size_t>(grid_.IMAX) *
                       (static_cast<std::size_t>(j - 1) +
                        static_cast<std::size_t>(grid_.JMAX) * static_cast<std::size_t>(k - 1))];
        if (!n.used) return s;
        float ug = n.u;
        float vg = n.v;
        if (n.turned && r != 0.0f) {
            ug = (x * n.ur - y * n.ut) / r;
            vg = (y * n.ur + x * n.ut) / r;
        }
        const float ddx = x - n.xg;
        const float ddy = y - n.yg;
        const float ddz = z - n.zg;
        const float d = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
        s.used = true;
        s.weight = d == 0.0f ? 1.0e6f : 1.0f / d;
        s.vr = beam.east * ug + beam.north * vg + beam.up * n.w;
        return s;
    }

    const analysis_files::GridSpec& grid() const { return grid_; }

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
