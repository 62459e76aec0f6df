/*
 * Runs a gridder from its build. It clears stale temporaries of both sum files, makes the source
 * and display, and interpolates the job read by run_program. It then writes both halves of the
 * sums and finishes the source. interpolate finishes the source before rethrowing FatalStop or
 * QuietStop; any other exception leaves without finishing it. run_gridder passes read_job and run
 * to run_program as the program's shape.
 */
#include "first_pass/common/gridder.hpp"

#include <ostream>

#include "first_pass/common/raster_sweep_display.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass {

namespace {

// The job's steps, made by the build's job reader.
using GridderJob = std::unique_ptr<GridderRun>;

// The summation.  A run that ends on a fatal condition or the operator's stop still puts
// the reader's files in place; one that fails on bad input leaves the earlier files.
GridderResult interpolate(GridderRun& job, SweepSource& source, SweepDisplay& display,
                          std::ostream& out) {
    try {
        return job.interpolate(source, display, out);
    } catch (const FatalStop&) {
        source.finish();
        throw;
    } catch (const QuietStop&) {
        source.finish();
        throw;
    }
}

int run(const GridderBuild& build, const GridderOptions& options, GridderJob& job, Io& io) {
    for (const std::string& name : build.sum_files) remove_stale_temporaries(name);
    std::unique_ptr<SweepSource> source = build.make_source(io);
    std::unique_ptr<SweepDisplay> display = build.make_display(options.display, io.out);
    const GridderResult result = interpolate(*job, *source, *display, io.out);
    // Half 1 goes to sum_files[0], aft, and half 2 to sum_files[1], fore. A build's own write_sums
    // replaces the default writeabcd through a RecordWriter.
    for (std::int32_t half = 1; half <= 2; ++half) {
        const std::string& file = build.sum_files[static_cast<std::size_t>(half - 1)];
        if (build.write_sums) {
            build.write_sums(file, job->sums(), half, io.out);
        } else {
            analysis_files::writeabcd(RecordWriter(file), job->sums(), half, io.out);
        }
        fortran::list_print(io.out, "ended writeabcd for file ", result.file_number);
    }
    // The source is finished only after both sum files are written. A data end before the window's
    // end still returns kExitOk, after the warning.
    source->finish();
    if (result.loop.data_ended) {
        io.err << build.program
               << ": warning: the radar data ended before the end of the time window; the sum "
                  "files hold the "
               << result.loop.rays_summed << " rays read up to then\n";
    }
    return kExitOk;
}

}  // namespace

GridderOptions gridder_options(std::span<const std::string> args) {
    return GridderOptions{display_switch(args)};
}

int run_gridder(const GridderBuild& build, std::span<const std::string> args, Io& io) {
    // The job reader ignores the parsed options; only run receives the display switch.
    const ProgramShape<GridderOptions, GridderJob> shape{
        build.program, gridder_options,
        [&](const GridderOptions&, Io& io_) { return build.read_job(io_); },
        [&](const GridderOptions& options, GridderJob& job, Io& io_) {
            return run(build, options, job, io_);
        }};
    return run_program(shape, args, io);
}

}  // namespace eyewall::first_pass
