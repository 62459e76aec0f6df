/*
 * Gives each measured gate of a storm-centred ray its first-guess radial velocity, either from a
 * FirstGuess or from the precomputed GuessNodes. Both overloads first check that the ray's gate
 * arrays cover vrrad. The FirstGuess path also checks its fields against the grid. It then lets
 * fill_measured_gates walk the gates, turn each into the grid's frame, find its guess cell and
 * hand that cell to a summing lambda, writing the weighted mean or leaving the -888.8 fill.
 */
#include "first_pass/common/first_guess_vr.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "first_pass/common/sweep.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass {

namespace {

// n is vrrad's length; gate arrays longer than that pass, and their extra gates are never read.
void check_gate_arrays(const GuessRay& ray, std::size_t n) {
    if (ray.x.size() < n || ray.y.size() < n || ray.z.size() < n || ray.velocity.size() < n) {
        throw InputError("first-guess radial velocity: " + std::to_string(n) +
                         " gates asked for, the ray's gate arrays hold fewer");
    }
}

// The weighted mean over the eight grid points about every measured gate, the sums from
// sums(cell, gate, beam) (a CellSums).
template <class Sums>
void fill_measured_gates(const analysis_files::GridSpec& grid, const GuessRay& ray,
                         std::span<float> vrrad, const Sums& sums) {
    // A turned grid's guess is looked up in the grid's frame, the beam turned with it.
    const GridTurn turn(grid.ROT);
    const BeamCosines beam = turn.beam(beam_cosines(ray.azimuth, ray.elevation));
    for (std::size_t g = 0; g < vrrad.size(); ++g) {
        // Every gate is set to the fill first, so a gate skipped for no velocity, no cell or zero
        // total weight is still written.
        vrrad[g] = kVelocityFill;
        if (ray.velocity[g] <= kEditedVelocityMissing) continue;
        const auto [x, y] = turn.position(ray.x[g], ray.y[g]);
        const float z = ray.z[g];
        const std::optional<GuessCell> cell = guess_cell(grid, x, y, z);
        if (!cell) continue;
        // The turn keeps the distance from the origin, so r is the same in the earth's frame and
        // the grid's.
        const float r = std::sqrt(x * x + y * y);
        const CellSums s = sums(*cell, GuessGate{x, y, z, r}, beam);
        if (s.weights > 0.0f) vrrad[g] = s.sum / s.weights;
    }
}

}  // namespace

void first_guess_radial_velocity_of_measured_gates(const FirstGuess& guess, const GuessRay& ray,
                                                   std::span<float> vrrad) {
    const analysis_files::GridSpec& grid = guess.grid;
    const GuessFields& fields = guess.fields;
    check_gate_arrays(ray, vrrad.size());
    const std::size_t points = grid.points();
    // The sizes must equal the grid's and each field must hold at least points values, so indexing
    // any grid point stays inside the vectors.
    if (fields.imax != grid.IMAX || fields.jmax != grid.JMAX || fields.kmax != grid.KMAX ||
        fields.u.size() < points || fields.v.size() < points || fields.w.size() < points) {
        throw InputError("first-guess radial velocity: the guess fields do not fill their grid");
    }
    // The eight points summed one by one, i outermost and k innermost.
    fill_measured_gates(
        grid, ray, vrrad, [&](const GuessCell& cell, const GuessGate& at, const BeamCosines& beam) {
            CellSums s;
            for (int i = cell.i0; i <= cell.i0 + 1; ++i) {
                for (int j = cell.j0; j <= cell.j0 + 1; ++j) {
                    // Float sums round by their order, so this i, j, k nesting, not cell_mean's
                    // k-outermost one, fixes the last bits of the result.
                    for (int k = cell.k0; k <= cell.k0 + 1; ++k) {
                        const GuessSample p =
                            guess_point_sample(grid, fields, i, j, k, at.x, at.y, at.z, at.r, beam);
                        if (!p.used) continue;
                        s.sum += p.weight * p.vr;
                        s.weights += p.weight;
                    }
                }
            }
            return s;
        });
}

void first_guess_radial_velocity_of_measured_gates(const GuessNodes& nodes, const GuessRay& ray,
                                                   std::span<float> vrrad) {
    check_gate_arrays(ray, vrrad.size());
    nodes.measured_radial_velocity(ray.x, ray.y, ray.z, ray.velocity, ray.azimuth, ray.elevation,
                                   vrrad);
}

}  // namespace eyewall::first_pass
