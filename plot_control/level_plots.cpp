/*
 * Reads the level-plot job and refuses a level count above kMostLevels. It then writes one batch
 * file for each level from 2 to KMAX, building each with level_panel and naming it with
 * level_base_name. guarded_run wraps the whole run.
 */
#include "plot_control/level_plots.hpp"

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "plot_control/generated_file.hpp"

namespace eyewall::plot_control {

namespace {

constexpr float kLevelStepKm = 0.5f;
constexpr std::int32_t kTwoColumns = 100;  // the first index that needs three columns

std::string hhmm_digits(std::int32_t hhmm) {
    return fortran::edit_I(hhmm, 4, 4);
}

void check_level_count(const LevelPlotJob& job) {
    // Checked before the loop, so a refused KMAX leaves no file written.
    if (job.KMAX > kMostLevels)
        throw InputError(std::string(kJobFileName) + ", line 9: KMAX " + std::to_string(job.KMAX) +
                         " is more levels than a job file's grid holds (at most " +
                         std::to_string(kMostLevels) + ")");
}

int write_level_plots(Io& io) {
    const LevelPlotJob job = read_level_plot_job(io.out);
    check_level_count(job);
    // Each file is built and written in turn, so a failure at level i leaves the files for levels
    // 2 to i-1 already replaced.
    for (std::int32_t i = 2; i <= job.KMAX; ++i)
        write_generated(
            {level_base_name(job, i) + ".ps.inp", batch_file_text(level_panel(job, i))});
    return kExitOk;
}

}  // namespace

std::string level_height_text(std::int32_t i) {
    // Level 2 gives h = 0.5, edited as 0.5 in three columns and prefixed with 0 to make 00.5.
    // Level 21 gives 10.0, and width 0 takes as many columns as the value needs.
    const float h = static_cast<float>(i - 1) * kLevelStepKm;
    if (h < 9.999f) return "0" + fortran::edit_F(h, 3, 1);
    return fortran::edit_F(h, 0, 1);
}

std::string level_base_name(const LevelPlotJob& job, std::int32_t i) {
    return job.flight_id + "_" + hhmm_digits(job.window.begin) + "_" + hhmm_digits(job.window.end) +
           "_" + level_height_text(i) + "km_spd";
}

BatchPanel level_panel(const LevelPlotJob& job, std::int32_t i) {
    BatchPanel p;
    p.output_name = level_base_name(job, i) + ".ps";
    p.data_file = job.data_file;
    p.fix_axis = 'Z';
    p.field3 = "S";
    p.fill_beg = "0.0";
    p.fill_end = "90.0";
    p.fill_inc = "5.0";
    p.panel_title = "WindSpeed";
    p.unit = "m/s";
    p.storm_name = job.storm_name;
    // Level 7 is written with edit_I(7, 2) in two columns. Level 100 and above are written as
    // plain decimal with no set width.
    p.plots = i < kTwoColumns ? fortran::edit_I(i, 2) : std::to_string(i);
    p.stretched = false;
    return p;
}

int run_plotctl_levels(std::span<const std::string> /*args*/, Io& io) {
    return guarded_run("plotctl_levels", io, [&] { return write_level_plots(io); });
}

}  // namespace eyewall::plot_control
