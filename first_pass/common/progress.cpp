/*
 * Builds the sweep readers' progress text and writes it to the progress file. processor_time_line
 * turns the local wall clock into one formatted line, the write_progress_file overloads join lines
 * with newlines and hand the whole text to replace_file, and end_of_data_message turns a ray time
 * into a clock via ctme1, with the hours wrapped into one day.
 */
#include "first_pass/common/progress.hpp"

#include <cstdio>
#include <ctime>

#include "foundation/fortran_write.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::first_pass {

std::string processor_time_line() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return processor_time_line(local);
}

std::string processor_time_line(const std::tm& local) {
    char date[40];
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted. The year is kept to four
    // digits so that the date stays eight characters long.
    std::snprintf(date, sizeof date, "%04d%02d%02d", (local.tm_year + 1900) % 10000,
                  local.tm_mon + 1, local.tm_mday);
    return fortran::format("('PROCESSOR TIME IS ',3I2.2,' on ',A)",
                           {local.tm_hour, local.tm_min, local.tm_sec, std::string(date)});
}

void write_progress_file(const std::string& done_line, const std::string& processor_line) {
    replace_file(kProgressFile, done_line + "\n" + processor_line + "\n");
}

void write_progress_file(std::span<const std::string> lines) {
    std::string text;
    // Every line gets its own newline, so an empty span writes an empty file.
    for (const std::string& line : lines) text += line + "\n";
    replace_file(kProgressFile, text);
}

radar_input::HourMinSec clock_of(float time) {
    radar_input::HourMinSec t = radar_input::ctme1(time);
    // The double modulo also brings negative hours into 0..23: 25 gives 1, and -1 gives 23.
    t.hours = ((t.hours % 24) + 24) % 24;
    return t;
}

std::string end_of_data_message(float last_ray_time) {
    const radar_input::HourMinSec t = clock_of(last_ray_time);
    return "END OF RADAR DATA BEFORE THE END OF THE SWEEP WINDOW; LAST RAY AT " +
           fortran::format("(I2.2,':',I2.2,':',I2.2)", {t.hours, t.minutes, t.seconds});
}

}  // namespace eyewall::first_pass
