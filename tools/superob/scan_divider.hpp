// The sweep splitters: the first step of the super-observation chain.  Each reads one text
// file of edited radial velocities, ray by ray, cuts it into sweeps and writes every sweep
// of at least 19 rays to a sweep file of its own (tools/superob/sweep_file.hpp).
//
//   scan_divider <tag>_radials        reads "../Raw/<tag>_radials.txt", a radials file
//                                     ("passeditfile.txt" of xyz_gridder's sweep reader),
//                                     whose sweep markers say where every sweep begins and
//                                     which beam it belongs to; it can announce a change of
//                                     the gate spacing.  Rewrites "../../lastsweep.txt" at
//                                     its start and end.
//   scan_divider_fr <name>            read "../Raw/<name>.txt" in the layout of the edit
//   scan_divider_orva <name>          file ("editfile.txt"), which has no sweep marks: a
//                                     sweep ends where the elevation crosses 80 degrees
//                                     upwards (fr) or passes its peak above 80 degrees
//                                     (orva), or 8 s after its first ray; the beam (fore or
//                                     aft) comes from the flight track.
//
// The sweep files go to the date directory "../yymmdd", which must exist.  The rays after
// the last sweep boundary of the file are not written (the file may still be growing), and
// a sweep of 18 rays or fewer is dropped.
//
// Statuses: 0 when the file has been read to its end (also when it ends inside a record, as
// a file still being written does: a message names the line); 1 for scan_divider_fr and
// scan_divider_orva when no sweep file came of it (" no sweep file written: ", how many
// rays were not written and why); 2 with a message naming the file and line for a missing
// input, a bad header, a gate count above the build's limit, a field that does not
// convert, a line that does not fit the record being read, or a date directory that does
// not exist (sweep files written before stay); 2 with the usage line without an argument.
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"
#include "foundation/wall_clock.hpp"

namespace eyewall::tools::superob {

// Where a sweep ends.
enum class SweepBoundary {
    markers,             // at the sweep markers of the radials file
    elevation_crossing,  // the elevation crosses 80 degrees upwards, or 8 s have passed
    elevation_peak,      // the elevation passes its highest point above 80, or 8 s
};

// Where the beam digit of a sweep comes from.
enum class BeamRule {
    marker_text,   // the beam text after the sweep marker: "FORE" is 1, anything else 0
    flight_track,  // the sign of the beams' azimuths along the flight track
};

// What a build prints on standard output.
enum class Printout { scan_divider, scan_divider_fr, scan_divider_orva };

// The differences between the three builds.
struct ScanDividerBuild {
    const char* program = "";
    int count_width = 4;  // columns of the gate count in the input and sweep-file headers
    int gates_held = 2048;
    SweepBoundary boundary = SweepBoundary::markers;
    bool change_blocks = true;  // gate-spacing change blocks are read
    BeamRule beam = BeamRule::marker_text;
    bool progress_file = true;  // "../../lastsweep.txt" rewritten at the start and end
    Printout printout = Printout::scan_divider;
};

inline constexpr ScanDividerBuild kScanDivider{.program = "scan_divider"};
inline constexpr ScanDividerBuild kScanDividerFr{.program = "scan_divider_fr",
                                                 .count_width = 3,
                                                 .gates_held = 512,
                                                 .boundary = SweepBoundary::elevation_crossing,
                                                 .change_blocks = false,
                                                 .beam = BeamRule::flight_track,
                                                 .progress_file = false,
                                                 .printout = Printout::scan_divider_fr};
inline constexpr ScanDividerBuild kScanDividerOrva{.program = "scan_divider_orva",
                                                   .count_width = 3,
                                                   .gates_held = 512,
                                                   .boundary = SweepBoundary::elevation_peak,
                                                   .change_blocks = false,
                                                   .beam = BeamRule::flight_track,
                                                   .progress_file = false,
                                                   .printout = Printout::scan_divider_orva};

// One run of a build; clock gives the wall clock of the processor-time lines.
int run_sweep_splitter(const ScanDividerBuild& build, std::span<const std::string> args, Io& io,
                       const ClockSource& clock);

int run_scan_divider(std::span<const std::string> args, Io& io);
int run_scan_divider_fr(std::span<const std::string> args, Io& io);
int run_scan_divider_orva(std::span<const std::string> args, Io& io);

}  // namespace eyewall::tools::superob
