// The sweep reader of the ring first pass.  `sweepin` hands the ring interpolation one
// sweep of the tail radar per call: on the first call it reads its lines of
// "jobfile_radar", opens the IRIS directory of line 24, checks the aircraft and the flight
// id and positions the data at the start of the sweep time window (passing over the sweep
// in progress there and the first ray of the next); every call then reads rays with the
// ring `readtape`, checks each, places its gates, stores the rays of one sweep, writes the
// progress file when the sweep ends and keeps the ray that ended it as ray 1 of the next
// call.  The last two rays of every sweep are dropped, and the sweep is edited, unfolded
// and averaged into range bins (sweep_edits.hpp).
//
//   Sweepin reader(settings, records, io);            // settings.build: one of the four
//   auto buffers = std::make_unique<SweepBuffers>();  // 2048 gates x 800 rays, caller-owned
//   SweepOut sweep;
//   for (;;) {
//       const SweepStatus s = reader.sweepin(*buffers, sweep);
//       ... use rays 1..sweep.nrays, bins 1..sweep.bins ...
//       if (s == SweepStatus::end_of_data || <past the window>) break;
//   }
//   reader.finish();                                   // the ray dumps fort.96 and fort.97
//
// Files, in the current directory: "jobfile_radar" (read), the IRIS directory of its line
// 24, and the outputs "lastsweep.txt" (the progress file, rewritten at every sweep end),
// "fort.96" and "fort.97" (four lines per ray read: aft and fore rays) and "fort.77" (the
// across-ray unfolding's right-group changes), which are written as the run goes and put
// in place by finish(); a run that fails leaves the previous files as they were.  Messages go to
// the report unit: standard error until the job file's first nine lines have been read, standard
// output after.
#pragma once

#include <cstdint>
#include <memory>
#include <ctime>
#include <functional>
#include <string_view>
#include <vector>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/params.hpp"
#include "first_pass/common/reader_build.hpp"
#include "first_pass/common/storm_reader.hpp"
#include "first_pass/common/sweep.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::ring {

using first_pass::FirstGuess;
using first_pass::ReaderBuild;
using first_pass::Sweep;
using first_pass::SweepStatus;

inline constexpr int kMaxBins = first_pass::kSweepGates;  // gates per ray
inline constexpr int kMaxRays = first_pass::kSweepRays;   // rays per sweep

// The four builds: with the P-3 near-aircraft edit (beam width 1.6 degrees, surface band
// +-2 km) or without (2.7 degrees, +-3 km); gap limit 1 km (narrow) or 5 km (wide).  The
// 24-sum and 13-sum ring_gridder of one row carry the same build.
inline constexpr ReaderBuild kRingP3{"ring_gridder24_p3", 1.6f, 2.0f, true, 1.0f};
inline constexpr ReaderBuild kRingP3Wide{"ring_gridder24_p3_wide", 1.6f, 2.0f, true, 5.0f};
inline constexpr ReaderBuild kRingPlain{"ring_gridder24", 2.7f, 3.0f, false, 1.0f};
inline constexpr ReaderBuild kRingPlainWide{"ring_gridder24_wide", 2.7f, 3.0f, false, 5.0f};

// The build of a ring_gridder program (any of the eight names), or nullptr.
const ReaderBuild* ring_build(std::string_view program);

// The processor clock of the progress line: the local time now.
using ProcessorClock = std::function<std::tm()>;

// What the interpolation hands the reader for the whole run.
struct SweepinSettings {
    ReaderBuild build = kRingP3;
    // The first guess, when one is in use (IUSEWIND 1): the wind on its grid, whose origin
    // OLAT, OLON is the storm centre at the centre time.  The caller keeps it alive.
    const FirstGuess* guess = nullptr;
    float ustorm = 0.0f;  // storm motion, m/s (used only with a first guess)
    float vstorm = 0.0f;
    float center_time = 0.0f;          // seconds of day
    std::int32_t wavenumber_pass = 0;  // first line of "lastsweep.txt": 0 or 1
    ProcessorClock clock;              // empty: the wall clock
};

// The buffers every call fills (first_pass/common/storm_reader.hpp): the radial velocity
// (bins 1..bins once averaged), the reflectivity, the first guess's radial velocity
// (-888.8 where there is none) and the unfolded velocities before the bin averaging.  Each
// call refills just the rays an earlier call wrote.
struct SweepBuffers : first_pass::StormSweepBuffers {
    SweepBuffers();
};

// What one call returns besides the buffers (first_pass/common/storm_reader.hpp); the
// gate ranges are those of the range bins.
struct SweepOut : first_pass::StormSweepOut {
    SweepOut();

    std::int32_t bins = 0;  // range bins (gates) of each ray in use
    // kMaxBins ranges of the gates before the bin averaging, km (1000 for gates 1..IBST and
    // gates no ray of the run has had).
    std::vector<float> sweep_ranges;
    std::int32_t sweep_number = 0;  // sweep number of the last ray read
    float current_time = 0.0f;      // time of the last ray that passed the read checks
    // 86400 when the window lies wholly after midnight of the data's first day: the ray
    // times count from midnight of that day, and the window and the centre time are moved
    // by it onto their scale.
    float day_offset = 0.0f;
    // Flight-level wind speed, direction (m/s, degrees; 0 as read, -999.9 for a carried
    // ray) and vertical wind (m/s) per ray.
    std::vector<float> wind_speed;
    std::vector<float> wind_direction;
    std::vector<float> vertical_wind;
};

// The ring reader's state (sweepin_state.hpp), made for a reader.
std::unique_ptr<first_pass::StormReaderState<SweepBuffers, SweepOut>> make_reader_state(
    const SweepinSettings& settings, first_pass::FirstPassRecords& records, Io& io);

// The ring sweep reader.
using Sweepin = first_pass::StormSweepReader<SweepinSettings, SweepBuffers, SweepOut>;

}  // namespace eyewall::first_pass::ring
