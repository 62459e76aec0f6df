// The sweep source of a storm-centred pass (the leg pass's and the ring pass's): the pass's
// sweep reader over the flight's IRIS files, in the build the program picks, handing each
// edited sweep to the interpolation through the sweep contract (sweep_source.hpp).  The
// source owns the reader, its sweep buffers and the program's `params` and `area1`.
//
// Reader is the pass's sweep reader; it names its Settings (with the fields build, guess,
// ustorm, vstorm and center_time), Buffers (vrswp, refswp) and Out (nrays, gate_range and
// the per-ray record), and `sweep_view(buffers, out)` is found beside it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "first_pass/common/params.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass {

template <class Reader>
class StormReaderSource : public SweepSource {
  public:
    using Settings = typename Reader::Settings;
    using Buffers = typename Reader::Buffers;
    using Out = typename Reader::Out;

    // settings: the reader's own settings (the guess and the storm motion are filled in at
    // the start).  pass: the pass's name in a misuse message ("leg", "ring").  io: the
    // reader's report (standard error until the job file's line 9, then standard output).
    StormReaderSource(const Settings& settings, const char* pass, Io& io)
        : settings_(settings), pass_(pass), io_(io) {}
    StormReaderSource(const StormReaderSource&) = delete;
    StormReaderSource& operator=(const StormReaderSource&) = delete;
    ~StormReaderSource() override = default;

    // Makes the reader with the guess (whose origin is the storm centre at the centre
    // time; none when the run has no first guess), the storm motion and the centre time.
    void start(const SweepStart& start) override {
        prepare();
        Settings s = settings_;
        s.guess = start.guess;
        s.ustorm = start.motion.u;
        s.vstorm = start.motion.v;
        s.center_time = start.motion.reference_time;
        buffers_ = std::make_unique<Buffers>();
        reader_ = std::make_unique<Reader>(s, records_, io_);
    }

    // One call of the reader.
    [[nodiscard]] SweepStatus next(SweepView& sweep) override {
        if (!reader_) {
            throw std::logic_error(std::string("the ") + pass_ +
                                   " sweep reader was asked for a sweep before its start");
        }
        const SweepStatus status = reader_->sweepin(*buffers_, out_);
        sweep = sweep_view(*buffers_, out_);
        return status;
    }

    // The reader's outputs put in place.
    void finish() override {
        if (reader_) reader_->finish();
    }

  protected:
    // What the pass does before its reader is made.
    virtual void prepare() {}

  private:
    Settings settings_;
    const char* pass_;
    Io& io_;
    FirstPassRecords records_;
    std::unique_ptr<Buffers> buffers_;
    Out out_;
    std::unique_ptr<Reader> reader_;
};

// The view of a storm-centred reader's sweep, `gates` gates of each ray in use.
template <class Buffers, class Out>
SweepView storm_sweep_view(const Buffers& buffers, const Out& out, std::int32_t gates) {
    SweepView v;
    v.vrswp = &buffers.vrswp;
    v.refswp = &buffers.refswp;
    v.nrays = out.nrays;
    v.gates = gates;
    v.gate_range = out.gate_range;
    v.rays = &out;
    return v;
}

}  // namespace eyewall::first_pass
