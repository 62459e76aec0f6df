// What the plot control writers take from the job files, read line by line as the writers
// read them ("jobfile_radar" lines 1 to 23, "jobfile_radar_profile" lines 1 to 22).  Every
// line is read before anything is written; a missing job file (which is not created), a
// missing line or a line that does not read as its numbers ends the run with an
// InputError or IoError naming the file and the line.
//
// The flight id, the times and the leg azimuth become parts of file names and of the
// generated shell commands, so each is checked to be what the commands expect:
//   - the flight id: yymmdd, an aircraft letter and a flight digit (030611H1);
//   - a time: hhmm of four digits, read from the first four characters of hhmmss (the
//     seconds are dropped), not negative;
//   - a leg azimuth: whole compass degrees of three digits (0 to 999 after truncation).
// Titles and the wind-file name go into the batch files only and are copied as they stand.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "foundation/job_file.hpp"

namespace eyewall::plot_control {

// Begin and end of a time window as hhmm.
struct HhmmWindow {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

// "jobfile_radar" line 1 read as the writers read it: the first 8 characters.  Throws
// InputError naming the file and line 1 unless they are a flight id (yymmdd, a capital
// letter, a digit).
std::string read_flight_id(JobFileReader& job);

// Line n read as "(I4,3X,I4)": the hhmm of the two times hhmmss of a time window.
HhmmWindow read_hhmm_window(JobFileReader& job, int n);

// Line n read as "(A80)": the line's first 80 characters, blank-padded to 80.
std::string read_line80(JobFileReader& job, int n);

// Requires line n to be there (a line read and ignored).
void require_line(JobFileReader& job, int n);

// Reads what a line holds with the layout fmt, for a value that is read and not used
// (a bad value still ends the run); what names it in messages.
void require_formatted(JobFileReader& job, int n, std::string_view fmt, const char* what);

// Whole degrees of a leg azimuth as the writers use them (truncated toward zero); throws
// InputError naming the file and the line when they do not make three digits.
std::int32_t whole_degrees(float azimuth, const JobFileReader& job, int n, const char* which);

// The leg whose plots are made: its azimuth is aziin or aziout of "jobfile_radar" line 23.
enum class Leg { inbound, outbound };

// What plotctl_inbound and plotctl_outbound take from the two job files.
struct ProfilePlotJob {
    std::string flight_id;      // 8 characters
    std::string storm_name;     // 12 characters, blank-padded
    HhmmWindow window;          // "jobfile_radar" line 3: the archive scripts' tag
    HhmmWindow profile_window;  // "jobfile_radar_profile" line 3: the plot names
    std::string data_file;      // "jobfile_radar_profile" line 22, 80 columns
    std::int32_t azimuth = 0;   // the leg's azimuth in whole degrees
};

// Reads both job files in the working directory, printing on out what the writers print
// while they read: "jobfile_radar" line 4 and lines 6 to 22 as 80-column lines, then the
// prompt " ENTER LEG NUMBER" before the leg azimuths.  Only the leg's own azimuth is
// checked.
ProfilePlotJob read_profile_plot_job(Leg leg, std::ostream& out);

// What plotctl_levels takes from "jobfile_radar".
struct LevelPlotJob {
    std::string flight_id;   // 8 characters
    std::string storm_name;  // 12 characters, blank-padded
    HhmmWindow window;       // line 3
    std::int32_t KMAX = 0;   // line 9, the third value
    std::string data_file;   // line 22, 80 columns
};

// Reads "jobfile_radar" lines 1 to 22 in the working directory, printing the three
// prompts of the level writer on out.
LevelPlotJob read_level_plot_job(std::ostream& out);

}  // namespace eyewall::plot_control
