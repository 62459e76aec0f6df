// The leg azimuth table "aziradinout": for each storm-relative radius bin the direction, seen
// from the storm centre, in which the aircraft flew the leg.  The storm-centred
// interpolation measures the azimuthal distance of every gate as an arc from the table's
// azimuth at the gate's radius index.
//
// The layout is that of analysis_files/leg_azimuth_layout.hpp (200 values written
// "(12F6.1)").  A field without a decimal point takes one implied decimal, as a Fortran
// F6.1 field does.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "analysis_files/file_names.hpp"
#include "analysis_files/leg_azimuth_layout.hpp"

namespace eyewall::first_pass::leg {

inline constexpr const char* kLegAzimuthFile = file_names::kLegAzimuthTable;
inline constexpr int kLegAzimuthBins = analysis_files::kLegAzimuthBins;
inline constexpr float kEmptyAzimuthBin = analysis_files::kEmptyAzimuthBin;

using LegAzimuthTable = std::array<float, kLegAzimuthBins>;

// Reads the table, opened read-only.  A missing file is an IoError naming it; a file with
// fewer than 17 lines, a line without one of its values (a blank field) or a field that is
// not a finite number is an InputError naming the file and the line.  What follows the 200th
// value is ignored.
LegAzimuthTable read_leg_azimuth_table(const std::filesystem::path& file = kLegAzimuthFile);

// The text of the table in its layout, every line ending in a newline.
std::string format_leg_azimuth_table(const LegAzimuthTable& table);

}  // namespace eyewall::first_pass::leg
