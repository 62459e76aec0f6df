#include "first_pass/common/first_guess_vr.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "first_pass/common/sweep.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass {

namespace {

void check_gate_arrays(const GuessRay& ray, std::size_t n) {
    if (ray.x.size() < n || ray.y.size() < n || ray.z.size() < n || ray.velocity.size() < n) {
        throw InputError("first-guess radial velocity: " + std::to_string(n) +
                         " gates asked for, the ray's gate arrays hold fewer");
    }
}

// The weighted mean over the eight grid points about every measured gate, each point's
// value from sample(i, j, k, x, y, z, r, beam).
template <class Sample>
void fill_measured_gates(const analysis_files::GridSpec& grid, const GuessRay& ray,
                         std::span<float> vrrad, const Sample& sample) {
    // A turned grid's guess is looked up in the grid's frame, the beam turned with it.
    const GridTurn turn(grid.ROT);
    const BeamCosines beam = turn.beam(beam_cosines(ray.azimuth, ray.elevation));
    for (std::size_t g = 0; g < vrrad.size(); ++g) {
        vrrad[g] = kVelocityFill;
        if (ray.velocity[g] <= kEditedVelocityMissing) continue;
        const auto [x, y] = turn.position(ray.x[g], ray.y[g]);
        const float z = ray.z[g];
        const std::optional<GuessCell> cell = guess_cell(grid, x, y, z);
        if (!cell) continue;
        const float r = std::sqrt(x * x + y * y);
        float sum = 0.0f;
        float weights = 0.0f;
        for (int i = cell->i0; i <= cell->i0 + 1; ++i) {
            for (int j = cell->j0; j <= cell->j0 + 1; ++j) {
                for (int k = cell->k0; k <= cell->k0 + 1; ++k) {
                    const GuessSample s = sample(i, j, k, x, y, z, r, beam);
                    if (!s.used) continue;
                    sum += s.weight * s.vr;
                    weights += s.weight;
                }
            }
        }
        if (weights > 0.0f) vrrad[g] = sum / weights;
    }
}

}  // namespace

void first_guess_radial_velocity_of_measured_gates(const FirstGuess& guess, const GuessRay& ray,
                                                   std::span<float> vrrad) {
    const analysis_files::GridSpec& grid = guess.grid;
    const GuessFields& fields = guess.fields;
    check_gate_arrays(ray, vrrad.size());
    const std::size_t points = grid.points();
    if (fields.imax != grid.IMAX || fields.jmax != grid.JMAX || fields.kmax != grid.KMAX ||
        fields.u.size() < points || fields.v.size() < points || fields.w.size() < points) {
        throw InputError("first-guess radial velocity: the guess fields do not fill their grid");
    }
    fill_measured_gates(grid, ray, vrrad,
                        [&](int i, int j, int k, float x, float y, float z, float r,
                            const BeamCosines& beam) {
                            return guess_point_sample(grid, fields, i, j, k, x, y, z, r, beam);
                        });
}

void first_guess_radial_velocity_of_measured_gates(const GuessNodes& nodes, const GuessRay& ray,
                                                   std::span<float> vrrad) {
    check_gate_arrays(ray, vrrad.size());
    const analysis_files::GridSpec& grid = nodes.grid();
    // The same steps as fill_measured_gates, the eight points of a gate side by side.
    const GridTurn turn(grid.ROT);
    const BeamCosines beam = turn.beam(beam_cosines(ray.azimuth, ray.elevation));
    for (std::size_t g = 0; g < vrrad.size(); ++g) {
        vrrad[g] = kVelocityFill;
        if (ray.velocity[g] <= kEditedVelocityMissing) continue;
        const auto [x, y] = turn.position(ray.x[g], ray.y[g]);
        const float z = ray.z[g];
        const std::optional<GuessCell> cell = guess_cell(grid, x, y, z);
        if (!cell) continue;
        const float r = std::sqrt(x * x + y * y);
        const CellSums s = nodes.cell_sums(*cell, NodeOrder::i_outer, {x, y, z, r}, beam);
        if (s.weights > 0.0f) vrrad[g] = s.sum / s.weights;
    }
}

}  // namespace eyewall::first_pass
