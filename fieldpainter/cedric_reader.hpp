// The CEDRIC reader: a panel whose "#INPUT_FLAG" is C or c draws from the CEDRIC volume of
// unit 10 x panel number ("fort.10" for panel 1, "fort.100" for panel 10; the batch file's
// data-file name is not used), through the stream layer of cedric_stream.hpp.
//
// `cedread` reads the volume header into the description `id` (cedric_header.hpp), prints
// its summary on standard output, sets the fixed axis's first coordinate and spacing, and
// walks the volume level by level, reading the plane of every field whose 8-character name
// matches one of the panel's four field names (the first matching slot takes it) and
// copying from it the plane the panel draws into `data`:
//   Z  the plane of level `lev_index` (`data`(i, j) = point (i, j));
//   Y  row `lev_index` of every level (`data`(i, level), an x-z section);
//   X  column `lev_index` of every level (`data`(j, level), a y-z section).
// With "#LEVEL_FLAG" D, `lev_index` = nint((`plt`(panel) - `fix_beg`) / `fix_inc` + 1).
// A plane item of 32768 is missing and becomes -1000; the others are 16-bit numbers
// divided by the field's scale factor.  Every level and every matching field is read,
// whatever the axis: a horizontal plane costs a pass through the volume, which also
// finds a damaged volume whatever plane is drawn.  Points of `data` that no plane writes
// keep what the previous panel left.
//
// Refused (status 2, a message naming the file or the batch file):
//   - a header with NX or NY outside 1 .. 256, more than 25 fields (or fewer than 0), a
//     negative level count, more than 256 levels for a vertical section, or a scale factor
//     of 0 for a field the panel reads (FormatError naming the file and the item's offset);
//   - a plane index (`lev_index`) outside 1 .. NZ for Z, 1 .. NY for Y, 1 .. NX for X, when
//     a field of the panel is in the volume (PanelRefused).
// A level header whose level number is not the one expected prints the file-status and
// "FETCHZ....." messages on standard output and the " +++  UNABLE TO TRANSFER ..." message
// of `cederx` on standard error, and ends the run with status 1 (FatalStop).  What the
// stream layer finds (missing file, wrong magic, short read) ends it with status 255.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fieldpainter/cedric_header.hpp"
#include "fieldpainter/cedric_stream.hpp"
#include "fieldpainter/plot_state.hpp"

namespace eyewall::fieldpainter {

// Where the reader prints: the summary and the file-status messages on out, the error
// reporter's messages on err (its unit is never set, so they go to standard error).
struct CedricIo {
    std::ostream& out;
    std::ostream& err;
};

inline constexpr float kCedricBad = -1000.0f;  // a missing point in `data`
inline constexpr int kCedricPlane = 65536;     // the most points of a plane

// What `fetchz` keeps from one call to the next within a panel.
struct FetchState {
    std::int32_t nplin = 0;   // points per plane
    std::int32_t lastlv = 0;  // the level the file stands in (0: after the volume header)
    std::int32_t lastfd = 0;  // the last field read in that level
    float zlev = 0;           // height of the level read, km
    float bad = kCedricBad;
    std::array<std::int32_t, 10> ilhd{};  // the level header
    std::vector<std::uint32_t> packed;    // the plane's groups
    std::vector<std::int32_t> work;       // the plane's items
    std::vector<float> plane;             // the plane's values, x fastest
};

// The request of one plane.
struct PlaneRequest {
    int unit;
    std::int32_t level;
    std::string_view name;  // 8 characters
};

// cedread: the whole reading of a panel's volume, as above.
void cedread(CedricFiles& files, PlotState& st, VolumeId& id, int unit, int panel, CedricIo& io);

// fetchz: the plane of one field at one level into state.plane, moving the file as needed
// (forwards from level to level, to any field within a level).
void fetchz(CedricFiles& files, FetchState& state, const PlaneRequest& request, const VolumeId& id,
            CedricIo& io);

// planst: reads and converts the level header (items 1-3 text without the byte exchange,
// 4-9 numbers); status 0 when its level number (item 5) is level, else 4, with the
// file-status message printed at once.
void planst(CedricFiles& files, int unit, std::int32_t level, std::array<std::int32_t, 10>& ilhd,
            std::int32_t& status, CedricIo& io);

// locfldid: the position (from 1) of the first of `entries` entries of `entry_length` words,
// starting at word `first_word` of id, whose first `pieces` words read as text equal the
// name's pieces of `piece_length` characters; 0 when none does.
std::int32_t locfldid(std::string_view name, const VolumeId& id, int first_word, int entry_length,
                      std::int32_t entries, int pieces, int piece_length);

// cederx: the message of an error code (501 to 579) on io.err; a fatal flag of 1 then ends
// the run (FatalStop, status 1).  Any other code prints the normal-termination lines and
// ends the run with status 0 (QuietStop).
void cederx(std::int32_t code, std::int32_t fatal, CedricIo& io);
// The lines cederx prints for a code (without the blank lines around them).
std::vector<std::string> cederx_lines(std::int32_t code);

// tapmes: the file-status message (status 1 to 5) on out.
void tapmes(std::ostream& out, int unit, std::int32_t status);

// The 16-bit conversion and shift helpers.
void alter(std::span<const std::int32_t> in, std::span<std::int32_t> out, std::int32_t n);
void asdpmd(std::span<const std::int32_t> in, std::span<std::int32_t> out, std::int32_t n);
std::int32_t lshift(std::int32_t word, std::int32_t n);
float rshift(std::int32_t word, std::int32_t n);
std::int32_t cvmgp(std::int32_t a, std::int32_t b, std::int32_t c);
// Present and called by nothing.
std::int32_t cvmgz(std::int32_t a, std::int32_t b, std::int32_t c);
std::int32_t cvmgn(std::int32_t a, std::int32_t b, std::int32_t c);
float cvmgt(float a, float b, bool c);
void shirbl(std::span<std::int32_t> words, std::int32_t n);
std::string date();   // "00/00/00": the date the operating-system call, absent, leaves
std::string clock();  // " 0/ 0/ 0"
void itime_(std::span<std::int32_t, 3> hms);  // empty
void gclwk();                                 // empty
void clsgks();                                // empty

}  // namespace eyewall::fieldpainter
