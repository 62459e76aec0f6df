// The edits the sweep reader makes itself on a finished sweep, each on explicit arrays so
// that it can be checked alone, and the state the sweep-end work keeps between sweeps.
// Sweeps are gate by ray (gate fastest); `gates` and `rays` are the counts in use.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <span>
#include <vector>

#include "first_pass/common/sweep.hpp"
#include "first_pass/common/sweep_screens.hpp"

namespace eyewall::first_pass::xyz {

using first_pass::IntSweep;
using first_pass::Sweep;
using first_pass::vertical_wind_screen;

// The reader's own gate-by-ray arrays, kept in step with the sweep, and the work space of
// the sweep-end edits: made once, when the set-up has succeeded.
struct ReaderArrays {
    ReaderArrays();

    Sweep gate_height;    // gate height above sea level, km
    Sweep gate_distance;  // horizontal distance from the grid origin, km
    first_pass::SweepWork work;
    std::vector<first_pass::KeyPair> keys;  // the sort keys of the sweep
    Sweep corrected;                        // fall-speed-corrected velocity, m/s; -888.88 missing
    IntSweep corrected_tenths;              // the same times 10, rounded; -8888 missing
    std::vector<float> unfold_in;
    std::vector<float> unfold_ref;
    std::vector<std::uint8_t> speckle_marks;  // gate by ray
};

// What the sweep-end work keeps from sweep to sweep.
struct SweepEditState {
    SweepEditState();

    float altitude_reference = 13.0f;  // km: the aircraft altitude the ring is placed at
    int averaging = 8;                 // input gates per returned gate, int(1.2 / spacing)
    float range_resolution = 0.0f;     // gate spacing of the last ray, km
    bool spacing_bad = false;          // a ray of this sweep had no positive gate spacing
    int previous_gates = 0;            // largest gate count of the previous sweep
    bool new_ranges = false;
    bool run_values_fixed = false;  // the returned gate count of the run is fixed
    int run_iscanmax = 0;
    float filled_nyquist = std::numeric_limits<float>::quiet_NaN();
    // gaterange as last computed (returned with every sweep).
    std::vector<float> gaterange;
};

// The altitude ring: the gates (from ibst + 1) whose range lies within 3 km of the
// aircraft altitude `altitude_km`, where echo below 20 dBZ or at 0.5 km height or less is
// removed (velocity -999.9, reflectivity -32).  Prints "IRINSIDE,IROUTSIDE = ".
void altitude_ring(Sweep& vrswp, Sweep& refswp, const Sweep& height, std::span<const float> ranges,
                   int ibst, int gates, int rays, float altitude_km, std::ostream& out);

// The reflectivity speckle filter: three passes, each marking every gate with echo (above
// -31.95 dBZ) that lacks two filled neighbours in a row along the ray or across the rays,
// then removing the marked gates (velocity -999.9, reflectivity -32).
void speckle_filter(Sweep& vrswp, Sweep& refswp, int gates, int rays,
                    std::vector<std::uint8_t>& marks);

// A velocity at gates 2 to 511 whose two neighbours are missing becomes -888.88.
void remove_isolated_velocities(Sweep& vrswp, int rays);

// Fall-speed removal over gates 1..gates of rays 1..rays: where the ray's raw tilt is
// 0.0001 or less in size, the velocity -400 or less or the reflectivity -32 or less,
// vrswp and corrected become -888.88 and tenths -8888; elsewhere corrected is the
// velocity minus the fall speed along the beam (elevation per ray, degrees), tenths its
// value times 10 rounded half away from zero.  vrswp keeps the uncorrected velocity.
// Gates beyond `gates` are left as they are: the sweep reader passes the gates its rays
// hold, beyond which every gate is one of those removed.
void remove_fall_speed(Sweep& vrswp, const Sweep& refswp, const Sweep& height,
                       std::span<const float> raw_tilt, std::span<const float> elevation, int rays,
                       int gates, int rain_law, Sweep& corrected, IntSweep& tenths);

// Nearest integer of v * 10, halves away from zero.
std::int32_t tenths_of(float v);

// The averaged gates handed to the caller, in place in vrswp and refswp: returned gate i
// is the mean of input gates (i-1)*m+1 .. i*m within 1..gates (and, when `limit` is not
// negative, only for i <= limit): velocities above -888.8, else -888.8; reflectivities
// above -20 dBZ, else -32.  Gates from the returned count on are cleared.  Returns the
// returned gate count, kSweepGates / m.  When `ranges_out` is not empty it receives the
// mean of the gate ranges below 200 km of each returned gate (else 1000).
int average_gates(Sweep& vrswp, Sweep& refswp, int rays, int gates, int m, int limit,
                  std::span<const float> ranges, std::span<float> ranges_out);

}  // namespace eyewall::first_pass::xyz
