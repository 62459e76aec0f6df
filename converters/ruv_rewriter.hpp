// ruv_rewriter: the Cartesian first guess rewritten in the packed WIND form.
//
//   ruv_rewriter
//
// Reads "first_guess_fourier_xy.w" as polar_regridder leaves it (RUV planes on the job
// grid) and rewrites the same file as WIND planes: direction (degrees the wind blows from,
// clockwise from north) x 10, speed x 10, w x 100, dBZ x 10 and divergence x 100000, each
// rounded half away from zero, -9999 for a missing direction, speed, w or reflectivity and
// 32767 for a missing divergence; a value whose word would not fit is written missing.
// Prints the mean u and v of every level that has wind.  The file is replaced only when the
// new one is complete: a failure leaves the RUV file as it was.
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"

namespace eyewall::converters {

int run_ruv_rewriter(std::span<const std::string> args, Io& io);

}  // namespace eyewall::converters
