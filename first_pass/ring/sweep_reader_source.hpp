// The sweep source of the ring first pass: the ring sweep reader (sweepin.hpp) over the
// flight's IRIS files, in the build the program picks, handing each edited and
// bin-averaged sweep to the interpolation through the sweep contract (first_pass/common/
// sweep_source.hpp).  The source owns the reader, its sweep buffers and the program's
// `params` and `area1`.
#pragma once

#include <memory>

#include "first_pass/common/params.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "first_pass/ring/sweepin.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::ring {

class SweepReaderSource final : public first_pass::SweepSource {
  public:
    // io: the reader's report (standard error until the job file's line 9, then standard
    // output).
    SweepReaderSource(const ReaderBuild& build, Io& io);
    ~SweepReaderSource() override;

    // Makes the reader; with a first guess (start.guess) the reader works with it
    // (IUSEWIND 1), the storm motion and the centre time.
    void start(const SweepStart& start) override;
    // One call of the reader.
    [[nodiscard]] SweepStatus next(SweepView& sweep) override;
    // The reader's dumps put in place.
    void finish() override;

  private:
    ReaderBuild build_;
    Io& io_;
    first_pass::FirstPassRecords records_;
    std::unique_ptr<SweepBuffers> buffers_;
    SweepOut out_;
    std::unique_ptr<Sweepin> reader_;
};

// The view of what a call of the reader returned: the range bins of every ray.
SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out);

}  // namespace eyewall::first_pass::ring
