// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

#include "foundation/job_file.hpp"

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
// The two random halves of a ".so" file that superob_halves writes beside it.
inline constexpr std::string_view kSuperobFirstHalfExtension = ".so_ver";
inline constexpr std::string_view kSuperobSecondHalfExtension = ".so_ass";
// ---- Leg bearing tables (tools/leg_bearing) -----------------------------------------------
// The leg azimuth tables that leg_bearing_in and leg_bearing_out make of the storm-relative
// ray positions kTrackFile; the leg first pass reads a table as kLegAzimuthTable.
inline constexpr std::string_view kInboundLegAzimuths = "aziradin";
inline constexpr std::string_view kOutboundLegAzimuths = "aziradout";
// ---- Job files (their reader and writer live in the foundation, which names them).
inline constexpr const char* kJobFile = kJobFileName;                // "jobfile_radar"
inline constexpr const char* kProfileJobFile = kProfileJobFileName;  // "jobfile_radar_profile"

// ---- First guess and the sweep readers' by-products.
// The first-guess wind on the Cartesian grid (WIND planes), read by the first passes and
// xyz_solver.
inline constexpr const char* kFirstGuess = "first_guess_fourier_xy.w";
// The storm-relative track of the aircraft, one line per second of rays: written by the
// sweep readers, read by leg_solver's profiles.
inline constexpr const char* kTrackFile = "inoutradazi.txt";
// Unit 96's listing: the Cartesian sweep reader's extended track, leg_solver's metric
// listing of the profiles.
inline constexpr const char* kListing96 = "fort.96";
// The progress file, rewritten at every sweep by the sweep readers and twice by the
// Cartesian assembly.
inline constexpr const char* kProgressFile = "lastsweep.txt";

// ---- Cartesian analysis: xyz_gridder -> xyz_solver.
inline constexpr const char* kAftSumFile = "SUMFILE_aft_helped";
inline constexpr const char* kForeSumFile = "SUMFILE_fore_helped";

// ---- Storm-centred (leg-profile) analysis: leg_gridder(_p3) -> leg_solver.
inline constexpr const char* kLegAftSumFile = "SUMFILE_aft_rt_auto_guess_profile";
inline constexpr const char* kLegForeSumFile = "SUMFILE_fore_rt_auto_guess_profile";
// The azimuthal radius of influence (km) and the leg azimuth table of the leg first pass.
inline constexpr const char* kRtmaxFile = "rtmax.txt";
inline constexpr const char* kLegAzimuthTable = "aziradinout";

// ---- Ring (Fourier) analysis: the ring first passes -> ring_solver24 / ring_solver13.
// 28 values per point from the 24-sum passes, 17 from the 13-sum passes.
inline constexpr const char* kRingAftSumFile = "SUMFILE_aft_rt_auto_first";
inline constexpr const char* kRingForeSumFile = "SUMFILE_fore_rt_auto_first";

// ---- Solver by-products, read by the wind-file converters.
// The divergence diagnosis and reflectivity of the solvers (a wind file).
inline constexpr const char* kDiverFile = "diverfile";
// The unknown numbering of the solve driver and the solver package's checkpoint.
inline constexpr const char* kIndexNorm = "indexnorm";
inline constexpr const char* kSolution = "solution";

// ---- Wind-file converters: the Fourier first-guess chain coef_expander -> polar_regridder
// -> ruv_rewriter (which rewrites kFirstGuess in place).
// The polar first guess (RUV planes on the Fourier solver's ring grid).
inline constexpr const char* kPolarFirstGuess = "first_guess_fourier.w";
// The expanded Fourier coefficients, read by no program.
inline constexpr const char* kTempCoef = "tempcoef";
// grid_exporter's header echo, rewritten for every exported file.
inline constexpr const char* kExportEcho = "fort.81";

}  // namespace eyewall::file_names
