// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

namespace eyewall::file_names {

// ---- Job-file editor (param_editor) ----------------------------------------------------
// The eight job files' names are the job-file module's (foundation/job_file.hpp).
// The editor's parameter files; the storm-centre finder writes "radar_legs.dat" too.
inline constexpr std::string_view kFlightParams = "radar_flt_params.dat";
inline constexpr std::string_view kLegParams = "radar_legs.dat";
inline constexpr std::string_view kAnalysisParams = "radar_analysis_params.dat";
// Alternate IBST and angle corrections, written by hand.
inline constexpr std::string_view kAlternateCorrections = "angtest.txt";
// The netCDF export's lists: the wind files to export and their netCDF names.
inline constexpr std::string_view kExportInputs = "infiles";
inline constexpr std::string_view kExportOutputs = "outfiles";

}  // namespace eyewall::file_names
