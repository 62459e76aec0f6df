// Progress reports of the sweep readers: the progress file "lastsweep.txt", rewritten at
// every sweep end with the reader's own completion line and the wall-clock line, and the
// message of data that end before the sweep window does.
#pragma once

#include <ctime>
#include <span>
#include <string>

#include "analysis_files/file_names.hpp"
#include "radar_input/ram_file.hpp"

namespace eyewall::first_pass {

inline constexpr const char* kProgressFile = file_names::kProgressFile;

// "PROCESSOR TIME IS hhmmss on ccyymmdd" of the wall clock (local time).
std::string processor_time_line();
// The same line for a given local time (a reader's injected clock).
std::string processor_time_line(const std::tm& local);

// Rewrites "lastsweep.txt" with the two lines (each with its newline): the new file renamed
// over the old one, not synced (the file is whole at every moment; it is only a report to
// the operator during the run, rewritten at every sweep).  IoError when it cannot be
// written, the earlier file then staying as it was.
void write_progress_file(const std::string& done_line, const std::string& processor_line);
// The same with any number of lines.
void write_progress_file(std::span<const std::string> lines);

// Hours, minutes and seconds of a time of the run's scale (past 86400 after midnight),
// rounded to the second, with the hours brought within the day.
radar_input::HourMinSec clock_of(float time);

// "END OF RADAR DATA BEFORE THE END OF THE SWEEP WINDOW; LAST RAY AT hh:mm:ss".
std::string end_of_data_message(float last_ray_time);

}  // namespace eyewall::first_pass
