// stormfix's ray source: a flight's directory of IRIS raw files, found from the mission id
// on the command line ("/home/zav/" + id + "/") or, for a short id, from the path the
// operator types.
#pragma once

#include <memory>
#include <string>

#include "foundation/program.hpp"
#include "stormfix/ray_source.hpp"

namespace eyewall::stormfix {

inline constexpr std::string_view kDataRoot = "/home/zav/";

// The data directory from the mission id argument (first 10 characters): "/home/zav/",
// the id without trailing blanks and "/" for an id of 7 to 10 characters.  A shorter id
// (or none) asks for the full path on io and reads it as one line.  Prints the id's
// length and, for a short id, the questions.
std::string data_directory(const std::string& mission_id, Io& io);

// Opens the flight's IRIS directory: the directory's messages, the list of its raw files
// ("sweeps_list" in the working directory).  A directory without IRIS raw files prints the
// reader's message and throws InputError naming the directory.
std::unique_ptr<FlightRaySource> open_iris_flight(const std::string& mission_id, Io& io);

}  // namespace eyewall::stormfix
