// The sweep reader of xyz_gridder.  `sweepin` hands the interpolation one edited sweep of
// the tail radar per call: on the first call it reads its lines of "jobfile_radar",
// opens the IRIS directory, checks the flight, positions the data at the start of the
// sweep time window and creates its output files with the window's first ray; every
// call then reads rays with `readtape` until the sweep ends, edits the sweep as a whole
// (surface echo, vertical wind, altitude ring, speckles, unfolding against the first
// guess, fall speed, gate averaging), writes the edited radials files and returns the
// sweep.
//
//   Sweepin reader(settings, records, io);
//   SweepBuffers buffers;                          // 2048 gates x 800 rays, caller-owned
//   SweepOut sweep;
//   for (;;) {
//       SweepStatus s = reader.sweepin(buffers, sweep);
//       ... use rays 1..sweep.nrays of buffers and sweep ...
//       if (s == SweepStatus::end_of_data) break;   // no more rays after these
//   }
//
// The reader works in the current directory: "jobfile_radar" there, the IRIS directory
// of its line 24, and the output files "inoutradazi.txt", "fort.96", "lastsweep.txt",
// "passeditfile", "passeditfile.txt", "realtimefile.txt", "editfile", "editfile.txt".
// Messages go to the report unit: standard error until the job file's first nine lines
// have been read, standard output after.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/params.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::xyz {

using first_pass::IntSweep;
using first_pass::KeyPair;
using first_pass::Sweep;

inline constexpr int kMaxBins = first_pass::kSweepGates;  // gates per ray (imaxbins)
inline constexpr int kMaxRays = first_pass::kSweepRays;   // rays per sweep (jmaxrays)

// What the interpolation hands the reader for the whole run.
struct SweepinSettings {
    analysis_files::GridSpec grid;  // IMAX..ZZ of the job grid (ROT is not used here)
    float OLAT = 0.0f;              // grid origin, degrees
    float OLON = 0.0f;
    std::int32_t IGUESS = 1;  // 1: a first guess is given (always in xyz_gridder)
    // First-guess u, v, w on the job grid (-1e10 or less missing); needed when IGUESS is
    // 1.  The caller keeps it alive for the reader's lifetime.
    const first_pass::GuessFields* guess = nullptr;
    float ustorm = 0.0f;  // storm motion, m/s
    float vstorm = 0.0f;
    float TCENTER = 0.0f;  // centre time of the advection, seconds of day
};

// Gate-by-ray buffers (gate fastest, kMaxBins by kMaxRays) owned by the caller and
// filled by every call.  Columns beyond the returned ray count hold -888.8 and -32.0.
struct SweepBuffers {
    SweepBuffers();

    Sweep vrswp;      // edited radial velocity, m/s; -800 or less missing
    Sweep refswp;     // reflectivity, dBZ; -31.99 or less missing
    Sweep vrrad;      // first-guess radial velocity of each gate, m/s; -888.8 none
    Sweep vnyq;       // Nyquist velocity of each gate, m/s
    Sweep sweepsave;  // velocities after unfolding, before the fall-speed step
    IntSweep jindex;  // work of the across-ray unfolding
    IntSweep jiindex;

    // Rays 1..rays_stored of vrswp and refswp are the only ones the reader has written
    // since they last held only -888.8 and -32; each call refills just those.  Callers
    // only read the buffers.
    int rays_stored = 0;
    // Gates beyond gates_located hold -888.8 in every column of vrrad.
    int gates_located = 0;
};

// What one call returns besides the buffers: the per-ray record (rays 1..nrays, index
// 0..nrays-1, in rotation order) and the reader's own per-ray lists, kMaxRays entries each.
struct SweepOut : first_pass::SweepRays {
    SweepOut();

    std::int32_t nrays = 0;        // rays of the sweep (0: none)
    std::int32_t ISCANMAX = 0;     // returned gates the caller should use
    std::vector<float> gaterange;  // kMaxBins ranges of the returned gates, km (1000: unusable)

    std::vector<std::int32_t> iuse;  // 1: the ray may contribute (ray 1 is left as it was)
    std::vector<float> rayheading;   // aircraft heading, degrees
    std::vector<float> raytrack;     // aircraft track, degrees 0 to 360

    float gate_spacing = 0.0f;      // spacing of the radar's gates, km (GTLN1)
    float first_gate_range = 0.0f;  // range of the radar's first gate, km (RDEL)
    float nyquist = 0.0f;           // Nyquist velocity of the sweep, m/s
    std::int32_t isaved = 0;        // 1 once sweepsave holds a sweep
    float angtest = -999.9f;        // always -999.9
    float slopetest = -999.9f;
    // 86400 when the job's time window lies wholly after midnight of the data's first day
    // (it ends before the first file starts): the reader then works on the window and the
    // centre time a day later, on the scale of its ray times, and the caller must too.
    float day_offset = 0.0f;
};

using first_pass::SweepStatus;

// The sweep reader: owns its state across calls (set-up, the ray that ended the last
// sweep, the scan-mode flag, the settings read from the job file, the open outputs).
class Sweepin {
  public:
    // records: the program's `params` and `area1`, filled by the set-up and by every ray.
    // io: the report unit (io.err before the job file is read, io.out after) and the
    // operator pause of a zero-elevation sweep (io.in).
    Sweepin(const SweepinSettings& settings, first_pass::FirstPassRecords& records, Io& io);
    ~Sweepin();
    Sweepin(const Sweepin&) = delete;
    Sweepin& operator=(const Sweepin&) = delete;

    // One sweep.  The first call does the set-up; a set-up failure (job file missing or
    // bad in lines 11-18, an output not creatable, the start time not found) prints the
    // system's message and throws (InputError or IoError).  The operator's stop at a
    // zero-elevation sweep throws QuietStop.
    [[nodiscard]] SweepStatus sweepin(SweepBuffers& buffers, SweepOut& out);

    // After the run: the output files begun are put in place under their names.
    void finish();

    struct State;  // defined inside the reader's own sources

  private:
    std::unique_ptr<State> state_;
};

}  // namespace eyewall::first_pass::xyz
