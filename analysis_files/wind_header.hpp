// The wind-file header: the first record of every wind file (the suite's grid file),
// 256 bytes framed by the length 256 before and after (264 bytes in the file).
// Little-endian numbers; texts are 8-bit characters, blank-padded, no terminator.
//
//   payload  width  type    field       content
//   0        4      text    KEYWORD     "WIND" packed planes, "RUV " real planes, ...
//   4        8      text    FLTNAME     flight identifier
//   12       12     text    STMNAME     storm name
//   24       4      text    RADAR       radar identifier
//   28       32     text    EXPERIMENT  experiment text
//   60       32     text    CREATIME    creation time text
//   92       28     text    EXTRA1      spare text
//   120      4      int32   IMAX        points per row (x)
//   124      4      int32   JMAX        rows per level (y)
//   128      4      int32   KMAX        levels
//   132      4      int32   KOUNT       number of sweeps
//   136      4      int32   NMOSM       0 earth-relative, non-zero storm-relative
//   140      4      int32   IUNFLD      unfolding flag
//   144      4      int32   IATTEN      intervening-attenuation flag
//   148      4      int32   FLAG        Doppler flag
//   152      4      int32   EXTRA2      spare
//   156      4      int32   EXTRA3      spare
//   160      4      real32  STIME       start time of the data
//   164      4      real32  ETIME       end time of the data
//   168      4      real32  OLAT        latitude of the grid origin, degrees
//   172      4      real32  OLON        longitude of the grid origin, degrees
//   176      4      real32  SX          grid spacing along x, km
//   180      4      real32  SY          grid spacing along y, km
//   184      4      real32  SZ          level spacing, km
//   188      4      real32  XZ          origin from the lower-left corner along x, km
//   192      4      real32  YZ          origin from the lower-left corner along y, km
//   196      4      real32  ZZ          height of level 1, km
//   200      4      real32  ROT         rotation of the grid, degrees
//   204..236        real32  RA, CO1, CO2, AZMCOR, ELCOR, THRESH, POWERT, BIEL, AZBIEL
//   240      4      real32  ETIME1      second time of day
//   244      4      real32  STIME2      second start time
//   248      4      real32  EXTRA6      spare
//   252      4      real32  EXTRA7      spare
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::analysis_files {

inline constexpr std::size_t kWindHeaderBytes = 256;

// The fields by their names; ETIME is spelt ETIME_ because <cerrno> defines ETIME as a
// macro.
struct WindHeader {
    // Texts of fixed width; shorter values are blank-padded on writing, longer ones cut.
    std::string KEYWORD = "    ";                   // 4
    std::string FLTNAME = std::string(8, ' ');      // 8
    std::string STMNAME = std::string(12, ' ');     // 12
    std::string RADAR = "    ";                     // 4
    std::string EXPERIMENT = std::string(32, ' ');  // 32
    std::string CREATIME = std::string(32, ' ');    // 32
    std::string EXTRA1 = std::string(28, ' ');      // 28
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0, KOUNT = 0, NMOSM = 0, IUNFLD = 0, IATTEN = 0,
                 FLAG = 0, EXTRA2 = 0, EXTRA3 = 0;
    float STIME = 0, ETIME_ = 0, OLAT = 0, OLON = 0, SX = 0, SY = 0, SZ = 0, XZ = 0, YZ = 0, ZZ = 0,
          ROT = 0, RA = 0, CO1 = 0, CO2 = 0, AZMCOR = 0, ELCOR = 0, THRESH = 0, POWERT = 0,
          BIEL = 0, AZBIEL = 0, ETIME1 = 0, STIME2 = 0, EXTRA6 = 0, EXTRA7 = 0;
};

// The 256 payload bytes of a header, and back.  decode reads exactly 256 bytes.
std::vector<std::uint8_t> encode_wind_header(const WindHeader& h);
WindHeader decode_wind_header(ByteReader& r);

// Reads the header record of the wind file on unit; the unit is left at the first plane
// record.  A missing, short or over-long header record is a FormatError naming the file.
// Neither the keyword nor the sizes are checked: the caller compares them.
WindHeader readheader(RecordReader& unit);

// Opens the named wind file (trailing blanks of the name ignored) and reads its header.
struct OpenedWindFile {
    RecordReader unit;
    WindHeader header;
};
OpenedWindFile readheader(const std::string& filename);

// Creates or overwrites the named wind file and writes its header; the returned writer
// stays open for the planes, and the file is put in place when the caller commits it.
// Sets the caller's KEYWORD to "WIND" and CREATIME and EXTRA1 to blanks, the values
// written.  Prints "WRITEHEADER ENTERED", then "OPENED LU <unit> AS" and the file name
// padded to 80 characters on a line of its own.
RecordWriter writeheader(std::int32_t unit, const std::string& filename, WindHeader& h,
                         std::ostream& out);

// The opening step of the header writers: prints "WRITEHEADER ENTERED", creates or
// overwrites the named file (trailing blanks of the name ignored), then prints
// "OPENED LU <unit> AS" and the file name padded to 80 characters on a line of its own.
RecordWriter open_wind_file(std::int32_t unit, const std::string& filename, std::ostream& out);

}  // namespace eyewall::analysis_files
