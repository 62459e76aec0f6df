// survey_flight: reads every ray of a flight leg the way the first pass's sweep reader
// does (the job file's IRIS directory, time window and correction sets; readtape with its
// attitude correction, ray editing and aircraft-motion removal) and writes one line per
// sweep to "flight_survey.txt" in the working directory.  It stands in for the main job
// until the Cartesian first pass exists, and runs the newest analysis steps of the suite
// on a real or sample flight.
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"

namespace eyewall::test_support {

// Arguments: none.  Works in the current directory ("jobfile_radar" there).
int run_survey_flight(std::span<const std::string> args, Io& io);

}  // namespace eyewall::test_support
