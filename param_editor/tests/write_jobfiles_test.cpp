// write_jobfiles: the ten files of hand-written parameter files against hand-written
// goldens, the radar input of each platform and build, the statuses (earlier files left
// as they were), and every job file read back by the job-file module.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/job_file.hpp"
#include "param_editor/job_file_set.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/tests/editor_fixtures.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::param_editor {
namespace {

using namespace test_support;
using fixtures::joined;
using fixtures::padded;
using fixtures::with_line;

// One runner per platform and program build, all taken from the shared fixture template.
constexpr auto run_airborne = fixtures::run_write_jobfiles<Platform::airborne, kParamEditor>;
constexpr auto run_ground = fixtures::run_write_jobfiles<Platform::ground, kParamEditor>;
constexpr auto run_rvp5_airborne =
    fixtures::run_write_jobfiles<Platform::airborne, kParamEditorRvp5>;

// Fixture parameter files less the one named, so the run finds that file missing.
std::vector<InputFile> without(const std::string& file) {
    std::vector<InputFile> files = fixtures::parameter_files();
    std::erase_if(files, [&](const InputFile& f) { return f.path == file; });
    return files;
}

// Job files of an earlier call, which a failed call must leave as they were.
void write_earlier_files(const std::filesystem::path& dir) {
    // Each job file gets the text "earlier\n" before the run, so a case can show that a failed
    // call did not touch them.
    for (const std::string& name : fixtures::kJobFileNames) write_text(dir / name, "earlier\n");
}

// After a failed call each job file still holds "earlier\n", and nothing is left under its name
// plus ".write_jobfiles".
std::vector<OutputCheck> earlier_files_unchanged() {
    std::vector<OutputCheck> checks;
    for (const std::string& name : fixtures::kJobFileNames) {
        checks.push_back(bytes(name, "earlier\n"));
        checks.push_back(absent(name + ".write_jobfiles"));
    }
    return checks;
}

std::vector<OutputCheck> no_job_files() {
    std::vector<OutputCheck> checks;
    for (const std::string& name : fixtures::kJobFileNames) checks.push_back(absent(name));
    return checks;
}

// Airborne radar input of the default build: the flight's directory, built of the date 030611 and
// aircraft H1.
const std::string kFlightDirectory = padded("/home/zav/20030611H1/");

// Status 1 is written; -1 is a missing flight file, found before anything is printed; -3 is a
// missing leg or analysis file after the flight summary; -5 is a value that does not fit its
// job-file format or gives no grid; 2 is a file that cannot be read or written, reported on
// standard error. A storm u of 100000 needs "100000.00", 9 characters, in an F8.2 field, so it
// prints as asterisks; -1000.00 fits in 8 but touches its neighbour.
const ProgramCase kAirborneCases[] = {
    {.name = "the ten files of the fixture flight",
     .files = fixtures::parameter_files(),
     .setup = write_earlier_files,
     .status = 1,
     .out = contains({"Here are values from radar_flt_params.dat.",
                      " Flight specific info:", "Date: 030611", "Experiment: Fabian 03   ",
                      " values from radar_analysis_params.dat;", " Job files have been created."}),
     .outputs = fixtures::job_file_checks(kFlightDirectory)},
    {.name = "flight file missing",
     .files = without("radar_flt_params.dat"),
     .setup = write_earlier_files,
     .status = -1,
     .out = lines({"radar_flt_params.dat does not exist."}),
     .outputs = earlier_files_unchanged()},
    {.name = "leg file missing after the flight summary",
     .files = without("radar_legs.dat"),
     .setup = write_earlier_files,
     .status = -3,
     .out = contains(
         {" Flight specific info:", "fore p, d, r COR: ", "radar_legs.dat does not exist."}),
     .outputs = earlier_files_unchanged()},
    {.name = "analysis file missing",
     .files = without("radar_analysis_params.dat"),
     .setup = write_earlier_files,
     .status = -3,
     .out = contains({"radar_analysis_params.dat does not exist."}) + lacks({"Enter max radius"}),
     .outputs = earlier_files_unchanged()},
    {.name = "a storm motion too wide for its field",
     .files = with_line("radar_legs.dat", 9, " 100000. 4.25"),
     .setup = write_earlier_files,
     .status = -5,
     .out = contains({"jobfile_radar, line 4 (storm motion u, v): the values 100000, 4.25 do not "
                      "fit the format (2F8.2): \"********    4.25\""}) +
            lacks({"Job files have been created"}),
     .outputs = earlier_files_unchanged()},
    {.name = "a storm motion that runs into its neighbour",
     .files = with_line("radar_legs.dat", 9, " -3.5 -1000."),
     .status = -5,
     .out = contains({"jobfile_radar, line 4 (storm motion u, v): the values -3.5, -1000 do not "
                      "fit the format (2F8.2): \"   -3.50-1000.00\""}),
     .outputs = no_job_files()},
    {.name = "an ATCF number of three digits",
     .files = with_line("radar_flt_params.dat", 4, " 100 ATCF Storm number"),
     .status = -5,
     .out = contains({"jobfile_radar, line 26 (ATCF storm number): the values 100 do not fit "
                      "the format (I2): \"**\""}),
     .outputs = no_job_files()},
    {.name = "a negative time",
     .files = with_line("radar_legs.dat", 5, "17-132"),
     .status = -5,
     .out = contains({"jobfile_radar, line 5 (centre time): the values 17, -1, 32 do not fit the "
                      "format (3i2.2): \"17**32\""}),
     .outputs = no_job_files()},
    {.name = "a spacing of 0",
     .files = with_line("radar_analysis_params.dat", 2, " 0. 0.5"),
     .status = -5,
     .out = contains({"radar_analysis_params.dat, line 2: the horizontal spacing dx (km) 0 is "
                      "not greater than 0: no grid can be made of it"}),
     .outputs = no_job_files()},
    {.name = "a radius that leaves the profile grid no point",
     .files = with_line("radar_analysis_params.dat", 1, " 0.7",
                        with_line("radar_analysis_params.dat", 2, " 1.0 0.5")),
     .status = -5,
     .out = contains({"radar_analysis_params.dat, line 1: the radius gives the profile grid no "
                      "point (0 points 1.5 km apart)"}),
     .outputs = no_job_files()},
    {.name = "bad plane id",
     .files = with_line("radar_flt_params.dat", 1, " 44 1"),
     .status = 1,
     .out = contains({"          44  is bad plane id"}),
     .outputs = {file_contains("jobfile_radar",
                               {"garbage \n", "garbage _1757_xy.w", "/home/zav/20garbage /"}),
                 file_contains("jobfile_radar_profile_out", {"garbage _1757_vert_outbound.w"}),
                 file_lines("infiles", {padded("garbage _1757_xy.w")}),
                 file_lines("outfiles", {padded("garbage _1757_xy.nc")})}},
    {.name = "second flight of aircraft 49",
     .files = with_line("radar_flt_params.dat", 1, " 49,2"),
     .status = 1,
     .outputs = {file_contains("jobfile_radar", {"030611N2\n", "/home/zav/20030611N2/"})}},
    {.name = "year 50 is in this century",
     .files = with_line("radar_flt_params.dat", 2, "500611 Date"),
     .status = 1,
     .outputs = {file_contains("jobfile_radar", {"/home/zav/20500611H1/"})}},
    {.name = "year 51 is in the last",
     .files = with_line("radar_flt_params.dat", 2, "510611 Date"),
     .status = 1,
     .outputs = {file_contains("jobfile_radar", {"/home/zav/19510611H1/"})}},
    {.name = "a radius of 250 km caps the profile radii at 130",
     .files = with_line("radar_analysis_params.dat", 1, " 250."),
     .status = 1,
     .outputs = {file_contains("jobfile_radar", {"\n 333 333  37\n"}),
                 file_contains("jobfile_radar_rt", {"\n 167  24  37\n"}),
                 file_contains("jobfile_radar_profile", {"\n 130  24 121\n"}),
                 file_contains("jobfile_radar_profile_in", {"\n 130  24 121\n"})}},
    {.name = "a parameter file that cannot be read",
     .files = with_line("radar_analysis_params.dat", 8, " -10. 1. x 1."),
     .setup = write_earlier_files,
     .status = 2,
     .err = lines({"param_editor: radar_analysis_params.dat, line 8: bad real \"x\" for item 3"}),
     .outputs = earlier_files_unchanged()},
    // A number that reads but is not finite is refused with the file, not written into job
    // files that no program reads back.
    {.name = "a parameter file holding a number that is not finite",
     .files = with_line("radar_legs.dat", 9, " nan 4.25"),
     .setup = write_earlier_files,
     .status = 2,
     .err = lines({"param_editor: radar_legs.dat, line 9: a value is not a finite number"}),
     .outputs = earlier_files_unchanged()},
    {.name = "a job file that cannot be written leaves every file as it was",
     .files = fixtures::parameter_files(),
     .setup =
         [](const std::filesystem::path& dir) {
             // A directory where outfiles' .write_jobfiles file would go makes that write fail.
             write_earlier_files(dir);
             std::filesystem::create_directory(dir / "outfiles.write_jobfiles");
         },
     .status = 2,
     .err = contains({"param_editor: outfiles.write_jobfiles"}),
     .outputs =
         [] {
             std::vector<OutputCheck> checks;
             // Outfiles is skipped here because its .write_jobfiles name is the directory made in
             // the setup.
             for (const std::string& name : fixtures::kJobFileNames)
                 if (name != "outfiles") checks.push_back(absent(name + ".write_jobfiles"));
             // Every final job file, outfiles included, still holds "earlier\n".
             for (const std::string& name : fixtures::kJobFileNames)
                 checks.push_back(bytes(name, "earlier\n"));
             return checks;
         }()},
};
EYEWALL_PROGRAM_TABLE(WriteJobfilesAirborne, run_airborne, kAirborneCases);

// In the RVP5 build the airborne radar input is the disc file radarfb.dat, not the flight
// directory.
const ProgramCase kRvp5Cases[] = {
    {.name = "the disc file is the airborne radar input",
     .files = fixtures::parameter_files(),
     .status = 1,
     .outputs = fixtures::job_file_checks(padded("radarfb.dat"))},
};
EYEWALL_PROGRAM_TABLE(WriteJobfilesRvp5, run_rvp5_airborne, kRvp5Cases);

// Unit question's two lines, asked again in full after an answer that is not a number.
const std::vector<std::string> kUnitQuestion = {"Enter LU number for tape drive",
                                                "Enter a negative number if using a disk file"};

// Ground runs ask the unit first; the answers -1 and 5 are followed by the question for the radar
// file name and 7 is not. A name over 80 characters is asked again, and no answer at all fails
// with status 2 before any job file exists.
const ProgramCase kGroundCases[] = {
    {.name = "a disc unit and the typed name",
     .input = "-1\n/data/radar/fabian/\n",
     .files = fixtures::parameter_files(),
     .status = 1,
     .out = contains({"Enter LU number for tape drive", "Enter radar file name"}),
     .outputs = fixtures::job_file_checks(padded("/data/radar/fabian/"))},
    {.name = "the unit asked again after a bad answer, the name kept as typed",
     .input = "minus one\n5\n  ./iris  \n",
     .files = fixtures::parameter_files(),
     .status = 1,
     .out = contains({kUnitQuestion[0] + "\n" + kUnitQuestion[1] + "\n" + kUnitQuestion[0] + "\n" +
                      kUnitQuestion[1] + "\nEnter radar file name\n"}),
     .outputs = {file_contains("jobfile_radar", {"\n   5\n", "\n" + padded("  ./iris") + "\n"})}},
    {.name = "tape unit 7",
     .input = "7\n",
     .files = fixtures::parameter_files(),
     .status = 1,
     .out = lacks({"Enter radar file name"}),
     .outputs = {file_contains("jobfile_radar", {"\n   7\n", "\nradar\n2\n 7\n"}),
                 file_contains("jobfile_radar_out", {"\n   7\n", "\nradar\n2\n 7\n"}),
                 file_contains("jobfile_radar_profile", {"\n   7\n"})}},
    {.name = "a name longer than 80 characters is asked again",
     .input = "-1\n" + std::string(81, 'n') + "\nshort\n",
     .files = fixtures::parameter_files(),
     .status = 1,
     .out = contains({"The name is longer than 80 characters; the job files cannot hold it.\n"
                      "Enter radar file name\n"}),
     .outputs = {file_contains("jobfile_radar", {"\n" + padded("short") + "\n"})}},
    {.name = "analysis file missing after the unit questions",
     .input = "-1\nradar.dat\n",
     .files = without("radar_analysis_params.dat"),
     .setup = write_earlier_files,
     .status = -3,
     .out = contains({"Enter radar file name\nradar_analysis_params.dat does not exist.\n"}),
     .outputs = earlier_files_unchanged()},
    {.name = "no answer",
     .files = fixtures::parameter_files(),
     .status = 2,
     .err = lines({"param_editor: standard input: the input ended before the answer to \"Enter "
                   "LU number for tape drive\""}),
     .outputs = no_job_files()},
};
EYEWALL_PROGRAM_TABLE(WriteJobfilesGround, run_ground, kGroundCases);

// Every written job file reads back, through the job-file module, to the records built of
// the parameter files.
TEST(WriteJobfiles, EveryJobFileReadsBackToTheValuesWritten) {
    ScratchDir dir;
    for (const InputFile& f : fixtures::parameter_files()) write_text(f.path, f.content);
    // Unit -1 and the name are typed on standard input, as in the first ground case.
    CapturedIo io("-1\n/data/radar/fabian/\n");
    EditorSession s(io.io, Platform::ground);
    ASSERT_EQ(write_jobfiles(s), JobfilesStatus::written) << io.out.str();

    FlightParams flight;
    LegParams legs;
    AnalysisParams analysis;
    CapturedIo quiet;
    // Second session with its own quiet output reads the parameter files back into records, from
    // which the expected job files are built with the same radar input.
    EditorSession reader(quiet.io, Platform::ground);
    get_flight_params(reader, flight);
    get_leg_params(reader, legs);
    get_analysis_params(reader, analysis);
    JobFileSet want = make_job_files(flight, legs, analysis, RadarInput{-1, "/data/radar/fabian/"});
    // The spacings of line 7 are read in double precision: the profile's 0.15 km reads as
    // 0.15, not as the single precision value 0.150000006 that was written with F8.2.
    EXPECT_EQ(want.profile.dz, static_cast<double>(0.15f));
    // Three profile files are read back in double precision, so their expected spacing is 0.15
    // exactly.
    for (ProfileJobFile* p : {&want.profile, &want.profile_in, &want.profile_out}) p->dz = 0.15;

    EXPECT_EQ(read_job_file(kJobFileName), want.radar);
    EXPECT_EQ(read_job_file(kJobFileInName), want.radar_in);
    EXPECT_EQ(read_job_file(kJobFileOutName), want.radar_out);
    EXPECT_EQ(read_ring_job_file(kRingJobFileName), want.ring);
    EXPECT_EQ(read_ring_job_file(kFourierJobFileName), want.fourier);
    EXPECT_EQ(read_profile_job_file(kProfileJobFileName), want.profile);
    EXPECT_EQ(read_profile_job_file(kProfileJobFileInName), want.profile_in);
    EXPECT_EQ(read_profile_job_file(kProfileJobFileOutName), want.profile_out);
    // The fixed values, whatever the analysis file said.
    EXPECT_EQ(want.radar.ZZ, 0.0f);
    EXPECT_EQ(want.radar.ROT, 0.0f);
    EXPECT_EQ(want.ring.dtheta, 15.0);
    EXPECT_EQ(want.profile.dr, 1.5);
    EXPECT_EQ(want.radar.experiment, "Fabian 03");
}

}  // namespace
}  // namespace eyewall::param_editor
