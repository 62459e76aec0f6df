// sweep_probe: runs the Cartesian first pass's sweep reader over the flight in the current
// directory ("jobfile_radar", its IRIS directory and "first_guess_fourier_xy.w") and prints
// one line per sweep handed back: its number (from 1), rays, mean raw tilt, and the first
// and last ray time in seconds of day.  It stops after the first sweep that begins after
// the sweep window's end, or when the data run out.  The sweep reader's own report goes
// to "sweep_probe.log"; its output files are written as in a real run.
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"

namespace eyewall::test_support {

// Arguments: none.
int run_sweep_probe(std::span<const std::string> args, Io& io);

}  // namespace eyewall::test_support
