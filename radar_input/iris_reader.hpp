// The IRIS reader: the file list of a flight's directory of raw files, the time search,
// and ray delivery into the shared ray records, one ray per call in time order.
//
//   IrisReader reader(std::cout);
//   RayRecords rec;
//   if (open_rvp8_file(reader, rec, "/data/leg1/") != 0) ...;   // writes "sweeps_list"
//   if (rvp8_search(reader, start_time) != 0) ...;              // must be tested
//   for (;;) {
//       int st = radar_rvp8_read(reader, rec, 2);
//       if (st == kRvp8EndOfData) break;                        // the list ran out
//       if (st == kRvp8Ray) ... use rec.ray, rec.tape ...;      // kRvp8EmptyRay: no gates
//   }
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/iris_structures.hpp"
#include "radar_input/iris_tdr_header.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::radar_input {

// radar_rvp8_read statuses.
inline constexpr int kRvp8Ray = 0;         // a ray with data
inline constexpr int kRvp8EmptyRay = -4;   // an empty ray: gate counts 0, gates -999.0
inline constexpr int kRvp8EndOfData = -9;  // the file list is exhausted (message printed)
inline constexpr int kRvp8NoFile = -10;    // no file to read: the last search failed

// Rays of one sweep the reader holds: the system's 500, grown for finer ground-radar
// sweeps up to this bound.  Rays a sweep announces beyond it are decoded (to keep step)
// and dropped with a message.
inline constexpr int kMaxRaysHeld = 1000;

// open_rvp8_file / rvp8_search statuses.
inline constexpr int kRvp8Found = 0;
inline constexpr int kRvp8ListError = -1;     // the list could not be read
inline constexpr int kRvp8TimeNotFound = -2;  // (kept for callers; see rvp8_search)
inline constexpr int kRvp8NoRawName = -6;     // the first name holds no ".RAW"
inline constexpr int kRvp8EmptyList = -7;     // the directory holds no IRIS raw file

// The reader's context: its own records and the state it keeps between calls.
struct IrisReader {
    explicit IrisReader(std::ostream& messages) : out(&messages) {}

    std::ostream* out;  // standard output of the reader: time lines and messages

    // Records of the reader.
    ::eyewall::radar_input::stash stash;
    ::eyewall::radar_input::rvp8_files rvp8_files;
    ::eyewall::radar_input::rvp8_data_flags rvp8_data_flags;
    ::eyewall::radar_input::midnight midnight;
    ::eyewall::radar_input::hidden_hdr_flags hidden_hdr_flags;
    ::eyewall::radar_input::current_tdr_hdr current_tdr_hdr;

    // "sweeps_list" as read back, and the index of the next line to read.
    std::vector<std::string> list;
    std::size_t list_next = 0;
    bool list_open = false;
    bool list_exhausted = false;  // the delivery read past the last name

    // The open file and its headers.
    IrisFile file;
    iris_record_1 record1;
    iris_record_2 record2;
    bool swap = false;
    double nyquist = 0;  // scale of 1-byte velocities

    // Delivery state.
    int num_sweeps = 0;
    int num_fields = 0;
    int sweep = 0;     // current sweep, 1 = first
    int position = 0;  // position within the delivery order, 1 = first
    bool sweep_read = false;
    float sweep_start_time = 0;
    RayCounters counters;
    raw_prod_bhdr bhdr;
    std::vector<ingest_data_hdr> field_headers;
    std::vector<ray_header> ray_headers;  // per ray of the sweep
    std::vector<tdr_ext_header> air_hdr;  // per ray of the sweep
    std::vector<float> ray_times;         // per ray of the sweep, -1 for empty rays
    int num_rays = 0;
    std::size_t sweep_start_at = 0;  // byte offset of the record that started the sweep read
    int file_sweep_number = 0;       // that sweep's number in the file (0: none yet)
    bool sweep_has_xhdr = false;
    bool warned_xhdr = false;  // per file: the extended header is missing or not the tail radar's
    bool warned_nyquist = false;
    DecodedRay scratch;
};

// Lists `directory` (names containing "RAW", sorted on the name from its fourth
// character, that is on the date and time), writes "sweeps_list" afresh in the working
// directory, and takes the first file's day as midnight's reference.  No shell is used:
// any directory name is only a name.  A directory without a trailing "/" is taken as the
// directory.  Returns 0, kRvp8NoRawName, or kRvp8EmptyList (with a message); throws
// IoError when the directory cannot be listed or the list cannot be written.
int open_rvp8_file(IrisReader& reader, RayRecords& rec, const std::string& directory);

// Positions the list at the file that holds time t (seconds of day, +86400 for the days
// after the first file's): the last file starting before t, or the first file.  A time
// after the start of the last file is in that file.  Returns 0 or a failure status
// (kRvp8ListError, kRvp8NoRawName) after a message; the reader then reads nothing.
[[nodiscard]] int rvp8_search(IrisReader& reader, float t);

// Delivers the next ray into rec.  antenna: 1 lower fuselage, 2 tail.
// Returns kRvp8Ray, kRvp8EmptyRay, kRvp8EndOfData or kRvp8NoFile.  A file that cannot
// be opened prints " Coild not open file. adios " and throws FatalStop.
int radar_rvp8_read(IrisReader& reader, RayRecords& rec, int antenna);

// Splits a time of day (not wrapped at 24 h).
void convert_time(float time, int& hours, int& minutes, int& seconds);

// Smallest and largest of the values above `missing`, starting from -missing and missing.
void get_ray_min_max(std::span<const float> values, float missing, float& minimum, float& maximum);

// Start time of a file from its name (hh*3600 + mm*60 + ss, +86400 when its day is after
// mjd0); false when the name holds no ".RAW" or its date is not numeric.
bool iris_name_time(const std::string& name, std::int32_t mjd0, float& start,
                    std::int32_t* day_number = nullptr);

// The delivery order of a sweep (ray numbers from 1) from the ray times (-1 for a ray
// without time): from the earliest ray, around the sweep in the direction in which the
// times rise; where ray numbers and times disagree the times hold.
std::vector<int> delivery_order(const std::vector<float>& times);

}  // namespace eyewall::radar_input
