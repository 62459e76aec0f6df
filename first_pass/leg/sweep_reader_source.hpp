// The sweep source of the leg_gridder programs: the leg sweep reader (sweepin.hpp) on the
// storm-centred reader source (first_pass/common/storm_reader_source.hpp).  Before its
// reader is made it clears the stale temporaries of the reader's outputs.
#pragma once

#include "first_pass/common/storm_reader_source.hpp"
#include "first_pass/leg/sweepin.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::leg {

class SweepReaderSource final : public first_pass::StormReaderSource<Sweepin> {
  public:
    SweepReaderSource(const ReaderBuild& build, Io& io);

  private:
    void prepare() override;
};

// The view of what a call of the reader returned: every ray cut to kCutGates gates.
SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out);

}  // namespace eyewall::first_pass::leg
