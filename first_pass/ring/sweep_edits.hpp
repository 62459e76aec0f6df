// The editing of a closed ring sweep (after the two last rays are dropped).
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "first_pass/common/reader_build.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/ring/sweepin.hpp"

namespace eyewall::first_pass::ring {

// What the edits need besides the buffers.
struct SweepEditInputs {
    int rays = 0;              // rays of the sweep after the drop
    int nbins = 0;             // largest gate count of the rays read in this call
    float altitude_km = 0.0f;  // of the last ray read (the carried ray)
    float vnyq = 0.0f;         // Nyquist velocity of the last ray read, m/s
    int IBST = 0;
    int INOB = 0;
    bool uses_guess = false;              // IUSEWIND 1
    bool flight_level_checks = false;     // no first guess at the first call
    std::span<const float> ranges;        // the sweep's gate ranges, km (rdtaiin)
    std::span<const float> tape_ranges;   // the tape header's gate ranges, km
    std::span<const float> rotation;      // corrected rotation per ray, degrees
    std::span<const float> raw_tilt;      // raw tilt per ray, degrees
    std::span<const float> raw_rotation;  // raw rotation per ray, degrees
    std::span<const float> heading;       // per ray, degrees
    std::span<const float> track;         // per ray, degrees
    std::span<const float> vref;          // flight-level wind along the beam per ray, m/s
    std::span<const float> vws;           // flight-level vertical wind per ray, m/s
    const Sweep* zrsweep = nullptr;       // gate heights, km
};

// Work space of the edits, made once per reader.
struct SweepEditWork {
    SweepEditWork();
    bool layout_fixed = false;  // the bin layout is fixed at the first sweep
    float radres = 0.0f;
    int ibinavg = 1;
    int maxiset = 0;
    std::vector<float> bin_range;
};

// The edits of a closed sweep, the bin layout and averaging; sets out.bins,
// out.gate_range and out.done.
void edit_sweep(const ReaderBuild& build, const SweepEditInputs& in, SweepBuffers& b, SweepOut& out,
                SweepEditWork& work, std::ostream& msg);

}  // namespace eyewall::first_pass::ring
