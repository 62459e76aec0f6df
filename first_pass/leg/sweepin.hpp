// The sweep reader of the leg-profile first pass.  `sweepin` hands the storm-centred
// interpolation one edited sweep of the tail radar per call: on the first call it reads its
// lines of "jobfile_radar", opens the IRIS directory of line 24, checks the flight and
// positions the data at the start of the sweep time window; every call then reads rays
// with `readtape`, checks each, writes the aircraft's storm-relative track, stores the rays
// of one sweep, edits the sweep as a whole (vertical wind, the aircraft's surroundings,
// the surface echo, continuity, speckles, unfolding along and across the rays) and cuts
// every ray to 300 gates.
//
//   Sweepin reader(settings, records, io);            // settings.build: kP3Reader or kPlainReader
//   auto buffers = std::make_unique<SweepBuffers>();  // 2048 gates x 800 rays, caller-owned
//   SweepOut sweep;
//   for (;;) {
//       const SweepStatus s = reader.sweepin(*buffers, sweep);
//       ... use rays 1..sweep.nrays ...
//       if (s == SweepStatus::end_of_data || <past the window>) break;
//   }
//   reader.finish();                                   // the track files and BINOUT
//
// The two builds of leg_gridder (leg_gridder_p3 and leg_gridder) carry one reader with the
// settings of ReaderBuild: the beam width of the surface search, the half-width of the
// altitude ring and the near-aircraft edit.
//
// Files, in the current directory: "jobfile_radar" (read), the IRIS directory of its line
// 24, and the outputs "BINOUT" (the velocity gates of every ray read), "inoutradazi.txt"
// (the storm-relative track, one 24-character line a second), "aircraftdata.txt" (the same
// lines extended to 122 characters with the flight-level wind) and "lastsweep.txt" (the
// progress file, rewritten at every sweep).  The first three are written as the run goes
// and put in place by finish(); a run that fails leaves the previous files as they were.
// Messages go to the report unit: standard error until the job file's first nine lines
// have been read, standard output after.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/params.hpp"
#include "first_pass/common/reader_build.hpp"
#include "first_pass/common/storm_reader.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::leg {

using first_pass::FirstGuess;
using first_pass::KeyPair;
using first_pass::Sweep;

inline constexpr int kMaxBins = first_pass::kSweepGates;  // gates per ray
inline constexpr int kMaxRays = first_pass::kSweepRays;   // rays per sweep
inline constexpr int kCutGates = 300;                     // gates delivered per ray

// What differs between the builds of leg_gridder (first_pass/common/reader_build.hpp).
using first_pass::ReaderBuild;
inline constexpr ReaderBuild kP3Reader{"leg_gridder_p3", 1.6f, 2.0f, true, 0.0f};
inline constexpr ReaderBuild kPlainReader{"leg_gridder", 2.7f, 3.0f, false, 0.0f};

// What the interpolation hands the reader for the whole run.
struct SweepinSettings {
    ReaderBuild build = kP3Reader;
    // The first guess: the wind on its grid and the grid's origin (OLAT, OLON), which the
    // reader takes as the storm centre at the centre time.  The caller keeps it alive for
    // the reader's lifetime.
    const FirstGuess* guess = nullptr;
    float ustorm = 0.0f;       // storm motion, m/s
    float vstorm = 0.0f;       //
    float center_time = 0.0f;  // seconds of day at which the centre lies at OLAT, OLON
};

// The buffers every call fills (first_pass/common/storm_reader.hpp): the edited radial
// velocity with the gates beyond 300 missing, the reflectivity (at or below -20 dBZ
// delivered as -32), the first guess's radial velocity (0 before a ray's is made), and the
// unfolded velocities before the 300-gate cut.  Each call writes the rays it stores whole
// and refills just the rest of those an earlier call wrote.
struct SweepBuffers : first_pass::StormSweepBuffers {
    SweepBuffers();

    // Per ray (index j - 1): 1 while its gates beyond the 300-gate cut hold only -888.8
    // and -32 (set by the cut and by the clearing of an earlier call's rays, reset when a
    // ray is stored there), so that storing a ray need not fill them again.
    std::vector<std::uint8_t> filled_beyond_cut = std::vector<std::uint8_t>(kMaxRays, 0);
};

// What one call returns besides the buffers; `done` is 1 once a sweep has been edited.
using SweepOut = first_pass::StormSweepOut;

using first_pass::SweepStatus;

// The leg reader's state (sweepin_state.hpp), made for a reader.
std::unique_ptr<first_pass::StormReaderState<SweepBuffers, SweepOut>> make_reader_state(
    const SweepinSettings& settings, first_pass::FirstPassRecords& records, Io& io);

// The leg sweep reader.
using Sweepin = first_pass::StormSweepReader<SweepinSettings, SweepBuffers, SweepOut>;

}  // namespace eyewall::first_pass::leg
