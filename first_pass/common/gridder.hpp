// The gridder skeleton of the first passes: one program shape (foundation/program.hpp) for
// xyz_gridder, leg_gridder_p3, leg_gridder and the eight ring_gridder builds.  A gridder
// is a build record and its own summation policy:
//
//   - the build names the program and its two sum files, reads and echoes its job (and any
//     other file of settings) into a run, and makes its sweep source and sweep display;
//   - the run interpolates the sweeps of the source onto its grid, through sweep_loop and
//     the pass's policy, and leaves the sums of both beams.
//
// run_gridder does the rest alike for every pass: the display switch of the command line,
// the sum files ("ended writeabcd for file " after each), the source's own files, and the
// warning on standard error when the radar data ended before the time window did (the run
// still ends with status 0).
//
//   <program> [G]      argument 1 beginning with G or g shows every sweep
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "analysis_files/sum_file.hpp"
#include "first_pass/common/sweep_loop.hpp"
#include "first_pass/common/sweep_picture.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass {

// The options of a gridder.
struct GridderOptions {
    bool display = false;  // show every sweep
};
GridderOptions gridder_options(std::span<const std::string> args);

// What an interpolation gives back for the program's report.
struct GridderResult {
    SweepLoopOutcome loop;
    std::int32_t file_number = 1;  // printed after each sum file written
};

// One run of a pass, made from its job file.
class GridderRun {
  public:
    virtual ~GridderRun() = default;
    // Interpolates the sweeps of source, shown on display, onto the run's grid.
    virtual GridderResult interpolate(SweepSource& source, SweepDisplay& display,
                                      std::ostream& out) = 0;
    // The sums of both beams (half 1 aft, 2 fore), after interpolate.
    virtual const analysis_files::SumGrids& sums() const = 0;
};

struct GridderBuild {
    std::string program;
    std::array<std::string, 2> sum_files;  // aft, fore
    // The job echo and the settings from the job: reads the job file (and any other file of
    // settings), prints every setting and makes the run.
    std::function<std::unique_ptr<GridderRun>(Io& io)> read_job;
    std::function<std::unique_ptr<SweepSource>(Io& io)> make_source;
    // on: the display switch of the command line.
    std::function<std::unique_ptr<SweepDisplay>(bool on, std::ostream& out)> make_display;
    // Writes one half (1 aft, 2 fore) of the sums to a sum file; empty: the 17-value
    // writeabcd.
    std::function<void(const std::string& file, const analysis_files::SumGrids& sums,
                       std::int32_t half, std::ostream& out)>
        write_sums{};
};

// The program over a build.
int run_gridder(const GridderBuild& build, std::span<const std::string> args, Io& io);

}  // namespace eyewall::first_pass
