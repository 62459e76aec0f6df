/*
 * Turns one fixed-column line of the storm-relative track into a TrackRecord. Each stage must pass
 * before the next one runs: first the line length, then a non-blank check on each field's columns,
 * then a read through the track layout, then a range check on radius and azimuth. Only after all
 * of these is the hhmmss time assembled. Any failure throws InputError with where at the front.
 */
#include "analysis_files/track_layout.hpp"

#include <array>
#include <cmath>
#include <sstream>

#include "foundation/errors.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::analysis_files {

namespace {

constexpr const char* kTrackFields = "(leg flag, radius, azimuth, time)";

struct TrackField {
    // Columns count from 1. The blank-field check subtracts 1 from this to get a string index.
    std::size_t first;  // column, from 1
    std::size_t width;
    const char* name;
};
// Radius spans columns 2–9 and azimuth 10–17. Column 18 is the blank that X skips, and time takes
// 19–24 for the I2 and the four I1 fields.
constexpr std::array<TrackField, 4> kTrackFieldColumns = {
    TrackField{1, 1, "leg flag"}, TrackField{2, 8, "radius"}, TrackField{10, 8, "azimuth"},
    TrackField{19, 6, "time"}};

// The radius and azimuth fields (F8.2) hold -9999.99 .. 99999.99.
constexpr float kTrackFieldLow = -9999.99f;
constexpr float kTrackFieldHigh = 99999.99f;

void check_track_value(const std::string& where, const char* what, float v) {
    // NaN and infinities fail isfinite. Both ends of the range are accepted.
    if (std::isfinite(v) && v >= kTrackFieldLow && v <= kTrackFieldHigh) return;
    std::ostringstream text;
    text << v;
    throw InputError(where + ": the " + what + " " + text.str() +
                     " is not a number the track's layout holds (-9999.99 to 99999.99)");
}

}  // namespace

TrackRecord read_track_record(std::string_view line, const std::string& where) {
    if (line.size() < kTrackLineLength) {
        throw InputError(where + ": a track line of " + std::to_string(kTrackLineLength) +
                         " characters " + kTrackFields + " was expected, " +
                         std::to_string(line.size()) + " found");
    }
    for (const TrackField& f : kTrackFieldColumns) {
        // A field is blank when the first non-blank at or after its start lies past its last
        // column, or is npos. For radius, that means only spaces at indices 1 to 8.
        if (line.find_first_not_of(' ', f.first - 1) >= f.first - 1 + f.width) {
            throw InputError(where + ": the " + f.name + " (columns " + std::to_string(f.first) +
                             " to " + std::to_string(f.first + f.width - 1) + ") is missing");
        }
    }
    // Parsed on the first call and reused by every later call.
    static const fortran::Format layout(kTrackLayout);
    TrackRecord t;
    std::int32_t hours = 0;
    std::array<std::int32_t, 4> digits{};
    const fortran::ReadResult rr = fortran::read_formatted(
        line, layout,
        {&t.flag, &t.radius, &t.azimuth, &hours, &digits[0], &digits[1], &digits[2], &digits[3]});
    if (!rr) throw InputError(where + ": " + rr.detail);
    check_track_value(where, "radius", t.radius);
    check_track_value(where, "azimuth", t.azimuth);
    // Hours 13 with digits 4, 5, 0, 7 give 130000 + 4500 + 7 = 134507.
    t.time = hours * 10000 + (digits[0] * 10 + digits[1]) * 100 + digits[2] * 10 + digits[3];
    return t;
}

}  // namespace eyewall::analysis_files
