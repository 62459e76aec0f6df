// param_editor and param_editor_rvp5 as programs: rows of scripted clicks and standard
// input on the fixture flight's parameter files (tests/editor_fixtures.hpp) under a virtual
// X server, each checked by its output, the files it writes (the job files against the
// hand-written goldens) and the screen as it stood between the clicks.
#include <cmath>
#include <cstdlib>

#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/tests/scripted_editor.hpp"

namespace eyewall::param_editor {
namespace {

using namespace test_support;
using fixtures::padded;
using fixtures::with_line;
using scripted::after;
using scripted::box;
using scripted::clicks;
using scripted::right_click;
using scripted::Snapshot;

// Points of the airborne screen (the ground screen's column 2 is the same).
const scripted::ClickStep kStart3d = box(145, 390);
// Value boxes of the airborne screen, placed by box(); the ground screen's second column shares
// these points.
const scripted::ClickStep kLatDeg = box(145, 240);
const scripted::ClickStep kLatMin = box(145, 210);
const scripted::ClickStep kStormDir = box(145, 120);
const scripted::ClickStep kStormKts = box(145, 90);
const scripted::ClickStep kTrackIn = box(145, 60);
const scripted::ClickStep kDate = box(395, 390);
const scripted::ClickStep kAircraft = box(395, 360);
const scripted::ClickStep kAtcf = box(395, 300);
const scripted::ClickStep kRadius = box(395, 240);
const scripted::ClickStep kDx = box(395, 210);
// These steps give raw coordinates instead of going through box(). Those with a negative y are
// clicked exactly as written.
const scripted::ClickStep kFlightId{300, 430};
const scripted::ClickStep kExperiment{300, 460};
const scripted::ClickStep kStormType{50, -20};
const scripted::ClickStep kAngle{250, -20};
const scripted::ClickStep kAntennaBox{380, 340};
const scripted::ClickStep kDone{640, -20};

const std::string kFlightDirectory = padded("/home/zav/20030611H1/");

// One absent() check for each of the ten job-file names, for rows whose run must stop before
// anything is written.
std::vector<OutputCheck> no_job_files() {
    std::vector<OutputCheck> checks;
    for (const std::string& name : fixtures::kJobFileNames) checks.push_back(absent(name));
    return checks;
}

// Byte-for-byte checks of the three fixture files. These catch a failed run that still rewrote a
// parameter file.
std::vector<OutputCheck> parameter_files_unchanged() {
    std::vector<OutputCheck> checks;
    for (const InputFile& f : fixtures::parameter_files())
        checks.push_back(bytes(f.path, f.content));
    return checks;
}

// Takes `a` by value so check lists can be chained from temporaries, as in no_job_files() +
// parameter_files_unchanged().
std::vector<OutputCheck> operator+(std::vector<OutputCheck> a, const std::vector<OutputCheck>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Line n of a file of the scratch directory.
std::string line_of(const std::string& file, int n) {
    // at() throws when the file has fewer than n lines, so asking past the end fails the check
    // instead of reading out of range. For example, n = 7 of jobfile_radar is the first grid line.
    const auto lines = lines_of(read_text(file));
    return lines.at(static_cast<std::size_t>(n - 1));
}

// The fixture flight with another antenna type, or another aircraft and antenna.
std::vector<InputFile> with_antenna(int type) {
    return with_line("radar_flt_params.dat", 5, " " + std::to_string(type) + " Antenna type");
}

// Reads the legs back through get_leg_params in a fresh ground session after the run has finished.
// The values checked therefore come from what that call finds, not from the scripted run's memory.
LegParams legs_written() {
    std::istringstream in;
    std::ostringstream out;
    // Output and error share one discarded stream, and standard input is empty.
    Io io{in, out, out};
    EditorSession s(io, Platform::ground);
    LegParams l;
    get_leg_params(s, l);
    return l;
}

// Counts whole-line matches only. A prompt printed twice, with nothing else on its lines, counts
// 2.
std::size_t count_lines(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

using Check = std::function<void(const std::filesystem::path&, const RunResult&)>;

// Each row seeds the scratch files, gives arguments, standard input and scripted clicks, and names
// the expected status, output, error and files. Its check then inspects after(n), the screen after
// the first n clicks: after(0) is the screen before any click.
const ProgramCase kEditorCases[] = {
    // ---------------------------------------------------------------- start and platforms
    {.name = "no argument: airborne, and the fixture flight's job files",
     .files = fixtures::parameter_files(),
     .setup = clicks({right_click()}),
     .out = contains({" You did not specify platform.\n Assume running on airborne workstation\n",
                      " i for date is           14\n i for Aircraft is           15\n",
                      "opening window\nDoppler Analysis Parameters     \n",
                      "opened window\nDoppler Analysis Parameters     \nI got here 1\n",
                      "writing flight parameters\nwrote flight parameters\n",
                      "returned from write_jobfiles\n8 jobfiles created. Good luck.\n"
                      "run command \"runa\" to process data\n"}),
     .outputs = fixtures::job_file_checks(kFlightDirectory)},
    {.name = "ground: the radar input typed at the completion",
     .args = {"G"},
     .input = "-1\n/data/030611H1/\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({right_click()}),
     .out = contains({"Not running on Airborne workstation\n", " i for date is           12\n",
                      "Enter LU number for tape drive", "Enter radar file name"}) +
            lacks({"Workstation\n", "You did not specify"}),
     .outputs = fixtures::job_file_checks(padded("/data/030611H1/"))},
    {.name = "the DONE box completes as the right button does",
     .args = {"W", "ignored"},
     .files = fixtures::parameter_files(),
     .setup = clicks({kDone}),
     .out = contains({" Airborne workstation\n", "8 jobfiles created. Good luck."}),
     .outputs = fixtures::job_file_checks(kFlightDirectory)},
    {.name = "the right button on a value box completes without editing it",
     .files = fixtures::parameter_files(),
     .setup = clicks({{kRadius.x, kRadius.y, 3}}),
     .out = contains({"8 jobfiles created. Good luck."}) + lacks({"Enter New"}),
     .outputs = fixtures::job_file_checks(kFlightDirectory)},

    // ---------------------------------------------------------------- the grid
    {.name = "airborne radius 100 refits the grid",
     .input = "100\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kRadius, right_click()}),
     .out = contains({" Enter New Radius\n"}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             const SlotTable& t = after(1).table;
             EXPECT_EQ(t.at(Role::radius).value, 122.5f);
             EXPECT_EQ(box_text(t.at(Role::radius)).substr(0, 7), " 122.50");
             for (Role r : {Role::dx, Role::dy}) EXPECT_EQ(t.at(r).value, 2.5f);
             for (Role r : {Role::ctr_x, Role::ctr_y}) EXPECT_EQ(t.at(r).value, 122.5f);
             EXPECT_EQ(line_of("jobfile_radar", 7), "    2.50    2.50    0.50");
             EXPECT_EQ(line_of("jobfile_radar", 8), "  122.50  122.50    0.00    0.00");
             EXPECT_EQ(line_of("jobfile_radar", 9), "  98  98  37");
         }},
    {.name = "airborne radius 0 gives no grid and is asked again",
     .input = "0\n49\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kRadius, right_click()}),
     .check =
         [](const std::filesystem::path&, const RunResult& r) {
             // Radius 0 is refused and the prompt repeats, so it appears twice. The 49 that
             // follows keeps the 98 points with a spacing of 1.0, since 49 = 49 × 1.0.
             EXPECT_EQ(count_lines(r.out, " Enter New Radius"), 2u);
             const SlotTable& t = after(1).table;
             EXPECT_EQ(t.at(Role::radius).value, 49.0f);
             EXPECT_EQ(t.at(Role::dx).value, 1.0f);
         }},
    {.name = "ground radius 100 changes only the radius",
     .args = {"G"},
     .input = "100\n-1\n/data/\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kRadius, right_click()}),
     .out = contains({" Enter New Radius              \n"}) + lacks({"input:"}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             const SlotTable& t = after(1).table;
             EXPECT_EQ(t.at(Role::radius).value, 100.0f);
             EXPECT_EQ(t.at(Role::dx).value, 1.5f);
             EXPECT_EQ(t.at(Role::ctr_x).value, 73.5f);
             EXPECT_EQ(line_of("jobfile_radar", 8), "  100.00  100.00    0.00    0.00");
         }},
    {.name = "a display-only slot cannot be changed",
     .files = fixtures::parameter_files(),
     .setup = clicks({kDx, right_click()}),
     .out = contains({"Cannot change dX                  \n"}) + lacks({"Enter New"}),
     .outputs = fixtures::job_file_checks(kFlightDirectory)},

    // ---------------------------------------------------------------- times and numbers
    {.name = "a time typed as 1745 is 174500",
     .input = "1745\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kStart3d, right_click()}),
     .out = contains({" Enter New Start 3D            \nEnter in 6 digit form hhmmss\n"
                      "where hh is hours, mm is min,\nand ss is seconds\n"
                      "and include any leading zeros\n",
                      " ihb,imb,isb =           17          45           0\n"}),
     .outputs = {file_contains("jobfile_radar", {"\n174500 182430\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             EXPECT_EQ(after(1).table.at(Role::start_3d).value, 174500.0f);
             EXPECT_EQ(line_of("radar_legs.dat", 3), "174500");
         }},
    {.name = "a time with a non-digit gets Error and the prompt again",
     .input = "17a5\n-1\n1745\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kStart3d, right_click()}),
     .out = contains({"and include any leading zeros\nError.\n Enter New Start 3D"}),
     .check =
         [](const std::filesystem::path&, const RunResult& r) {
             // "17a5" and "-1" are each refused with "Error.", two in all, before 1745 is
             // accepted.
             EXPECT_EQ(after(1).table.at(Role::start_3d).value, 174500.0f);
             EXPECT_EQ(count_lines(r.out, "Error."), 2u);
         }},
    {.name = "the end of standard input at a prompt writes nothing",
     .files = fixtures::parameter_files(),
     .setup = clicks({kStart3d}),
     .status = 2,
     .err = lines({"param_editor: standard input: the input ended before the answer to \"Enter "
                   "New Start 3D\""}),
     .outputs = no_job_files() + parameter_files_unchanged()},
    {.name = "an entry that is not a number is read again; -999 is unset, -998.9 passes",
     .input = "abc\n-999\n-998.9\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kStormDir, right_click(), kStormDir, right_click()}),
     .out = contains({" Enter New Stm dir             \nError. Enter integer or real number:\n",
                      "Stm dir needs value!\nPlease click on Stm dir and change\n"
                      "got passed x window stuff back to mousing\n",
                      "8 jobfiles created"}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // Clicks run kStormDir, right, kStormDir, right. -999 counts as unset, so the first
             // completion, after(2), writes nothing and keeps -999. The second storm-direction
             // click, after(3), takes -998.9.
             EXPECT_FALSE(after(2).job_files);  // the refused completion wrote nothing
             EXPECT_EQ(after(2).table.at(Role::storm_dir).value, -999.0f);
             EXPECT_EQ(after(3).table.at(Role::storm_dir).value, -998.9f);
         }},

    // ---------------------------------------------------------------- centre, motion, legs
    {.name = "an unset inbound track shows -999.90 and is asked for; track 90 is aziin 270",
     .input = "90\n",
     .files = with_line("radar_legs.dat", 7, " 60. -999.9"),
     .setup = clicks({right_click(), kTrackIn, right_click()}),
     .out = contains({"Trk In needs value!\nPlease click on Trk In and change\n"}),
     .outputs = {file_contains("jobfile_radar", {"\n    270.00     60.00\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // A -999.9 track from the file is shown as "-999.90" and blocks the first completion.
             // The typed 90 gives aziin 270, just as the fixture's track 60 gives 240.
             EXPECT_EQ(box_text(after(0).table.at(Role::track_in)).substr(0, 7), "-999.90");
             EXPECT_FALSE(after(1).job_files);
             EXPECT_FLOAT_EQ(legs_written().aziin, 270.0f);
         }},
    {.name = "Lat Deg -15 with Lat Min 30 is -14.5",
     .input = "-15\n30\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kLatDeg, kLatMin, right_click()}),
     .outputs = {file_contains("jobfile_radar", {"\n   -14.500   -65.250\n"})}},
    {.name = "Stm dir 90 at 10 knots is u 5.1446",
     .input = "90\n10\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kStormDir, kStormKts, right_click()}),
     .outputs = {file_contains("jobfile_radar", {"\n    5.14    0.00\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // Direction 90 puts all ten knots into u, 5.1446 within 1e-4, and leaves v zero. The
             // job file rounds this to "5.14 0.00".
             const LegParams l = legs_written();
             EXPECT_NEAR(l.storm_u, 5.1446f, 1e-4f);
             EXPECT_NEAR(l.storm_v, 0.0f, 1e-5f);
         }},

    // ---------------------------------------------------------------- flight identifier
    {.name = "flight id 030611I2 sets aircraft 43, KRU and flight 2",
     .input = "030611I2\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kFlightId, right_click()}),
     .out = contains({" Enter flight ID; like 030611H1 (8 char): \n",
                      " idate =        30611\n"
                      "i5.5\n"}),
     .outputs = {file_contains("jobfile_radar", {"030611I2\n"}),
                 file_contains("radar_flt_params.dat", {"          43           2  Aircraft"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             const Snapshot& s = after(1);
             EXPECT_EQ(s.table.at(Role::aircraft).value, 43.0f);
             EXPECT_EQ(s.table.at(Role::antenna).value, 3.0f);
             EXPECT_EQ(s.table.at(Role::date).value, 30611.0f);
             EXPECT_EQ(s.run.flight.flight_number, 2);
             EXPECT_EQ(s.run.flight.flight_id, "030611I2");
             EXPECT_EQ(s.antenna, "KRU");
             EXPECT_EQ(line_of("jobfile_radar", 25), "3");
         }},
    {.name = "a flight id with a non-digit date or an unknown pair is asked again",
     .input = "0306a1N1\n030611X1\n030611H3\n030611\n030611n1\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kFlightId, right_click()}),
     .out = contains({"Error.\n", "LETTER MUST BE H, I OR N AND FLIGHT NUMBER 1 OR 2\n"}),
     .outputs = {file_contains("jobfile_radar", {"030611N1\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult& r) {
             // Five answers, five prompts: a non-digit date, letter X, flight 3 and a
             // six-character id are each refused. The lower-case "030611n1" is accepted as N1,
             // giving aircraft 49 while the antenna stays G-IV.
             EXPECT_EQ(count_lines(r.out, " Enter flight ID; like 030611H1 (8 char): "), 5u);
             EXPECT_EQ(after(1).table.at(Role::aircraft).value, 49.0f);
             EXPECT_EQ(after(1).antenna, "G-IV  ");
         }},
    {.name = "a date edit rewrites the flight id; a date beyond six digits is asked again",
     .input = "1234567\n30612\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kDate, right_click()}),
     .out = contains({"Error. Enter the date as 6 digits, yymmdd:\n"}),
     .outputs = {file_contains("jobfile_radar", {"030612H1\n"}),
                 file_contains("radar_flt_params.dat", {"030612 Date\n"})},
     .check = [](const std::filesystem::path&,
                 const RunResult&) { EXPECT_EQ(after(1).run.flight.flight_id, "030612H1"); }},
    {.name = "the experiment is cut to 12 characters",
     .input = "Hurricane Fabian 2003\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kExperiment, right_click()}),
     .out = contains({" Enter New Experimenr (12 char): \n"}),
     .outputs = {file_contains("jobfile_radar", {"\nHurricane Fa\n"})}},

    // ---------------------------------------------------------------- aircraft and antenna
    {.name = "aircraft 44 gives the letter X, keeps the antenna and the job files say garbage",
     .input = "44\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kAircraft, right_click()}),
     .out = contains({" charair = X\n", " flt = 030611X1\n", "          44  is bad plane id\n"}),
     .outputs = {file_contains("jobfile_radar", {"garbage \n", "garbage _1757_xy.w"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // Aircraft 44 has no letter pair, so the flight id and the output name read
             // "garbage", but the antenna type is left at G-IV.
             EXPECT_EQ(after(1).run.flight.antenna_type, kAntennaGIV);
             EXPECT_EQ(after(1).antenna, "G-IV  ");
         }},
    {.name = "a non-integral aircraft number is asked again",
     .input = "49.7\n43\n",
     .files = with_antenna(kAntennaGIV),
     .setup = clicks({kAircraft, right_click()}),
     .out = contains({"Error. Enter a whole number:\n", " charair = I\n"}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // 49.7 is refused as not whole. Aircraft 43 then switches the antenna to KRU in this
             // build, starting from the G-IV file.
             EXPECT_EQ(after(1).table.at(Role::aircraft).value, 43.0f);
             EXPECT_EQ(after(1).run.flight.antenna_type, kAntennaKru);
             EXPECT_EQ(after(1).antenna, "KRU");
         }},
    {.name = "four antenna clicks from French return to French",
     .files = with_antenna(kAntennaFrench),
     .setup = clicks({kAntennaBox, kAntennaBox, kAntennaBox, kAntennaBox, right_click()}),
     .outputs = {file_contains("jobfile_radar", {"\n1\n 7\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // This build cycles French (1) → ORVA (0) → G-IV (2) → KRU (3) → French. The antenna
             // slot's value follows the type number at every step.
             const char* shown[] = {"French", "ORVA", "G-IV", "KRU", "French"};
             const std::int32_t types[] = {1, 0, 2, 3, 1};
             for (std::size_t n = 0; n < 5; ++n) {
                 EXPECT_EQ(after(n).antenna, shown[n]) << n;
                 EXPECT_EQ(after(n).run.flight.antenna_type, types[n]) << n;
                 EXPECT_EQ(after(n).table.at(Role::antenna).value, static_cast<float>(types[n]));
             }
         }},
    {.name = "a click at (400, 335) cycles the antenna and nothing else",
     .files = fixtures::parameter_files(),
     .setup = clicks({{400, 335}, right_click()}),
     .out = lacks({"Enter New", "Cannot change"}),
     .outputs = {file_contains("jobfile_radar", {"\n3\n 7\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // (400, 335) lies off kAntennaBox's point but still cycles the antenna. Every other
             // slot must match the screen before the click. Slots are numbered from 1 through
             // size().
             EXPECT_EQ(after(1).antenna, "KRU");
             for (int n = 1; n <= after(0).table.size(); ++n) {
                 if (after(0).table.slot(n).role == Role::antenna) continue;
                 EXPECT_EQ(after(1).table.slot(n).value, after(0).table.slot(n).value) << n;
             }
         }},
    {.name = "an antenna type outside the build's shows its number and does not cycle",
     .files = with_antenna(7),
     .setup = clicks({kAntennaBox, right_click()}),
     .outputs = {file_contains("jobfile_radar", {"\n7\n 7\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // Type 7 is on neither this build's cycle list nor its names, so the screen shows the
             // bare number both before and after the click.
             EXPECT_EQ(after(0).antenna, "7");
             EXPECT_EQ(after(1).antenna, "7");
             EXPECT_EQ(after(1).run.flight.antenna_type, 7);
         }},

    // ---------------------------------------------------------------- choices and outcome
    {.name = "tropical storm: runa_ts",
     .files = fixtures::parameter_files(),
     .setup = clicks({kStormType, right_click()}),
     .out = contains({"run command \"runa_ts\" to process data\n"}),
     .outputs = fixtures::job_file_checks(kFlightDirectory)},
    {.name = "calculated corrections: runa_anglecheck, and the flight file's corrections set",
     .files = fixtures::parameter_files(),
     .setup = clicks({kAngle, right_click()}),
     .out = contains({"run command \"runa_anglecheck\" to process data\n"}),
     .outputs = {file_contains("jobfile_radar", {"\n  31  10\n    0.00    0.00    0.00\n"}),
                 file_contains("radar_flt_params.dat", {"          31  IBST"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // The slots keep showing the stored corrections.
             EXPECT_EQ(after(1).table.at(Role::aft_az).value, 0.5f);
             // Besides the unchanged slots, the session records the choice as angle_choice 1 after
             // a single click.
             EXPECT_EQ(after(1).choices.angle_choice, 1);
         }},
    {.name = "both choices: runa_anglecheck_ts",
     .files = fixtures::parameter_files(),
     .setup = clicks({kAngle, kStormType, right_click()}),
     .out = contains({"run command \"runa_anglecheck_ts\" to process data\n"})},
    {.name = "two clicks on the angle box: back to the stored corrections",
     .files = fixtures::parameter_files(),
     .setup = clicks({kAngle, kAngle, right_click()}),
     .out = contains({"run command \"runa\" to process data\n"}),
     .outputs = fixtures::job_file_checks(kFlightDirectory)},
    {.name = "write_jobfiles refuses: no job files, its code, no script, status 1",
     .input = "100\n",
     .files = fixtures::parameter_files(),
     .setup = clicks({kAtcf, right_click()}),
     .status = 1,
     .out = contains({" No Jobfiles created!\n write_jobfiles error code           -5\n"}) +
            lacks({"run command", "Good luck"}),
     .outputs = no_job_files() + std::vector<OutputCheck>{file_contains(
                                     "radar_flt_params.dat", {"         100  ATCF Storm number"})}},
    {.name = "a parameter file that cannot be read: status 2, nothing written",
     .files = with_line("radar_legs.dat", 6, " twenty -65.25"),
     .status = 2,
     .err = contains({"radar_legs.dat, line 6"}),
     .outputs = no_job_files()},
};

// The virtual X server is started once per suite. skip_message() fills `why` and skips each row
// when the server could not run.
class EditorRows : public ::testing::TestWithParam<ProgramCase> {
  protected:
    static void SetUpTestSuite() { scripted::XvfbSuite::start(); }
    static void TearDownTestSuite() { scripted::XvfbSuite::stop(); }
    void SetUp() override {
        if (std::string why; scripted::XvfbSuite::skip_message(why)) GTEST_SKIP() << why;
    }
};
// Each row runs through run_scripted, the param_editor build.
TEST_P(EditorRows, Run) {
    expect_program_case(scripted::run_scripted, GetParam());
}
// Test names come from each row's name through program_case_name.
INSTANTIATE_TEST_SUITE_P(Rows, EditorRows, ::testing::ValuesIn(kEditorCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return program_case_name(info.param);
                         });

// ---------------------------------------------------------------- the older processor's build

const ProgramCase kRvp5Cases[] = {
    {.name = "airborne job files name radarfb.dat",
     .files = fixtures::parameter_files(),
     .setup = clicks({right_click()}),
     .outputs = fixtures::job_file_checks(padded("radarfb.dat"))},
    {.name = "three antenna clicks from French return to FRENCH",
     .files = with_antenna(kAntennaFrench),
     .setup = clicks({kAntennaBox, kAntennaBox, kAntennaBox, right_click()}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // The older build's cycle has three stops, French → ORVA → G-IV, and returns to
             // French shown as "FRENCH". KRU is not among them.
             const char* shown[] = {"French", "ORVA", "G-IV", "FRENCH"};
             const std::int32_t types[] = {1, 0, 2, 1};
             for (std::size_t n = 0; n < 4; ++n) {
                 EXPECT_EQ(after(n).antenna, shown[n]) << n;
                 EXPECT_EQ(after(n).run.flight.antenna_type, types[n]) << n;
             }
         }},
    {.name = "aircraft 49 to 42 keeps the G-IV antenna",
     .input = "42\n",
     .files = with_line("radar_flt_params.dat", 1, " 49 1", with_antenna(kAntennaGIV)),
     .setup = clicks({kAircraft, right_click()}),
     .out = contains({" charair = H\n", " flt = 030611H1\n"}),
     .outputs = {file_contains("jobfile_radar", {"\n2\n 7\n"})},
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // The file's aircraft 49 starts the screen on flight id 030611N1. Typing 42 gives
             // letter H and keeps the G-IV antenna.
             EXPECT_EQ(after(0).run.flight.flight_id, "030611N1");
             EXPECT_EQ(after(1).run.flight.antenna_type, kAntennaGIV);
             EXPECT_EQ(after(1).antenna, "G-IV  ");
         }},
    {.name = "aircraft 49 chooses G-IV; flight id 030611I2 keeps the antenna",
     .input = "49\n030611I2\n",
     .files = with_antenna(kAntennaFrench),
     .setup = clicks({kAircraft, kAntennaBox, kFlightId, right_click()}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // Aircraft 49 selects G-IV. The antenna click takes it to French, and the later
             // flight id I2 sets aircraft 43 without touching that antenna.
             EXPECT_EQ(after(1).run.flight.antenna_type, kAntennaGIV);
             EXPECT_EQ(after(2).run.flight.antenna_type, kAntennaFrench);  // G-IV -> FRENCH
             EXPECT_EQ(after(3).run.flight.antenna_type, kAntennaFrench);
             EXPECT_EQ(after(3).run.flight.aircraft, 43);
             EXPECT_EQ(after(3).antenna, "FRENCH");
         }},
    {.name = "the KRU type is outside this build: shown by its number",
     .files = with_antenna(kAntennaKru),
     .setup = clicks({kAntennaBox, right_click()}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             // Type 3 has no name in this build, so it is shown as "3" and one click leaves it
             // shown the same.
             EXPECT_EQ(after(0).antenna, "3");
             EXPECT_EQ(after(1).antenna, "3");
         }},
};

// A separate class gives the older build its own suite while reusing the X server setup and
// skipping.
class Rvp5Rows : public EditorRows {};
TEST_P(Rvp5Rows, Run) {
    expect_program_case(scripted::run_scripted_rvp5, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Rows, Rvp5Rows, ::testing::ValuesIn(kRvp5Cases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return program_case_name(info.param);
                         });

// Without a display the window cannot open: its status, and nothing written.
TEST(EditorWithoutDisplay, EndsWithTheWindowStatusAndWritesNothing) {
    // The value is copied into a string before unsetenv, since the pointer getenv returned is not
    // kept valid after the environment changes.
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    expect_program_case(
        run_param_editor,
        {.name = "no display",
         .files = fixtures::parameter_files(),
         .status = 1,
         .out = contains({" You did not specify platform.\n",
                          "opening window\nDoppler Analysis Parameters     \n window name ins rasx "
                          "is Doppler Analysis Parameters      \n rasx_open_window error # -1\n"}) +
                lacks({"opened window"}),
         .outputs = no_job_files() + parameter_files_unchanged()});
    // DISPLAY is restored only if it was set before the test. An unset variable stays unset.
    if (saved != nullptr) ::setenv("DISPLAY", previous.c_str(), 1);
}

}  // namespace
}  // namespace eyewall::param_editor
