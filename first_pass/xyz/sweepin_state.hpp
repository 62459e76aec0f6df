// The sweep reader's own state, shared by the files that make up `sweepin`: the settings
// kept from the job file, the IRIS reader and the ray records, the ray that ended the
// last sweep, the per-ray lists and gate arrays of the reader, the output files.  Internal
// to first_pass/xyz.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "first_pass/common/carried_ray.hpp"
#include "first_pass/common/guess_nodes.hpp"
#include "first_pass/common/readtape.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/xyz/ray_screen.hpp"
#include "first_pass/xyz/sweep_edit.hpp"
#include "first_pass/xyz/sweep_files.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::xyz {

// Settings the set-up keeps from "jobfile_radar" for the whole run.
struct JobSettings {
    std::int32_t LUNRT = 0;
    int tape_switch = 0;  // 1: the tape entry points (LUNRT above 6)
    first_pass::CorrectionSets corrections;
    float aziin = 0.0f;  // leg azimuths, compass degrees
    float aziout = 0.0f;
    std::string radarfile;          // IRIS directory
    std::int32_t IFRANCE_read = 0;  // antenna type as read (output headers)
    std::int32_t IFRANCE = 0;       // as used: 3 behaves as 2
    std::int32_t atcf = 0;          // ATCF storm number
};

// Where the ray loop stands in the first sweep of the run.
enum class FirstSweep {
    first_ray,   // the first ray after positioning only records its sweep number
    waiting,     // the rest of the sweep in progress at the start time is passed over
    collecting,  // the first sweep has its first ray
};

struct Sweepin::State {
    State(const SweepinSettings& s, first_pass::FirstPassRecords& r, Io& i);

    SweepinSettings settings;
    first_pass::FirstPassRecords& records;
    Io& io;
    std::ostream* lpr;  // the report unit: io.err until job-file lines 1-9 are read

    bool set_up = false;      // the first call's set-up has run
    bool data_ended = false;  // the IRIS data ran out; later calls return no rays
    JobSettings job;

    // Radar input.
    std::unique_ptr<radar_input::IrisReader> iris;
    std::unique_ptr<radar_input::RayRecords> rays;
    std::unique_ptr<first_pass::IrisRaySource> source;
    std::unique_ptr<first_pass::ReadtapeContext> readtape_ctx;
    std::unique_ptr<first_pass::ReadtapeRay> ray;  // the ray just read

    // The flight check and the date of the output headers.
    bool flight_checked = false;
    std::int32_t header_year = 0;  // four digits, from the flight id
    std::int32_t header_month = 0;
    std::int32_t header_day = 0;

    // Scan mode and sweep boundaries.
    int scan_mode = 1;
    bool scan_warning_armed = true;
    std::int32_t sweep_number = 0;  // remembered sweep number
    float last_tilt = 0.0f;         // raw tilt of the last ray with |tilt| > 0.1
    FirstSweep first_sweep = FirstSweep::first_ray;
    bool reached_window = false;  // a ray at or after tbeg has been examined
    // 86400 when the job's window lies wholly after midnight of the data's first day: the
    // window and the centre time are moved onto the day after (see place_window).
    float day_offset = 0.0f;
    // The position records of the rays read before the window is reached: the output
    // files are created with the window's first ray, so that a run that never reaches it
    // leaves the files of the last run as they were.
    std::string held_positions;  // "inoutradazi.txt"
    std::string held_listing;    // "fort.96"
    LateRays late;               // rays skipped more than 1000 s after tend
    std::int64_t last_report_second = -1;
    float last_position_time = -1.0e30f;  // time of the last "inoutradazi.txt" record

    // The run's storm motion and centre time (call start step 3).
    float ustorm = 0.0f;
    float vstorm = 0.0f;
    float center_time = 0.0f;
    float coarse = 0.0f;  // max(SX, SY), km
    float radius = 0.0f;  // max(|XZ|, |YZ|), km

    // Per call.
    float dbz_radius_min = 100.0f;  // smallest range-normalised reflectivity
    int largest_gates = 0;          // largest gate count of the sweep
    // Columns 1..rays_to_clear of vrswp and refswp were written by an earlier call; those
    // this call does not store are cleared when its ray loop ends.
    int rays_to_clear = 0;
    // The most gates of a ray stored by this call: beyond them the columns of vrswp and
    // refswp hold only missing values (-888.8 or less, -32 or less).
    int gates_stored = 0;
    int saved_gates = 0;  // the gates of the ray that ended the last sweep
    // The gates the rays of the finished sweep hold (its largest gate count or more):
    // beyond them every velocity of vrswp is -888.8 or less.
    int gates_held = kMaxBins;
    float reach_reference = 0.0f;   // beam reach of the last marked ray

    // The ray that ended the last sweep.
    std::optional<first_pass::CarriedRay> saved;

    // The reader's per-ray lists (kMaxRays) and gate arrays, kept in step with the sweep.
    std::vector<float> ray_vws;            // flight-level vertical wind, -999.9 unset
    std::vector<float> ray_vref;           // flight-level wind along the beam
    std::vector<float> ray_raw_rotation;   // raw rotation of the ray header
    radar_input::GateArray gate_ranges{};  // km, 1000.0 unusable
    std::unique_ptr<ReaderArrays> arrays;  // made when the set-up has succeeded
    int gates_located = 0;  // beyond it every column of the heights and distances holds 0
    // One ray's gate positions before it is stored.
    std::vector<float> gx, gy, gz, g_vrrad, g_distance;
    // Beyond this gate count g_vrrad, gz and g_distance hold -888.8, 0 and 0.
    std::size_t gates_in_ray_arrays = kMaxBins;
    // The first guess per grid node, made with the first ray located.
    std::optional<first_pass::GuessNodes> guess_nodes;

    // Sweep-end work and output files.
    SweepEditState edit;
    SweepFiles files;
    std::int32_t isaved = 0;

    // Formats used per ray.
    fortran::Format writing_format{"(\" Writing: \",3i2.2,1x,2(f8.3,1x),3(f12.4,1x))"};
};

// ---- set-up (sweepin_setup.cpp) -------------------------------------------------------

// Reads the job file, echoes it, opens the radar source, checks the flight and positions
// the data at the start of the window.  On a failure the message is printed and an
// InputError or IoError is thrown.
void set_up_reader(Sweepin::State& s);

// Creates the output files when the window's first ray has been read, and writes the
// position records held until then.  A file that cannot be created is a set-up failure.
void create_outputs(Sweepin::State& s);

// Reads the next ray with readtape and the run's correction sets.
first_pass::RayStatus read_ray(Sweepin::State& s);

// The flight check on the first ray of the run.
void check_flight(Sweepin::State& s);

// The set-up failure of a start time that cannot be found: message and InputError.
[[noreturn]] void start_time_not_found(Sweepin::State& s, int status, const std::string& why);

// ---- the ray loop's records (sweepin_output.cpp) --------------------------------------

// The storm-relative position of the ray just read ("inoutradazi.txt" and "fort.96"),
// at least 1 s after the last one written.
void write_position(Sweepin::State& s, float time);

// "lastsweep.txt" and the sweep-end lines on standard output.
void write_progress(Sweepin::State& s, float time);

// The end of the radar data, reported once.
void report_end_of_data(Sweepin::State& s);

// ---- one call (sweepin.cpp) -----------------------------------------------------------

// The call start, the set-up on the first call and the ray loop: the sweep assembled in
// the buffers.  True when a ray ended the sweep, false when the data ran out.
bool assemble_sweep(Sweepin::State& s, SweepBuffers& b, SweepOut& o);

// ---- the sweep-end work (sweep_end.cpp) ----------------------------------------------

// The averaging factor of a gate spacing (km): int(1.2 / spacing), at least 1 and at
// most kMaxBins; 0 for a spacing that is not positive (such a sweep is rejected).
int averaging_factor(float spacing);

// The run's returned gate count from the first sweep's spacing and averaging factor:
// int((60 / spacing) / m), at most kMaxBins.
int run_gate_count(float spacing, int m);

// Step 13 of the ray loop: the gate spacing (km) of the ray and the averaging factor.
void note_gate_spacing(Sweepin::State& s, float spacing);

// Edits the finished sweep, writes the files and fills what the call returns.
// `ended_by_ray` is false when the data ran out (no ray ended the sweep).
void finish_sweep(Sweepin::State& s, SweepBuffers& b, SweepOut& o, bool ended_by_ray);

// The radials, real-time and edit files of one sweep (sweepin_output.cpp): steps 1 to 5
// before the caller's averaging, 6 to 10 after it.
void write_radials(Sweepin::State& s, const SweepBuffers& b, const SweepOut& o);
void write_edit_files(Sweepin::State& s, const SweepBuffers& b, const SweepOut& o,
                      int returned_gates);

}  // namespace eyewall::first_pass::xyz
