/*
 * Builds the ring sweep source on the storm-centred reader source under the name "ring", and turns
 * each reader call's output into a sweep view that also carries the day offset.
 */
#include "first_pass/ring/sweep_reader_source.hpp"

namespace eyewall::first_pass::ring {

namespace {

// Only the build and the wavenumber pass are set; the other settings keep their defaults, which
// means no first guess and the wall clock.
SweepinSettings settings_of(const ReaderBuild& build, std::int32_t wavenumber_pass) {
    SweepinSettings s;
    s.build = build;
    s.wavenumber_pass = wavenumber_pass;
    return s;
}

}  // namespace

SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out) {
    SweepView v = first_pass::storm_sweep_view(buffers, out, out.bins);
    v.day_offset = out.day_offset;
    return v;
}

SweepReaderSource::SweepReaderSource(const ReaderBuild& build, Io& io,
                                     std::int32_t wavenumber_pass)
    : StormReaderSource(settings_of(build, wavenumber_pass), "ring", io) {}

}  // namespace eyewall::first_pass::ring
