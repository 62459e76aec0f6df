// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

namespace eyewall::file_names {

// Storm-centre finder (stormfix): the legs, centre and storm motion it writes for the
// job-file editor, and the latest centre it keeps for its next run.
inline constexpr std::string_view kRadarLegs = "radar_legs.dat";
inline constexpr std::string_view kStormCentres = "stm_centers.dat";

}  // namespace eyewall::file_names
