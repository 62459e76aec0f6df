// The IRIS reader: the file list of a flight's directory of raw files, the time search,
// and ray delivery into the shared ray records, one ray per call in time order.
//
//   IrisReader reader(std::cout);
//   RayRecords rec;
//   if (reader.open_rvp8_file(rec, "/data/leg1/") != Rvp8Status::ok) ...;  // "sweeps_list"
//   if (reader.rvp8_search(start_time) != Rvp8Status::found) ...;
//   for (;;) {
//       const Rvp8Status st = reader.radar_rvp8_read(rec, 2);
//       if (st == Rvp8Status::ray) ... use rec.ray, rec.tape ...;
//       else if (st == Rvp8Status::empty_ray) ...;          // no gates
//       else if (st == Rvp8Status::file_ended_early) warn(reader.last_cut());  // and read on
//       else break;                                         // end_of_data or no_file
//   }
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/iris_structures.hpp"
#include "radar_input/iris_tdr_header.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::radar_input {

// Statuses of the reader's entry points, with the integer values the system gives them.
enum class [[nodiscard]] Rvp8Status : std::int32_t{
    ok = 0,               // open_rvp8_file: the list is made
    found = 0,            // rvp8_search: the list is positioned
    ray = 0,              // radar_rvp8_read: a ray with data
    list_error = -1,      // rvp8_search: the list could not be read (message printed)
    time_not_found = -2,  // rvp8_search: the list ended before the time (kept for callers)
    empty_ray = -4,       // radar_rvp8_read: an empty ray: gate counts 0, gates -999.0
    no_raw_name = -6,     // open_rvp8_file, rvp8_search: the first name holds no ".RAW"
    empty_list = -7,      // open_rvp8_file: the directory holds no IRIS raw file
    // radar_rvp8_read: the file just finished ended before its data did (cut, or still being
    // written); its rays before the cut have been delivered, last_cut() says where.  No ray
    // is delivered by this call; the next call reads on in the next file.
    file_ended_early = -8,
    end_of_data = -9,  // radar_rvp8_read: the file list is exhausted (message printed)
    no_file = -10,     // radar_rvp8_read: no file to read, the last search failed
};

// "ray (0)", "empty ray (-4)" ...
std::ostream& operator<<(std::ostream& os, Rvp8Status s);

// Rays of one sweep the reader holds: the system's 500, grown for finer ground-radar
// sweeps up to this bound.  Rays a sweep announces beyond it are decoded (to keep step)
// and dropped with a message.
inline constexpr int kMaxRaysHeld = 1000;

// Where an IRIS file ended before its data did.
struct IrisCut {
    std::string file;         // the file's name as listed
    std::int64_t offset = 0;  // its length in bytes: where the data stop
    int sweep = 0;            // the sweep being read when it ended (1 = first)
    int sweeps = 0;           // the sweeps its header announces
    int rays_used = 0;        // rays of that sweep read before the cut
};

// The one warning line about a cut file, naming the file and the byte offset.
std::string cut_warning(const IrisCut& cut);

// The file list the reader writes in the working directory.
inline constexpr const char* kSweepsListFile = "sweeps_list";

class IrisReader {
  public:
    // messages: the reader's standard output (time lines and messages).
    explicit IrisReader(std::ostream& messages) : out_(&messages) {}

    // Lists `directory` (names containing "RAW", sorted on the name from its fourth
    // character, that is on the date and time), writes "sweeps_list" afresh in the
    // working directory, and takes the first file's day as midnight's reference.  No
    // shell is used: any directory name is only a name.  A directory without a trailing
    // "/" is taken as the directory.  Returns ok, no_raw_name or empty_list (with a
    // message); throws IoError when the directory cannot be listed or the list cannot be
    // written.
    Rvp8Status open_rvp8_file(RayRecords& rec, const std::string& directory);

    // Positions the list at the file that holds time t (seconds of day, +86400 for the
    // days after the first file's): the last file starting before t, or the first file.
    // A time after the start of the last file is in that file.  Returns found, or
    // list_error / no_raw_name after a message; the reader then reads nothing.
    Rvp8Status rvp8_search(float t);

    // Delivers the next ray into rec.  antenna: 1 lower fuselage, 2 tail.  Returns ray,
    // empty_ray, file_ended_early, end_of_data or no_file.  A file that cannot be opened
    // prints " Coild not open file. adios " and throws FatalStop.
    Rvp8Status radar_rvp8_read(RayRecords& rec, int antenna);

    // The list as written to "sweeps_list", and the index of the next name to be read.
    const std::vector<std::string>& file_list() const { return list_.names; }
    std::size_t next_in_list() const { return list_.next; }
    // The open flag and the name of the file open or to be opened next.
    const rvp8_files& files() const { return list_.files; }
    // Day number of the first file of the list.
    std::int32_t mjd0() const { return list_.midnight.mjd0; }
    // The data types wanted in the three gate arrays and those of the current sweep.
    rvp8_data_flags& data_flags() { return data_flags_; }
    const rvp8_data_flags& data_flags() const { return data_flags_; }
    // The navigation sources chosen and the last extended header converted.
    hidden_hdr_flags& hdr_flags() { return hdr_flags_; }
    const current_tdr_hdr& tdr_header() const { return tdr_; }
    // Every file found cut so far, in the order met.
    const std::vector<IrisCut>& cuts() const { return cuts_; }
    const IrisCut& last_cut() const { return cuts_.back(); }

  private:
    // "sweeps_list" as read back and the file to be opened next.
    struct FileList {
        std::vector<std::string> names;
        std::size_t next = 0;    // index of the next name to read
        bool made = false;       // open_rvp8_file has listed the directory
        bool exhausted = false;  // the delivery read past the last name
        ::eyewall::radar_input::rvp8_files files;
        ::eyewall::radar_input::midnight midnight;
    };

    // The IRIS file being read: its headers and where the reading stands in it.
    struct OpenFile {
        IrisFile file;
        iris_record_1 record1;
        iris_record_2 record2;
        bool swap = false;
        double nyquist = 0;  // scale of 1-byte velocities
        int num_sweeps = 0;
        int num_fields = 0;
        int sweep = 0;  // current sweep, 1 = first
        RayCounters counters;
        raw_prod_bhdr bhdr;
        std::size_t sweep_start_at = 0;  // byte offset of the record that started the sweep
        int file_sweep_number = 0;       // that sweep's number in the file (0: none yet)
        bool cut = false;                // the file ended before its data did
        bool warned_xhdr = false;        // the extended header is missing or not the tail radar's
        bool warned_nyquist = false;
    };

    // The sweep being delivered (the stash): the order of its rays, their headers,
    // extended headers and times, and the decoded words of each ray's wanted fields,
    // converted into gates when the ray is delivered.
    struct SweepBuffer {
        std::vector<int> ray_order;  // ray numbers (from 1) in delivery order
        std::vector<ingest_data_hdr> field_headers;
        std::vector<TdrRay> rays;      // per ray: headers, kept fields
        std::vector<float> ray_times;  // per ray, -1 for empty rays
        KeptWords words;               // the wanted fields' words
        TdrSweepFields fields;         // how they are converted
        int num_rays = 0;
        int position = 0;  // position within the delivery order, 1 = first
        bool read = false;
        float start_time = 0;
        bool has_xhdr = false;
        DecodedRay scratch;
    };

    void open_file(RayRecords& rec, int antenna);
    int find_sweep_start(std::size_t from, int other);
    void read_sweep(RayRecords& rec);
    void reach_sweep_start();
    void read_sweep_rays(RayRecords& rec, int expected);
    void note_cut();
    // Runs a step that reads the open file.  A file that ends inside what it reads is
    // cut; any other format error skips the rest of the file with `skipping` and the
    // error.  False when the file was left.
    bool file_step(const std::function<void()>& step, const char* skipping);
    void next_file();
    void advance();
    Rvp8Status deliver(RayRecords& rec, int antenna);
    void message(const std::string& text);

    std::ostream* out_;
    FileList list_;
    OpenFile open_;
    SweepBuffer sweep_;
    rvp8_data_flags data_flags_;
    hidden_hdr_flags hdr_flags_;
    current_tdr_hdr tdr_;
    std::vector<IrisCut> cuts_;
    bool cut_to_report_ = false;  // file_ended_early is still to be returned
};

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
