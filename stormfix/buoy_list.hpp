// The buoys of the legs map: "buoys_file" in the working directory names the buoy list on
// its first line (its second line names the PostScript prologue template, which the pen
// layer reads), and the buoy list holds two header lines and then one buoy a line in the
// layout "(a5,1x,f5.2,1x,f7.2)": a 5-character name, the latitude and the longitude
// (degrees, west negative), e.g. "BUOY1 20.13  -69.85".  Both files are only read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace eyewall::stormfix {

inline constexpr std::size_t kMaxBuoys = 100;

struct Buoy {
    std::string name;  // 5 characters, blanks included
    float lat = 0.0f;
    float lon = 0.0f;
};

// The buoy list's name: line 1 of "buoys_file", cut to 80 characters, without trailing
// blanks.  Throws IoError naming "buoys_file" when it cannot be opened, InputError when it
// has no first line or that line is blank.
std::string buoy_list_name();

// The buoys of a list: the lines after its two header lines, up to the end of the file, a
// line that does not read in the layout, or 100 buoys, whichever comes first (a list
// shorter than its header holds no buoys).  Throws IoError naming the file when it cannot
// be opened.
std::vector<Buoy> read_buoy_list(const std::filesystem::path& list);

}  // namespace eyewall::stormfix
