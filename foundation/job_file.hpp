// The job files that the job-file editor writes and every analysis program reads:
// "jobfile_radar" (26 lines: the Cartesian analysis, also re-read by the sweep readers),
// "jobfile_radar_profile" (24 lines: the leg-profile analysis) and "jobfile_radar_rt" /
// "jobfile_radar_fourier" (22 lines: the ring first pass and the Fourier solver).  A job
// file names none of its values; each sits on a fixed line, and each program reads the
// lines it needs with its own format and its own checks.  Two levels serve them:
//
//   - JobFileReader: line n read with a Fortran format or list-directed into any targets,
//     returning the read's status (its IOSTAT) so that a program can print its own message;
//     require() turns a failed read into an InputError naming the file and the line.
//   - JobFile, ProfileJobFile and RingJobFile: one named field per value (the last two share
//     their grid lines 7 to 9, StormGridLines).  read_job_line() reads line n into the
//     record with the line's usual layout (below); read_job_file(), read_profile_job_file()
//     and read_ring_job_file() read every line, each one checked; format_job_file() and
//     write_job_file() write the editor's layout.
//
// A program that reads some lines its own way mixes both, for example a sweep reader:
//
//   JobFileReader job(kJobFileName);                     // IoError when it cannot be opened
//   JobFile j;
//   job.require(1, read_job_line(job, 1, j));            // flight id "(A8)"
//   std::string name;
//   job.require(2, job.read_formatted(2, "(A12)", {fortran::chars(name, 12)}));
//   for (int n = 11; n <= 18; ++n)
//       if (auto r = read_job_line(job, n, j); !r) ... " Bad Input Data" with r.iostat() ...
//
// Lines may be read in any order and more than once.  Each line is a record of its own: a
// list-directed read that finds too few values on its line ends with short_line (IOSTAT -1)
// instead of going on to the next line, which would shift every later value by one line.
// A line beyond the end of the file reads as end_of_file (IOSTAT -1).
//
// The lines as read_job_line() reads them ("list" is list-directed):
//   line  jobfile_radar                  jobfile_radar_profile      jobfile_radar_rt, _fourier
//    1    "(A8)"  flight_id               the same                   the same
//    2    "(A32)" experiment              the same                   the same
//    3    "(3I2,X,3I2)" time_window       the same                   the same
//    4    list storm_u, storm_v           the same                   the same
//    5    "(3I2)" center_time             the same                   the same
//    6    list OLAT, OLON                 the same                   the same
//    7    list SX, SY, SZ (double)        list dr, dtheta, dz        list dr, dtheta, dz
//                                         (double)                   (double)
//    8    list XZ, YZ, ZZ, ROT            list rmin, azmin, z0, ROT  list rmin, azmin, z0 (*)
//    9    list IMAX, JMAX, KMAX           list IRMAX, ITMAX, KMAX    list IRMAX, ITMAX, KMAX
//   10    list LUNRT                      the same (lines 10 to 21)  the same (lines 10 to 22)
//   11    list IBST, INOB
//   12    list aft.AZMCOR, aft.ELCOR, aft.RDELCOR
//   13    list aft.PCOR, aft.DCOR, aft.RCOR
//   14    list fore.AZMCOR, fore.ELCOR, fore.RDELCOR
//   15    list fore.PCOR, fore.DCOR, fore.RCOR
//   16    list NOISE, DBZRS, DBZCOR, DBZSLOPE
//   17    list SWTHRESH
//   18    "(3I2,1X,3I2)" sweep_window
//   19    list FACTZ
//   20    list HTBB, DBB
//   21    list dbz_all_ice, dbz_all_water
//   22    "(A80)" output_file             "(A80)" output_file        "(A80)" output_file
//   23    list aziin, aziout              list atcf_number
//   24    "(A80)" radarfile               list aziin, aziout
//   25    list IFRANCE
//   26    list atcf_number
// Texts are kept without their trailing blanks.  (*) The ring programs read the first three
// values of line 8 and skip the rest: the rotation is written (0.00) but not read.
//
// The editor's layout, as the writer produces it: "(a8)", "(A12)" (the experiment is cut
// to 12 characters), times "(3i2.2,1x,3i2.2)" and "(3i2.2)", storm motion "(2F8.2)",
// origin "(2F10.3)", lines 7, 8 and 12 to 17 "(4F8.2)", lines 9 to 11 "(3I4)", line 19
// "(F10.1)", lines 20, 21 and the azimuths "(2F10.2)", the names "(A80)" (the radar input
// "(A5)" when LUNRT is above 5), IFRANCE "(I1)", the ATCF number "(I2)".  A value that its
// field cannot hold (asterisks, or a number filling its whole field so that it runs into
// the one before) or a text longer than its field is refused with an InputError naming
// the line and the values: such a file would not read back as written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall {

inline constexpr const char* kJobFileName = "jobfile_radar";
inline constexpr const char* kProfileJobFileName = "jobfile_radar_profile";
inline constexpr const char* kRingJobFileName = "jobfile_radar_rt";
inline constexpr const char* kFourierJobFileName = "jobfile_radar_fourier";
// The Cartesian and leg-profile layouts over the inbound and the outbound leg's window.
inline constexpr const char* kJobFileInName = "jobfile_radar_in";
inline constexpr const char* kJobFileOutName = "jobfile_radar_out";
inline constexpr const char* kProfileJobFileInName = "jobfile_radar_profile_in";
inline constexpr const char* kProfileJobFileOutName = "jobfile_radar_profile_out";
inline constexpr int kJobFileLines = 26;
inline constexpr int kProfileJobFileLines = 24;
inline constexpr int kRingJobFileLines = 22;

// Seconds in a day: times of day past midnight of the first day run on beyond it.
inline constexpr float kSecondsPerDay = 86400.0f;

// A time of day as a job file holds it, hhmmss.
struct ClockTime {
    std::int32_t hh = 0;
    std::int32_t mm = 0;
    std::int32_t ss = 0;

    // 3600 hh + 60 mm + ss, in single precision as the programs compute it.
    float seconds() const { return 3600.0f * hh + 60.0f * mm + static_cast<float>(ss); }
    bool operator==(const ClockTime&) const = default;
};

// Begin and end; an end before the begin passes midnight.
struct TimeWindow {
    ClockTime begin;
    ClockTime end;

    // The end in seconds of the begin's day: past kSecondsPerDay when the window passes
    // midnight (equal times do not wrap).
    float end_seconds() const {
        const float b = begin.seconds();
        const float e = end.seconds();
        return b > e ? e + kSecondsPerDay : e;
    }
    bool operator==(const TimeWindow&) const = default;
};

// The corrections of one beam: aft lines 12 and 13, fore lines 14 and 15.
struct BeamCorrections {
    float AZMCOR = 0.0f;   // rotation correction, degrees
    float ELCOR = 0.0f;    // tilt correction, degrees
    float RDELCOR = 0.0f;  // range-delay correction, km
    float PCOR = 0.0f;     // pitch correction, degrees
    float DCOR = 0.0f;     // drift correction, degrees
    float RCOR = 0.0f;     // roll correction, degrees
    bool operator==(const BeamCorrections&) const = default;
};

// The lines every job file shares: 1 to 6 and 10 to 22 (lines 7 to 9 hold the grid, whose
// kind differs between the files).
struct JobFileCommon {
    std::string flight_id;       // 1: yymmdd, aircraft letter (H, I, N), flight digit
    std::string experiment;      // 2
    TimeWindow time_window;      // 3: the analysis window
    float storm_u = 0.0f;        // 4: storm motion, m/s
    float storm_v = 0.0f;        //
    ClockTime center_time;       // 5: the time every observation is advected to
    float OLAT = 0.0f;           // 6: storm centre / grid origin, degrees north
    float OLON = 0.0f;           //    degrees east
    std::int32_t LUNRT = -1;     // 10: radar input unit; above 6 selects the tape entry points
    std::int32_t IBST = 0;       // 11: leading gates treated as missing
    std::int32_t INOB = 0;       //     gate count of the along-ray unfolding
    BeamCorrections aft;         // 12, 13
    BeamCorrections fore;        // 14, 15
    float NOISE = 0.0f;          // 16: reflectivity noise threshold, dBZ
    float DBZRS = 0.0f;          //     its reference range, km
    float DBZCOR = 0.0f;         //     reflectivity offset, dB
    float DBZSLOPE = 0.0f;       //     reflectivity slope
    float SWTHRESH = 0.0f;       // 17: spectral-width threshold, m/s
    TimeWindow sweep_window;     // 18: the sweep reader's window
    float FACTZ = 0.0f;          // 19: fourth-order continuity factor
    float HTBB = 0.0f;           // 20: melting band height, km
    float DBB = 0.0f;            //     and depth, km
    float dbz_all_ice = 0.0f;    // 21: below this reflectivity the fall speed is all ice
    float dbz_all_water = 0.0f;  //     above this all water, dBZ
    std::string output_file;     // 22: the analysis's wind file
    bool operator==(const JobFileCommon&) const = default;
};

// "jobfile_radar".
struct JobFile : JobFileCommon {
    double SX = 0.0;               // 7: grid spacing, km
    double SY = 0.0;               //
    double SZ = 0.0;               //
    float XZ = 0.0f;               // 8: origin relative to the grid's lower-left corner, km
    float YZ = 0.0f;               //
    float ZZ = 0.0f;               //    height of level 1, km
    float ROT = 0.0f;              //    y axis, degrees clockwise from north
    std::int32_t IMAX = 0;         // 9: grid size
    std::int32_t JMAX = 0;         //
    std::int32_t KMAX = 0;         //
    float aziin = 0.0f;            // 23: leg azimuths seen from the storm centre, compass degrees
    float aziout = 0.0f;           //
    std::string radarfile;         // 24: the IRIS directory (or "radar" for the tape)
    std::int32_t IFRANCE = 2;      // 25: antenna type: 0 ORVA, 1 French, 2 G-IV, 3 KRU
    std::int32_t atcf_number = 0;  // 26: ATCF storm number
    bool operator==(const JobFile&) const = default;
};

// Lines 7 to 9 of the storm-centred files, "jobfile_radar_profile", "jobfile_radar_rt"
// and "jobfile_radar_fourier": a radius-azimuth-height grid.
struct StormGridLines {
    double dr = 0.0;         // 7: radius step, km
    double dtheta = 0.0;     //    azimuth step, degrees
    double dz = 0.0;         //    level step, km
    float rmin = 0.0f;       // 8: first radius, km
    float azmin = 0.0f;      //    first azimuth, degrees counter-clockwise from east
    float z0 = 0.0f;         //    height of level 1, km
    float ROT = 0.0f;        //    rotation, degrees: written, not read by the ring programs (*)
    std::int32_t IRMAX = 0;  // 9: radii
    std::int32_t ITMAX = 0;  //    azimuths
    std::int32_t KMAX = 0;   //    levels
    bool operator==(const StormGridLines&) const = default;
};

// "jobfile_radar_profile": the storm-centred grid, then the ATCF number and the legs.
struct ProfileJobFile : JobFileCommon, StormGridLines {
    std::int32_t atcf_number = 0;  // 23
    float aziin = 0.0f;            // 24
    float aziout = 0.0f;           //
    bool operator==(const ProfileJobFile&) const = default;
};

// "jobfile_radar_rt" (the ring first pass) and "jobfile_radar_fourier" (the Fourier solver,
// whose line 22 names its polar wind file): the storm-centred grid, and no lines after 22.
struct RingJobFile : JobFileCommon, StormGridLines {
    bool operator==(const RingJobFile&) const = default;
};

// The lines of one job file, read on demand.
class JobFileReader {
  public:
    // Opens the file; throws IoError naming it (with the system's error number) when it
    // cannot be opened.
    explicit JobFileReader(const std::filesystem::path& file);
    // Reads an open stream; name is used in messages.
    JobFileReader(std::istream& in, std::string name);

    const std::string& file_name() const { return in_.file_name(); }

    // Line n (from 1) without its newline, or nullptr when the file has fewer lines.
    const std::string* line(int n);

    fortran::ReadResult read_formatted(int n, const fortran::Format& fmt, fortran::Targets targets);
    fortran::ReadResult read_list(int n, fortran::Targets targets);
    fortran::ReadResult read_formatted(int n, std::string_view fmt,
                                       std::initializer_list<fortran::Target> targets) {
        return read_formatted(n, fortran::Format(fmt), {targets.begin(), targets.size()});
    }
    fortran::ReadResult read_list(int n, std::initializer_list<fortran::Target> targets) {
        return read_list(n, fortran::Targets(targets.begin(), targets.size()));
    }

    // "<file>, line <n>: <what went wrong>".
    std::string describe(int n, const fortran::ReadResult& r) const;
    // Throws InputError with describe()'s message unless r is ok.
    void require(int n, const fortran::ReadResult& r) const;

  private:
    fortran::LineReader in_;
    std::vector<std::string> lines_;
};

// Line n of the record in its usual layout (table above).  A failed read leaves the
// fields of the line as fortran::read_* leaves its targets; the result's detail names the
// line's values.  n outside 1..26 (1..24, 1..22) throws InputError: a fault of the caller.
fortran::ReadResult read_job_line(JobFileReader& in, int n, JobFile& job);
fortran::ReadResult read_job_line(JobFileReader& in, int n, ProfileJobFile& job);
fortran::ReadResult read_job_line(JobFileReader& in, int n, RingJobFile& job);

// Every line, each checked (InputError naming the file and the line).  Lines after the
// last one are ignored.
JobFile read_job_file(const std::filesystem::path& file = kJobFileName);
ProfileJobFile read_profile_job_file(const std::filesystem::path& file = kProfileJobFileName);
// "jobfile_radar_fourier" has the same layout: read_ring_job_file(kFourierJobFileName).
RingJobFile read_ring_job_file(const std::filesystem::path& file = kRingJobFileName);

// The text of the file in the editor's layout, every line ending in a newline; InputError
// for a value that its field cannot hold, naming the file as `name` (the file the text is
// meant for: "jobfile_radar_in" is a JobFile too).
std::string format_job_file(const JobFile& job, std::string_view name = kJobFileName);
std::string format_job_file(const ProfileJobFile& job, std::string_view name = kProfileJobFileName);
std::string format_job_file(const RingJobFile& job, std::string_view name = kRingJobFileName);

// Writes the file through OutputFile (an earlier file stays when writing fails).
void write_job_file(const std::filesystem::path& file, const JobFile& job);
void write_job_file(const std::filesystem::path& file, const ProfileJobFile& job);
void write_job_file(const std::filesystem::path& file, const RingJobFile& job);

}  // namespace eyewall
