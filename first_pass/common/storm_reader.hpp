// What the storm-centred sweep readers (the leg pass's and the ring pass's) share: the
// buffers and per-call record every call fills, the part of the reader's state that both
// keep across calls (the run's flags, the radar input and the ray just read, the sweep
// detection, the ray carried to the next sweep, the gate ranges and one ray's gate
// positions), the set-up's radar input and start-time failure, the end of the data, and
// the reader class itself over a pass's own state.
//
// A pass derives its reader's state from StormReaderState and names its reader
//   using Sweepin = first_pass::StormSweepReader<SweepinSettings, SweepBuffers, SweepOut>;
// with `make_reader_state` beside its settings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "first_pass/common/carried_ray.hpp"
#include "first_pass/common/guess_nodes.hpp"
#include "first_pass/common/params.hpp"
#include "first_pass/common/ray_screen.hpp"
#include "first_pass/common/readtape.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/common/sweep_detection.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "foundation/output_file.hpp"
#include "foundation/program.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass {

// Gate-by-ray buffers (gate fastest, kSweepGates by kSweepRays) owned by the caller and
// filled by every call.  Columns 1..nrays hold the sweep.
struct StormSweepBuffers {
    // guess_fill: what vrrad holds before a call writes it.
    explicit StormSweepBuffers(float guess_fill);

    Sweep vrswp;      // radial velocity, m/s; -888.8 missing
    Sweep refswp;     // reflectivity, dBZ; -32 no echo
    Sweep vrrad;      // first-guess radial velocity of each gate, m/s
    Sweep vnyq;       // Nyquist velocity of each gate, m/s
    Sweep sweepsave;  // the unfolded velocities of the gates in use, before the last cut

    // Rays 1..rays_stored of vrswp and refswp are the only ones the reader has written
    // since they last held only -888.8 and -32.  Callers only read the buffers.
    int rays_stored = 0;
};

// What one call returns besides the buffers: the per-ray record (rays 1..nrays, index
// 0..nrays-1, in the order read), kSweepRays entries each.
struct StormSweepOut : SweepRays {
    StormSweepOut();

    std::int32_t nrays = 0;         // rays of the sweep (0: none)
    std::vector<float> gate_range;  // kSweepGates gate ranges, km (1000: not to be used)
    std::int32_t done = 0;          // 1 once a sweep has been delivered
};

// The state both storm-centred readers keep across calls.
struct StormReaderCore {
    // pass: the reader's name in a misuse message ("leg", "ring").
    StormReaderCore(FirstPassRecords& r, Io& i, const char* pass);

    FirstPassRecords& records;
    Io& io;
    ReportUnit report;  // io.err until job-file line 9 has been read, then io.out
    const char* pass;

    bool set_up = false;          // the first call's set-up has run
    bool spent = false;           // the set-up failed: no call may run
    bool data_ended = false;      // the radar data ran out; later calls return no rays
    bool reached_window = false;  // a ray at or after the window's start has been read
    bool finished = false;        // finish() has put the outputs in place
    // The radar input as a failed start-time search names it (set once the job is read).
    std::string radar_source;

    // Radar input and the ray just read.
    std::unique_ptr<radar_input::IrisReader> iris;
    std::unique_ptr<radar_input::RayRecords> rays;
    std::unique_ptr<IrisRaySource> source;
    std::unique_ptr<ReadtapeContext> readtape_ctx;
    std::unique_ptr<ReadtapeRay> ray;

    // The ray loop.
    SweepDetection detection;
    LateRays late;
    int nbinsmax = 0;  // largest gate count of the rays read in this call
    std::optional<CarriedRay> carried;

    // Per ray of the sweep (index 0..nrays-1): the flight-level wind along the beam (VREF)
    // and the rotation of the ray header, both for the edits.
    std::vector<float> ray_vref;
    std::vector<float> raw_rotation;

    // Gate ranges (km; 1000 for gates not to be used) and one ray's gate positions.
    std::vector<float> rdtaiin;
    std::vector<float> gx, gy, gz;
    // The first guess per grid node, made with the first ray located.
    std::optional<GuessNodes> guess_nodes;

    // The checks at the start of a call: a reader whose set-up failed, or that has
    // finished, throws InputError; once the data have ended a call returns no rays (false,
    // nrays 0).
    bool call_allowed(std::int32_t& nrays) const;

    // Makes the radar input (IRIS reader, ray records, ray source and readtape's context,
    // its warnings on io.err) before the job file is read.
    void open_radar_input();

    // The set-up failure of a start time that cannot be found: " Error searching for
    // start time:" with the status on the report unit, and an InputError naming the radar
    // source and why.
    [[noreturn]] void start_time_not_found(int status, const std::string& why);

    // The data ran out in this call.  Before any ray reached the window the start was never
    // found, and the reader is spent like any other failed set-up (start_time_not_found);
    // otherwise later calls return no rays and the end is reported.
    void data_ran_out();
};

// A pass's reader state: the common part and the pass's calls.
template <class Buffers, class Out>
struct StormReaderState : StormReaderCore {
    using StormReaderCore::StormReaderCore;
    StormReaderState(const StormReaderState&) = delete;
    StormReaderState& operator=(const StormReaderState&) = delete;
    virtual ~StormReaderState() = default;

    // A call that may read: the set-up on the first, then one sweep (data_ended once the
    // data have run out).
    virtual void read_sweep(Buffers& buffers, Out& out) = 0;
    // The reader's outputs, written as the run goes and put in place by finish() (none
    // before the set-up).
    virtual std::vector<OutputFile*> outputs() = 0;
    // Locates a ray's gates into column `column` (its heights, and its first guess's
    // radial velocity where the pass uses one).
    virtual void locate(Buffers& buffers, int column, const RayPosition& where,
                        std::span<const float> velocity) = 0;
    // The pass's own part of the carried ray's restoring (restore_carried): its own per-ray
    // lists and the ray's gates into column 1, before the ray is located.
    virtual void keep_carried(const CarriedRay& c, Buffers& buffers, Out& out) = 0;

    // A call's start: the sweep detection set to store and no rays yet.
    void start_sweep(Out& out) {
        detection.phase = Phase::storing;
        detection.previous_tilt = 0.0f;
        out.nrays = 0;
    }

    // The ray just read becomes ray nrays + 1 of the sweep: located, and its time,
    // position, beam, rotation and tilt (as corrected and as the header holds them) and
    // VREF recorded.  Returns its index (from 0).
    std::size_t store_position(Buffers& buffers, Out& out) {
        const int j = out.nrays + 1;
        locate(buffers, j, ray_position(*ray), ray->vel);
        out.nrays = j;
        const auto k = static_cast<std::size_t>(j - 1);
        out.raylat[k] = ray->latitude;
        out.raylon[k] = ray->longitude;
        out.rayalt[k] = ray->altitude;
        out.rayaz[k] = ray->azimuth;
        out.rayel[k] = ray->elevation;
        out.raytime[k] = ray->time;
        out.azel[k] = {records.par.ROTATION, records.par.TILT};
        out.raytilt[k] = rays->ray.angle1;
        raw_rotation[k] = rays->ray.angle2;
        ray_vref[k] = records.par.VREF;
        return k;
    }

    // The ray carried from the previous sweep becomes ray 1: its record and common lists
    // restored, the pass's own lists and gates kept (keep_carried), then located.
    void restore_carried(Buffers& buffers, Out& out) {
        const CarriedRay& c = *carried;
        out.nrays = 1;
        restore_carried_ray(c, out);
        raw_rotation[0] = c.raw_rotation;
        ray_vref[0] = c.VREF;
        keep_carried(c, buffers, out);
        locate(buffers, 1, ray_position(c), buffers.vrswp.ray(1));
    }
};

// The sweep reader of a storm-centred pass: owns the pass's state across calls.  The state
// is made by the pass's `make_reader_state(settings, records, io)`, found beside Settings.
//
//   Sweepin reader(settings, records, io);
//   auto buffers = std::make_unique<Sweepin::Buffers>();  // caller-owned
//   Sweepin::Out sweep;
//   for (;;) {
//       const SweepStatus s = reader.sweepin(*buffers, sweep);
//       ... use rays 1..sweep.nrays ...
//       if (s == SweepStatus::end_of_data || <past the window>) break;
//   }
//   reader.finish();                                       // the reader's outputs
template <class SettingsT, class BuffersT, class OutT>
class StormSweepReader {
  public:
    using Settings = SettingsT;
    using Buffers = BuffersT;
    using Out = OutT;
    using State = StormReaderState<Buffers, Out>;

    // records: the program's `params` and `area1`, filled by the set-up and by every ray.
    // io: messages (the report unit io.err until the job file's line 9 has been read).
    StormSweepReader(const Settings& settings, FirstPassRecords& records, Io& io)
        : state_(make_reader_state(settings, records, io)) {}

    // One sweep.  The first call does the set-up; a set-up failure ("jobfile_radar"
    // missing, a bad line, the start time not found) prints the system's message and throws
    // (IoError or InputError); the reader is then spent and every later call throws too.
    // A call after finish() throws; once the data have ended a call returns no rays.
    SweepStatus sweepin(Buffers& buffers, Out& out) {
        if (!state_->call_allowed(out.nrays)) return SweepStatus::end_of_data;
        state_->read_sweep(buffers, out);
        return state_->data_ended ? SweepStatus::end_of_data : SweepStatus::sweep;
    }

    // Puts the reader's outputs in place (IoError on a failed write).  Once, at the end of
    // a good run; after a failed set-up the earlier files are left as they were.
    void finish() {
        if (state_->finished) return;
        state_->finished = true;
        if (state_->spent) {
            // A failed set-up: the earlier files stay as they were.
            for (OutputFile* file : state_->outputs()) file->discard();
            return;
        }
        for (OutputFile* file : state_->outputs()) file->commit();
    }

  private:
    std::unique_ptr<State> state_;
};

}  // namespace eyewall::first_pass
