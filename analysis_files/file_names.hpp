// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

namespace eyewall::file_names {

// ---- Storm-centre finder (stormfix) -----------------------------------------------------
// The legs, centre and storm motion it writes for the job-file editor (which reads the legs'
// file as its own parameter file), and the latest centre it keeps for its next run.
inline constexpr std::string_view kRadarLegs = "radar_legs.dat";
inline constexpr std::string_view kStormCentres = "stm_centers.dat";
// Two lines: the name of the buoy list, then the name of the PostScript prologue template
// of the legs map (read by the legs map and by the pen layer's PostScript back end).
inline constexpr std::string_view kBuoysFile = "buoys_file";
// The older radar processor's disc file of a flight, which stormfix_disc reads when it is
// given no other name.
inline constexpr std::string_view kRadarDiscFile = "radarfb.dat";
// ---- Job-file editor (param_editor) ----------------------------------------------------
// The eight job files' names are the job-file module's (foundation/job_file.hpp).
// The editor's parameter files (the legs' file is the storm-centre finder's kRadarLegs).
inline constexpr std::string_view kFlightParams = "radar_flt_params.dat";
inline constexpr std::string_view kAnalysisParams = "radar_analysis_params.dat";
// Alternate IBST and angle corrections, written by hand.
inline constexpr std::string_view kAlternateCorrections = "angtest.txt";
// The netCDF export's lists: the wind files to export and their netCDF names.
inline constexpr std::string_view kExportInputs = "infiles";
inline constexpr std::string_view kExportOutputs = "outfiles";
// ---- The super-observation chain (tools/superob) ------------------------------------------
// Its programs run in a working directory two levels below the flight directory: the
// radials files lie in "../Raw/", the sweep, ".ass" and ".so" files in the date directory
// "../yymmdd", and the flight's progress file is "../../lastsweep.txt".
inline constexpr std::string_view kSuperobRawDirectory = "../Raw/";
inline constexpr std::string_view kSuperobRawExtension = ".txt";
inline constexpr std::string_view kSuperobDateParent = "../";
inline constexpr std::string_view kSuperobProgressFile = "../../lastsweep.txt";
inline constexpr std::string_view kSweepFileExtension = ".swp";
inline constexpr std::string_view kSuperobNamelist = "namelist.so";
inline constexpr std::string_view kRawObservationExtension = ".ass";
inline constexpr std::string_view kSuperobExtension = ".so";

}  // namespace eyewall::file_names
