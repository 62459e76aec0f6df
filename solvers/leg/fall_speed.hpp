// Fall-speed correction of the solved vertical wind.  The leg solver solves for the motion
// of the radar targets, so its w is the air motion plus the fall speed of the
// hydrometeors; `wchange` turns it into air vertical velocity column by column, with a
// melting band that `falldif` finds in each column from the vertical gradient of w: the
// fall speed of analysis_files::vterm_new (rain-law flag 0, all-ice and all-water limits
// 99 and 100 dBZ, so rain below the band, ice above it and a linear change across it) for
// each point's maximum reflectivity is subtracted.  Heights are measured from level 1,
// h(k) = (k - 1) dz, and so is the density rho(k) = exp(-0.10437052 (k - 1) dz).
#pragma once

#include <cstdint>
#include <span>

namespace eyewall::leg_solver {

struct MeltingBand {
    float centre = 0.0f;  // km above level 1
    float depth = 0.0f;   // km
};

// A w above this (m/s, after the density division) is usable.
inline constexpr float kUsableW = -50.0f;
// Difference (m/s per km) above which a level belongs to the band.
inline constexpr float kBandGradient = 3.0f;
inline constexpr float kNoDifference = -999.9f;

// The band of one column of n = W.size() levels (W: w over density, m/s; -1e10 or below
// -50 unusable).  D receives the centred differences (W(l+1) - W(l-1)) / (2 dz) at the
// interior levels where all three are usable, -999.9 elsewhere.  The nominal band levels
// are kb = nint((HTBB - DBB/2) / dz) and kt = nint((HTBB + DBB/2) / dz):
//   n < kb: centre 50, depth 1 (every level below the band);
//   kb > kt: levels 17 .. 19;
//   otherwise the largest D of levels kb .. kt (only levels 2 .. n-1 have differences, so
//   the search stays inside them) at level m (18 when none is above 0); below 3 the band
//   is m-1 .. m+1, else from the lowest to the highest level of the search around m whose
//   D exceeds 3 (m, or the search's top, when none).
// centre = (upper + lower) dz / 2 - dz, depth = dz + (upper - lower) dz, with upper one
// above lower when they meet.
MeltingBand falldif(float dz, float HTBB, float DBB, std::span<const float> W, std::span<float> D);

// Corrects w (density weighted, IRMAX x ITMAX x KMAX, i fastest; -1e10 missing) in place:
// at every point whose w over density is above -50 and whose dbzmax is above -999.9,
// w = rho (W - vt); other points keep their w.
void wchange(std::int32_t IRMAX, std::int32_t ITMAX, std::int32_t KMAX, std::span<float> w,
             std::span<const float> dbzmax, float dz, float HTBB, float DBB);

}  // namespace eyewall::leg_solver
