// The editor's parameter files and job files (module jobfile_subroutines): the readers,
// question paths and writers of "radar_flt_params.dat", "radar_legs.dat",
// "radar_analysis_params.dat" and "angtest.txt", the corrections of the airborne
// workstation, the airborne grid fit and write_jobfiles, which turns the three parameter
// files into the eight job files and the two export lists.
//
// Every routine works in the session's flight directory and asks through its terminal.
// The readers read their file from its first line: free-format lines (values separated by
// blanks or commas, a read that finds too few values on a line going on to the next line)
// and the fixed layouts of each file below.  A file that exists but cannot be read as its
// layout requires is an InputError naming the file and the line; a file that cannot be
// written an IoError.  Files are written through OutputFile: a failed write leaves the
// previous file in place.
//
// "radar_flt_params.dat", twelve lines (free format: a blank, the values, the label):
//    1  aircraft, flight number         " Aircraft Flight Number"
//    2  yymmdd                          '(3i2.2," Date")', read "(3i2.2)"
//    3  experiment                      "(A12)"
//    4  ATCF storm number               " ATCF Storm number"
//    5  antenna type                    " Antenna type, 1 = French, 2 = GIV"
//    6  aft AZMCOR, ELCOR               " aft AZMCOR,_ELCOR"
//    7  aft RDELCOR                     " aft RDELCOR"
//    8  aft PCOR, DCOR, RCOR            " Aft pcor, dcor, elcor"
//    9  fore AZMCOR, ELCOR              " Fore AZMCOR,_ELCOR"
//   10  fore RDELCOR                    " fore RDELCOR"
//   11  fore PCOR, DCOR, RCOR           " FB ore pcor, dcor, elcor"
//   12  IBST                            " IBST"
// (get_flight_params, creating the file, labels lines 1 and 5 " Aircraft, flight number"
// and " Antenna type, 1 = French and 2 = GIV").
//
// "radar_legs.dat", ten lines without labels: 1 to 5 "(3i2.2)" (read "(3i2)") the inbound
// cross-section start, the outbound cross-section end, the 3D start, the 3D end and the
// centre time; free format 6 centre latitude, longitude; 7 inbound track, aziin; 8 aziout
// twice; 9 storm u, v; 10 the second centre estimate.  The first values of lines 7 and 8
// are read and not kept.  The storm-centre finder writes the same layout.
//
// "radar_analysis_params.dat", thirteen free-format lines with labels: R; dx, dz; Trez;
// profile horizontal spacing; profile vertical spacing; zbottom, rotation; INOB; THRESH,
// DBZRS, DBZCOR, DBZSLOPE; SWTHRESH; HTBB, DBB; all-snow dBZ; all-water dBZ; continuity.
//
// "angtest.txt" (optional, written by no program of the suite): param_editor's three
// lines or param_editor_rvp5's seven (AngtestLayout).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "param_editor/editor_params.hpp"

namespace eyewall::param_editor {

// ---------------------------------------------------------------------------------------
// Flight parameters

// The flight id of a date and an aircraft / flight-number pair, "(3i2.2,a2)": yymmdd and
// H1, I1, N1 (aircraft 42, 43, 49, first flight) or H2, I2, N2 (second flight).  Any
// other pair: nullopt.
std::optional<std::string> flight_id_of(const FlightParams& f);

// Reads "radar_flt_params.dat" and prints its summary; a pair outside the six known ones
// prints "<aircraft> is bad plane id" and gives the flight id "garbage ".  When the file is
// missing, asks for every value (on the airborne workstation set_auto_corrs gives IBST and
// the corrections) and creates the file, printing no summary.  Always sets the flight id.
void get_flight_params(EditorSession& s, FlightParams& f);

// Writes "radar_flt_params.dat" (the flight id is not written).
void write_flight_params(const EditorSession& s, const FlightParams& f);

// ---------------------------------------------------------------------------------------
// Leg parameters

// Reads "radar_legs.dat" silently, or asks for the values when it is missing (the file is
// not written then).
void get_leg_params(EditorSession& s, LegParams& l);

// Writes "radar_legs.dat", with a trace of the cross-section times.
void write_leg_params(EditorSession& s, const LegParams& l);

// ---------------------------------------------------------------------------------------
// Analysis settings

// Reads "radar_analysis_params.dat" and prints its values, or, when it is missing, asks
// for the radius (airborne: fitted by set_grid_params, asked again until greater than 0)
// and sets or asks for the rest.  Airborne, the continuity factor starts at 1000 (the
// file overrides it).
void get_analysis_params(EditorSession& s, AnalysisParams& a);

// Writes "radar_analysis_params.dat".
void write_analysis_params(const EditorSession& s, const AnalysisParams& a);

// The airborne grid fit of set_grid_params.
enum class [[nodiscard]] GridFitStatus : std::int32_t{
    done = 1,
    bad_radius = -1,  // radius 0 or less
    bad_count = -2,   // point count 0 or less
    bad_step = -3,    // step 0 or less
};
struct GridFit {
    float dx = 0.0f;
    float dy = 0.0f;
    float center_x = 0.0f;
    float center_y = 0.0f;
};
// The editor's point count and step.
inline constexpr std::int32_t kGridFitCount = 49;
inline constexpr float kGridFitStep = 0.5f;

// Prints "input: " with the three values; then dx = radius / count rounded up to the next
// multiple of step (an exact multiple stays), radius = count * dx, dy = dx, centre x = centre
// y = radius.  On a negative status neither the radius nor the fit is changed.
GridFitStatus set_grid_params(float& radius, std::int32_t count, float step, GridFit& fit,
                              std::ostream& out);

// ---------------------------------------------------------------------------------------
// Corrections

// The corrections of the airborne workstation: IBST 31 for the G-IV antenna (type 2), else
// 0; all twelve corrections 0.
void set_auto_corrs(FlightParams& f, std::int32_t antenna_type);

// When "angtest.txt" exists, replaces IBST and some corrections from it in the session
// build's layout (the roll corrections, and in the seven-line layout pitch, drift and
// roll, keep their values); otherwise changes nothing and prints nothing.
void get_alternate_corrs(const EditorSession& s, FlightParams& f);

// ---------------------------------------------------------------------------------------
// Job files

enum class [[nodiscard]] JobfilesStatus : std::int32_t{
    written = 1,
    no_flight_params = -1,    // "radar_flt_params.dat" does not exist
    no_leg_or_analysis = -3,  // "radar_legs.dat" or "radar_analysis_params.dat" does not
    value_refused = -5,       // a value its job-file field cannot hold, or no grid
};

// Reads the three parameter files (through the readers above), asks for the radar input
// on the ground, and writes the eight job files, "infiles" and "outfiles": all ten, or
// none (nothing is changed on a negative status).  Prints " Job files have been created."
// when done.
JobfilesStatus write_jobfiles(EditorSession& s);

}  // namespace eyewall::param_editor
