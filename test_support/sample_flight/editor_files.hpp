// The job-file editor's files of a sample flight: the three parameter files an analyst
// would keep for its leg ("radar_flt_params.dat", "radar_legs.dat",
// "radar_analysis_params.dat", as on the ground, with a grid near the flight's own), and
// the job files that the editor's write_jobfiles makes of them.
//
// write_jobfiles fixes its grids (a square Cartesian grid of side 2R centred on the storm,
// levels every dz from 0 km to 18 km, 24 profile azimuths of 15 degrees), which differ
// from the flight's own job grid; a flight analysed on the editor's job files is planned
// with plan_editor_sample_flight(), whose grid (and so its first guess and truth) is the
// editor's Cartesian grid.
#pragma once

#include <filesystem>
#include <ostream>

#include "param_editor/editor_params.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::test_support {

// The flight: 090823H1 (aircraft 42, first flight of 23 August 2009), the experiment,
// antenna, ATCF number, IBST and corrections of the flight's own job file.
param_editor::FlightParams sample_flight_params(const SampleFlight& f);

// The leg: the flight's analysis window as the 3D window and as the inbound start and
// outbound end, the centre time, the storm centre (the grid origin), its motion, and the
// legs' azimuths seen from the centre (aziin behind the track, aziout along it).
param_editor::LegParams sample_leg_params(const SampleFlight& f);

// The analysis settings: a radius covering the leg with 20 km to spare (at least 30 km, a
// whole number of spacings), spacings of 2 km and 0.5 km, profile levels every 0.5 km, and
// the quality-control and fall-speed settings of the flight's own job file.
param_editor::AnalysisParams sample_analysis_params(const SampleFlight& f);

// The flight planned as plan_sample_flight() plans it, on the editor's Cartesian grid.
SampleFlight plan_editor_sample_flight(const SampleFlightOptions& options);

// Writes the three parameter files into dir.
void write_sample_parameter_files(const std::filesystem::path& dir, const SampleFlight& f);

// Runs write_jobfiles in dir (which holds the parameter files) as on the ground, answering
// unit -1 and the flight's IRIS directory "iris/"; its terminal output goes to log.  Throws
// InputError when write_jobfiles does not write the files.
void write_editor_job_files(const std::filesystem::path& dir, std::ostream& log);

}  // namespace eyewall::test_support
