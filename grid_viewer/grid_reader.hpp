// Reading a grid file into the viewer: wind files (keyword "WIND", five raw 16-bit words a
// point, kept unconverted), and the reflectivity grids "CMP " (one level; also "cmp " and
// "swp ") and "TA3D", whose layout is this reader's own:
//
//   record 1      the 256-byte wind-file header (analysis_files/wind_header.hpp)
//   CMP           JMAX row records, the top row first (j = JMAX-1 down to 0)
//   TA3D          KMAX x JMAX row records, k outer, rows from the bottom (j = 0 upward)
//   WIND          KMAX x JMAX row records, k outer, rows from the bottom, IMAX points of
//                 five little-endian int16 words each
//   CMP/TA3D row  IMAX/2 little-endian 16-bit words; word m holds point 2m in its high
//                 byte and point 2m+1 in its low byte (so the first byte of a pair in the
//                 file is the odd point).  A byte b is 0.5 (b - 64) dBZ, b = 0 no echo;
//                 the store keeps int(10 dBZ), and -9999 for no echo.  With an odd IMAX
//                 the last point of a row is not in the file.
//
// A read replaces the loaded grid and header only when the file's data could be read: a
// file that cannot be read (header record unreadable or not of 256 bytes, sizes beyond the
// store, a row longer than the row buffer) is refused with an error naming the file, and an
// unknown keyword reads nothing; in both cases the previous grid stays loaded.  Missing
// and short rows stay missing.
#pragma once

#include <iosfwd>
#include <string>

#include "foundation/record_file.hpp"
#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

// Reads the header record, normalises the keyword ("wind" -> "WIND", "cmp " and "swp " ->
// "CMP ") and prints the header block.  An unreadable header prints "error reading file."
// and throws the FormatError naming the file.
hdr show_header(RecordReader& unit, std::ostream& out);

// Reads the data records that the keyword of head names into a new store sized to the
// file, every word first set to kMissingWord.  Returns false (printing why) for "DOP3" and
// unknown keywords, which read nothing.  Sizes beyond the store and rows longer than the
// row buffer throw InputError naming the file; missing rows print " end of file ", a
// broken record prints its error on err, and rows shorter than the grid's report once on
// err: what they lack stays missing.
bool get_data(RecordReader& unit, const hdr& head, GridStore& data, std::ostream& out,
              std::ostream& err);

// Reads the whole file into flic: header, data, then the derived state (sizes, header,
// radius and azimuth ranges about the unshifted centre, the ARB slice from (0, 0) to
// (SX IMAX, SY JMAX)).  Returns false when the keyword read nothing; throws as above, in
// both cases leaving flic as it was.
bool read_file(RecordReader& unit, chitra& flic, std::ostream& out, std::ostream& err);

// Where a file to load was named.
enum class LoadFrom {
    command_line,
    dialog,
};

enum class LoadResult {
    loaded,       // the grid was replaced
    not_read,     // an unknown keyword: nothing changed
    cannot_open,  // "Can't open file ..."
    refused,      // unreadable header, sizes beyond the store, an over-long row
};

// Opens and reads a file with the messages of the command line or the file dialog
// (" Will try to open %s.\n", "Can't open file %s\n", "calling read_file ", ...); what
// went wrong is also reported on err as "grid_viewer: <file>: <what>".
LoadResult load_grid_file(const std::string& path, chitra& flic, LoadFrom from, std::ostream& out,
                          std::ostream& err);

}  // namespace eyewall::grid_viewer
