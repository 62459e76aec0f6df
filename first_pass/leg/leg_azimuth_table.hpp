// The leg azimuth table "aziradinout": for each storm-relative radius bin the direction, seen
// from the storm centre, in which the aircraft flew the leg.  The storm-centred
// interpolation measures the azimuthal distance of every gate as an arc from the table's
// azimuth at the gate's radius index.
//
// A text file of 200 values written "(12F6.1)": sixteen lines of twelve values and a last
// line of eight, each value right-justified in six columns.  Value n is the mean azimuth of
// radius bin n, degrees counter-clockwise from east (0 to 360), or -99.9 for a bin that the
// leg did not cross.  A field without a decimal point takes one implied decimal, as a
// Fortran F6.1 field does.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "analysis_files/file_names.hpp"

namespace eyewall::first_pass::leg {

inline constexpr const char* kLegAzimuthFile = file_names::kLegAzimuthTable;
inline constexpr int kLegAzimuthBins = 200;
inline constexpr float kEmptyAzimuthBin = -99.9f;

using LegAzimuthTable = std::array<float, kLegAzimuthBins>;

// Reads the table, opened read-only.  A missing file is an IoError naming it; a file with
// fewer than 17 lines, a line without one of its values (a blank field) or a field that is
// not a finite number is an InputError naming the file and the line.  What follows the 200th
// value is ignored.
LegAzimuthTable read_leg_azimuth_table(const std::filesystem::path& file = kLegAzimuthFile);

// The text of the table in its layout, every line ending in a newline.
std::string format_leg_azimuth_table(const LegAzimuthTable& table);

}  // namespace eyewall::first_pass::leg
