// The plotter's main program: template, batch-file names, the chain of a panel and its
// refusals, with stand-in data readers and writers that report what they are given.
#include <gtest/gtest.h>

#include "fieldpainter/fieldpainter.hpp"
#include "fieldpainter/tests/batch_fixtures.hpp"
#include "fieldpainter/tests/volume_fixtures.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/program_table.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using namespace test_support;

// Builds a test reader step: it loads the fixture volume into the plotter, may overwrite the fixed
// axis, and prints its label with the panel number. Standard output then shows which reader ran
// for which panel. An axis_after of 0 leaves fix_axis as the batch file set it. Any other
// character replaces it, as run_radius_axis does with 'R'.
PanelStep reader(const char* what, char axis_after) {
    return [what, axis_after](Plotter& p, int panel) {
        p.id = volume();
        if (axis_after != 0) p.st.flag.fix_axis = axis_after;
        fortran::list_print(p.io.out, what, panel);
    };
}

// Builds a test writer step that prints its label, the panel number and the PostScript file name
// with trailing blanks trimmed. Every panel prints the name it holds, so a case can see that a
// later panel keeps the first panel's output name.
PanelStep reporter(const char* what) {
    return [what](Plotter& p, int panel) {
        fortran::list_print(p.io.out, what, panel, trimmed(p.st.psname.ps_file));
    };
}

// Replaces all five panel steps, so no real data are read and no page is drawn. The cases then
// exercise only the program's prompts, batch-file reading and refusals around these steps.
PanelSteps stand_in_steps() {
    return {.read_cedric = reader("cedric volume", 0),
            .read_analysis = reader("analysis file", 0),
            .write_variables = reporter("variables"),
            .write_procedures = reporter("procedures"),
            .draw_panel = reporter("drawing")};
}

// Entry point for kCases: the arguments, Io and kFieldpainter go through as given, and only the
// panel steps are swapped for the test ones.
int run_stand_ins(std::span<const std::string> args, Io& io) {
    return run_fieldpainter_with(args, io, kFieldpainter, stand_in_steps());
}

// A CEDRIC panel whose reader leaves a radius-height axis (which only the analysis-file
// reader turns into Y).
int run_radius_axis(std::span<const std::string> args, Io& io) {
    // Starts from the full test set and swaps only the CEDRIC reader. The analysis-file path stays
    // as it was, and a case that chooses flag C gets fix_axis 'R'.
    PanelSteps steps = stand_in_steps();
    steps.read_cedric = reader("cedric volume", 'R');
    return run_fieldpainter_with(args, io, kFieldpainter, steps);
}

// The data-file name as an 80-character field, which is how the expected echo lines below show it.
const std::string kData = fortran::fixed_text("090823H1_1200_xy.w", 80);

// The standard output of one panel of the typical batch file.
std::vector<std::string> panel_lines(int panel, const std::string& reader = "analysis file") {
    // Each of the three writers reports the panel and the file name wind_speed.ps taken from the
    // typical batch file.
    const auto n = [&](const char* what) {
        return fortran::list_line(what, panel, "wind_speed.ps");
    };
    // Seven lines per panel, in the order the program writes them: the batch-file prompt, two
    // echoes of the data-file name, the chosen reader, then the three writers. The default reader
    // label holds for the typical batch file, which the cases show selects the analysis-file
    // reader.
    return {fortran::list_line(" enter batch file name for panel # ", panel),
            " data_file: " + kData,
            "  input data file " + kData,
            fortran::list_line(reader, panel),
            n("variables"),
            n("procedures"),
            n("drawing")};
}

std::vector<std::string> page_lines(int panels) {
    // One template prompt opens the page, then each panel's seven lines follow, so page_lines(4)
    // is 1 + 4 × 7 = 29 lines.
    std::vector<std::string> l{" Enter template (1-13):"};
    for (int p = 1; p <= panels; ++p) {
        const auto more = panel_lines(p);
        l.insert(l.end(), more.begin(), more.end());
    }
    return l;
}

std::vector<InputFile> batch_files(int panels, const std::string& text = typical_batch_file()) {
    std::vector<InputFile> f;
    // Names p1.inp, p2.inp, … in the same order as names() types them, all with the same text, so
    // only the panel count differs between cases.
    for (int p = 1; p <= panels; ++p) f.push_back({"p" + std::to_string(p) + ".inp", text});
    return f;
}

std::string names(int panels) {
    std::string s;
    // The batch-file names as they are typed on standard input, one per line, after the template
    // number.
    for (int p = 1; p <= panels; ++p) s += "p" + std::to_string(p) + ".inp\n";
    return s;
}

std::string batch_with(const std::string& key, const std::string& value) {
    // A typical batch file whose main part has key set to value, with the default part appended
    // unchanged. A case built this way differs from a working file in one setting.
    return joined(concat(with_value(typical_main_part(), key, value), typical_default_part()));
}

const std::string kRefusedTemplate =
    "fieldpainter: template 0 is not a page template: they are numbered 1 to 13";

// Runs with the test steps, so standard output shows how far each case got. A refusal before any
// reader leaves no reader line, and one after the data leaves the reader line but no "variables"
// line. The template sets the panel count: 7 gives four, 10 ten and 11 one. Every refusal exits
// with status 2, and its own message begins "fieldpainter: ". A successful run leaves
// fieldpainter.log empty and creates neither fort.200 nor debug.out. A run that writes no log
// lines keeps an existing log's lines.
const ProgramCase kCases[] = {
    {.name = "template 7 asks for four batch files, numbered in order",
     .input = "7\n" + names(4),
     .files = batch_files(4),
     .status = 0,
     .out = lines(page_lines(4)),
     .err = empty(),
     .outputs = {file_lines("fieldpainter.log", {}), absent("fort.200"), absent("debug.out")}},
    {.name = "template 10 asks for ten",
     .input = "10\n" + names(10),
     .files = batch_files(10),
     .out = lines(page_lines(10))},
    {.name = "template 11 draws one landscape panel",
     .input = "11\n" + names(1),
     .files = batch_files(1),
     .out = lines(page_lines(1))},
    {.name = "template 0 is refused before any output",
     .input = "0\n",
     .status = 2,
     .out = lines({" Enter template (1-13):"}),
     .err = lines({kRefusedTemplate}),
     .outputs = {file_lines("fieldpainter.log", {}), absent("wind_speed.ps")}},
    {.name = "template 14 is refused",
     .input = "14\np1.inp\n",
     .files = batch_files(1),
     .status = 2,
     .err = lines({"fieldpainter: template 14 is not a page template: they are numbered 1 to 13"})},
    {.name = "an existing log keeps its lines when the run writes none",
     .input = "0\n",
     .files = {{"fieldpainter.log", "an earlier run's line\n"}},
     .status = 2,
     .outputs = {file_lines("fieldpainter.log", {"an earlier run's line"})}},
    {.name = "a template that is not a number",
     .input = "seven\n",
     .status = 2,
     .err = contains({"fieldpainter: standard input, line 1: ", "no page template read"})},
    {.name = "no template at all",
     .status = 2,
     .err = contains(
         {"fieldpainter: standard input, end of file after line 0: no page template read"})},
    {.name = "a missing batch file is named",
     .input = "2\np1.inp\nmissing.inp\n",
     .files = batch_files(1),
     .status = 2,
     .err = lines({"fieldpainter: missing.inp: cannot open: No such file or directory"})},
    {.name = "too few batch-file names",
     .input = "2\np1.inp\n",
     .files = batch_files(1),
     .status = 2,
     .err = contains({"no batch-file name read for panel 2"})},
    {.name = "panel 1 without an output name is refused before anything is read",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", joined(concat(without_key(typical_main_part(), "#OUTPUT_NAME"),
                                        typical_default_part()))}},
     .status = 2,
     .out = lacks({"input data file", "analysis file"}),
     .err = lines({"fieldpainter: p1.inp: panel 1 refused: no \"#OUTPUT_NAME\": the first panel's "
                   "batch file names the PostScript file"})},
    {.name = "a second panel's output name is not read",
     .input = "2\np1.inp\np2.inp\n",
     .files = {{"p1.inp", typical_batch_file()}, {"p2.inp", typical_batch_file("other.ps")}},
     .out = contains({fortran::list_line("drawing", 2, "wind_speed.ps")})},
    {.name = "an input flag other than C, c, T, t is refused",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#INPUT_FLAG", "X")}},
     .status = 2,
     .out = lacks({"analysis file", "cedric volume"}),
     .err =
         lines({"fieldpainter: p1.inp: panel 1 refused: \"#INPUT_FLAG\" is \"X\": C or c reads a "
                "CEDRIC volume, T or t an analysis file"})},
    {.name = "input flags c and t choose the readers",
     .input = "2\np1.inp\np2.inp\n",
     .files = {{"p1.inp", batch_with("#INPUT_FLAG", "c")},
               {"p2.inp", batch_with("#INPUT_FLAG", "t")}},
     .out = contains(
         {fortran::list_line("cedric volume", 1), fortran::list_line("analysis file", 2)})},
    {.name = "a fixed axis other than X, Y, Z is refused after the data are read",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#FIX_AXIS", "Q")}},
     .status = 2,
     .out = contains({fortran::list_line("analysis file", 1)}) + lacks({"variables"}),
     .err = lines({"fieldpainter: p1.inp: panel 1 refused: \"#FIX_AXIS\" is \"Q\": the axis held "
                   "constant is X, Y or Z"})},
    {.name = "too many colour intervals: the log lines, on standard error too",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#FILL_INC", "2.0")}},
     .status = 2,
     .out = lacks({"variables"}),
     .err = contains({" ERROR!  TOO MANY CONTOUR INCREMENTS\n MUST BE LESS THAN 42!\n",
                      "fieldpainter: p1.inp: panel 1 refused: 45 colour intervals"}),
     .outputs = {file_lines("fieldpainter.log",
                            {" ERROR!  TOO MANY CONTOUR INCREMENTS", " MUST BE LESS THAN 42!"})}},
    {.name = "a tick interval of 0 is refused naming the key",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp",
                joined(concat(typical_main_part(),
                              with_section(typical_default_part(), grid_section("N", "0"))))}},
     .status = 2,
     .err =
         lines({"fieldpainter: p1.inp: panel 1 refused: \"#PRI_GRID1\" is 0: a tick interval must "
                "be at least 1 km"})},
    {.name = "a batch file that ends early names the file and the line",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", joined(typical_main_part()) + "#DEFAULT GRID\nN\n#PRI_GRID1\n"}},
     .status = 2,
     .err =
         lines({"fieldpainter: p1.inp, end of file after line 57: the batch file ends before the "
                "value of \"#DEFAULT GRID\""})},
    {.name = "a bad Y/N switch goes to fort.200",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#FILL_FLAG", "maybe")}},
     .outputs = {file_lines("fort.200", {" ERROR..parameter: m.. must be Y or N"})}},
};
// These cases also pin several rules. Panel 2's own #OUTPUT_NAME is ignored, and it still reports
// wind_speed.ps. The letters C, c, T and t pick the reader in either case. The contour-increment
// error lines go both to fieldpainter.log and to standard error. A bad Y/N switch writes its
// message to fort.200.
EYEWALL_PROGRAM_TABLE(FieldpainterProgram, run_stand_ins, kCases);

// Flag C sends panel 1 to the CEDRIC reader, which leaves fix_axis 'R', so the fixed-axis check
// sees R and refuses the panel.
const ProgramCase kRadiusCases[] = {
    {.name = "a radius-height axis from a CEDRIC volume is refused",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#INPUT_FLAG", "C")}},
     .status = 2,
     .err = contains({"\"#FIX_AXIS\" is \"R\""})},
};
EYEWALL_PROGRAM_TABLE(FieldpainterRadiusAxis, run_radius_axis, kRadiusCases);

// The programs' own sections, with a stand-in reader and a small drawing that ends the page.
int run_sections(std::span<const std::string> args, Io& io) {
    // Keeps the default write_variables and write_procedures steps and replaces both readers with
    // one test reader that prints "data" and the panel number. The chained assignment gives each
    // reader its own copy of the same step.
    PanelSteps steps = default_panel_steps();
    steps.read_cedric = steps.read_analysis = reader("data", 0);
    // Translates by the panel's xpos/ypos pair, clips to box, then translates back by the same
    // pair. "neg exch neg exch" negates both values and restores their order. Only the panel
    // numbered num_panels ends the page with showpage, so a page gets exactly one.
    steps.draw_panel = [](Plotter& p, int panel) {
        const std::string box = "xpos" + std::to_string(panel) + " ypos" + std::to_string(panel);
        p.ps.plain(box + " translate box ClipIt " + box + " neg exch neg exch translate");
        if (panel == p.st.pltinfo.num_panels) p.ps.plain("showpage");
    };
    return run_fieldpainter_with(args, io, kFieldpainter, steps);
}

// Counts occurrences of what in text, resuming one character past each match, so overlapping
// matches count: "aa" in "aaa" is 2.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void expect_clean_page(const std::filesystem::path& page) {
    if (!ghostscript()) return;  // the page's text is checked all the same
    // A clean page means status 0 and nothing at all on either stream, so a warning alone fails
    // the case.
    const auto run = check_page(page);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");
}

// A minimal scan block: the labelled latitude, longitude, altitude and heading lines sit at the
// same line positions as in a full block, with the other lines replaced by numbers.
const std::string kCatalog =
    "SCAN 1\n1\n2\n3\n4\nStart_latitude: 25.6000\nStart_longitude:-71.1000\n"
    "Start_altitude_(km):  3.0000\n9\nStart_heading_(deg): 45.0000\n";

const ProgramCase kSectionCases[] = {
    {.name = "template 7 makes one page of four panels",
     .input = "7\n" + names(4),
     .files = batch_files(4),
     .status = 0,
     .err = empty(),
     .outputs = {exists("wind_speed.ps"), absent("debug.out")},
     .check =
         [](const std::filesystem::path& dir, const RunResult&) {
             const std::string page = read_text(dir / "wind_speed.ps");
             // Four headers in one file means each panel writes its own header into the same page.
             EXPECT_EQ(count_of(page, "%!PS\n"), 4u);
             EXPECT_EQ(count_of(page, "% POSITION VARIABLES (Panel ne 1)"), 3u);
             EXPECT_EQ(count_of(page, "\n showpage\n"), 1u);
             expect_clean_page(dir / "wind_speed.ps");
         }},
    {.name = "the colour table's working values are on standard output",
     .input = "1\n" + names(1),
     .files = batch_files(1),
     .out = contains(
         {fortran::list_line("colorinc,num_colors,fill_num = ", 42.0f / 18.0f, 42, 18.0f)})},
    {.name = "a refused second panel leaves no page",
     .input = "2\np1.inp\np2.inp\n",
     .files = {{"p1.inp", typical_batch_file()}, {"p2.inp", batch_with("#FILL_INC", "2.0")}},
     .status = 2,
     .err = contains({"fieldpainter: p2.inp: panel 2 refused: 45 colour intervals"}),
     .outputs = {absent("wind_speed.ps")}},
    {.name = "a refused run keeps the earlier page",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#COLOR", "N")}, {"wind_speed.ps", "an earlier page\n"}},
     .status = 2,
     .err = lines({" ERROR: NUMBER OF GRAY SCALE INCREMENTS MUST BE ", " BETWEEN 4 AND 10",
                   "fieldpainter: p1.inp: panel 1 refused: a grey table (\"#COLOR\" N) has 4 to 10 "
                   "increments, not 18"}),
     .outputs = {bytes("wind_speed.ps", "an earlier page\n"),
                 file_lines("fort.200", {" ERROR: NUMBER OF GRAY SCALE INCREMENTS MUST BE ",
                                         " BETWEEN 4 AND 10"})}},
    {.name = "a window too wide for the page's fields is refused naming the value",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", joined(concat(typical_main_part(),
                                        with_section(typical_default_part(),
                                                     coordinates_section("N", "-1000", "50", "-50",
                                                                         "50"))))}},
     .status = 2,
     .err = lines(
         {"fieldpainter: p1.inp: panel 1 refused: the horizontal origin shift, minus the "
          "window's begin (km) is 1000: beyond the PostScript field F6.2 (-99.99 to 999.99)"}),
     .outputs = {absent("wind_speed.ps")}},
    {.name = "a missing scan catalog is named",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#CATALOG_NAME", "scans.txt")}},
     .status = 2,
     .err = lines({"fieldpainter: scans.txt: cannot open: No such file or directory"}),
     .outputs = {absent("wind_speed.ps")}},
    {.name = "an unquoted absolute catalog path is refused, not dropped",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", batch_with("#CATALOG_NAME", "/data/scans.txt")}},
     .status = 2,
     .err = lines({"fieldpainter: p1.inp, line 49: the value of \"#CATALOG_NAME\" reads as no file "
                   "name; a name with \"/\" or \",\" is written in quotes ('/data/scans.txt')"}),
     .outputs = {absent("wind_speed.ps")}},
    {.name = "a quoted catalog path after a blank line draws the track",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", joined(concat(with_value(with_value(typical_main_part(), "#CATALOG_NAME",
                                                              "\n'scans.txt'"),
                                                   "#PLANE_INC", "1"),
                                        typical_default_part()))},
               {"scans.txt", kCatalog}},
     .err = empty(),
     .outputs = {file_contains("wind_speed.ps", {" plotplane\n"})}},
    {.name = "the flight track and its listing",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", joined(concat(with_value(with_value(typical_main_part(), "#CATALOG_NAME",
                                                              "scans.txt"),
                                                   "#PLANE_INC", "1"),
                                        typical_default_part()))},
               {"scans.txt", kCatalog}},
     .outputs = {file_contains("wind_speed.ps", {" /drawplane {\n", " plotplane\n"}),
                 file_contains("debug.out", {" *****************************\n origx: "})},
     .check = [](const std::filesystem::path& dir,
                 const RunResult&) { expect_clean_page(dir / "wind_speed.ps"); }},
};
// The section cases also pin the rules for the colour table, the window and the scan catalog. A
// grey table (#COLOR N) with the typical 18 increments is refused, with its message on standard
// error and in fort.200. A window shift of 1000 km cannot fit the F6.2 field. An unquoted catalog
// path with "/" is refused, not read as empty. A quoted name may follow a blank line. With
// #PLANE_INC 1, the one-scan catalog gives a drawplane procedure, a plotplane call and a listing
// in debug.out.
EYEWALL_PROGRAM_TABLE(FieldpainterSections, run_sections, kSectionCases);

}  // namespace
}  // namespace eyewall::fieldpainter
