// The sweep source of the leg_gridder programs: the leg sweep reader (sweepin.hpp) over the
// flight's IRIS files, in the build the program picks, handing each edited sweep to the
// storm-centred interpolation through LegSweep.  The source owns the reader, its sweep
// buffers and the program's `params` and `area1`.
#pragma once

#include <memory>

#include "first_pass/common/params.hpp"
#include "first_pass/leg/sweep_source.hpp"
#include "first_pass/leg/sweepin.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::leg {

class SweepReaderSource final : public SweepSource {
  public:
    // io: the reader's report (standard error until the job file's line 9, then
    // standard output) and its pauses.
    SweepReaderSource(const ReaderBuild& build, Io& io);
    ~SweepReaderSource() override;

    // Makes the reader with the guess, whose origin is the storm centre at the centre
    // time, and the storm motion.
    void start(const FirstGuess& guess, const StormMotion& motion) override;
    // One call of the reader; false once it reports the end of the data.
    [[nodiscard]] bool next(LegSweep& sweep) override;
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

}  // namespace eyewall::first_pass::leg
