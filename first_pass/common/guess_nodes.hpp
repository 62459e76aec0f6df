// The first guess's terms per grid node, worked out once for a run: the node's position,
// its wind and that wind's components along and across the radius from the grid origin.
// A ray's first-guess radial velocities then need per gate and node only the turn of the
// wind to the gate, the distance and the weight: the same operations, in the same order,
// as first_guess_radial_velocity, so the results are the same to the bit.  The eight
// nodes about a gate are worked out side by side (four at a time where the processor
// offers it); only the sum over them runs node by node, in the order of the caller.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "first_pass/common/first_guess.hpp"

namespace eyewall::first_pass {

// The order in which the eight nodes of a cell are summed: k outermost and i innermost
// (the Cartesian pass), or i outermost and k innermost (the storm-centred readers).
enum class NodeOrder { k_outer, i_outer };

// The weighted sums over a cell's nodes at one gate.
struct CellSums {
    float sum = 0.0f;      // of weight * radial velocity
    float weights = 0.0f;  // of the weights
};

// A gate in the grid's frame: its position (km) and horizontal distance r from the
// origin, the distance that turns the guess wind to the gate.
struct GuessGate {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float r = 0.0f;
};

class GuessNodes {
  public:
    // The guess must have the grid's size (InputError otherwise).
    GuessNodes(const analysis_files::GridSpec& grid, const GuessFields& guess);

    // What first_guess_radial_velocity(grid, guess, ...) gives for the same ray, with the
    // same checks; nothing is summed for a flat ray, whose values are all -888.8.
    void radial_velocity(std::span<const float> x, std::span<const float> y,
                         std::span<const float> z, float az, float el, float raw_tilt, int ngates,
                         std::span<float> vrrad, std::span<float> distance) const;

    // The first-guess radial velocity of the gates of a ray that have a measured velocity
    // (above -800; the others get -888.8), one value per gate of vrrad: the gates in the
    // earth frame, turned into the grid's, the nodes of each gate's cell summed i outermost
    // (cell_sums with NodeOrder::i_outer), a value where the weights come to more than 0.
    // The gate arrays must hold vrrad's gates (not checked here).
    void measured_radial_velocity(std::span<const float> x, std::span<const float> y,
                                  std::span<const float> z, std::span<const float> velocity,
                                  float az, float el, std::span<float> vrrad) const;

    // The sums over the nodes of `cell` in use (inside the grid, u not missing), in
    // `order`: what summing guess_point_sample(grid, guess, i, j, k, x, y, z, r, beam)
    // node by node gives, to the bit (both 0 without a node in use).
    CellSums cell_sums(const GuessCell& cell, NodeOrder order, const GuessGate& gate,
                       const BeamCosines& beam) const;

    const analysis_files::GridSpec& grid() const { return grid_; }

    // The terms of the eight nodes of a cell, lane l = (k - k0) * 4 + (j - j0) * 2 + (i - i0).
    struct Lanes {
        static constexpr std::size_t kCount = 8;
        alignas(16) float xg[kCount], yg[kCount], zg[kCount];  // position, km
        alignas(16) float u[kCount], v[kCount], w[kCount];     // the guess wind
        alignas(16) float ur[kCount], ut[kCount];              // along and across the radius
        alignas(16) float turned[kCount];  // 1 off the vertical through the origin, else 0
        alignas(16) float used[kCount];    // 1 inside the grid with u not missing, else 0
    };

  private:
    std::size_t at(int i, int j, int k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(grid_.IMAX) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(grid_.JMAX) * static_cast<std::size_t>(k - 1));
    }
    // The lanes of a cell, node by node (cells on the grid's edge, or everywhere without
    // four-wide arithmetic).
    void gather(const GuessCell& cell, Lanes& lanes) const;

    // A ray for the sums along it: gates 0 .. n - 1 at x, y, z (earth frame).
    struct RayGates {
        const float* x = nullptr;
        const float* y = nullptr;
        const float* z = nullptr;
        const float* velocity = nullptr;  // only the gates measured here (null: every gate)
        float* distance = nullptr;        // horizontal distance from the origin (null: none)
        std::size_t n = 0;
        float az = 0.0f;
        float el = 0.0f;
        NodeOrder order = NodeOrder::k_outer;
        bool distance_in_grid_frame = false;  // the r that turns the wind: the turned gate's
        bool values = true;                   // false: distances only (-888.8 everywhere)
        bool positive_weights = false;        // a value where the weights are > 0 (else != 0)
    };
    // The ray's values (and distances) gate by gate as cell_sums gives them, into vrrad
    // (n gates): the gates' cells found four at a time, a cell's nodes loaded once for
    // the run of gates that lie in it.
    void ray_values(const RayGates& ray, std::span<float> vrrad) const;
    // The nodes of a cell as the four-wide terms read them (defined where those are).
    struct CellQuads;
    void load_cell(const GuessCell& cell, CellQuads& quads) const;

    analysis_files::GridSpec grid_;
    // Node positions by index: x of i, y of j, z of k.
    std::vector<float> xg_, yg_, zg_;
    // Per node, i fastest, then j, then k.
    std::vector<float> u_, v_, w_, ur_, ut_, turned_, used_;
};

}  // namespace eyewall::first_pass
