/*
 * Runs one first-pass sweep reader over the flight in the current directory and lists each sweep
 * it hands back. run_sweep_probe takes at most one argument: it tries the name as a ring build
 * first, then as a leg program, and with no argument it picks the Cartesian reader. It then reads
 * the job file, opens the log and builds a SweepReaderSetup before it calls a probe. Each probe
 * calls sweepin in a loop, prints the sweep with print_sweep and stops at end_of_data or at the
 * first sweep that starts after records.area.tend, then calls finish. The sweep lines go to
 * io.out, and the reader's own report goes to the log through a second Io.
 */
#include "test_support/sample_flight/diagnostics/sweep_probe.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <span>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/params.hpp"
#include "first_pass/leg/sweepin.hpp"
#include "first_pass/ring/sweepin.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::test_support {

namespace {

// Opened with trunc, so each run replaces the log of the run before.
constexpr const char* kLog = "sweep_probe.log";
// When this count is reached the loop just ends, with no error, and finish is still called.
constexpr int kMaxSweeps = 100000;  // far beyond any flight: a reader that never ends
constexpr const char* kUsage =
    "arguments: none (the Cartesian reader), leg_gridder_p3 or leg_gridder (the leg reader of "
    "that program), or a ring_gridder program (ring_gridder24_p3, ring_gridder24_p3_wide, "
    "ring_gridder24, ring_gridder24_wide or a ring_gridder13 build: the ring reader of that "
    "build, without a first guess); run it in the flight directory";

}  // namespace

// Copies the job file's grid, origin, storm motion and centre time into the Cartesian settings,
// turning the spacings into float, then reads the first guess with the job's dimensions and its
// reflectivity and bright-band items. settings.guess points at setup->guess.fields, so the record
// must not move; the unique_ptr keeps its address fixed while the pointer is passed around.
std::unique_ptr<SweepReaderSetup> sweep_reader_setup(std::ostream& log) {
    auto setup = std::make_unique<SweepReaderSetup>();
    // The job file is stored in the setup's own field, and `job` refers to that copy, so the later
    // lines read from the setup.
    const JobFile& job = setup->job = read_job_file(kJobFileName);
    first_pass::xyz::SweepinSettings& settings = setup->settings;
    settings.grid.IMAX = job.IMAX;
    settings.grid.JMAX = job.JMAX;
    settings.grid.KMAX = job.KMAX;
    settings.grid.SX = static_cast<float>(job.SX);
    settings.grid.SY = static_cast<float>(job.SY);
    settings.grid.SZ = static_cast<float>(job.SZ);
    settings.grid.XZ = job.XZ;
    settings.grid.YZ = job.YZ;
    settings.grid.ZZ = job.ZZ;
    settings.grid.ROT = job.ROT;
    settings.OLAT = job.OLAT;
    settings.OLON = job.OLON;
    settings.ustorm = job.storm_u;
    settings.vstorm = job.storm_v;
    settings.TCENTER = job.center_time.seconds();
    setup->guess =
        first_pass::readwind(first_pass::kFirstGuessFile, job.IMAX, job.JMAX, job.KMAX,
                             {job.dbz_all_ice, job.dbz_all_water, job.HTBB, job.DBB}, log);
    settings.guess = &setup->guess.fields;
    return setup;
}

namespace {

// One line of the probe: the sweep's number, rays, mean raw tilt, first and last ray time.
// Returns the first ray time (0 without rays).
float print_sweep(std::ostream& out, int number, int rays, std::span<const float> times,
                  std::span<const float> tilts) {
    // With rays 0 the line shows zeros and the function returns 0; callers test rays > 0 before
    // they trust the time. The buffers may hold more entries than rays, so only the first rays
    // entries count, and rays must not exceed either span. Rays need not be in time order, so min
    // and max are taken: times 100.5, 99.0, 101.2 give first 99.0 and last 101.2.
    float first = 0.0f, last = 0.0f;
    double tilt = 0.0;
    if (rays > 0) {
        const auto t = times.first(static_cast<std::size_t>(rays));
        first = *std::min_element(t.begin(), t.end());
        last = *std::max_element(t.begin(), t.end());
        for (int j = 0; j < rays; ++j) tilt += tilts[static_cast<std::size_t>(j)];
        tilt /= rays;
    }
    // The fixed widths come to well under 128 bytes; snprintf would cut a longer line rather than
    // overrun.
    char line[128];
    std::snprintf(line, sizeof line, "%5d %4d %7.2f %10.2f %10.2f\n", number, rays, tilt, first,
                  last);
    out << line;
    return first;
}

// records is filled by the reader, and its area.tend is the window end the loop compares against.
void probe_cartesian(const SweepReaderSetup& setup, Io& io, Io& reader_io) {
    first_pass::FirstPassRecords records;
    first_pass::xyz::Sweepin reader(setup.settings, records, reader_io);
    auto buffers = std::make_unique<first_pass::xyz::SweepBuffers>();
    auto sweep = std::make_unique<first_pass::xyz::SweepOut>();
    for (int number = 1; number <= kMaxSweeps; ++number) {
        const auto status = reader.sweepin(*buffers, *sweep);
        const int rays = sweep->nrays;
        const float first = print_sweep(io.out, number, rays, sweep->raytime, sweep->raytilt);
        // The line is printed before the status test, so the sweep returned with end_of_data is
        // listed too, even one with no rays.
        if (status == first_pass::xyz::SweepStatus::end_of_data) break;
        // The first sweep that starts after the window end is still printed, and then the loop
        // stops. The rays > 0 guard is needed because an empty sweep reports time 0.
        if (rays > 0 && first > records.area.tend) break;
    }
    reader.finish();  // the reader's files in place, as at the end of a run
}

// The same loop as the Cartesian probe, with leg settings built from the setup. The leg reader
// gets the whole FirstGuess, not just its fields, together with the storm motion and the centre
// time.
void probe_leg(const SweepReaderSetup& setup, const first_pass::leg::ReaderBuild& build, Io& io,
               Io& reader_io) {
    first_pass::leg::SweepinSettings settings;
    settings.build = build;
    settings.guess = &setup.guess;
    settings.ustorm = setup.job.storm_u;
    settings.vstorm = setup.job.storm_v;
    settings.center_time = setup.job.center_time.seconds();
    first_pass::FirstPassRecords records;
    first_pass::leg::Sweepin reader(settings, records, reader_io);
    auto buffers = std::make_unique<first_pass::leg::SweepBuffers>();
    auto sweep = std::make_unique<first_pass::leg::SweepOut>();
    for (int number = 1; number <= kMaxSweeps; ++number) {
        const auto status = reader.sweepin(*buffers, *sweep);
        const int rays = sweep->nrays;
        const float first = print_sweep(io.out, number, rays, sweep->raytime, sweep->raytilt);
        if (status == first_pass::leg::SweepStatus::end_of_data) break;
        if (rays > 0 && first > records.area.tend) break;
    }
    reader.finish();
}

// The ring reader gets only its build: no first guess, storm motion or centre time. The setup that
// run_sweep_probe builds is left unused here.
void probe_ring(const first_pass::ReaderBuild& build, Io& io, Io& reader_io) {
    first_pass::ring::SweepinSettings settings;
    settings.build = build;
    first_pass::FirstPassRecords records;
    first_pass::ring::Sweepin reader(settings, records, reader_io);
    auto buffers = std::make_unique<first_pass::ring::SweepBuffers>();
    auto sweep = std::make_unique<first_pass::ring::SweepOut>();
    for (int number = 1; number <= kMaxSweeps; ++number) {
        const auto status = reader.sweepin(*buffers, *sweep);
        const int rays = sweep->nrays;
        const float first = print_sweep(io.out, number, rays, sweep->raytime, sweep->raytilt);
        if (status == first_pass::SweepStatus::end_of_data) break;
        if (rays > 0 && first > records.area.tend) break;
    }
    reader.finish();
}

}  // namespace

// Ring builds are looked up first, and ring_build returns nullptr for a name it does not know.
// Only then are the two leg programs matched by exact program name. An unknown name, or more than
// one argument, raises InputError with the usage text, which guarded_run reports.
int run_sweep_probe(std::span<const std::string> args, Io& io) {
    return guarded_run("sweep_probe", io, [&]() -> int {
        const first_pass::leg::ReaderBuild* leg = nullptr;
        const first_pass::ReaderBuild* ring = nullptr;
        if (args.size() > 1) throw InputError(kUsage);
        if (args.size() == 1) ring = first_pass::ring::ring_build(args[0]);
        if (args.size() == 1 && ring == nullptr) {
            for (const first_pass::leg::ReaderBuild* b :
                 {&first_pass::leg::kP3Reader, &first_pass::leg::kPlainReader}) {
                if (args[0] == b->program) leg = b;
            }
            if (leg == nullptr) throw InputError("unknown reader \"" + args[0] + "\"; " + kUsage);
        }
        (void)read_job_file(kJobFileName);  // a run without a job file leaves no log
        std::ofstream log(kLog, std::ios::binary | std::ios::trunc);
        if (!log) throw IoError(kLog, 0, "cannot create");
        const auto setup = sweep_reader_setup(log);
        // The reader keeps io's input and error streams, but its normal output goes to the log, so
        // io.out holds only the sweep lines.
        Io reader_io{io.in, log, io.err};
        if (ring != nullptr) {
            probe_ring(*ring, io, reader_io);
        } else if (leg != nullptr) {
            probe_leg(*setup, *leg, io, reader_io);
        } else {
            probe_cartesian(*setup, io, reader_io);
        }
        log.flush();
        return kExitOk;
    });
}

}  // namespace eyewall::test_support
