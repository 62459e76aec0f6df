// plotctl_inbound and plotctl_outbound as programs: the golden flight's batch files and
// scripts byte for byte, every batch file read back through the field plotter's reader,
// names and azimuths, and the job files they refuse without writing anything.
#include "plot_control/profile_plots.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "plot_control/archive_scripts.hpp"
#include "plot_control/tests/plot_fixtures.hpp"
#include "test_support/program_table.hpp"

namespace eyewall::plot_control {
namespace {

namespace fs = std::filesystem;
using test_support::absent;
using test_support::contains;
using test_support::empty;
using test_support::exists;
using test_support::file_contains;
using test_support::file_lines;
using test_support::lacks;
using test_support::lines;
using test_support::ProgramCase;
using test_support::RunResult;
using namespace testing;

// The shared prefix of the golden flight's profile batch names: the flight id, the profile job
// file's window 1500 to 1730, and the leg azimuth truncated to three digits (45.70 gives 045).
// Outbound cases swap the azimuths so that aziout is 45.70 and this stem still fits.
constexpr const char* kStem = "030611H1_1500_1730_profile_045_";

// Standard output of a complete run: the echoed job-file lines, the prompt, and for the
// inbound writer the "tarchanger" lines.
std::vector<std::string> expected_out(bool inbound) {
    const std::vector<std::string> job = test_support::lines_of(golden_job_text());
    std::vector<std::string> out{fortran::fixed_text(job[3], 80)};
    for (int n = 6; n <= 22; ++n)
        out.push_back(fortran::fixed_text(job[static_cast<std::size_t>(n - 1)], 80));
    // The prompt comes after all the echoed lines, with its leading space kept.
    out.push_back(" ENTER LEG NUMBER");
    // Only the inbound writer ends its output with the tarchanger script's lines, exactly as they
    // stand in the golden file. The outbound writer has none.
    if (inbound)
        for (const std::string& l :
             test_support::lines_of(test_support::read_text(golden_dir("inbound") / "tarchanger")))
            out.push_back(l);
    return out;
}

// One product's expected read-back: its code in the file name, panel title, third field name, fill
// range (begin, end, step) and scale title.
struct ProductReading {
    const char* code;
    const char* title;
    const char* field3;
    float fill_beg, fill_end, fill_inc;
    const char* unit;
};
// There are four products, so each writer makes four batch files. With both directions that gives
// the eight profile files the sample-flight test counts.
constexpr ProductReading kReadings[] = {
    {"spd", "WindSpeed", "S", 0.0f, 90.0f, 5.0f, "m/s"},
    {"rad", "RadialWind", "U", -40.0f, 40.0f, 5.0f, "m/s"},
    {"vws", "VerticalWind", "W", -20.0f, 20.0f, 2.0f, "m/s"},
    {"dbz", "Reflectivity", "Z", -10.0f, 60.0f, 5.0f, "dBZ"},
};

// Every product's batch file as the plotter reads it.
void expect_profile_readings(const fs::path& dir, const std::string& stem,
                             const std::string& ending, int level) {
    for (const ProductReading& p : kReadings) {
        // For example, "spd" with "_in.ps.inp" gives
        // "030611H1_1500_1730_profile_045_spd_in.ps.inp".
        const std::string name = stem + p.code + ending;
        // ASSERT returns from this helper, so read_back is never called on a missing file.
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        const ReadBack r = read_back(dir / name);
        expect_common_reading(r, name);
        const auto& st = r.st;
        // The PostScript name ends in "_before.ps" and has no direction in it, whichever ending
        // the batch file has. So the inbound and outbound files of one product name the same page.
        EXPECT_EQ(trimmed(st.psname.ps_file), stem + p.code + "_before.ps") << name;
        // The data file is held 80 columns wide, so it is compared padded. This is the profile
        // analysis's wind file, not the level plots' file.
        EXPECT_EQ(st.size80.data_file, fortran::fixed_text("030611H1_1615_vert.w", 80)) << name;
        // The reader echoes exactly one line, the data file with its label, on its output.
        EXPECT_EQ(r.out, " data_file: " + st.size80.data_file + "\n") << name;
        EXPECT_EQ(trimmed(st.size80.panel_title), p.title) << name;
        EXPECT_EQ(trimmed(st.titl.scale_title), p.unit) << name;
        // The page title comes from the job file's storm name. This is the field that a name
        // longer than 12 columns gets cut in (see "long storm name").
        EXPECT_EQ(trimmed(st.titl.page_title), "BILL 03") << name;
        EXPECT_EQ(trimmed(st.str.field_name(3)), p.field3) << name;
        // The fill values are exactly representable in float, so exact equality holds.
        EXPECT_EQ(st.fill.fill_beg, p.fill_beg) << name;
        EXPECT_EQ(st.fill.fill_end, p.fill_end) << name;
        EXPECT_EQ(st.fill.fill_inc, p.fill_inc) << name;
        EXPECT_EQ(st.flag.fix_axis, 'Y') << name;
        // Callers pass 1 for inbound and 2 for outbound, matching the "#PLOTS" value that
        // outbound_golden writes.
        EXPECT_EQ(st.lev.lev_index, level) << name;
        // the plot section is read: the radius-height section stretched upwards
        EXPECT_EQ(st.stretch.stretch_horiz, 1.0f) << name;
        // The vertical stretch of 2.5 against 1.0 horizontally is the upward stretch of the
        // radius-height section.
        EXPECT_EQ(st.stretch.stretch_vert, 2.5f) << name;
        EXPECT_EQ(st.text.sp_horiz_text, 0.15f) << name;
        EXPECT_EQ(st.pos.col_space, 0.5f) << name;
    }
}

// Index 0 is jobfile_radar and index 1 is the profile job file; cases pick one or both by index to
// leave the other out.
const std::vector<test_support::InputFile> kGoldenJobs = {
    {"jobfile_radar", golden_job_text()},
    {"jobfile_radar_profile", golden_profile_text()},
};

// Replacement lines are keyed by 1-based line number, for example {23, "    359.99    230.25"}. A
// nonzero job_keep, such as 22, cuts jobfile_radar after that many lines; the cases that want the
// whole file leave it at 0.
std::vector<test_support::InputFile> jobs(const std::map<int, std::string>& job_lines,
                                          const std::map<int, std::string>& profile_lines = {},
                                          int job_keep = 0) {
    return {{"jobfile_radar", golden_job_text(job_lines, job_keep)},
            {"jobfile_radar_profile", golden_profile_text(profile_lines)}};
}

// Nothing but the inputs (and the files given) is left in the directory.
std::function<void(const fs::path&, const RunResult&)> nothing_written(
    std::set<std::string> kept = {}) {
    // kept is captured by value, so each case's lambda holds its own set. A refused run must leave
    // exactly these names behind, for example a tarchanger that existed before the run.
    return [kept](const fs::path& dir, const RunResult&) { EXPECT_EQ(written_files(dir), kept); };
}

std::vector<ProgramCase> inbound_cases() {
    // A successful case must produce the expected files; a refusal must exit with status 2 and
    // leave only what it was given.
    return {
        {.name = "golden flight",
         .files = {kGoldenJobs[0], kGoldenJobs[1], {"profilefixer_in", "an earlier script\n"}},
         .status = 0,
         .out = lines(expected_out(true)),
         .err = empty(),
         .check =
             [](const fs::path& dir, const RunResult&) {
                 // The check is byte for byte against every file in the golden inbound directory.
                 // The given profilefixer_in, "an earlier script", has to be overwritten to pass.
                 expect_golden_files(dir, "inbound");
                 // The set of names must match the golden directory exactly: no file missing and
                 // no extra file written.
                 EXPECT_EQ(written_files(dir), file_names(golden_dir("inbound")));
             }},
        {.name = "batch files read back by the plotter",
         .files = kGoldenJobs,
         .check = [](const fs::path& dir,
                     const RunResult&) { expect_profile_readings(dir, kStem, "_in.ps.inp", 1); }},
        // Whole degrees, truncated: 359.99 is 359, 0.4 is 000.
        {.name = "azimuth 359.99",
         .files = jobs({{23, "    359.99    230.25"}}),
         .outputs = {exists("030611H1_1500_1730_profile_359_vws_in.ps.inp"),
                     file_contains("profilefixer_in", {"_profile_359_dbz.ps -a 359\n"}),
                     file_contains("030611H1_1500_1730_profile_359_dbz_in.ps.inp",
                                   {"\n359km_speed.ps\n"})}},
        {.name = "azimuth 0.4",
         .files = jobs({{23, "      0.40    230.25"}}),
         .outputs = {exists("030611H1_1500_1730_profile_000_spd_in.ps.inp"),
                     file_contains("profilefixer_in", {"_profile_000_spd.ps -a 000\n"})}},
        // Seconds are dropped; the plot names take the profile job file's window, the
        // archive tag that of "jobfile_radar".
        {.name = "seconds dropped",
         .files = jobs({{3, "150000 173000"}}, {{3, "150059 173059"}}),
         .outputs = {exists(std::string(kStem) + "spd_in.ps.inp"),
                     file_contains("tarchanger", {"radardata/030611H1_1500_1730_analysis.tar"})}},
        {.name = "archive tag from jobfile_radar",
         .files = jobs({{3, "093000 101500"}}),
         .outputs = {exists(std::string(kStem) + "spd_in.ps.inp"),
                     file_contains("tarchanger", {"ftpdir/030611H1_0930_1015_analysis.tar\n"}),
                     file_contains("makearchive", {"thumb030611H1.tar.gz"})}},
        // The storm name in 12 columns between apostrophes: a longer one is cut.
        {.name = "long storm name",
         .files = jobs({{2, "HURRICANE ISABEL 2003"}}),
         .outputs = {file_contains(std::string(kStem) + "rad_in.ps.inp",
                                   {"\n#TITLE\n'HURRICANE IS'\n"})}},
        {.name = "outbound azimuth not used",
         .files = jobs({{23, "     45.70   -999.90"}}),
         .outputs = {exists(std::string(kStem) + "spd_in.ps.inp")}},
        {.name = "flight id with shell characters",
         .files = {{"jobfile_radar", golden_job_text({{1, "0306;rm*"}})},
                   kGoldenJobs[1],
                   {"tarchanger", "earlier\n"}},
         .status = 2,
         .out = empty(),
         .err = lines({"plotctl_inbound: jobfile_radar, line 1: flight id \"0306;rm*\" is not "
                       "yymmdd, an aircraft letter and a flight digit (such as 030611H1)"}),
         .outputs = {test_support::bytes("tarchanger", "earlier\n")},
         .check = nothing_written({"tarchanger"})},
        {.name = "flight id with a path",
         .files = jobs({{1, "../x"}}),
         .status = 2,
         .err = contains({"jobfile_radar, line 1: flight id \"../x\" is not yymmdd"}),
         .check = nothing_written()},
        {.name = "lower-case aircraft letter",
         .files = jobs({{1, "030611h1"}}),
         .status = 2,
         .err = contains({"flight id \"030611h1\""}),
         .check = nothing_written()},
        {.name = "no jobfile_radar",
         .files = {kGoldenJobs[1]},
         .status = 2,
         .out = empty(),
         .err = lines({"plotctl_inbound: jobfile_radar: cannot open: No such file or directory"}),
         .outputs = {absent("jobfile_radar")},
         .check = nothing_written()},
        {.name = "no profile job file",
         .files = {kGoldenJobs[0]},
         .status = 2,
         .err = lines({"plotctl_inbound: jobfile_radar_profile: cannot open: No such file or "
                       "directory"}),
         .outputs = {absent("jobfile_radar_profile")},
         .check = nothing_written()},
        {.name = "jobfile_radar without line 23",
         .files = jobs({}, {}, 22),
         .status = 2,
         .out = contains({" ENTER LEG NUMBER"}),
         .err = lines({"plotctl_inbound: jobfile_radar, line 23: missing: the file ends after "
                       "line 22 (leg azimuths aziin, aziout)"}),
         .check = nothing_written()},
        {.name = "profile job file without line 22",
         .files = {kGoldenJobs[0], {"jobfile_radar_profile", golden_profile_text({}, 21)}},
         .status = 2,
         .err = contains({"jobfile_radar_profile, line 22: missing: the file ends after line 21"}),
         .check = nothing_written()},
        {.name = "time window not numeric",
         .files = jobs({{3, "15h000 173000"}}),
         .status = 2,
         .err =
             contains({"plotctl_inbound: jobfile_radar, line 3: ", "(time window hhmmss hhmmss)"}),
         .check = nothing_written()},
        {.name = "profile time window not numeric",
         .files = jobs({}, {{3, "150000 17:300"}}),
         .status = 2,
         .err = contains({"jobfile_radar_profile, line 3: "}),
         .check = nothing_written()},
        {.name = "negative time",
         .files = jobs({}, {{3, "-15000 173000"}}),
         .status = 2,
         .err = contains({"jobfile_radar_profile, line 3: the time window's begin time -150 is "
                          "not a time hhmmss"}),
         .check = nothing_written()},
        {.name = "centre time not numeric",
         .files = jobs({{5, "16h500"}}),
         .status = 2,
         .err = contains({"jobfile_radar, line 5: ", "(centre time)"}),
         .check = nothing_written()},
        {.name = "azimuth not numeric",
         .files = jobs({{23, "north east"}}),
         .status = 2,
         .err = contains({"jobfile_radar, line 23: "}),
         .check = nothing_written()},
        // -999.9, the editor's mark of a leg not found, would make no name of three digits.
        {.name = "azimuth unset",
         .files = jobs({{23, "   -999.90    230.25"}}),
         .status = 2,
         .err = lines({"plotctl_inbound: jobfile_radar, line 23: leg azimuth aziin -999.90 is not "
                       "a compass bearing of three digits (0 to 999 degrees)"}),
         .check = nothing_written()},
        // The job-file reader refuses a field that is not a finite number, for every
        // program alike.
        {.name = "azimuth not a number",
         .files = jobs({{23, "NaN 230.25"}}),
         .status = 2,
         .err = lines({"plotctl_inbound: jobfile_radar, line 23: item 1 is not a finite number "
                       "(leg azimuths aziin, aziout)"}),
         .check = nothing_written()},
    };
}

// The cases are built once, at namespace scope, so the table macro can refer to them; each case
// runs run_plotctl_inbound.
const std::vector<ProgramCase> kInboundCases = inbound_cases();
// Each case runs as a test under PlotctlInboundProgram.
EYEWALL_PROGRAM_TABLE(PlotctlInboundProgram, run_plotctl_inbound, kInboundCases);

// The outbound writer: the same files with aziout, "#PLOTS" 2, "_out" names, and no
// archive scripts.
std::string outbound_golden(const std::string& code) {
    // The expected outbound file starts from the inbound golden batch file of the same product.
    std::vector<std::string> l = test_support::lines_of(test_support::read_text(
        golden_dir("inbound") / (std::string(kStem) + code + "_in.ps.inp")));
    // The assertion confirms that the index still points at the "#PLOTS" keyword before the line
    // after it is replaced.
    EXPECT_EQ(l.at(46), "#PLOTS");
    // Index 47 is the value line after "#PLOTS"; outbound writes 2 where the inbound file has its
    // own value.
    l.at(47) = "2";
    std::string s;
    // A newline goes after every line, the last included, so the text ends the way the written
    // files do.
    for (const std::string& x : l) s += x + "\n";
    return s;
}

std::vector<ProgramCase> outbound_cases() {
    const auto swapped = jobs({{23, "    230.25     45.70"}});
    return {
        {.name = "golden flight with aziout",
         .files = swapped,
         .out = lines(expected_out(false)) + lacks({"cp analysis.tar"}),
         .err = empty(),
         .outputs = {absent("tarchanger"), absent("makearchive"), absent("profilefixer_in"),
                     file_lines("profilefixer_out",
                                test_support::lines_of(test_support::read_text(
                                    golden_dir("inbound") / "profilefixer_in")))},
         .check =
             [](const fs::path& dir, const RunResult&) {
                 // Each outbound file must equal its inbound golden file with only the "#PLOTS"
                 // value changed. Its "_before.ps" name and every other line are therefore the
                 // same as inbound.
                 for (const char* code : {"spd", "rad", "vws", "dbz"}) {
                     const std::string name = std::string(kStem) + code + "_out.ps.inp";
                     EXPECT_EQ(test_support::read_text(dir / name), outbound_golden(code)) << name;
                 }
                 // Five files: the four "_out" batch files and profilefixer_out. Any archive
                 // script would make the count too high.
                 EXPECT_EQ(written_files(dir).size(), 5u);
             }},
        {.name = "batch files read back by the plotter",
         .files = swapped,
         .check = [](const fs::path& dir,
                     const RunResult&) { expect_profile_readings(dir, kStem, "_out.ps.inp", 2); }},
        {.name = "azimuth unset",
         .files = jobs({{23, "     45.70   -999.90"}}),
         .status = 2,
         .err = contains({"jobfile_radar, line 23: leg azimuth aziout -999.90 is not"}),
         .check = nothing_written()},
    };
}

// Built once, at namespace scope, like kInboundCases.
const std::vector<ProgramCase> kOutboundCases = outbound_cases();
// Each case runs as a test under PlotctlOutboundProgram, with run_plotctl_outbound as the program.
EYEWALL_PROGRAM_TABLE(PlotctlOutboundProgram, run_plotctl_outbound, kOutboundCases);

// The archive script builders are tested on their own, with a flight id whose year is 99.
TEST(ArchiveScripts, FlightIdAndTimesOnly) {
    // The disc file's copy carries only the flight id; the per-flight directory is "20"
    // and the flight id whatever the year.
    const auto t = tarchanger_lines("991231N2", {5, 2359});
    // tarchanger_lines gives eight copy commands for a flight.
    ASSERT_EQ(t.size(), 8u);
    // The window {5, 2359} is written four digits wide, so 5 becomes 0005 and the name reads
    // 991231N2_0005_2359.
    EXPECT_EQ(t[0], "cp analysis.tar radardata/991231N2_0005_2359_analysis.tar");
    // The last copy names the radarfb file by flight id alone, with no window.
    EXPECT_EQ(t[7], "cp radarfb.dat radarfb/991231N2_radarfb.dat");
    // The directory is "20" followed by the flight id, so year 99 still gives 20991231N2.
    EXPECT_EQ(makearchive_line("991231N2"),
              "tar cvfz thumb991231N2.tar.gz 20991231N2/*TA* 20991231N2/nr* radardata/*991231N2* "
              "SO/SO/save/*991231N2* wfiles/*991231N2*");
}

}  // namespace
}  // namespace eyewall::plot_control
