// The layout of a record of the storm-relative track "inoutradazi.txt" that the first
// passes log for every ray, as the leg solver and the leg-bearing programs read it back:
// "(I1,2F8.2,X,I2,4I1)", 24 characters: the leg flag (1 inbound, 2 outbound, 0 neither),
// the radius from the storm centre (km), the azimuth from the centre (degrees
// counter-clockwise from east), a blank, the hours and the four digits of the minutes and
// seconds.  What follows the 24 characters is not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eyewall::analysis_files {

inline constexpr std::string_view kTrackLayout = "(I1,2F8.2,X,I2,4I1)";
inline constexpr std::size_t kTrackLineLength = 24;

struct TrackRecord {
    std::int32_t flag = 0;
    float radius = 0.0f;    // km
    float azimuth = 0.0f;   // degrees counter-clockwise from east
    std::int32_t time = 0;  // hhmmss
};

// The record of one line read in its layout.  InputError, the message beginning with where
// ("<file>, line <n>"), for a line shorter than the layout, a field left blank, a field
// that does not read, or a radius or azimuth that is not a finite number the layout can
// hold (-9999.99 to 99999.99).
TrackRecord read_track_record(std::string_view line, const std::string& where);

}  // namespace eyewall::analysis_files
