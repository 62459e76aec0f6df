/*
 * Builds and writes the batch files and touch-up script of one profile writer.
 * read_profile_plot_job reads both job files first. Then, for each product in kProfileProducts,
 * profile_stem names the product's files, touchup_lines adds its two script lines and
 * profile_panel fills its batch panel, all in memory. Writing comes only after that: the archive
 * scripts when the writer asks for them, then the batch files, then the script. run_profile_writer
 * runs the whole under guarded_run with the writer's program name.
 */
#include "plot_control/profile_plots.hpp"

#include <ostream>

#include "foundation/fortran_edit.hpp"
#include "plot_control/archive_scripts.hpp"
#include "plot_control/generated_file.hpp"

namespace eyewall::plot_control {

namespace {

// Zero-padded to four digits: a window begin of 930 gives "0930".
std::string hhmm_digits(std::int32_t hhmm) {
    return fortran::edit_I(hhmm, 4, 4);
}

// F5.1: 90 gives " 90.0" and -40 gives "-40.0".
std::string fill_text(float v) {
    return fortran::edit_F(v, 5, 1);
}

// Writes "tarchanger" and "makearchive" and prints the "tarchanger" lines.
void write_archive_scripts(const ProfilePlotJob& job, std::ostream& out) {
    // The lines are built once, so the written file and the printed copy match.
    const std::vector<std::string> tarchanger = tarchanger_lines(job.flight_id, job.window);
    write_generated({kTarchangerName, joined_lines(tarchanger)});
    write_generated({kMakearchiveName, joined_lines({makearchive_line(job.flight_id)})});
    for (const std::string& l : tarchanger) out << l << '\n';
}

int write_profile_plots(const ProfileWriter& writer, Io& io) {
    const ProfilePlotJob job = read_profile_plot_job(writer.leg, io.out);

    std::vector<std::string> script;
    std::vector<GeneratedFile> batch_files;
    // The product order here is the order of the script's line pairs.
    for (const ProfileProduct& product : kProfileProducts) {
        const std::string stem = profile_stem(job, product);
        for (std::string& l : touchup_lines(stem, job.azimuth)) script.push_back(std::move(l));
        batch_files.push_back({stem + std::string(writer.batch_ending),
                               batch_file_text(profile_panel(writer, job, product))});
    }

    if (writer.archive_scripts) write_archive_scripts(job, io.out);
    for (const GeneratedFile& f : batch_files) write_generated(f);
    write_generated({std::string(writer.script), joined_lines(script)});
    return kExitOk;
}

}  // namespace

// I3.3 pads to three digits, so 45 gives "045"; whole_degrees keeps the value at or below 999.
std::string azimuth_digits(std::int32_t azimuth) {
    return fortran::edit_I(azimuth, 3, 3);
}

// With the golden profile window 150000 to 173000 and aziin 45.7 this gives
// "030611H1_1500_1730_profile_045_spd".
std::string profile_stem(const ProfilePlotJob& job, const ProfileProduct& product) {
    return job.flight_id + "_" + hhmm_digits(job.profile_window.begin) + "_" +
           hhmm_digits(job.profile_window.end) + "_profile_" + azimuth_digits(job.azimuth) + "_" +
           std::string(product.code);
}

BatchPanel profile_panel(const ProfileWriter& writer, const ProfilePlotJob& job,
                         const ProfileProduct& product) {
    BatchPanel p;
    // The plotter writes this "_before.ps" page, which the touch-up line turns into stem.ps and
    // then removes.
    p.output_name = profile_stem(job, product) + "_before.ps";
    p.name_note = azimuth_digits(job.azimuth) + "km_speed.ps";
    p.data_file = job.data_file;
    p.fix_axis = 'Y';
    p.field3 = product.field3;
    p.fill_beg = fill_text(product.fill_beg);
    p.fill_end = fill_text(product.fill_end);
    p.fill_inc = fill_text(product.fill_inc);
    p.panel_title = product.title;
    p.unit = product.unit;
    p.storm_name = job.storm_name;
    p.plots = writer.plots;
    p.stretched = true;
    return p;
}

std::vector<std::string> touchup_lines(const std::string& stem, std::int32_t azimuth) {
    return {
        "ps_touchup.pl -i " + stem + "_before.ps -o " + stem + ".ps -a " + azimuth_digits(azimuth),
        "rm " + stem + "_before.ps"};
}

int run_profile_writer(const ProfileWriter& writer, std::span<const std::string> /*args*/, Io& io) {
    return guarded_run(std::string(writer.program), io,
                       [&] { return write_profile_plots(writer, io); });
}

int run_plotctl_inbound(std::span<const std::string> args, Io& io) {
    return run_profile_writer(kPlotctlInbound, args, io);
}

int run_plotctl_outbound(std::span<const std::string> args, Io& io) {
    return run_profile_writer(kPlotctlOutbound, args, io);
}

}  // namespace eyewall::plot_control
