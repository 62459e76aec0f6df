// The sweep contract of the first passes: where an interpolation gets its sweeps.  A sweep
// source hands out one edited sweep per call, seen through a SweepView; behind it stands a
// pass's sweep reader over the flight's IRIS files, or, in tests and benchmarks, synthetic
// sweeps.  The interpolation runs its sweeps through sweep_loop (sweep_loop.hpp).
//
//   source.start(start);                       // once, when the first guess has been read
//   SweepView sweep;
//   for (;;) {
//       const SweepStatus s = source.next(sweep);
//       ... rays 1..sweep.nrays ...
//       if (s == SweepStatus::end_of_data) break;
//   }
//   source.finish();                           // after a run that went well
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/gate_location.hpp"
#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass {

// The per-ray record of a sweep: one list per ray value, kSweepRays entries each; rays
// 1..nrays of the sweep are entries 0..nrays-1.
struct SweepRays {
    SweepRays();

    std::vector<KeyPair> azel;   // rotation and tilt, degrees (the display's keys)
    std::vector<float> rayaz;    // beam azimuth, degrees counter-clockwise from east
    std::vector<float> rayel;    // beam elevation, degrees
    std::vector<float> raytime;  // seconds of day (past 86400 after midnight)
    std::vector<float> raylat;   // aircraft latitude, degrees
    std::vector<float> raylon;   // aircraft longitude, degrees
    std::vector<float> rayalt;   // aircraft altitude, m
    std::vector<float> raytilt;  // tilt as the ray record holds it, degrees (fore positive)
};

// Ray r (entry r, from 0) as the gate location takes it: time, aircraft position and beam,
// the bearing clockwise from north (0 .. 360).
RayPosition ray_position(const SweepRays& rays, std::size_t r);

// One sweep as the interpolation sees it.  The views stay valid until the next call of the
// source.
struct SweepView {
    const Sweep* vrswp = nullptr;       // edited radial velocity, m/s; -800 or less missing
    const Sweep* refswp = nullptr;      // reflectivity, dBZ
    std::int32_t nrays = 0;             // rays of the sweep (0: none)
    std::int32_t gates = 0;             // gates of each ray in use
    std::span<const float> gate_range;  // km, one per gate of the buffers
    const SweepRays* rays = nullptr;    // the per-ray record
    // 1 where a ray may contribute, per ray; empty when the reader marks no rays.
    std::span<const std::int32_t> iuse;
    // 86400 when the reader works a day later than the job's window (the window lies wholly
    // after midnight of the data's first day): the interpolation moves its window and
    // centre time by it, onto the scale of the ray times.
    float day_offset = 0.0f;
};

// What the interpolation hands the source once, before the first sweep.
struct SweepStart {
    const FirstGuess* guess = nullptr;  // the first guess, alive until the last sweep
    analysis_files::GridSpec grid;      // the analysis grid (the Cartesian reader edits on it)
    AnalysisOrigin origin;              // grid origin (the storm centre at the centre time)
    StormMotion motion;                 // storm motion and its centre time
};

class SweepSource {
  public:
    virtual ~SweepSource() = default;

    // Once, before the first sweep, when the first guess has been read.
    virtual void start(const SweepStart& start) = 0;

    // The next sweep.  end_of_data: the data ran out; the view holds the last rays (maybe
    // none) and no further call is made.
    [[nodiscard]] virtual SweepStatus next(SweepView& sweep) = 0;

    // After the interpolation of a run that went well: the source's own files are put in
    // place.
    virtual void finish() {}
};

}  // namespace eyewall::first_pass
