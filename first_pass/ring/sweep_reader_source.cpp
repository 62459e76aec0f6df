#include "first_pass/ring/sweep_reader_source.hpp"

#include <stdexcept>

namespace eyewall::first_pass::ring {

SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out) {
    SweepView v;
    v.vrswp = &buffers.vrswp;
    v.refswp = &buffers.refswp;
    v.nrays = out.nrays;
    v.gates = out.bins;
    v.gate_range = out.gate_range;
    v.rays = &out;
    return v;
}

SweepReaderSource::SweepReaderSource(const ReaderBuild& build, Io& io) : build_(build), io_(io) {}

SweepReaderSource::~SweepReaderSource() = default;

void SweepReaderSource::start(const SweepStart& start) {
    SweepinSettings s;
    s.build = build_;
    s.guess = start.guess;
    s.ustorm = start.motion.u;
    s.vstorm = start.motion.v;
    s.center_time = start.motion.reference_time;
    buffers_ = std::make_unique<SweepBuffers>();
    reader_ = std::make_unique<Sweepin>(s, records_, io_);
}

SweepStatus SweepReaderSource::next(SweepView& sweep) {
    if (!reader_) {
        throw std::logic_error("the ring sweep reader was asked for a sweep before its start");
    }
    const SweepStatus status = reader_->sweepin(*buffers_, out_);
    sweep = sweep_view(*buffers_, out_);
    return status;
}

void SweepReaderSource::finish() {
    if (reader_) reader_->finish();
}

}  // namespace eyewall::first_pass::ring
