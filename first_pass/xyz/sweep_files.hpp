// The sweep reader's output files.  They are begun when the first ray of the sweep window
// has been read and written as the run goes into temporaries beside them, which are put in
// place under their names when the run ends (a run that fails, or is killed, leaves the
// last run's files as they were):
//   "inoutradazi.txt"   storm-relative position of every ray, "(I1,2F8.2,X,I2,4I1)"
//   "fort.96"           the same record extended by the flight-level winds and motion
//   "passeditfile.txt"  radials: the output-gate velocities of every ray (and "passeditfile",
//                       its binary twin, 4-byte record markers)
//   "realtimefile.txt"  ray positions and integer velocities for the real-time transmission
//   "editfile.txt"      the averaged sweeps handed to the interpolation (and "editfile")
// "lastsweep.txt" (the progress file, which an operator reads during the run) is replaced
// whole at every sweep end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "first_pass/common/progress.hpp"
#include "first_pass/common/storm_track.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::first_pass::xyz {

inline constexpr const char* kPositionFile = first_pass::kTrackFile;
inline constexpr const char* kPositionListing = file_names::kListing96;
inline constexpr const char* kProgressFile = first_pass::kProgressFile;
inline constexpr const char* kRadialsFile = "passeditfile.txt";
inline constexpr const char* kRadialsBinary = "passeditfile";
inline constexpr const char* kRealTimeFile = "realtimefile.txt";
inline constexpr const char* kEditFile = "editfile.txt";
inline constexpr const char* kEditBinary = "editfile";

// A file written from its start and appended to as the run goes, into a temporary that
// commit() puts in place under the file's name; without commit() (a failed run) the
// temporary is removed and the earlier file stays.  Every failure (open, write, commit)
// throws IoError naming the file.
class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Begins the file afresh (a target that is a directory is refused at once).  Returns
    // the system's error number (0 on success); `open_or_throw` throws IoError instead.
    int open(const std::string& path);
    void open_or_throw(const std::string& path);
    bool is_open() const { return out_ != nullptr; }
    const std::string& path() const { return path_; }

    void write(std::string_view text);
    void write_line(std::string_view text);  // text and a newline
    // One record of a sequential unformatted file: the payload framed by its length as a
    // 4-byte little-endian integer before and after.
    void write_record(std::span<const std::uint8_t> payload);
    // Puts the file in place under its name.
    void commit();
    // Drops what was written; the earlier file stays.
    void close();

  private:
    [[noreturn]] void fail(const char* what, int err) const;
    std::unique_ptr<OutputFile> out_;
    std::string path_;
};

// The open files and what the writers keep for the whole run.
struct SweepFiles {
    AppendFile position;  // "inoutradazi.txt"
    AppendFile listing;   // "fort.96", opened with its first record
    AppendFile edit_binary;
    AppendFile edit_text;
    AppendFile radials_binary;
    AppendFile radials_text;
    AppendFile realtime;

    bool headers_written = false;  // the radials and real-time headers (first sweep)
    bool edit_headers_written = false;
    int file_m = 1;                   // input gates per output gate of the radials files
    int g = 0;                        // output gates per ray record of the run's first ranges
    int radial_gates = 0;             // output gates per ray record of the radials files: g,
                                      // then the gate count of a gate-spacing change
    int b = 0;                        // the gate before the first valid output gate
    float dr = 0.0f;                  // output gate spacing, m
    float r0 = 0.0f;                  // range before the first gate of the real-time records, m
    float gate10_range = -1.0f;       // radials files: output gate 10 when last written
    float edit_gate10_range = -1.0f;  // edit files: returned gate 10 when last written
    std::vector<float> ranges;        // output gate ranges, km
    std::vector<float> velocity;      // one ray's output velocities
    std::vector<std::int32_t> tenths;
    std::string text;   // one record being built
    ByteWriter record;  // one binary record being built

    // Puts every file begun in place.
    void commit_all();
};

// Every file name the sweep reader writes, for the removal of a killed run's temporaries.
inline constexpr const char* kReaderOutputs[] = {kPositionFile,  kPositionListing, kProgressFile,
                                                 kRadialsFile,   kRadialsBinary,   kRealTimeFile,
                                                 kEditFile,      kEditBinary};

}  // namespace eyewall::first_pass::xyz
