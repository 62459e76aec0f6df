// Where the interpolation gets its sweeps: one edited sweep per call into the sweep
// buffers that the interpolation owns, with the per-ray lists of SweepOut.  In xyz_gridder
// the sweep reader over the flight's IRIS files stands behind it; tests and benchmarks put
// synthetic sweeps behind it.
#pragma once

#include <memory>

#include "first_pass/common/params.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::xyz {

class SweepSource {
  public:
    virtual ~SweepSource() = default;

    // Once, before the first sweep, when the first guess has been read: the reader's
    // settings for the run (settings.guess stays alive until the last sweep).
    virtual void start(const SweepinSettings& settings) = 0;

    // The next sweep.  end_of_data: the data ran out, out holds the last rays (maybe none).
    [[nodiscard]] virtual SweepStatus next(SweepBuffers& buffers, SweepOut& out) = 0;
};

// The sweep reader of xyz_gridder.
class SweepReaderSource final : public SweepSource {
  public:
    // records: the program's `params` and `area1`; io: the reader's report and pause.
    SweepReaderSource(FirstPassRecords& records, Io& io) : records_(records), io_(io) {}

    void start(const SweepinSettings& settings) override {
        reader_ = std::make_unique<Sweepin>(settings, records_, io_);
    }
    SweepStatus next(SweepBuffers& buffers, SweepOut& out) override {
        return reader_->sweepin(buffers, out);
    }

  private:
    FirstPassRecords& records_;
    Io& io_;
    std::unique_ptr<Sweepin> reader_;
};

}  // namespace eyewall::first_pass::xyz
