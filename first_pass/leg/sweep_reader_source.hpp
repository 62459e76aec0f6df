// The sweep source of the leg_gridder programs: the leg sweep reader (sweepin.hpp) over the
// flight's IRIS files, in the build the program picks, handing each edited sweep to the
// storm-centred interpolation through the sweep contract (first_pass/common/
// sweep_source.hpp).  The source owns the reader, its sweep buffers and the program's
// `params` and `area1`.
#pragma once

#include <memory>

#include "first_pass/common/params.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "first_pass/leg/sweepin.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::leg {

class SweepReaderSource final : public first_pass::SweepSource {
  public:
    // io: the reader's report (standard error until the job file's line 9, then
    // standard output) and its pauses.
    SweepReaderSource(const ReaderBuild& build, Io& io);
    ~SweepReaderSource() override;

    // Makes the reader with the guess, whose origin is the storm centre at the centre
    // time, and the storm motion.
    void start(const SweepStart& start) override;
    // One call of the reader.
    [[nodiscard]] SweepStatus next(SweepView& sweep) override;
    // The reader's track files and gate dump put in place.
    void finish() override;

  private:
    ReaderBuild build_;
    Io& io_;
    first_pass::FirstPassRecords records_;
    std::unique_ptr<SweepBuffers> buffers_;
    SweepOut out_;
    std::unique_ptr<Sweepin> reader_;
};

// The view of what a call of the reader returned: every ray cut to kCutGates gates.
SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out);

}  // namespace eyewall::first_pass::leg
