// The ten files that write_jobfiles writes, built from the three sets of run values: the
// eight job files as records of the job-file module and the two export lists.
//
// Fixed whatever "radar_analysis_params.dat" holds: Trez 15 degrees, profile spacing
// 1.5 km, zbottom 0 km, rotation 0.  Derived (single precision, nint rounding halves away
// from zero): Cartesian IMAX = JMAX = nint(2R / dx) and ring and Cartesian KMAX =
// nint(18 / dz) + 1; ring IRMAX = nint(R / dx); profile IRMAX = nint(R / 1.5), at most 130,
// and KMAX = nint(18 / profile dz) + 1; ITMAX 24.
//
//   file                         grid        window (lines 3 and 18)       line 22
//   jobfile_radar                Cartesian   3D start - 3D end              <id>_<hhmm>_xy.w
//   jobfile_radar_rt             ring        3D start - 3D end              first_guess_rt.w
//   jobfile_radar_profile        profile     3D start - 3D end              <id>_<hhmm>_vert.w
//   jobfile_radar_fourier        ring        3D start - 3D end              first_guess_fourier.w
//   jobfile_radar_in             Cartesian   inbound start - centre time    as jobfile_radar
//   jobfile_radar_out            Cartesian   centre time - outbound end     as jobfile_radar
//   jobfile_radar_profile_in     profile     inbound start - centre time    ..._vert_inbound.w
//   jobfile_radar_profile_out    profile     centre time - outbound end     ..._vert_outbound.w
//   infiles                      the name of jobfile_radar's line 22
//   outfiles                     the same with ".nc" in place of ".w"
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/job_file.hpp"
#include "param_editor/editor_params.hpp"

namespace eyewall::param_editor {

// The radar input of the job files: the unit of line 10 and the name of line 24 of the
// Cartesian files ("radar" when the unit is above 5).
struct RadarInput {
    std::int32_t LUNRT = -1;
    std::string name;
};

// The airborne workstation's input: unit -1 and the per-flight directory
// "/home/zav/<century><flight id>/" (century 20 for a two-digit year of 50 or less, else
// 19), or "radarfb.dat" in the older processor's build.
RadarInput airborne_radar_input(const EditorBuild& build, const FlightParams& f);

struct JobFileSet {
    JobFile radar;
    RingJobFile ring;
    ProfileJobFile profile;
    RingJobFile fourier;
    JobFile radar_in;
    JobFile radar_out;
    ProfileJobFile profile_in;
    ProfileJobFile profile_out;
    std::string export_input;   // the line of "infiles", without its blank fill
    std::string export_output;  // the line of "outfiles"
};

// The records of the ten files.  Throws InputError, naming the value and the line of the
// parameter file, for a radius or spacing that is not greater than 0 or gives a grid
// without a point.
JobFileSet make_job_files(const FlightParams& f, const LegParams& l, const AnalysisParams& a,
                          const RadarInput& input);

// The files' names and texts in the order of their units (80 to 88, then 90).  Throws
// InputError, naming the file, the line and the values, for a value that its field cannot
// hold.
std::vector<std::pair<std::string, std::string>> format_job_files(const JobFileSet& set);

}  // namespace eyewall::param_editor
