// The leg sweep reader's own state, shared by the files that make up `sweepin`: beside the
// common part (first_pass/common/storm_reader.hpp), the settings kept from the job file,
// the track and the ray loop's own counters, the per-ray lists and gate heights of the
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

struct ReaderState final : first_pass::StormReaderState<SweepBuffers, SweepOut> {
    ReaderState(const SweepinSettings& s, first_pass::FirstPassRecords& r, Io& i);


    SweepinSettings settings;
    JobSettings job;

    // The ray loop (beside the common one).
    float last_track_time = 0.0f;         // time of the last line of the track files
    std::int64_t last_stored_second = 0;  // int(t) of the last stored ray
    int rays_this_call = 0;               // rays of vrswp and refswp stored in this call
    bool ranges_fixed = false;            // rdtaiin has been taken from the first sweep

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
    std::unique_ptr<SweepArrays> arrays;
    std::vector<float> ray_vws;
    std::vector<float> ray_rotation;  // corrected rotation, for the edits

    std::unique_ptr<TrackOutputs> track_outputs;

    fortran::Format progress_format{"(\" Writing: \",3i2.2,1x,2(f8.3,1x),3(f12.4,1x))"};

    // The reader's calls (first_pass/common/storm_reader.hpp).
    void read_sweep(SweepBuffers& b, SweepOut& o) override;
    std::vector<OutputFile*> outputs() override;
    void locate(SweepBuffers& b, int column, const first_pass::RayPosition& where,
                std::span<const float> velocity) override;
    void keep_carried(const first_pass::CarriedRay& c, SweepBuffers& b, SweepOut& o) override;
};

// ---- gate location (sweepin.cpp) ------------------------------------------------------

// Positions of `gates` gates of a ray into gx, gy, gz (heights: into `heights`).
void locate_gates(ReaderState& s, const first_pass::RayPosition& where, int gates);
void locate_gates(ReaderState& s, const first_pass::RayPosition& where, int gates,
                  std::span<float> heights);
// Column `column` of zrsweep (heights) and vrrad (first guess) for a ray, located as far as
// anything reads it: its measured gates, the near-aircraft gates, the gate counts read.
void locate_ray(ReaderState& s, SweepBuffers& b, int column,
                const first_pass::RayPosition& where, std::span<const float> velocity);
// Columns 1..rays of zrsweep located as far as gate `gates` (the sweep edits' reach).
void reach_heights(ReaderState& s, int rays, int gates);

// ---- set-up (sweepin_setup.cpp) -------------------------------------------------------

// Reads the job file, echoes it, opens the radar source, checks the flight and positions
// the data at the start of the window.  On a failure the message is printed and an
// InputError or IoError is thrown.
void set_up_reader(ReaderState& s);

// Reads the next ray with readtape and the run's correction sets.
first_pass::RayStatus read_ray(ReaderState& s);

}  // namespace eyewall::first_pass::leg
