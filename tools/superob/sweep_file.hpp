// Sweep files: one sweep of rays, written by the sweep splitters into the date directory
// beside their working directory and gathered minute by minute by superob_maker.
//
//   ../yymmdd/yymmddhhmmss_d.swp     named after the date, the time of the sweep's first
//                                    ray and the beam digit (1 fore, 0 aft)
//   " 9 823  400"                    header: year, month, day (I2 each), a blank and the
//                                    gate count in 4 columns (3 for the edit-file builds)
//   ranges                           the gate ranges, km, eight to a line ("8F10.3")
//   rays                             per ray time, latitude, longitude, altitude, azimuth,
//                                    elevation and one velocity per gate ("8F10.3");
//                                    missing gates "  -888.800"
#pragma once

#include <string>

#include "tools/superob/record_input.hpp"
#include "tools/superob/sweep_rays.hpp"

namespace eyewall::tools::superob {

// The date of a flight's sweep files: a two-digit year.
struct SweepDate {
    int year = 0;
    int month = 1;
    int day = 1;
    bool operator==(const SweepDate&) const = default;
};

// A header date of day 0 means the last day of the month before: 0 June is 31 May, 0 March
// 2004 is 29 February and 0 January is 31 December of the year before.  Other dates are
// returned as they are.
SweepDate corrected_date(const SweepDate& date);

// Hours, minutes and seconds of a time of the run's scale for a file name, each truncated;
// the hours are not wrapped at 24 (25 h 1 min 1 s after the start day's midnight is 250101).
struct NameClock {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
NameClock name_clock(float time);

// "yymmddhhmmss_d": six two-digit fields (two asterisks for a value that does not fit) and
// the beam digit.
std::string sweep_stem(const SweepDate& date, const NameClock& clock, int beam);
// "../yymmdd", the date directory beside the working directory.
std::string date_directory(const SweepDate& date);
// date_directory + "/" + stem + ".swp".
std::string sweep_file_path(const SweepDate& date, const std::string& stem);

// What a sweep file holds besides its rays.
struct SweepLayout {
    SweepDate date;
    int count_width = 4;  // columns of the gate count in the header
};

// Writes rays 0..rays-1 of the sweep (its gate count and ranges) to path through an output
// that is put in place only when complete.  text is the caller's buffer, reused.  A path
// whose directory is missing is an InputError naming the directory.
void write_sweep_file(const std::string& path, const SweepLayout& layout, const SweepRays& sweep,
                      int rays, std::string& text);

}  // namespace eyewall::tools::superob
