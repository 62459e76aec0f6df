// superob_script and superob_script_rvp5 over a template of 90 lines: the filled lines,
// the copied ones (124 characters, cut or padded), the build's line count and end of line
// 40, and the job files and templates that are refused with the previous script kept.
#include "tools/superob/superob_script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/job_file.hpp"
#include "test_support/program_table.hpp"

namespace eyewall::tools::superob::testing {
namespace {

namespace fs = std::filesystem;
using namespace eyewall::test_support;

// Both programs write this script; the refusal cases seed it with kOldScript so they can check
// that a refused run leaves it as it was.
const std::string kScript = "superobDriver.sh";
const std::string kTemplate = "superobDriver_save.sh";
const std::string kTemplateRvp5 = "superobDriver_save_rvp5.sh";

// Template lines by number; the others read "echo template line <n>".
std::string template_line(int n) {
    switch (n) {
        case 14:
            return "  export yy=\"20\"; #year";  // 17 kept: `  export yy="20";`
        case 15:
            // Kept text shorter than 17 characters is padded with blanks: the 12 characters here
            // gain 5 spaces before the month, giving "  export mm=     06".
            return "  export mm=";  // shorter than the 17 kept
        case 16:
            // The first 17 characters end in the blank after "01", so the script line becomes that
            // prefix followed by the day 11 from the flight id 030611.
            return "  export dd=\"01\" ; # the day of the flight";
        case 17:
            return "  export begin_hour=\"00\"";
        case 18:
            return "  export begin_min=\"00\"";
        case 19:
            return "  export end_hour=\"00\"";
        case 20:
            return "  export end_min=\"00\"";
        case 21:
            return "  export flight=\"I1\"";
        case 23:
            // The output replaces this line whole with a fixed quoted directory, so it is left out
            // of the copied-line check.
            return "  export workdir=/tmp";
        case 30:
            // At 135 characters this line shows the cut to 124.
            return "echo " + std::string(130, 'x');  // longer than 124
        case 40:
            // Only the text after the two blanks following the wrapper name changes. rvp5 writes
            // "french" for antenna type 1 and "orva" for 0, 2 and 3, while superob_script drops
            // the word and leaves a blank.
            return "  $workdir/../bin/scan_divider_wrapper.sh  orva $raw_flname";
        case 69:
            // Comes out of the script as "EOF".
            return "END_OF_INPUT";
        default:
            return "echo template line " + std::to_string(n);
    }
}

// The default of 90 lines is more than either program needs: the rvp5 script keeps 87 lines and
// the other keeps 88, and template lines past that count are not copied.
std::string template_text(int lines = 90) {
    std::string text;
    for (int n = 1; n <= lines; ++n) text += template_line(n) + "\n";
    return text;
}

// "jobfile_radar" of flight 030611H1, window 153000 to 163000, antenna type ifrance.
std::string job_file(int ifrance) {
    JobFile j;
    j.flight_id = "030611H1";
    j.experiment = "Claudette 03";
    j.time_window = {{15, 30, 0}, {16, 30, 0}};
    j.center_time = {16, 0, 0};
    j.IMAX = j.JMAX = j.KMAX = 10;
    j.output_file = "030611H1_1600_xy.w";
    j.radarfile = "iris/";
    j.IFRANCE = ifrance;
    return format_job_file(j);
}

// The line number n counts from 1. The result ends every line with a newline, even when the input
// text did not.
std::string with_line(const std::string& text, int n, const std::string& line) {
    std::vector<std::string> lines = lines_of(text);
    lines[static_cast<std::size_t>(n - 1)] = line;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The text is cut after n lines: n of 0 gives an empty text, and an n past the end gives every
// line.
std::string first_lines(const std::string& text, int n) {
    std::string out;
    for (const std::string& l : lines_of(text)) {
        if (n-- == 0) break;
        out += l + "\n";
    }
    return out;
}

// A text that neither program could write, so finding it byte for byte after a run shows that the
// run left the script alone.
const std::string kOldScript = "an earlier script\n";

// The script of a build (87 or 88 lines) with line 40 ending in end_of_40.
void check_script(const fs::path& dir, std::size_t count, const std::string& end_of_40) {
    const std::vector<std::string> s = lines_of(read_text(dir / kScript));
    // The count is 87 for superob_script_rvp5 and 88 for superob_script, whatever the template's
    // length.
    ASSERT_EQ(s.size(), count);
    const std::vector<std::string> filled = {
        "  export yy=\"20\";03",    "  export mm=     06",      "  export dd=\"01\" 11",
        "  export begin_hour=\"15", "  export begin_min=\"030", "  export end_hour=\"16",
        "  export end_min=\"030",   "  export flight=\"I\"H1\""};
    // 17, 21, 19 or 18 characters kept, the short line 15 padded to 17.
    for (std::size_t k = 0; k < filled.size(); ++k) EXPECT_EQ(s[13 + k], filled[k]) << 14 + k;
    EXPECT_EQ(s[22], "  export workdir=\"/home/zav/SO/Raw\"");
    EXPECT_EQ(s[39], "  $workdir/../bin/scan_divider_wrapper.sh  " + end_of_40);
    // The END_OF_INPUT line of the template.
    EXPECT_EQ(s[68], "EOF");
    int copied = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const int n = static_cast<int>(k + 1);
        if ((n >= 14 && n <= 21) || n == 23 || n == 40 || n == 69) continue;
        ++copied;
        std::string expected = template_line(n).substr(0, 124);
        expected.resize(124, ' ');
        EXPECT_EQ(s[k], expected) << "script line " << n;
    }
    // The eleven skipped lines are 14 to 21, 23, 40 and 69, so every other line must have been
    // compared.
    EXPECT_EQ(copied, static_cast<int>(count) - 11);
}

// Status 0 runs are checked through check_script. Each status 2 run names the file, the line and
// the cause on stderr, and either keeps the old script or, where none existed, leaves none. An
// 87-line template is enough here, so only a shorter one is refused.
const ProgramCase kRvp5Cases[] = {
    {.name = "a French antenna",
     .files = {{kTemplateRvp5, template_text()}, {"jobfile_radar", job_file(1)}},
     .status = 0,
     .out = lines({" ENTER DATE (YYMMDD)", " ENTER START TIME (HHMM)", " ENTER END TIME (HHMM)",
                   " ORVA or French antenna?", " ILENGTH =           16", "           1",
                   "  $workdir/../bin/scan_divider_wrapper.sh  french $raw_flname"}),
     .check = [](const fs::path& dir,
                 const RunResult&) { check_script(dir, 87, "french $raw_flname"); }},
    {.name = "an ORVA antenna",
     .files = {{kTemplateRvp5, template_text()}, {"jobfile_radar", job_file(0)}},
     .status = 0,
     .check = [](const fs::path& dir,
                 const RunResult&) { check_script(dir, 87, "orva $raw_flname"); }},
    {.name = "a G-IV antenna",
     .files = {{kTemplateRvp5, template_text()}, {"jobfile_radar", job_file(2)}},
     .status = 0,
     .check = [](const fs::path& dir,
                 const RunResult&) { check_script(dir, 87, "orva $raw_flname"); }},
    {.name = "a template of exactly its lines",
     .files = {{kTemplateRvp5, template_text(87)}, {"jobfile_radar", job_file(3)}},
     .status = 0,
     .check = [](const fs::path& dir,
                 const RunResult&) { check_script(dir, 87, "orva $raw_flname"); }},
    {.name = "a date with a letter",
     .files = {{kTemplateRvp5, template_text()},
               {"jobfile_radar", with_line(job_file(1), 1, "03x611H1")},
               {kScript, kOldScript}},
     .status = 2,
     .err = lines({"superob_script_rvp5: jobfile_radar, line 1: the flight id \"03x611H1\" does "
                   "not begin with the date yymmdd in digits, which goes into superobDriver.sh"}),
     .outputs = {bytes(kScript, kOldScript)}},
    {.name = "a flight code of two letters",
     .files = {{kTemplateRvp5, template_text()},
               {"jobfile_radar", with_line(job_file(1), 1, "030611HH")},
               {kScript, kOldScript}},
     .status = 2,
     .err = lines({"superob_script_rvp5: jobfile_radar, line 1: characters 7-8 of the flight id "
                   "\"030611HH\" are not an aircraft letter and a flight digit, which go into "
                   "superobDriver.sh"}),
     .outputs = {bytes(kScript, kOldScript)}},
    {.name = "a flight id cut short",
     .files = {{kTemplateRvp5, template_text()},
               {"jobfile_radar", with_line(job_file(1), 1, "030611H")}},
     .status = 2,
     .err = contains({"characters 7-8 of the flight id \"030611H\""}),
     .outputs = {absent(kScript)}},
    {.name = "a time with a shell character",
     .files = {{kTemplateRvp5, template_text()},
               {"jobfile_radar", with_line(job_file(1), 3, "15;000 163000")},
               {kScript, kOldScript}},
     .status = 2,
     .err = lines({"superob_script_rvp5: jobfile_radar, line 3: the time window \"15;000 "
                   "163000\" does not hold the begin and end hours and minutes (hhmmss hhmmss) "
                   "in digits, which go into superobDriver.sh"}),
     .outputs = {bytes(kScript, kOldScript)}},
    {.name = "an antenna type that is not a number",
     .files = {{kTemplateRvp5, template_text()},
               {"jobfile_radar", with_line(job_file(1), 25, "F")},
               {kScript, kOldScript}},
     .status = 2,
     .err = contains({"superob_script_rvp5: jobfile_radar, line 25: "}),
     .outputs = {bytes(kScript, kOldScript)}},
    {.name = "a job file of 20 lines",
     .files = {{kTemplateRvp5, template_text()},
               {"jobfile_radar", first_lines(job_file(1), 20)},
               {kScript, kOldScript}},
     .status = 2,
     .err = lines({"superob_script_rvp5: jobfile_radar, line 25: missing: the file ends after "
                   "line 20"}),
     .outputs = {bytes(kScript, kOldScript)}},
    {.name = "no job file",
     .files = {{kTemplateRvp5, template_text()}, {kScript, kOldScript}},
     .status = 2,
     .err = lines({"superob_script_rvp5: jobfile_radar: cannot open: No such file or directory"}),
     .outputs = {bytes(kScript, kOldScript), absent("jobfile_radar")}},
    {.name = "no template",
     .files = {{"jobfile_radar", job_file(1)}, {kScript, kOldScript}},
     .status = 2,
     .err = lines({"superob_script_rvp5: superobDriver_save_rvp5.sh: cannot open: No such file "
                   "or directory"}),
     .outputs = {bytes(kScript, kOldScript), absent(kTemplateRvp5)}},
    {.name = "a template of 80 lines",
     .files = {{kTemplateRvp5, template_text(80)},
               {"jobfile_radar", job_file(1)},
               {kScript, kOldScript}},
     .status = 2,
     .err = lines({"superob_script_rvp5: superobDriver_save_rvp5.sh, line 81: missing: the "
                   "template ends after line 80 and the script needs 87"}),
     .outputs = {bytes(kScript, kOldScript), bytes(kTemplateRvp5, template_text(80))}},
};
EYEWALL_PROGRAM_TABLE(SuperobScriptRvp5Program, run_superob_script_rvp5, kRvp5Cases);

const ProgramCase kCases[] = {
    {.name = "a French antenna",
     .files = {{kTemplate, template_text()}, {"jobfile_radar", job_file(1)}, {kScript, kOldScript}},
     .status = 0,
     .out = contains({"  $workdir/../bin/scan_divider_wrapper.sh   $raw_flname\n"}),
     .outputs = {bytes(kTemplate, template_text())},
     .check = [](const fs::path& dir, const RunResult&) { check_script(dir, 88, " $raw_flname"); }},
    {.name = "an ORVA antenna",
     .files = {{kTemplate, template_text()}, {"jobfile_radar", job_file(0)}},
     .status = 0,
     .check = [](const fs::path& dir, const RunResult&) { check_script(dir, 88, " $raw_flname"); }},
    {.name = "a template of 87 lines",
     .files = {{kTemplate, template_text(87)}, {"jobfile_radar", job_file(1)}},
     .status = 2,
     .err = lines({"superob_script: superobDriver_save.sh, line 88: missing: the template ends "
                   "after line 87 and the script needs 88"}),
     .outputs = {absent(kScript)}},
};
EYEWALL_PROGRAM_TABLE(SuperobScriptProgram, run_superob_script, kCases);

}  // namespace
}  // namespace eyewall::tools::superob::testing
