// Ram flight-level files: the aircraft's position, altitude, wind and vertical speeds at
// a fixed time step, one 24-byte little-endian record per step, no record markers.
//
// Record 1 (header):
//   0-3   real32  start time, seconds of day
//   4-7   real32  end time, seconds of day
//   8-11  real32  rate, seconds between records
//   12-15         not used
//   16-19 char4   magic "ram1"
//   20-23         not used
// Data record for time t: number nint((t - start) / rate) + 2, so record 2 holds the
// start time:
//   0-3   real32  record time, seconds of day; -999 or less marks the end of the data
//   4-7   real32  latitude, degrees; -999 or less marks a record without position
//   8-11  real32  longitude, degrees (no position: int32 number of the second neighbour)
//   12-13 int16   altitude, m (no position: with 14-15 the int32 number of the first
//                 neighbour record)
//   14-15 int16   u, cm/s
//   16-17 int16   v, cm/s
//   18-19 int16   w, cm/s
//   20-21 int16   vertical ground speed, cm/s
//   22-23         not used
//
// The reader opens only the path it is given (relative to the working directory); there
// is no fallback directory.  It never stops the program: every outcome is a status.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>

namespace eyewall::radar_input {

inline constexpr std::int64_t kRamRecordBytes = 24;

// Statuses of openramfile and readramfile.
inline constexpr std::int32_t kRamGood = 0;
// open: not a ram file (wrong magic, or a header whose times or rate are unusable);
// read: the values come from a neighbour record.
inline constexpr std::int32_t kRamNeighbour = -1;
// read: time outside the file, or the end marker reached.
inline constexpr std::int32_t kRamOutside = -2;
// read: records without position that keep naming records without position (a cycle of
// neighbours); given up after kRamMaxSubstitutions substitutions.
inline constexpr std::int32_t kRamNeighbourLoop = -3;
// read: the record lies beyond the end of the file (a short file), or nothing is open.
inline constexpr std::int32_t kRamNoRecord = 5001;
inline constexpr std::int32_t kRamNotOpen = 5002;

inline constexpr int kRamMaxSubstitutions = 8;

// The state the three entry points share.  Opened once, read many times; a second
// openramfile replaces it.
struct RamReaderState {
    std::ostream* msg = nullptr;  // message unit
    std::string path;
    std::ifstream file;
    bool is_open = false;
    float start = 0.0f;
    float end = 0.0f;
    float rate = 0.0f;
    std::int32_t lastrec = 0;
    std::int32_t maxrec = 0;                              // int((end - start) / rate + 2.0)
    std::int32_t last_read_second = 0;                    // whole seconds of the last good read
    std::array<std::uint8_t, kRamRecordBytes> current{};  // words of the current record
};

struct RamTimes {
    float start = 0.0f;  // seconds of day
    float end = 0.0f;
    float rate = 0.0f;  // seconds between records
};

// The values of one record as readramfile returns them.
struct RamValues {
    float record_time = 0.0f;     // seconds of day
    float latitude = 0.0f;        // degrees
    float longitude = 0.0f;       // degrees
    float altitude = 0.0f;        // m
    float wind_direction = 0.0f;  // degrees, the direction the wind blows from
    float wind_speed = 0.0f;      // m/s
    float u = 0.0f;               // m/s
    float v = 0.0f;
    float w = 0.0f;
    float vertical_ground_speed = 0.0f;
};

// Opens the ram file `name` and reads its header; writes its opening lines on msg.
// Returns kRamGood, kRamNeighbour (not a ram file), or the error code of the failed open
// (errno) or header read (kRamNoRecord).  times is set only on success.
std::int32_t openramfile(RamReaderState& state, const std::string& name, std::ostream& msg,
                         RamTimes& times);

// Reads the record for time t (seconds of day; a time before the start is taken to lie
// after midnight).  On kRamGood or kRamNeighbour out holds the record; on any other status
// out is left as it was.
std::int32_t readramfile(RamReaderState& state, float time, RamValues& out);

void closeramfile(RamReaderState& state);

// The record number that holds time t, before the midnight adjustment; a huge or
// undefined quotient gives a number far outside every file.
std::int64_t ram_record_number(float start, float rate, float time);

// Hours, minutes and seconds of a time in seconds: rounded to whole seconds (halves away
// from zero), hours not wrapped at 24, negative times give negative parts.
struct HourMinSec {
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
};
HourMinSec ctme1(float time);
HourMinSec ctme(float time);

}  // namespace eyewall::radar_input
