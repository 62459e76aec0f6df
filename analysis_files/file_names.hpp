// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

namespace eyewall::file_names {

// ---- The super-observation chain (tools/superob) ------------------------------------------
// Its programs run in a working directory two levels below the flight directory: the
// radials files lie in "../Raw/", the sweep, ".ass" and ".so" files in the date directory
// "../yymmdd", and the flight's progress file is "../../lastsweep.txt".
inline constexpr std::string_view kSuperobRawDirectory = "../Raw/";
inline constexpr std::string_view kSuperobRawExtension = ".txt";
inline constexpr std::string_view kSuperobDateParent = "../";
inline constexpr std::string_view kSuperobProgressFile = "../../lastsweep.txt";
inline constexpr std::string_view kSweepFileExtension = ".swp";
inline constexpr std::string_view kSuperobNamelist = "namelist.so";
inline constexpr std::string_view kRawObservationExtension = ".ass";
inline constexpr std::string_view kSuperobExtension = ".so";

}  // namespace eyewall::file_names
