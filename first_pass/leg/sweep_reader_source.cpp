#include "first_pass/leg/sweep_reader_source.hpp"

#include <stdexcept>

namespace eyewall::first_pass::leg {

SweepReaderSource::SweepReaderSource(const ReaderBuild& build, Io& io) : build_(build), io_(io) {}

SweepReaderSource::~SweepReaderSource() = default;

void SweepReaderSource::start(const FirstGuess& guess, const StormMotion& motion) {
    SweepinSettings s;
    s.build = build_;
    s.guess = &guess;
    s.ustorm = motion.u;
    s.vstorm = motion.v;
    s.center_time = motion.reference_time;
    buffers_ = std::make_unique<SweepBuffers>();
    reader_ = std::make_unique<Sweepin>(s, records_, io_);
}

bool SweepReaderSource::next(LegSweep& sweep) {
    if (!reader_)
        throw std::logic_error("the leg sweep reader was asked for a sweep before its start");
    const SweepStatus status = reader_->sweepin(*buffers_, out_);
    sweep = LegSweep{};
    sweep.vrswp = &buffers_->vrswp;
    sweep.refswp = &buffers_->refswp;
    sweep.nrays = out_.nrays;
    sweep.gate_range = out_.gate_range;
    sweep.azel = out_.azel;
    sweep.rayaz = out_.rayaz;
    sweep.rayel = out_.rayel;
    sweep.raytime = out_.raytime;
    sweep.raylat = out_.raylat;
    sweep.raylon = out_.raylon;
    sweep.rayalt = out_.rayalt;
    sweep.raytilt = out_.raytilt;
    return status != SweepStatus::end_of_data;
}

void SweepReaderSource::finish() {
    if (reader_) reader_->finish();
}

}  // namespace eyewall::first_pass::leg
