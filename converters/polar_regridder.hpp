// polar_regridder: the polar first guess put onto the Cartesian job grid.
//
//   polar_regridder
//
// Reads "first_guess_fourier.w" (radial and tangential wind on the storm-centred polar
// grid) and the grid of "jobfile_radar" (lines 7 to 9), interpolates every field of every
// level to the Cartesian points (`polar_cart`), turns the radial and tangential wind into
// eastward and northward components (`convert`) and writes "first_guess_fourier_xy.w" in the
// RUV form.  Cartesian level k is polar level k; job levels above the polar top are written
// missing.
//
// The polar values pass through 16-bit words on the way (u, v x 10, w x 100, dBZ x 10,
// divergence x 100000, rounded half away from zero; -9999 and 32767 missing), as the
// conversion has always quantised them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/program.hpp"

namespace eyewall::converters {

int run_polar_regridder(std::span<const std::string> args, Io& io);

// The polar grid: radius of index i XZ + (i - 1) SX (km), azimuth of index j YZ + (j - 1) SY
// (degrees counter-clockwise from east).
struct PolarGrid {
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0;
    float SX = 1.0f, SY = 1.0f, XZ = 0.0f, YZ = 0.0f;
};

// The Cartesian grid: point (ic, jc) at x = (ic - 0.5) SXC - XZC east and
// y = (jc - 0.5) SYC - YZC north of the storm centre (km).
struct CartesianGrid {
    std::int32_t IMAXC = 0, JMAXC = 0, KMAXC = 0;
    float SXC = 1.0f, SYC = 1.0f, XZC = 0.0f, YZC = 0.0f;
    float x(std::int32_t ic) const { return (static_cast<float>(ic) - 0.5f) * SXC - XZC; }
    float y(std::int32_t jc) const { return (static_cast<float>(jc) - 0.5f) * SYC - YZC; }
};

// Where one Cartesian point falls in the polar grid: the same for every field and level.
struct PolarCell {
    enum class Kind : std::uint8_t { outside, centre, inside };
    Kind kind = Kind::outside;
    // Corners in a level array of azimuth-fastest layout (j - 1) + (i - 1) JMAX:
    // f00 (jlo, ilo), f01 (jhi, ilo), f10 (jlo, ihi), f11 (jhi, ihi).
    std::array<std::int32_t, 4> corner{};
    std::int32_t base = 0;  // the corner the value starts from (0 .. 3)
    float dtheta = 0.0f;    // azimuth from the base corner, degrees
    float drho = 0.0f;      // radius from the base corner, km
};

// The cells of every Cartesian point, ic fastest.
std::vector<PolarCell> polar_cells(const PolarGrid& p, const CartesianGrid& c);

// `polar_cart`: one field of one level (azimuth fastest) onto the Cartesian points; a value
// at or below M is missing and every point that cannot be formed is M.  The value is the
// base corner plus the mean edge gradients times the offsets (no cross term).
void polar_cart(std::span<const float> in, const PolarGrid& p, std::span<const PolarCell> cells,
                float M, std::span<float> out);

}  // namespace eyewall::converters
