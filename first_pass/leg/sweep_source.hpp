// Where the storm-centred interpolation gets its sweeps: one edited sweep per call, seen
// through LegSweep.  In the leg_gridder programs the leg sweep reader over the flight's
// IRIS files stands behind it (the p3 or the plain build); tests and benchmarks put
// synthetic sweeps behind it.
#pragma once

#include <cstdint>
#include <span>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/gate_location.hpp"
#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass::leg {

using first_pass::FirstGuess;
using first_pass::KeyPair;
using first_pass::StormMotion;
using first_pass::Sweep;

// One sweep: rays 1 .. nrays of the gate-by-ray buffers and of the per-ray lists (index 0
// .. nrays - 1).  The views stay valid until the next call of the source.
struct LegSweep {
    const Sweep* vrswp = nullptr;   // edited radial velocity, m/s; -800 or less missing
    const Sweep* refswp = nullptr;  // reflectivity, dBZ; -100 or less missing
    std::int32_t nrays = 0;
    std::span<const float> gate_range;  // km, one per gate of the buffers
    std::span<const KeyPair> azel;      // per ray rotation and tilt, degrees (the display's)
    std::span<const float> rayaz;       // beam azimuth, degrees counter-clockwise from east
    std::span<const float> rayel;       // beam elevation, degrees
    std::span<const float> raytime;     // seconds of day
    std::span<const float> raylat;      // aircraft latitude, degrees
    std::span<const float> raylon;      // aircraft longitude, degrees
    std::span<const float> rayalt;      // aircraft altitude, m
    std::span<const float> raytilt;     // tilt, degrees; fore beam above 0
};

class SweepSource {
  public:
    virtual ~SweepSource() = default;

    // Once, before the first sweep, when the first guess has been read: the guess (alive
    // until the last sweep) and the storm motion with its centre time.
    virtual void start(const FirstGuess& guess, const StormMotion& motion) = 0;

    // The next sweep.  False once the data have ended: the sweep then holds the last rays
    // (maybe none) and no further call is made.
    [[nodiscard]] virtual bool next(LegSweep& sweep) = 0;

    // After the interpolation of a run that went well: the source's own files are put in
    // place.
    virtual void finish() {}
};

}  // namespace eyewall::first_pass::leg
