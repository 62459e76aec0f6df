// The sweep source of the ring first pass: the ring sweep reader (sweepin.hpp) on the
// storm-centred reader source (first_pass/common/storm_reader_source.hpp), handing each
// edited and bin-averaged sweep to the interpolation.
#pragma once

#include <cstdint>

#include "first_pass/common/storm_reader_source.hpp"
#include "first_pass/ring/sweepin.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::ring {

class SweepReaderSource final : public first_pass::StormReaderSource<Sweepin> {
  public:
    // wavenumber_pass: the first line of the reader's progress file (0, or 1 in the 13-sum
    // builds).
    SweepReaderSource(const ReaderBuild& build, Io& io, std::int32_t wavenumber_pass = 0);
};

// The view of what a call of the reader returned: the range bins of every ray.
SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out);

}  // namespace eyewall::first_pass::ring
