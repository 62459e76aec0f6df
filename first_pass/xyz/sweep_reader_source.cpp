/*
 * Adapts the Sweepin reader to the sweep-source interface. start builds fresh buffers and a reader
 * from the run's settings, next reads one sweep into those buffers and returns a view onto them,
 * and finish lets the reader end its run. start must come before next. The view points into the
 * buffers and the output record, so it shows the data of the latest next call.
 */
#include "first_pass/xyz/sweep_reader_source.hpp"

#include <stdexcept>

#include "first_pass/xyz/abcd.hpp"
#include "first_pass/xyz/sweep_files.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/iris_reader.hpp"

namespace eyewall::first_pass::xyz {

SweepinSettings reader_settings(const SweepStart& start) {
    SweepinSettings s;
    s.grid = start.grid;
    s.OLAT = start.origin.lat;
    s.OLON = start.origin.lon;
    // The guess flag and the guess pointer both follow whether a guess was supplied.
    s.IGUESS = start.guess != nullptr ? 1 : 0;
    s.guess = start.guess != nullptr ? &start.guess->fields : nullptr;
    s.ustorm = start.motion.u;
    s.vstorm = start.motion.v;
    s.TCENTER = start.motion.reference_time;
    return s;
}

SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out) {
    SweepView v;
    v.vrswp = &buffers.vrswp;
    v.refswp = &buffers.refswp;
    v.nrays = out.nrays;
    // The view's gate count is ISCANMAX, which finish_sweep sets to the run's fixed gate count.
    v.gates = out.ISCANMAX;
    v.gate_range = out.gaterange;
    v.rays = &out;
    v.iuse = out.iuse;
    v.day_offset = out.day_offset;
    return v;
}

SweepReaderSource::SweepReaderSource(Io& io) : io_(io) {}

SweepReaderSource::~SweepReaderSource() = default;

void SweepReaderSource::start(const SweepStart& start) {
    // Leftover temporaries of a killed earlier run are removed, for every output and the two
    // listings, before the buffers and reader are made.
    for (const char* name : kReaderOutputs) remove_stale_temporaries(name);
    remove_stale_temporaries(kSumsListing);
    remove_stale_temporaries(radar_input::kSweepsListFile);
    buffers_ = std::make_unique<SweepBuffers>();
    out_ = std::make_unique<SweepOut>();
    reader_ = std::make_unique<Sweepin>(reader_settings(start), records_, io_);
}

SweepStatus SweepReaderSource::next(SweepView& sweep) {
    if (!reader_) throw std::logic_error("the sweep reader was asked for a sweep before its start");
    const SweepStatus status = reader_->sweepin(*buffers_, *out_);
    // The view is rebuilt whatever the status, so it always reflects the current buffers.
    sweep = sweep_view(*buffers_, *out_);
    return status;
}

void SweepReaderSource::finish() {
    // Calling finish before start does nothing.
    if (reader_) reader_->finish();
}

}  // namespace eyewall::first_pass::xyz
