// The layout of the leg azimuth table: for each storm-relative radius bin the direction,
// seen from the storm centre, in which the aircraft flew one leg.  The leg-bearing
// programs write it per leg ("aziradin", "aziradout"); the leg-profile first pass reads
// the same layout as "aziradinout".
//
// A text file of 200 values written "(12F6.1)": sixteen lines of twelve values and a last
// line of eight, each value right-justified in six columns with one decimal.  Value n is
// the mean azimuth of radius bin n, degrees counter-clockwise from east (0 to 360), or
// -99.9 for a bin that the leg did not cross.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace eyewall::analysis_files {

inline constexpr int kLegAzimuthBins = 200;
inline constexpr float kEmptyAzimuthBin = -99.9f;
inline constexpr int kLegAzimuthValuesPerLine = 12;
inline constexpr int kLegAzimuthFieldWidth = 6;
inline constexpr std::string_view kLegAzimuthLayout = "(12F6.1)";
// Lines of the table: 16 full ones and one of 8 values.
inline constexpr int kLegAzimuthLines =
    (kLegAzimuthBins + kLegAzimuthValuesPerLine - 1) / kLegAzimuthValuesPerLine;

// The text of the table in its layout, every line ending in a newline.
std::string format_leg_azimuth_table(std::span<const float, kLegAzimuthBins> table);

}  // namespace eyewall::analysis_files
