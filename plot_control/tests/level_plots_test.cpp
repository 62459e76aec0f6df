// plotctl_levels as a program: the golden level file byte for byte, the names and level
// indices over the grid's levels, every file read back through the field plotter's
// reader, and the job files it refuses without writing anything.
#include "plot_control/level_plots.hpp"

#include <gtest/gtest.h>

#include <filesystem>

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
using test_support::lines;
using test_support::ProgramCase;
using test_support::RunResult;
using namespace testing;

// The three prompts read_level_plot_job prints, in order, each with the leading blank that
// list_print's output carries.
const std::vector<std::string> kPrompts = {
    " ENTER 8 CHARACTER FLIGHT ID AS YY,MM,DD,HI",
    " Enter name of xy file",
    " ENTER STORM NAME",
};

// The golden flight's job file with the level count and a window of 153000 to 163000.
std::vector<test_support::InputFile> job_with(const std::string& kmax_line,
                                              std::map<int, std::string> more = {}, int keep = 0) {
    more.emplace(3, "153000 163000");
    more.emplace(9, kmax_line);
    // keep cuts the text after that many lines; 0 keeps every line.
    return {{"jobfile_radar", golden_job_text(more, keep)}};
}

// The flight id and the window 153000 to 163000 written by job_with, as they start each level
// file's name.
constexpr const char* kBase = "030611H1_1530_1630_";

// level_file("04.5") names "030611H1_1530_1630_04.5km_spd.ps.inp".
std::string level_file(const char* height) {
    return std::string(kBase) + height + "km_spd.ps.inp";
}

// The files of levels 2 to kmax and no other; those from first_read on read as the
// plotter reads them: the level's own index and page name.
void expect_level_readings(const fs::path& dir, int kmax, int first_read) {
    // The names of levels 2 to kmax are gathered so that the final comparison also fails on any
    // extra file.
    std::set<std::string> expected;
    for (int i = 2; i <= kmax; ++i) {
        const std::string base = std::string(kBase) + level_height_text(i) + "km_spd";
        const std::string name = base + ".ps.inp";
        expected.insert(name);
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        // Levels below first_read are only required to exist; the 120-level case reads back from
        // level 98 on.
        if (i < first_read) continue;
        const ReadBack r = read_back(dir / name);
        expect_common_reading(r, name);
        const auto& st = r.st;
        EXPECT_EQ(trimmed(st.psname.ps_file), base + ".ps") << name;
        EXPECT_EQ(st.size80.data_file, fortran::fixed_text("030611H1_1615_xy.w", 80)) << name;
        EXPECT_EQ(trimmed(st.size80.panel_title), "WindSpeed") << name;
        EXPECT_EQ(trimmed(st.titl.scale_title), "m/s") << name;
        EXPECT_EQ(trimmed(st.titl.page_title), "BILL 03") << name;
        EXPECT_EQ(trimmed(st.str.field_name(3)), "S") << name;
        EXPECT_EQ(st.fill.fill_beg, 0.0f) << name;
        EXPECT_EQ(st.fill.fill_end, 90.0f) << name;
        EXPECT_EQ(st.fill.fill_inc, 5.0f) << name;
        // Level panels fix the Z axis, where profile_panel fixes Y.
        EXPECT_EQ(st.flag.fix_axis, 'Z') << name;
        // Each file carries its own level index i.
        EXPECT_EQ(st.lev.lev_index, i) << name;
        // the plot section is passed over: the plotter keeps its own spacing
        EXPECT_EQ(st.text.sp_horiz_text, fieldpainter::TextRecord{}.sp_horiz_text) << name;
    }
    // written_files leaves out the job files, so only outputs are compared.
    EXPECT_EQ(written_files(dir), expected);
}

// The closure captures kmax and first_read by value, so it can run after this call returns.
std::function<void(const fs::path&, const RunResult&)> levels_read_back(int kmax,
                                                                        int first_read = 2) {
    return [kmax, first_read](const fs::path& dir, const RunResult&) {
        expect_level_readings(dir, kmax, first_read);
    };
}

std::function<void(const fs::path&, const RunResult&)> nothing_written() {
    return [](const fs::path& dir, const RunResult&) { EXPECT_TRUE(written_files(dir).empty()); };
}

std::vector<ProgramCase> level_cases() {
    // Level i is named for (i-1)*0.5 km and its "#PLOTS" value is i, so "04.5" carries 10 and
    // "10.0" carries 21. A count of 1 exits 0 and, like 0 and -4, writes nothing. The golden case
    // starts with an earlier batch file under its output name.
    return {
        {.name = "golden level",
         .files = {job_with("  81  81   2", {{5, "160000"}, {22, "030611H1_1600_xy.w"}})[0],
                   {level_file("00.5"), "an earlier batch file\n"}},
         .status = 0,
         .out = lines(kPrompts),
         .err = empty(),
         .check =
             [](const fs::path& dir, const RunResult&) {
                 // Every golden file must be there byte for byte, so the earlier batch file's text
                 // must have been replaced.
                 expect_golden_files(dir, "levels");
                 // No file beyond the golden set may be written.
                 EXPECT_EQ(written_files(dir), file_names(golden_dir("levels")));
             }},
        // A 0.5 km grid to 18 km: levels 2 to 37, 00.5 to 18.0 km.
        {.name = "37 levels",
         .files = job_with("  81  81  37"),
         .outputs = {exists(level_file("04.5")), exists(level_file("09.5")),
                     exists(level_file("10.0")), exists(level_file("18.0")),
                     absent(level_file("00.0")), absent(level_file("18.5")),
                     file_contains(level_file("04.5"), {"\n#PLOTS\n10\n"}),
                     file_contains(level_file("10.0"), {"\n#PLOTS\n21\n"})},
         .check = levels_read_back(37)},
        {.name = "the next run removes its own stale temporaries and no other's",
         .files = job_with("  81  81  37"),
         .setup = test_support::with_stale_temporaries({}, {level_file("04.5"), level_file("18.0")}),
         .outputs = test_support::stale_temporaries_removed({level_file("04.5"), level_file("18.0")})},
        // The height counts 0.5 km a level whatever the grid's spacing.
        {.name = "height from the index",
         .files = job_with("  81  81   3", {{7, "    2.00    2.00    1.00"}}),
         .outputs = {exists(level_file("01.0")), file_contains(level_file("01.0"), {"\n 3\n"})},
         .check = levels_read_back(3)},
        {.name = "one level",
         .files = job_with("  81  81   1"),
         .status = 0,
         .out = lines(kPrompts),
         .check = nothing_written()},
        {.name = "no levels", .files = job_with("  81  81   0"), .check = nothing_written()},
        {.name = "negative level count",
         .files = job_with("  81  81  -4"),
         .check = nothing_written()},
        // More than the 100 levels of a fixed name table: the index takes the columns it
        // needs.
        {.name = "120 levels",
         .files = job_with("  81  81 120"),
         .outputs = {file_contains(level_file("49.0"), {"\n#PLOTS\n99\n"}),
                     file_contains(level_file("49.5"), {"\n#PLOTS\n100\n"}),
                     file_contains(level_file("59.5"), {"\n#PLOTS\n120\n"})},
         .check = levels_read_back(120, 98)},
        {.name = "window with leading zeros",
         .files = job_with("  81  81   2", {{3, "093000 101500"}}),
         .outputs = {exists("030611H1_0930_1015_00.5km_spd.ps.inp")}},
        {.name = "too many levels",
         .files = job_with("  81  81 10000"),
         .status = 2,
         .err = lines({"plotctl_levels: jobfile_radar, line 9: KMAX 10000 is more levels than a "
                       "job file's grid holds (at most 9999)"}),
         .check = nothing_written()},
        {.name = "no job file",
         .status = 2,
         .err = lines({"plotctl_levels: jobfile_radar: cannot open: No such file or directory"}),
         .outputs = {absent("jobfile_radar")},
         .check = nothing_written()},
        {.name = "flight id with a path",
         .files = job_with("  81  81  37", {{1, "../x"}}),
         .status = 2,
         .out = lines({kPrompts[0]}),
         .err = contains({"plotctl_levels: jobfile_radar, line 1: flight id \"../x\" is not"}),
         .check = nothing_written()},
        {.name = "flight id with shell characters",
         .files = job_with("  81  81  37", {{1, "0306;rm*"}}),
         .status = 2,
         .err = contains({"flight id \"0306;rm*\""}),
         .check = nothing_written()},
        {.name = "grid size not numeric",
         .files = job_with("  81  81  3x"),
         .status = 2,
         .err = contains({"jobfile_radar, line 9: ", "(grid size IMAX, JMAX, KMAX)"}),
         .check = nothing_written()},
        {.name = "grid size short",
         .files = job_with("  81  81"),
         .status = 2,
         .err = contains({"jobfile_radar, line 9: "}),
         .check = nothing_written()},
        {.name = "job file short",
         .files = job_with("  81  81  37", {}, 21),
         .status = 2,
         .err = lines({"plotctl_levels: jobfile_radar, line 22: missing: the file ends after "
                       "line 21 (text line)"}),
         .check = nothing_written()},
        {.name = "time window not numeric",
         .files = job_with("  81  81  37", {{3, "15h000 163000"}}),
         .status = 2,
         .err = contains({"jobfile_radar, line 3: "}),
         .check = nothing_written()},
    };
}

// The cases are built once at namespace scope and handed with run_plotctl_levels to
// EYEWALL_PROGRAM_TABLE.
const std::vector<ProgramCase> kLevelCases = level_cases();
EYEWALL_PROGRAM_TABLE(PlotctlLevelsProgram, run_plotctl_levels, kLevelCases);

TEST(LevelHeight, FromTheIndex) {
    // Heights run 0.5 km per level from index 1 at 0.0, so 2 gives 00.5 and 201 gives 100.0. The
    // integer part takes at least two digits and widens as needed, up to index 9999, the largest
    // KMAX the program takes.
    const std::pair<int, const char*> cases[] = {
        {2, "00.5"},  {10, "04.5"},  {20, "09.5"},   {21, "10.0"},
        {37, "18.0"}, {200, "99.5"}, {201, "100.0"}, {9999, "4999.0"},
    };
    for (const auto& [i, text] : cases) EXPECT_EQ(level_height_text(i), text) << "level " << i;
}

}  // namespace
}  // namespace eyewall::plot_control
