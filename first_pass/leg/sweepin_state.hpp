// The leg sweep reader's own state, shared by the files that make up `sweepin`: the
// settings kept from the job file, the radar input and the ray just read, the sweep
// detection, the ray that opened the next sweep, the per-ray lists and gate heights of the
// sweep, the open outputs.  Internal to first_pass/leg.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "first_pass/common/carried_ray.hpp"
#include "first_pass/common/guess_nodes.hpp"
#include "first_pass/common/readtape.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/leg/ray_checks.hpp"
#include "first_pass/leg/sweep_edits.hpp"
#include "first_pass/leg/sweepin.hpp"
#include "first_pass/leg/sweepin_job.hpp"
#include "first_pass/leg/track_files.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::leg {

// The run's text outputs, written as the run goes and put in place by finish().
struct TrackOutputs {
    OutputFile binout{kGateDumpFile};
    OutputFile track{kTrackFile};
    OutputFile aircraft{kAircraftFile};
    std::string text;  // records being built
};

struct Sweepin::State {
    State(const SweepinSettings& s, first_pass::FirstPassRecords& r, Io& i);

    SweepinSettings settings;
    first_pass::FirstPassRecords& records;
    Io& io;
    ReportUnit report;  // io.err until job-file line 9 has been read, then io.out

    bool set_up = false;          // the first call's set-up has run
    bool spent = false;           // the set-up failed: no call may run
    bool data_ended = false;      // the radar data ran out; later calls return no rays
    bool reached_window = false;  // a ray at or after the window's start has been read
    bool finished = false;        // finish() has put the outputs in place
    JobSettings job;

    // Radar input and the ray just read.
    std::unique_ptr<radar_input::IrisReader> iris;
    std::unique_ptr<radar_input::RayRecords> rays;
    std::unique_ptr<first_pass::IrisRaySource> source;
    std::unique_ptr<first_pass::ReadtapeContext> readtape_ctx;
    std::unique_ptr<first_pass::ReadtapeRay> ray;

    // The ray loop.
    SweepDetection detection;
    LateRays late;
    float last_track_time = 0.0f;         // time of the last line of the track files
    std::int64_t last_stored_second = 0;  // int(t) of the last stored ray
    int nbinsmax = 0;                     // largest gate count of the rays read in this call
    int rays_this_call = 0;               // rays of vrswp and refswp stored in this call
    bool ranges_fixed = false;            // rdtaiin has been taken from the first sweep
    std::optional<first_pass::CarriedRay> carried;

    // The sweep: gate ranges (km), gate heights (km) and the reader's per-ray lists.
    // The gate-by-ray arrays are made once the set-up has succeeded.
    struct SweepArrays {
        Sweep zrsweep{kMaxBins, kMaxRays, 0.0f};
        SweepEditWork edit;
        // Per column: the gates located (1..located[j-1] of zrsweep hold heights) and the
        // ray's position, to locate the rest should an edit reach beyond them.
        std::vector<int> located = std::vector<int>(kMaxRays, 0);
        std::vector<first_pass::RayPosition> where = std::vector<first_pass::RayPosition>(kMaxRays);
    };
    int gates_seen = 0;  // largest gate count of the rays read in the run
    std::vector<float> rdtaiin;
    std::unique_ptr<SweepArrays> arrays;
    std::vector<float> ray_vref;
    std::vector<float> ray_vws;
    std::vector<float> raw_rotation;
    std::vector<float> ray_rotation;  // corrected rotation, for the edits
    // One ray's gate positions.
    std::vector<float> gx, gy, gz;
    // The first guess per grid node, made with the first ray located.
    std::optional<first_pass::GuessNodes> guess_nodes;

    std::unique_ptr<TrackOutputs> outputs;

    fortran::Format progress_format{"(\" Writing: \",3i2.2,1x,2(f8.3,1x),3(f12.4,1x))"};
};

// ---- gate location (sweepin.cpp) ------------------------------------------------------

// Positions of `gates` gates of a ray into gx, gy, gz (heights: into `heights`).
void locate_gates(Sweepin::State& s, const first_pass::RayPosition& where, int gates);
void locate_gates(Sweepin::State& s, const first_pass::RayPosition& where, int gates,
                  std::span<float> heights);
// Column `column` of zrsweep (heights) and vrrad (first guess) for a ray, located as far as
// anything reads it: its measured gates, the near-aircraft gates, the gate counts read.
void locate_ray(Sweepin::State& s, SweepBuffers& b, int column,
                const first_pass::RayPosition& where, std::span<const float> velocity);
// Columns 1..rays of zrsweep located as far as gate `gates` (the sweep edits' reach).
void reach_heights(Sweepin::State& s, int rays, int gates);

// ---- set-up (sweepin_setup.cpp) -------------------------------------------------------

// Reads the job file, echoes it, opens the radar source, checks the flight and positions
// the data at the start of the window.  On a failure the message is printed and an
// InputError or IoError is thrown.
void set_up_reader(Sweepin::State& s);

// The set-up failure of a start time that cannot be found: " Error searching for start
// time:" with the status on the report unit, and an InputError saying why.
[[noreturn]] void start_time_not_found(Sweepin::State& s, int status, const std::string& why);

// Reads the next ray with readtape and the run's correction sets.
first_pass::RayStatus read_ray(Sweepin::State& s);

}  // namespace eyewall::first_pass::leg
