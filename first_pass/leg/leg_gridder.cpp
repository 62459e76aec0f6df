#include "first_pass/leg/leg_gridder.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/common/storm_job_echo.hpp"
#include "first_pass/common/storm_run.hpp"
#include "first_pass/common/sweep_job.hpp"
#include "first_pass/leg/sweep_display.hpp"
#include "first_pass/leg/sweep_reader_source.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::leg {

using fortran::fixed_text;
using fortran::list_print;

namespace {

constexpr float kDbzFactor = first_pass::kStormDbzFactor;
// Zero shift for both gates of each of the two GateOffset pairs, so no beam is displaced.
constexpr float kOffset = 0.0f;

std::string name80(const char* name) {
    return fixed_text(name, 80);
}

// The echo of lines 1 to 9: each input file named, scans "TA" aft and "TF" fore, and the
// prompt for the grid size.
constexpr StormEchoStyle kEchoStyle{
    {kAftSumFile, kForeSumFile}, true, kDbzFactor, {"TA", "TF"}, true};

// One run: the job's settings and the grids of its sums.
class StormCentredRun final : public GridderRun {
  public:
    // The settings are copied, and the sum grids are sized once from the grid's dimensions.
    explicit StormCentredRun(const AbcdSettings& s) : s_(s), grids_(s.grid.dims()) {}

    // Writes the fixed progress lines around a single abcd call and returns its outcome along with
    // the last beam it reached.
    GridderResult interpolate(SweepSource& source, SweepDisplay& display,
                              std::ostream& out) override {
        const StormGrid& g = s_.grid;
        list_print(out, "at the beginning of nfile do loop nf = ", 1);
        list_print(out, "about to open file ", name80(kAftSumFile));
        list_print(out, "CALLING ABCD");
        // The total count of grid points, e.g. 100 radii × 36 azimuths × 20 levels = 72000.
        list_print(out, "NTOTALCHECK = ", g.IRMAX * g.ITMAX * g.KMAX);
        const AbcdOutcome outcome = abcd(s_, source, display, grids_, out);
        list_print(out, "returned from abcd");
        return GridderResult{outcome, outcome.last_beam};
    }

    // Holds the sums of the last interpolate call; before any call it holds only the grids as
    // constructed.
    const analysis_files::SumGrids& sums() const override { return grids_.sums; }

  private:
    AbcdSettings s_;
    AbcdGrids grids_;
};

// The job echo and the settings of the run: lines 1 to 9 (the grid checked before any
// other input is read), "rtmax.txt", the interpolation settings, lines 10 to 21.
std::unique_ptr<GridderRun> read_settings(Io& io) {
    std::ostream& out = io.out;
    JobFileReader job(kProfileJobFileName);
    ProfileJobFile j;
    // Lines 1 to 9, the grid checked before any other input is read.
    read_storm_job_head(job, j, kEchoStyle, out);
    check_job_grid(j);
    const float rtmax = read_rtmax();
    print_storm_influence(leg_gridder_settings(j, rtmax).influence, out);
    read_storm_job_rest(job, j);
    return std::make_unique<StormCentredRun>(leg_gridder_settings(j, rtmax));
}

}  // namespace

void check_job_grid(const ProfileJobFile& j) {
    const analysis_files::GridDims d{j.IRMAX, j.ITMAX, j.KMAX};
    // kGridLimits allows at most kLegAzimuthBins radii and a product of at most 500000 points, so
    // the doubled work arrays stay within 1,000,000.
    if (analysis_files::grid_limit_faults(d, kGridLimits).any()) {
        throw InputError(std::string(kProfileJobFileName) + ", line 9: a grid of " +
                         analysis_files::grid_sizes_text(d) +
                         " points cannot be processed (at least 1 point in each direction, at "
                         "most 200 radii and 2 IRMAX ITMAX KMAX at most 1000000)");
    }
    check_storm_spacings(j.dr, j.dtheta, j.dz, kProfileJobFileName);
}

AbcdSettings leg_gridder_settings(const ProfileJobFile& j, float rtmax) {
    AbcdSettings s;
    take_storm_job(j, s);
    const StormGrid& g = s.grid;
    const float dr = g.radius_step(), dtheta = g.azimuth_step(), dz = g.level_step();
    // The e-folding distances are half the radial and vertical radii of influence. For example, dr
    // = 2 km and dz = 0.5 km give 1 km and 0.25 km.
    s.influence =
        StormInfluence{dr, rtmax, dz, 0.5f * dr, dtheta, 0.5f * dz, kDbzFactor, 1, g.KMAX};
    s.offsets = {GateOffset{kOffset, kOffset}, GateOffset{kOffset, kOffset}};
    return s;
}

float read_rtmax(const std::filesystem::path& file) {
    fortran::LineReader in(file);
    float rtmax = 0.0f;
    const fortran::ReadResult r = fortran::read_list(in, {&rtmax});
    fortran::require_ok(r, in);
    // Written as a negation so that NaN fails the test along with zero and negative values.
    if (!(std::isfinite(rtmax) && rtmax > 0.0f)) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(rtmax));
        throw InputError(in.file_name() + ": an azimuthal radius of influence of " + value +
                         " km cannot be used (it must be greater than 0)");
    }
    return rtmax;
}

GridderBuild leg_gridder_build(const ReaderBuild& reader) {
    return GridderBuild{
        reader.program,
        {kAftSumFile, kForeSumFile},
        read_settings,
        [reader](Io& io) { return std::make_unique<SweepReaderSource>(reader, io); },
        [](bool on, std::ostream& out) { return make_sweep_display(on, out, kDisplayLayout); }};
}

int run_leg_gridder_p3(std::span<const std::string> args, Io& io) {
    return run_gridder(leg_gridder_build(kP3Reader), args, io);
}

int run_leg_gridder(std::span<const std::string> args, Io& io) {
    return run_gridder(leg_gridder_build(kPlainReader), args, io);
}

}  // namespace eyewall::first_pass::leg
