// sweep_probe [leg_gridder_p3 | leg_gridder | a ring_gridder]: runs a first pass's sweep
// reader over the flight in the current directory ("jobfile_radar", its IRIS directory and
// "first_guess_fourier_xy.w") and prints one line per sweep handed back: its number (from
// 1), rays, mean raw tilt, and the first and last ray time in seconds of day.  Without an
// argument the reader is the Cartesian first pass's; with one, the leg-profile first
// pass's or the ring first pass's reader as that program builds it (the ring reader
// without a first guess).  It stops after the first sweep that begins
// after the sweep window's end, or when the data run out.  The sweep reader's own report
// goes to "sweep_probe.log"; its output files are written as in a real run.
#pragma once

#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "foundation/job_file.hpp"
#include "foundation/program.hpp"

namespace eyewall::test_support {

// What a sweep reader needs, from the flight in the current directory: the job file, the
// first guess (its echo goes to `log`) and the reader's settings, whose guess points into
// this record.
struct SweepReaderSetup {
    JobFile job;
    first_pass::FirstGuess guess;
    first_pass::xyz::SweepinSettings settings;
};
std::unique_ptr<SweepReaderSetup> sweep_reader_setup(std::ostream& log);

// Arguments: none, or the leg-profile program whose reader is probed.
int run_sweep_probe(std::span<const std::string> args, Io& io);

}  // namespace eyewall::test_support
