// plotctl_inbound and plotctl_outbound: the routine radius-height plots of one flight leg,
// prepared after the leg-profile analysis.  Run in the flight's working directory without
// arguments, each reads "jobfile_radar" and "jobfile_radar_profile" (plot_job.hpp) and
// writes:
//   - four batch files of the field plotter, one per product (wind speed, radial wind,
//     vertical wind, reflectivity), each a panel of the leg-profile wind file named on the
//     profile job file's line 22 (batch_lines.hpp);
//   - the post-processing script, two lines per product: ps_touchup.pl turns the
//     plotter's page <stem>_before.ps into <stem>.ps with the leg azimuth, then the
//     intermediate page is removed;
//   - plotctl_inbound only: the archive scripts (archive_scripts.hpp), whose "tarchanger"
//     lines it also prints.
// The stem of a product is F_BBBB_EEEE_profile_AAA_ccc: flight id, the profile job file's
// time window as hhmm, the leg azimuth in three digits, the product code
// (030611H1_1500_1730_profile_045_spd).
//
// Standard output: "jobfile_radar" line 4 and lines 6 to 22 as 80-column lines, the prompt
// " ENTER LEG NUMBER" (no answer is read: the azimuth comes from the job file), then for
// plotctl_inbound the eight "tarchanger" lines.  Nothing is written before both job files
// are read whole; a bad job file ends the run with status 2 and a message naming the file
// and the line, and leaves every earlier output as it was.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/program.hpp"
#include "plot_control/batch_lines.hpp"
#include "plot_control/plot_job.hpp"

namespace eyewall::plot_control {

// What tells the two programs apart.
struct ProfileWriter {
    std::string_view program;
    Leg leg;                        // the azimuth: aziin or aziout
    std::string_view script;        // the post-processing script
    std::string_view batch_ending;  // of the batch-file names
    std::string_view plots;         // the value under "#PLOTS"
    bool archive_scripts;           // "tarchanger" and "makearchive"
};
inline constexpr ProfileWriter kPlotctlInbound{"plotctl_inbound", Leg::inbound, "profilefixer_in",
                                               "_in.ps.inp",      "1",          true};
inline constexpr ProfileWriter kPlotctlOutbound{
    "plotctl_outbound", Leg::outbound, "profilefixer_out", "_out.ps.inp", "2", false};

// One routine product of a leg.
struct ProfileProduct {
    std::string_view code;    // in the names
    std::string_view field3;  // the filled field
    float fill_beg;
    float fill_end;
    float fill_inc;
    std::string_view title;  // 13 characters
    std::string_view unit;
};

// The products, in the order in which they are written.
inline constexpr std::array<ProfileProduct, 4> kProfileProducts{{
    {"spd", "S", 0.0f, 90.0f, 5.0f, "WindSpeed    ", "m/s"},
    {"rad", "U", -40.0f, 40.0f, 5.0f, "RadialWind   ", "m/s"},
    {"vws", "W", -20.0f, 20.0f, 2.0f, "VerticalWind ", "m/s"},
    {"dbz", "Z", -10.0f, 60.0f, 5.0f, "Reflectivity ", "dBZ"},
}};

// The leg azimuth in three digits (045).
std::string azimuth_digits(std::int32_t azimuth);

std::string profile_stem(const ProfilePlotJob& job, const ProfileProduct& product);

// The product's batch file.
BatchPanel profile_panel(const ProfileWriter& writer, const ProfilePlotJob& job,
                         const ProfileProduct& product);

// The product's two lines of the post-processing script.
std::vector<std::string> touchup_lines(const std::string& stem, std::int32_t azimuth);

int run_profile_writer(const ProfileWriter& writer, std::span<const std::string> args, Io& io);
int run_plotctl_inbound(std::span<const std::string> args, Io& io);
int run_plotctl_outbound(std::span<const std::string> args, Io& io);

}  // namespace eyewall::plot_control
