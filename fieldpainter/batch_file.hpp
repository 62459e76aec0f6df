// The plotter's batch file: one per panel, telling the plotter which data to read and how
// to draw them.  Plain text read line by line, in two parts read at two moments of the
// panel:
//   1. the main part: key lines, each followed by its value line, in any order, ended by
//      "#PLANE_INC" (its value line is followed by three lines that are passed over);
//   2. the default part: "#DEFAULT ..." sections and "#NON-UNIFORM INTERVALS", in any
//      order, ended by "#EOF".
//
// A key line is the line's first 80 characters; it is a key when it begins with the key
// exactly (case matters, no leading blanks), so "#COLORYES" is the key "#COLOR".  Keys are
// tried in a fixed order and the first match wins; a line that matches no key of the part
// being read is passed over, so comment and separator lines are free.  Values are read
// list-directed (the first value of the line; blank lines before it are stepped over; a
// text holding a blank, comma or slash must be quoted) except the output and data file
// names, which are the whole line.
//
// A default section is its key, an answer line, then a label line and a value line per
// item, then a separator line ("#DEFAULT PAGE" has none).  Y keeps the values and passes
// over the items; N reads them, except that a panel other than the first passes over the
// page-wide items, which panel 1 alone sets; any other answer does nothing, and the
// section's lines then pass as non-matching keys.  "#NON-UNIFORM INTERVALS": Y means
// uniform intervals, any other answer reads the fill count, that many fill thresholds,
// the line count and that many line thresholds (at most 42 in each list).
//
// The readers are shared with the writers of batch files, whose tests read every file
// they write back through readvar.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/plot_state.hpp"
#include "foundation/fortran_line_reader.hpp"

namespace eyewall::fieldpainter {

// Where the reading takes its lines and writes its reports.
struct BatchInput {
    fortran::LineReader& in;  // the panel's batch file
    std::ostream& out;        // standard output: the echo of the data file's name
    DiagnosticFile& fort200;  // "fort.200": bad Y/N switches
};

// Reads the main part (mode 0) or the default part (mode 1) of the panel's batch file into
// the records and returns the done switch: 'Y' once the part's end key was met ('N' for
// any other mode, which reads nothing).  The end of the file before the part's end key,
// a value that does not read as its number, or more than 42 thresholds in a list throw
// InputError naming the file and the line.
char readvar(PlotState& st, BatchInput& b, int panel, int mode);

// One key of the main part; sets done to 'Y' at "#PLANE_INC".
void readbatch1(PlotState& st, BatchInput& b, int panel, std::string_view key, char& done);
// One key of the default part; sets done to 'Y' at "#EOF".
void readbatch2(PlotState& st, BatchInput& b, int panel, std::string_view key, char& done);

// Reads and discards count lines (none for a count of 0 or less).
void skiplines(fortran::LineReader& in, int count);

// y -> Y and n -> N; Y and N stay; any other character is reported in "fort.200"
// (" ERROR..parameter: x.. must be Y or N") and returned unchanged.
char change2caps(char c, DiagnosticFile& fort200);

// The first match among the keys, tried in order: the index of the key, or -1.
int match_key(std::string_view line, std::span<const std::string_view> keys);

}  // namespace eyewall::fieldpainter
