// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

namespace eyewall::file_names {

// Storm-centre finder (stormfix): the legs, centre and storm motion it writes for the
// job-file editor, and the latest centre it keeps for its next run.
inline constexpr std::string_view kRadarLegs = "radar_legs.dat";
inline constexpr std::string_view kStormCentres = "stm_centers.dat";
// Two lines: the name of the buoy list, then the name of the PostScript prologue template
// of the legs map (read by the legs map and by the pen layer's PostScript back end).
inline constexpr std::string_view kBuoysFile = "buoys_file";

}  // namespace eyewall::file_names
