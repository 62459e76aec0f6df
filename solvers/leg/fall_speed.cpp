/*
 * Removes the fall speed from a density-weighted vertical wind, column by column. wchange turns
 * each column into w and lets falldif place the melting band where the upward w gradient is
 * strongest between the band's nominal bounds. It then subtracts the terminal velocity of each
 * level's reflectivity and weights the result by density again. falldif writes its differences
 * into a buffer that must be at least as long as the column.
 */
#include "solvers/leg/fall_speed.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis_files/fall_speed.hpp"
#include "foundation/errors.hpp"

namespace eyewall::leg_solver {

namespace {

// Rounding half away from zero into a level index (saturating far outside any column).
std::int32_t nint(float x) {
    // Huge and infinite values saturate; NaN fails both tests and yields -1000000000.
    if (!(std::fabs(x) < 1e9f)) return x > 0.0f ? 1000000000 : -1000000000;
    return static_cast<std::int32_t>(std::lround(x));
}

float density_above_level1(std::int32_t k, float dz) {
    return std::exp(-0.10437052f * static_cast<float>(k - 1) * dz);
}

}  // namespace

MeltingBand falldif(float dz, float HTBB, float DBB, std::span<const float> W, std::span<float> D) {
    const auto n = static_cast<std::int32_t>(W.size());
    if (D.size() < W.size()) throw InputError("falldif: difference column shorter than the column");
    // The band's bottom and top as level numbers; e.g. HTBB 4, DBB 1 and dz 0.5 give kb 7 and kt
    // 9.
    const std::int32_t kb = nint((HTBB - 0.5f * DBB) / dz);
    const std::int32_t kt = nint((HTBB + 0.5f * DBB) / dz);
    // A column that ends below the band's bottom gets a fixed band of centre 50 and depth 1.
    if (n < kb) return {50.0f, 1.0f};

    auto at = [&](std::int32_t l) { return W[static_cast<std::size_t>(l - 1)]; };
    auto Dl = [&](std::int32_t l) -> float& { return D[static_cast<std::size_t>(l - 1)]; };
    for (std::int32_t l = 1; l <= n; ++l) Dl(l) = kNoDifference;
    // Centred differences are formed only where all three levels hold usable w, so both end levels
    // keep kNoDifference.
    for (std::int32_t l = 2; l <= n - 1; ++l) {
        if (at(l - 1) > kUsableW && at(l) > kUsableW && at(l + 1) > kUsableW)
            Dl(l) = (at(l + 1) - at(l - 1)) / (2.0f * dz);
    }

    // These defaults stand when the nominal bottom lies above the top.
    std::int32_t lower = 17, upper = 19;
    if (kb <= kt) {
        // The search over the band's levels, inside the levels that have differences.
        const std::int32_t lo = std::max(kb, 2), hi = std::min(kt, n - 1);
        float largest = 0.0f;
        std::int32_t m = 18;
        for (std::int32_t l = lo; l <= hi; ++l) {
            if (Dl(l) > largest) {
                largest = Dl(l);
                m = l;
            }
        }
        // For a weak peak, the band is one level either side of the maximum, or of level 18 when
        // no difference is positive.
        if (largest < kBandGradient) {
            lower = m - 1;
            upper = m + 1;
        } else {
            lower = m;
            for (std::int32_t l = lo; l <= m; ++l) {
                if (Dl(l) > kBandGradient) {
                    lower = l;
                    break;
                }
            }
            upper = hi;
            for (std::int32_t l = hi; l >= m; --l) {
                if (Dl(l) > kBandGradient) {
                    upper = l;
                    break;
                }
            }
        }
    }
    // The band always spans at least one level step.
    if (lower == upper) upper = lower + 1;
    MeltingBand b;
    // For example, lower 7, upper 9 and dz 0.5 give centre 3.5 and depth 1.5, with level 1 at
    // height 0.
    b.centre = static_cast<float>(upper + lower) * dz * 0.5f - dz;
    b.depth = dz + static_cast<float>(upper - lower) * dz;
    return b;
}

void wchange(std::int32_t IRMAX, std::int32_t ITMAX, std::int32_t KMAX, std::span<float> w,
             std::span<const float> dbzmax, float dz, float HTBB, float DBB) {
    const std::size_t nk = static_cast<std::size_t>(std::max(KMAX, 0));
    const std::size_t columns =
        static_cast<std::size_t>(std::max(IRMAX, 0)) * static_cast<std::size_t>(std::max(ITMAX, 0));
    if (w.size() != columns * nk || dbzmax.size() != w.size())
        throw InputError("wchange: grids of " + std::to_string(w.size()) + " and " +
                         std::to_string(dbzmax.size()) + " values for a grid of " +
                         std::to_string(columns * nk));
    std::vector<float> rho(nk), W(nk), D(nk);
    for (std::int32_t k = 1; k <= KMAX; ++k)
        rho[static_cast<std::size_t>(k - 1)] = density_above_level1(k, dz);
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t k = 0; k < nk; ++k) {
            W[k] = w[c + k * columns];
            // Present values become w by dividing by density; missing values stay as they are.
            if (W[k] > kNoDifference) W[k] = W[k] / rho[k];
        }
        const MeltingBand band = falldif(dz, HTBB, DBB, W, D);
        for (std::size_t k = 0; k < nk; ++k) {
            const float dbz = dbzmax[c + k * columns];
            if (!(W[k] > kUsableW && dbz > kNoDifference)) continue;
            // The height is (level - 1) dz, and the rain flag and ice and water reflectivities are
            // fixed arguments.
            const float vt = analysis_files::vterm_new(dbz, static_cast<float>(k) * dz, band.centre,
                                                       band.depth, 0, 99.0f, 100.0f);
            // Only levels with usable w and present reflectivity are rewritten; all others keep
            // their input.
            w[c + k * columns] = rho[k] * (W[k] - vt);
        }
    }
}

}  // namespace eyewall::leg_solver
