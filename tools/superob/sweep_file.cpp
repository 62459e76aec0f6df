/*
 * Builds the names and the contents of sweep files. corrected_date repairs a header day of 0.
 * name_clock and sweep_stem turn a ray time into the time part of a name, and date_directory and
 * sweep_file_path place the file. write_sweep_file formats the header, the ranges and one block
 * per ray into the caller's reused buffer, then writes it through an OutputFile that is committed
 * only after the whole text is written.
 */
#include "tools/superob/sweep_file.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/calendar.hpp"

namespace eyewall::tools::superob {

namespace {

// The four-digit year of a two-digit one (the flights of the suite lie in this century).
int full_year(int two_digit) {
    // Two-digit years 0-99 map to 2000-2099.
    return 2000 + two_digit;
}

}  // namespace

SweepDate corrected_date(const SweepDate& date) {
    // Only day 0 of a month from 1 to 12 is changed: for 0 March 2004, the day before 1 March 2004
    // is 29 February.
    if (date.day != 0 || date.month < 1 || date.month > 12) return date;
    const std::int32_t first = radar_input::cal_to_mjd(full_year(date.year), date.month, 1);
    const radar_input::CalendarDate before = radar_input::mjd_to_cal(first - 1);
    // 0 January 2000 becomes 31 December 1999, so the year wraps to 99.
    return {((before.year % 100) + 100) % 100, before.month, before.day};
}

NameClock name_clock(float time) {
    // Times far outside a flight give fields of asterisks; kept within the range of int.
    const float t = std::clamp(time, -1.0e7f, 1.0e7f);
    NameClock c;
    // Each step truncates toward zero: 3661.9 s gives 1 h, then 61.9 / 60 gives 1 min, then 1.9
    // gives 1 s.
    c.hours = static_cast<int>(t / 3600.0f);
    c.minutes = static_cast<int>((t - static_cast<float>(c.hours) * 3600.0f) / 60.0f);
    c.seconds = static_cast<int>(t - static_cast<float>(c.hours) * 3600.0f -
                                 static_cast<float>(c.minutes) * 60.0f);
    return c;
}

std::string sweep_stem(const SweepDate& date, const NameClock& clock, int beam) {
    static const fortran::Format kStem("(6I2.2,'_',I1)");
    return fortran::format(
        kStem, {date.year, date.month, date.day, clock.hours, clock.minutes, clock.seconds, beam});
}

std::string date_directory(const SweepDate& date) {
    static const fortran::Format kDate("(3I2.2)");
    return std::string(file_names::kSuperobDateParent) +
           fortran::format(kDate, {date.year, date.month, date.day});
}

std::string sweep_file_path(const SweepDate& date, const std::string& stem) {
    return date_directory(date) + "/" + stem + std::string(file_names::kSweepFileExtension);
}

void write_sweep_file(const std::string& path, const SweepLayout& layout, const SweepRays& sweep,
                      int rays, std::string& text) {
    text.clear();
    // The gate-count width comes from the layout: 4 gives "(3I2,X,I4)".
    const std::string count = "(3I2,X,I" + std::to_string(layout.count_width) + ")";
    text += fortran::format(count,
                            {layout.date.year, layout.date.month, layout.date.day, sweep.gates()});
    text += '\n';
    {
        FieldLines ranges(text);
        ranges.add(sweep.ranges());
    }
    for (int i = 0; i < rays; ++i) {
        const RayHead& h = sweep.head(i);
        FieldLines line(text);
        line.add(h.time);
        line.add(h.latitude);
        line.add(h.longitude);
        line.add(h.altitude);
        line.add(h.azimuth);
        line.add(h.elevation);
        line.add(sweep.velocities(i));
    }
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // With an error_code, a failed status check counts as "not a directory" instead of throwing,
    // so the message always names the directory.
    if (!std::filesystem::is_directory(directory, ec)) {
        throw InputError(directory.string() +
                         ": the date directory of the sweep files does not exist (" + path +
                         " not written)");
    }
    OutputFile out(path);
    out.write(text);
    out.commit();
}

}  // namespace eyewall::tools::superob
