#include "first_pass/common/guess_nodes.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "first_pass/common/sweep.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass {

GuessNodes::GuessNodes(const analysis_files::GridSpec& grid, const GuessFields& guess)
    : grid_(grid) {
    check_guess_size(grid, guess);
    nodes_.resize(static_cast<std::size_t>(grid.IMAX) * static_cast<std::size_t>(grid.JMAX) *
                  static_cast<std::size_t>(grid.KMAX));
    for (int k = 1; k <= grid.KMAX; ++k) {
        for (int j = 1; j <= grid.JMAX; ++j) {
            for (int i = 1; i <= grid.IMAX; ++i) {
                const std::size_t at = guess.index(i, j, k);
                Node& n = nodes_[at];
                n.u = guess.u[at];
                n.used = !(n.u <= kGridMissing);
                if (!n.used) continue;
                n.v = guess.v[at];
                n.w = guess.w[at];
                n.xg = static_cast<float>(i - 1) * grid.SX - grid.XZ + 0.5f * grid.SX;
                n.yg = static_cast<float>(j - 1) * grid.SY - grid.YZ + 0.5f * grid.SY;
                n.zg = static_cast<float>(k - 1) * grid.SZ + grid.ZZ;
                const float rg = std::sqrt(n.xg * n.xg + n.yg * n.yg);
                n.turned = rg != 0.0f;
                if (n.turned) {
                    n.ur = (n.u * n.xg + n.v * n.yg) / rg;
                    n.ut = (n.v * n.xg - n.u * n.yg) / rg;
                }
            }
        }
    }
}

bool GuessNodes::gate_sum(float gx, float gy, float gz, float r, const BeamCosines& beam,
                          float& value) const {
    const std::optional<GuessCell> cell = guess_cell(grid_, gx, gy, gz);
    if (!cell) return false;
    return cell_mean(
        *cell, [&](int i, int j, int k) { return sample(i, j, k, gx, gy, gz, r, beam); }, value);
}

void GuessNodes::radial_velocity(std::span<const float> x, std::span<const float> y,
                                 std::span<const float> z, float az, float el, float raw_tilt,
                                 int ngates, std::span<float> vrrad,
                                 std::span<float> distance) const {
    const std::size_t n = checked_gate_count(ngates, x, y, z, vrrad, distance);
    // A turned grid's guess is looked up in the grid's frame, the beam turned with it.
    const GridTurn turn(grid_.ROT);
    const BeamCosines beam = turn.beam(beam_cosines(az, el));
    // A flat ray's values are thrown away: only its distances are wanted.
    const bool flat = std::fabs(raw_tilt) <= 0.001f;
    for (std::size_t g = 0; g < n; ++g) {
        const float r = std::sqrt(x[g] * x[g] + y[g] * y[g]);
        distance[g] = r;
        const auto [gx, gy] = turn.position(x[g], y[g]);
        float value = 0.0f;
        vrrad[g] = !flat && gate_sum(gx, gy, z[g], r, beam, value) ? value : kVelocityFill;
    }
}

}  // namespace eyewall::first_pass
