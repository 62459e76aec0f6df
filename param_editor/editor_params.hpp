// The run values of the job-file editor: the flight, leg and analysis parameters that its
// three parameter files keep ("radar_flt_params.dat", "radar_legs.dat",
// "radar_analysis_params.dat"), the platform, the build (param_editor or param_editor_rvp5,
// with the antennas each knows) and the session that ties them to a flight directory and to
// the analyst's terminal.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/job_file.hpp"
#include "foundation/program.hpp"
#include "param_editor/terminal.hpp"

namespace eyewall::param_editor {

// The platform flag: where the editor runs.  It decides what a reader asks when its file
// is missing, and the radar input of the job files.
enum class Platform : std::int32_t { ground = 0, airborne = 1 };

// Antenna types (line 5 of "radar_flt_params.dat", IFRANCE of the job files).
inline constexpr std::int32_t kAntennaOrva = 0;
inline constexpr std::int32_t kAntennaFrench = 1;
inline constexpr std::int32_t kAntennaGIV = 2;
inline constexpr std::int32_t kAntennaKru = 3;

// Flight parameters: "radar_flt_params.dat".
struct FlightParams {
    std::int32_t year = 0;           // two digits
    std::int32_t month = 0;          //
    std::int32_t day = 0;            //
    std::int32_t aircraft = 0;       // 42, 43 or 49
    std::int32_t flight_number = 1;  // 1 or 2: the aircraft's first or second flight of the day
    std::string flight_id;           // 8 characters: yymmdd and the aircraft's code ("H1")
    std::string experiment;          // at most 12 characters, trailing blanks dropped
    std::int32_t antenna_type = kAntennaGIV;
    std::int32_t atcf_number = 0;  // ATCF storm number
    std::int32_t IBST = 0;         // leading gates treated as missing
    BeamCorrections aft;           // AZMCOR, ELCOR (degrees), RDELCOR (km), PCOR, DCOR, RCOR
    BeamCorrections fore;
    bool operator==(const FlightParams&) const = default;
};

// Leg parameters: "radar_legs.dat".
struct LegParams {
    ClockTime start_3d;       // the analysis window
    ClockTime end_3d;         //
    ClockTime center_time;    // the storm centre's time
    ClockTime inbound_start;  // inbound cross-section start
    ClockTime outbound_end;   // outbound cross-section end
    float center_lat = 0.0f;  // degrees, north positive
    float center_lon = 0.0f;  // degrees, east positive
    float storm_u = 0.0f;     // storm motion, m/s
    float storm_v = 0.0f;     //
    float aziin = 0.0f;       // compass degrees of the inbound leg seen from the centre
    float aziout = 0.0f;      // compass degrees of the outbound leg (the outbound track)
    float second_lat = 0.0f;  // a second centre estimate, carried unchanged
    float second_lon = 0.0f;  //
    bool operator==(const LegParams&) const = default;
};

// Analysis settings: "radar_analysis_params.dat".
struct AnalysisParams {
    float R = 0.0f;              // maximum radius from the storm centre, km
    float dx = 0.0f;             // horizontal spacing, km
    float dz = 0.0f;             // vertical spacing, km
    float Trez = 0.0f;           // azimuth spacing, degrees
    float profile_dr = 0.0f;     // profile horizontal spacing, km
    float profile_dz = 0.0f;     // profile vertical spacing, km
    float zbottom = 0.0f;        // height of the lowest level, km
    float rotation = 0.0f;       // degrees
    std::int32_t INOB = 0;       // gates averaged for Doppler unfolding
    float THRESH = 0.0f;         // reflectivity settings
    float DBZRS = 0.0f;          //
    float DBZCOR = 0.0f;         //
    float DBZSLOPE = 0.0f;       //
    float SWTHRESH = 0.0f;       // spectral-width threshold, m/s
    float continuity = 0.0f;     // continuity factor
    float HTBB = 0.0f;           // melting-layer height, km
    float DBB = 0.0f;            // its depth, km
    float dbz_all_snow = 0.0f;   // below this reflectivity the fall speed is all from snow
    float dbz_all_water = 0.0f;  // above this all from water
    bool operator==(const AnalysisParams&) const = default;
};

// What differs between the two builds of the editor.
enum class AngtestLayout {
    three_lines,  // IBST; aft AZMCOR, ELCOR, RDELCOR, PCOR, DCOR; the same five fore
    seven_lines,  // IBST; then (unused number, value) for aft ELCOR (sign reversed), AZMCOR,
                  // RDELCOR, fore ELCOR (reversed), AZMCOR, RDELCOR
};
enum class AirborneInput {
    flight_directory,  // "/home/zav/<century><flight id>/"
    radarfb,           // the older processor's disc file "radarfb.dat"
};

// An aircraft edit that leaves the antenna as it was.
inline constexpr std::int32_t kKeepAntenna = -1;

// The antennas a build knows (types 0 to types - 1) and how the parameter screen shows and
// chooses them.  Names are indexed by type; a type outside the build's range is shown by
// its number and no click changes it.
struct AntennaRules {
    std::int32_t types;
    // The antenna box at start, after a click on it, and after an aircraft or
    // flight-identifier edit.
    std::array<const char*, 4> start_names;
    std::array<const char*, 4> cycle_names;
    std::array<const char*, 4> chosen_names;
    // The antenna box's cycle: the type that follows each type.
    std::array<std::int32_t, 4> next;
    // The antenna that aircraft 42, 43 and 49 choose (kKeepAntenna: unchanged).
    std::array<std::int32_t, 3> by_aircraft;
};

// French -> ORVA -> G-IV -> KRU -> French; aircraft 42 the French antenna, 43 KRU, 49 G-IV.
inline constexpr AntennaRules kFourAntennas{
    4,
    {"ORVA", "French", "G-IV", "KRU"},
    {"ORVA", "French", "G-IV", "KRU"},
    {"ORVA  ", "FRENCH", "G-IV  ", "KRU"},
    {kAntennaGIV, kAntennaOrva, kAntennaKru, kAntennaFrench},
    {kAntennaFrench, kAntennaKru, kAntennaGIV}};
// The older processor's three: French -> ORVA -> G-IV -> FRENCH; only aircraft 49 chooses
// (G-IV).
inline constexpr AntennaRules kThreeAntennas{
    3,
    {"ORVA", "French", "G-IV", nullptr},
    {"ORVA", "FRENCH", "G-IV", nullptr},
    {"ORVA  ", "FRENCH", "G-IV  ", nullptr},
    {kAntennaGIV, kAntennaOrva, kAntennaFrench, kKeepAntenna},
    {kKeepAntenna, kKeepAntenna, kAntennaGIV}};

struct EditorBuild {
    const char* program;
    AngtestLayout angtest;
    AirborneInput airborne_input;
    AntennaRules antennas;
};
inline constexpr EditorBuild kParamEditor{"param_editor", AngtestLayout::three_lines,
                                          AirborneInput::flight_directory, kFourAntennas};
inline constexpr EditorBuild kParamEditorRvp5{"param_editor_rvp5", AngtestLayout::seven_lines,
                                              AirborneInput::radarfb, kThreeAntennas};

// One editing run: the terminal that asks, the platform, the build and the flight
// directory that holds the parameter and job files (empty: the working directory).
struct EditorSession {
    EditorSession(Io& io, Platform platform, const EditorBuild& build = kParamEditor,
                  std::filesystem::path dir = {})
        : io(io), terminal(io), platform(platform), build(build), dir(std::move(dir)) {}

    Io& io;
    Terminal terminal;
    Platform platform;
    EditorBuild build;
    std::filesystem::path dir;

    // A file of the flight directory.
    std::filesystem::path file(std::string_view name) const { return dir / name; }
    bool airborne() const { return platform == Platform::airborne; }
};

}  // namespace eyewall::param_editor
