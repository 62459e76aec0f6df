/*
 * Builds the leg sweep source by handing a ReaderBuild, wrapped as reader settings, to the
 * storm-centred reader source under the name "leg". Before the reader is made, prepare removes
 * stale temporaries of five output files: the gate dump, track, aircraft, progress and sweeps-list
 * files.
 */
#include "first_pass/leg/sweep_reader_source.hpp"

#include "first_pass/common/progress.hpp"
#include "first_pass/leg/track_files.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/iris_reader.hpp"

namespace eyewall::first_pass::leg {

namespace {

// Only the build is set here; the guess, storm motion and centre time keep their defaults.
SweepinSettings settings_of(const ReaderBuild& build) {
    SweepinSettings s;
    s.build = build;
    return s;
}

}  // namespace

SweepView sweep_view(const SweepBuffers& buffers, const SweepOut& out) {
    return first_pass::storm_sweep_view(buffers, out, kCutGates);
}

SweepReaderSource::SweepReaderSource(const ReaderBuild& build, Io& io)
    : StormReaderSource(settings_of(build), "leg", io) {}

void SweepReaderSource::prepare() {
    for (const char* name :
         {kGateDumpFile, kTrackFile, kAircraftFile, first_pass::kProgressFile,
          radar_input::kSweepsListFile})
        remove_stale_temporaries(name);
}

}  // namespace eyewall::first_pass::leg
