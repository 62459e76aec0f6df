// The records the leg sweep reader writes ray by ray: the aircraft's position relative to
// the moving storm centre ("inoutradazi.txt", and "aircraftdata.txt" with the flight-level
// wind about the centre; the records are first_pass/common/storm_track.hpp's, with the leg
// reader's leg flag) and the velocity gates of every ray read ("BINOUT"):
//
//   "BINOUT"  per ray: " 7040 NUM_RAYS = " and the rays stored (list-directed), a label
//             line, the 2048 velocity gates as (10F8.1): 207 lines
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "first_pass/common/storm_track.hpp"

namespace eyewall::first_pass::leg {

using first_pass::kTrackFile;
using first_pass::TrackInputs;
using first_pass::TrackPoint;

inline constexpr const char* kAircraftFile = "aircraftdata.txt";
inline constexpr const char* kGateDumpFile = "BINOUT";

// The leg reader's leg flag of an azimuth about the centre (mathematical degrees): 1 when
// it lies within 45 degrees of the inbound leg's direction (compass aziin), else 2 within
// 45 of the outbound one, else 0.
std::int32_t leg_flag(float azimuth, float aziin, float aziout);

// Values as (10F8.1): ten to a line, each line with its newline.
void append_gates_10f8_1(std::string& out, std::span<const float> values);

// The "BINOUT" record of one ray: the count of rays stored, a label naming the reader's
// program and the velocity gates.
void append_gate_dump(std::string& out, std::int32_t nrays, std::string_view program,
                      std::span<const float> vel);

}  // namespace eyewall::first_pass::leg
