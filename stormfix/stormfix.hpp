// The storm-centre finder.  After a pass through a storm it reads the flight's rays over
// a time window, builds the flight-level sample series, finds the two wind maxima, the
// minimum-wind centre, the legs and their azimuths, the storm motion since the previous
// run's centre and a Willoughby-Chelmow centre, and writes them:
//   the estimate report     argument 4, or "radar_legs_estimate.txt"
//   "radar_legs.dat"        ten lines for the job-file editor
//   "stm_centers.dat"       the current centre, for the next run's storm motion
//   fort.33                 one line per sample
// then hands everything to the legs map, which draws it in a window and on the page
//   "legs_diagram.ps"       (see stormfix/legs_map.hpp; it reads "buoys_file", the buoy
//                           list and the PostScript prologue that file names)
// All of them, "sweeps_list" and the page too, go in place together when the page is
// complete (before the operator looks at the map): a run refused or failing at any step
// leaves every file of the earlier run as it was.  "stm_centers.dat" is read and checked
// before anything is written.
//
//   stormfix [mission-id [start-hhmm [end-hhmm [report]]]]
//
// A missing or blank argument is asked for on standard input (a mission id shorter than 7
// characters asks for the data directory's full path).
//
// The end of the data ends the window: when the data end before the window does, a
// warning on standard error gives the data's last time, and the legs are found among the
// samples read up to then.
//
// Exit statuses: 0 done; 1 no steady wind maximum in the window (" no steady wind maximum:
// no legs found"), data that end before the window starts, so that every ray read lies
// before it (" the data end at hhmmss, before the window: no legs found"), or data that end
// inside the window with no sample in it (" the data end at hhmmss with no sample inside
// the window: no legs found"); 2 a directory without IRIS raw files, a time that is not
// hhmm, no answer on standard input, a file that cannot be written or a directory in the
// place of one, an "stm_centers.dat" whose centre lies nowhere on the earth, a missing
// "buoys_file", buoy list or prologue template.  Whatever the status, a run that does not
// end with 0 leaves the earlier run's files as they were.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/program.hpp"
#include "stormfix/centre_outputs.hpp"
#include "stormfix/leg_estimate.hpp"
#include "stormfix/legs_map.hpp"
#include "stormfix/ray_loop.hpp"
#include "stormfix/ray_source.hpp"

namespace eyewall::stormfix {

// Opens the build's ray source from the first argument (blank when missing), asking on io
// what it needs.
using SourceOpener =
    std::function<std::unique_ptr<FlightRaySource>(const std::string& first_argument, Io& io)>;

// What makes one build of the centre finder: its source of rays and the few differences of
// its loop, messages and map.
struct StormfixBuild {
    std::string program;
    std::string arguments = "[mission-id [start-hhmm [end-hhmm [report]]]]";  // for the usage
    SourceOpener open_source;
    std::vector<std::string> source_outputs;  // the files opening the source writes
    // The files the source reads, from the first argument (none when none is named there):
    // the report is never written over one of them.
    std::function<std::vector<std::string>(const std::string&)> source_inputs;
    RayLoopSettings loop;
    bool sample_listing = true;  // fort.33
    EstimateSettings estimate;
    bool map_call_listing = true;  // "iptr_max,rlat(iptr),rlon(iptr) = " before the map
    LegsMapSettings map;
    LegsMap draw_map = fltlvl_map_sub;
};

// stormfix: a flight's directory of IRIS raw files.
StormfixBuild stormfix_build();

// The Willoughby-Chelmow centre of the series about the minimum-wind sample, with its
// progress lines; not fitted when the fit fails.
FittedCentre fit_centre(const SampleSeries& series, const LegEstimate& estimate, std::ostream& out);

int run_centre_finder(const StormfixBuild& build, std::span<const std::string> args, Io& io);
int run_stormfix(std::span<const std::string> args, Io& io);

}  // namespace eyewall::stormfix
