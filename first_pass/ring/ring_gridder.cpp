#include "first_pass/ring/ring_gridder.hpp"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/storm/sum_file.hpp"
#include "first_pass/common/gaussian_terms.hpp"
#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/common/storm_job_echo.hpp"
#include "first_pass/common/storm_run.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "first_pass/ring/sweep_display.hpp"
#include "first_pass/ring/sweep_reader_source.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::ring {

using fortran::list_print;

namespace {

constexpr float kDbzFactor = first_pass::kStormDbzFactor;

// The echo of lines 1 to 9: no input file named, both scans "TF".
constexpr StormEchoStyle kEchoStyle{
    {kAftSumFile, kForeSumFile}, false, kDbzFactor, {"TF", "TF"}, false};

// One run: the job's settings and the grids of its sums.
class RingRun final : public GridderRun {
  public:
    explicit RingRun(const AbcdSettings& s) : s_(s), grids_(s.grid, s.sums) {}

    GridderResult interpolate(SweepSource& source, SweepDisplay& display,
                              std::ostream& out) override {
        // A single pass over the data, so the loop counter printed is always 1.
        list_print(out, "at the beginning of nfile do loop nf = ", 1);
        list_print(out, "CALLING ABCD");
        // abcd reads the sweeps from source and adds them into grids_. The outcome's last_beam is
        // passed along separately in the result.
        const AbcdOutcome outcome = abcd(s_, source, display, grids_, out);
        return GridderResult{outcome, outcome.last_beam};
    }

    // These are the grids that interpolate handed to abcd.
    const analysis_files::SumGrids& sums() const override { return grids_.sums; }

  private:
    AbcdSettings s_;
    AbcdGrids grids_;
};

// The job echo and the settings of the run: lines 1 to 9 (the grid checked before any
// other input is read), lines 10 to 21, the interpolation settings.
std::unique_ptr<GridderRun> read_settings(const RingGridderBuild& build, bool use_guess, Io& io) {
    std::ostream& out = io.out;
    JobFileReader job(kRingJobFileName);
    RingJobFile j;
    // Lines 1 to 9, the grid checked before any other input is read.
    read_storm_job_head(job, j, kEchoStyle, out);
    check_job_grid(j);
    storm_files::check_whole_circle(j, kRingJobFileName);
    read_storm_job_rest(job, j);
    // build.sums chooses between the 24-sum and 13-sum settings, and the listing file set inside
    // depends on it too.
    const AbcdSettings s = ring_gridder_settings(j, build.sums, use_guess);
    print_storm_influence(s.influence, out);
    return std::make_unique<RingRun>(s);
}

void write_sums(SumSet set, const std::string& file, const analysis_files::SumGrids& sums,
                std::int32_t half, std::ostream& out) {
    // Any set other than sums24 goes to the analysis_files writer.
    if (set == SumSet::sums24) {
        storm_files::writeabcd24(RecordWriter(file), sums, half, out);
    } else {
        analysis_files::writeabcd(RecordWriter(file), sums, half, out);
    }
}

}  // namespace

// A linear search by exact program name over the eight builds. A string_view compared with a const
// char* compares the characters, not the pointers, and an unknown name returns nullptr.
const RingGridderBuild* ring_gridder_build(std::string_view program) {
    static constexpr const RingGridderBuild* kBuilds[] = {
        &kRingGridder24P3, &kRingGridder24P3Wide, &kRingGridder24, &kRingGridder24Wide,
        &kRingGridder13P3, &kRingGridder13P3Wide, &kRingGridder13, &kRingGridder13Wide};
    for (const RingGridderBuild* b : kBuilds) {
        if (program == b->program) return b;
    }
    return nullptr;
}

void check_job_grid(const RingJobFile& j) {
    const analysis_files::GridDims d{j.IRMAX, j.ITMAX, j.KMAX};
    // The azimuth minimum is tested apart from the limit table: an ITMAX of 4 is refused even when
    // no grid limit fault is reported.
    if (analysis_files::grid_limit_faults(d, kGridLimits).any() || j.ITMAX < kMinAzimuths) {
        throw InputError(std::string(kRingJobFileName) + ", line 9: a ring grid of " +
                         analysis_files::grid_sizes_text(d) +
                         " points cannot be processed (1 to 100 radii, 5 to 200 azimuths, 1 to "
                         "50 levels and at most 800000 points)");
    }
    // Spacings are checked only after the sizes pass, so a grid that breaks both is reported for
    // its size.
    check_storm_spacings(j.dr, j.dtheta, j.dz, kRingJobFileName);
}

AbcdSettings ring_gridder_settings(const RingJobFile& j, SumSet sums, bool use_guess) {
    AbcdSettings s;
    take_storm_job(j, s);
    s.sums = sums;
    const StormGrid& g = s.grid;
    const float dr = g.radius_step(), dtheta = g.azimuth_step(), dz = g.level_step();
    // Each radius of influence is a multiple of its step and each e-folding distance equals its
    // step. With dr 2 km, dtheta 5 degrees and dz 0.5 km the radii are 4 km, 15 degrees and 1 km.
    // The last two fields cover levels 1 to KMAX.
    s.influence =
        RingInfluence{2.0f * dr, 3.0f * dtheta, 2.0f * dz, dr, dtheta, dz, kDbzFactor, 1, g.KMAX};
    s.use_guess = use_guess;
    // Only 13-sum runs get a listing file name; 24-sum runs get an empty one.
    s.listing_file = sums == SumSet::sums13 ? kSumsListingFile : "";
    return s;
}

bool guess_switch(std::span<const std::string> args) {
    // Only the first character of args[1] is tested, so "G", "g" and "guess" all switch the guess
    // on. Fewer than two arguments, or an empty args[1], leaves it off.
    return args.size() >= 2 && !args[1].empty() && (args[1][0] == 'G' || args[1][0] == 'g');
}

GridderBuild ring_gridder_program(const RingGridderBuild& build, bool use_guess) {
    // The 13-sum builds pass 1 to the sweep reader source and the 24-sum builds pass 0.
    const std::int32_t wavenumber_pass = build.sums == SumSet::sums13 ? 1 : 0;
    GridderBuild b{
        build.program,
        {kAftSumFile, kForeSumFile},
        [build, use_guess](Io& io) { return read_settings(build, use_guess, io); },
        [build, wavenumber_pass](Io& io) {
            return std::make_unique<SweepReaderSource>(build.reader, io, wavenumber_pass);
        },
        [](bool on, std::ostream& out) { return make_sweep_display(on, out, kDisplayLayout); }};
    // The sum set is captured by value for the same reason, and fixes the writer for every later
    // call.
    b.write_sums = [set = build.sums](const std::string& file, const analysis_files::SumGrids& sums,
                                      std::int32_t half, std::ostream& out) {
        write_sums(set, file, sums, half, out);
    };
    return b;
}

int run_ring_gridder(const RingGridderBuild& build, std::span<const std::string> args, Io& io) {
    // The guess switch is read from args before run_gridder runs, so it is fixed for the whole
    // run.
    return run_gridder(ring_gridder_program(build, guess_switch(args)), args, io);
}

// Each of these wrappers binds one build constant and has the signature that program_main takes
// from each program's main.
int run_ring_gridder24_p3(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24P3, args, io);
}
int run_ring_gridder24_p3_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24P3Wide, args, io);
}
int run_ring_gridder24(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24, args, io);
}
int run_ring_gridder24_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24Wide, args, io);
}
int run_ring_gridder13_p3(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13P3, args, io);
}
int run_ring_gridder13_p3_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13P3Wide, args, io);
}
int run_ring_gridder13(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13, args, io);
}
int run_ring_gridder13_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13Wide, args, io);
}

}  // namespace eyewall::first_pass::ring
