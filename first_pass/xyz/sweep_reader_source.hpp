// The sweep source of xyz_gridder: the sweep reader (sweepin.hpp) over the flight's IRIS
// files, handing each edited sweep to the interpolation through the sweep contract
// (first_pass/common/sweep_source.hpp).  The source owns the reader, its sweep buffers
// and the program's `params` and `area1`.
#pragma once

#include <memory>

#include "first_pass/common/params.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::xyz {

class SweepReaderSource final : public first_pass::SweepSource {
  public:
    // io: the reader's report and pause.
    explicit SweepReaderSource(Io& io);
    ~SweepReaderSource() override;

    // Makes the reader with the first guess on the job grid, the grid's origin and the
    // storm motion with its centre time.
    void start(const SweepStart& start) override;
    // One call of the reader.
    [[nodiscard]] SweepStatus next(SweepView& sweep) override;
    // The reader's files put in place.
    void finish() override;

    const first_pass::FirstPassRecords& records() const { return records_; }

  private:
    Io& io_;
    first_pass::FirstPassRecords records_;
    std::unique_ptr<SweepBuffers> buffers_;
    std::unique_ptr<SweepOut> out_;
    std::unique_ptr<Sweepin> reader_;
};

// The reader's settings for a start.
SweepinSettings reader_settings(const SweepStart& start);

// The view of what a call of the reader returned.
SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out);

}  // namespace eyewall::first_pass::xyz
