// Across-ray unfolding of a ring sweep without a first guess.  After each ray has been
// unfolded along its range, neighbouring rays may still differ by whole Nyquist intervals.
// `aziunfld` cuts every ray into segments of continuous velocity (the segments of
// first_pass/common/unfold.hpp, ranges at most 0.91 km apart), shifts each segment by a
// multiple of 2V so that it agrees with the same gates of one of the three rays before it
// (or after it, in the backward passes), works the sweep as a right group (from the first
// ray round to 180 degrees) and a left group (from the last ray back to 180 degrees),
// shifts a group back when its mean has drifted from the input by more than V, and
// finally removes every gate whose segment was never compared with a neighbouring ray.
//
// How it differs from aziunfldg (first_pass/common/unfold.hpp), which works against the
// first guess: segments are matched with neighbouring rays, not the guess; a group drift
// beyond 3V is shifted by 4V; the right group's change line goes to its own text (the
// reader's "fort.77"), the left group's to the messages; and unconfirmed segments are
// removed.
#pragma once

#include <ostream>
#include <span>
#include <vector>

#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass::ring {

struct AziunfldInputs {
    int nbins = 0;                    // gates 1..nbins are used
    int rays = 0;                     // rays 1..rays
    float vnyq = 0.0f;                // Nyquist velocity V, m/s
    std::span<const float> ranges;    // gate ranges, km (at least nbins)
    std::span<const float> rotation;  // raw rotation of each ray, degrees (at least rays)
    const Sweep* guess = nullptr;     // first-guess radial velocities (-800 or less: none)
    int iguess = 0;                   // 1: the first guess is in use
};

// Work space, made once: the copy of the sweep on entry, the compared marks, the ray
// track.
struct AziunfldWork {
    AziunfldWork();
    Sweep sweepkeep;
    IntSweep icheck;
    std::vector<float> az;
};

// Unfolds velocity (2048 x 800) in place.  marks and ends are the segment work sweeps (of
// the velocity's extents; of each ray only the gates in use are written).  right_changes receives the right group's "right change = "
// lines; out every other message.  Nothing happens with V of 0 or less, and a sweep of
// one ray is left as it is.  Throws InputError when the counts do not fit the arrays.
void aziunfld(Sweep& velocity, IntSweep& marks, IntSweep& ends, const AziunfldInputs& in,
              AziunfldWork& work, std::ostream& right_changes, std::ostream& out);

}  // namespace eyewall::first_pass::ring
