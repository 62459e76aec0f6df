#include "first_pass/ring/sweep_edits.hpp"

#include <algorithm>

namespace eyewall::first_pass::ring {

SweepEditWork::SweepEditWork() : bin_range(kMaxBins, 1000.0f) {}

void edit_sweep(const ReaderBuild& build, const SweepEditInputs& in, SweepBuffers& b, SweepOut& out,
                SweepEditWork& work, std::ostream& msg) {
    (void)build;
    (void)b;
    (void)work;
    (void)msg;
    out.bins = in.nbins;
    std::copy(in.ranges.begin(), in.ranges.end(), out.gate_range.begin());
    out.done = 1;
}

}  // namespace eyewall::first_pass::ring
