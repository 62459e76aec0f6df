// The analysis-file reader: a panel whose "#INPUT_FLAG" is T or t reads one of the suite's
// own grid files (named by "#DATA_FILE") into the panel's volume description and the four
// plot planes, where the CEDRIC reader puts its volumes, so both are drawn alike.
//
// The file is a record file (4-byte length markers) whose first record is the 256-byte
// wind-file header (analysis_files/wind_header.hpp); its KEYWORD, in either case, names
// the body that follows:
//   WIND  KMAX x JMAX rows (k outer), IMAX points of five 16-bit words each: direction x 10,
//         speed x 10, w x 100, reflectivity x 10, divergence x 100000;
//   TA3D  KMAX x JMAX rows, trunc(IMAX/2) 16-bit words each, two reflectivity bytes b in a
//         word (point 2m - 1 in the high byte of word m, point 2m in the low byte), the
//         value 0.5 (b - 64) dBZ, b = 0 no data;
//   CMP   one level: JMAX rows packed as TA3D, the top row first;
//   TX2S  JMAX x (2 IMAX + 1) records, TXAV JMAX x (IMAX + 1) records (j outer), two 32-bit
//         reals each: vertical velocity (m/s), reflectivity (dBZ).
// XSEC (vertical-incidence sections) and MOVI (movie frames) have no defined body, and RUV
// and any other keyword hold nothing a panel can show: those panels are refused.
//
// Before the body, the operator is asked on standard input whether to subtract a storm
// motion from the winds and whether to shift the centre for the tangential and radial
// winds; a WIND or TA3D panel whose "#FIX_AXIS" is R (either case) is averaged in rings
// round the grid origin into a radius-height section (ring_average.hpp), after questions
// on the ring width, the radial extent and the least share of a ring with data.  The
// answers are one character (y or Y is yes), numbers are read list-directed; the end of
// standard input refuses the run naming the question.
//
// Missing values in the planes: -900 for the winds (also where only the speed is
// missing), w and reflectivity bytes of 0; WIND speed and reflectivity are only scaled (a
// missing word -32000 arrives as -3200).  Every value at or below -900 is missing to the
// drawing (kMissingMark), but the divergence's words reach -32768: its plane holds
// kNoDivergenceMark for the word 32767 and carries that mark (DataPlanes::missing_mark).
//
// Refused with a message (PanelRefused, status 2) before anything is asked: a file that
// does not open (after "kaboom. could not open input file. err = " and the error number on
// standard output), a keyword above, grid sizes beyond what the body may hold (WIND and
// TA3D: IMAX, JMAX <= 200, KMAX <= 160, KMAX <= 60 for a radius-height section; CMP:
// IMAX, JMAX <= 256; TX2S: 2 IMAX + 1 <= 256; TXAV: IMAX + 1 <= 256; JMAX <= 256), header
// values that do not fit the description's words, a plane index outside the grid, and a
// WIND panel whose drawn field names no plane of the file (wind_loader.cpp).
// A missing or short record is a FormatError naming the file.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "analysis_files/wind_header.hpp"
#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/grid_placing.hpp"
#include "fieldpainter/plot_state.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::fieldpainter {

// Which header times become the panel's begin and end times.
enum class HeaderTimes {
    etime1_etime,  // fieldpainter: begin from ETIME1, end from ETIME
    stime_etime1,  // fieldpainter_b: begin from STIME, end from ETIME1
};

// Where the reader talks: standard output (messages and questions), standard input (the
// operator's answers) and "fort.1" (which planes a cross-section's third field takes).
struct ReaderIo {
    std::ostream& out;
    fortran::LineReader& in;
    DiagnosticFile& fort1;
};

// The body forms, by KEYWORD in either case.
enum class BodyForm { wind, ta3d, cmp, tx2s, txav, xsec, movi, unknown };
BodyForm body_form(std::string_view keyword);

// The grid as the header gives it, after the cross-section adjustments.
struct ZavGrid {
    std::int32_t imax = 0, jmax = 0, kmax = 0;
    std::string keyword;  // as in the file, four characters
    BodyForm form = BodyForm::unknown;
    float sx = 0, sy = 0, sz = 0, xz = 0, yz = 0, zz = 0;
    GridPlacing placing = GridPlacing::corner;
};

// Where the file's points lie (grid_placing.hpp): a WIND file is cell-centred unless it is
// the leg-profile solver's radius-azimuth grid, which its header marks as the storm-centred
// solvers write it (RADAR "TAIL", EXTRA2 and EXTRA3 -999) with earth-relative winds
// (NMOSM 0); the Cartesian files of the first-guess chain carry NMOSM 1 and the other
// Cartesian files another RADAR.  Every other body form has the corner placing.
GridPlacing grid_placing(const analysis_files::WindHeader& h, BodyForm form);

// A time of day in seconds split into hours (not wrapped at 24), minutes and seconds, each
// truncated.
struct ClockTime {
    std::int32_t h = 0, m = 0, s = 0;
};
ClockTime ctme(float t);

// The header step: the description's words of the origin, dates, times and axes, the fixed
// axis's first coordinate and spacing, and the plane index from a distance ("#LEVEL_FLAG"
// D).  Refuses (PanelRefused) a keyword without a loader, sizes beyond the body's limits,
// header values that do not fit their words and a plane index outside the grid.
ZavGrid readzavhdr(const analysis_files::WindHeader& h, PlotState& st, VolumeId& id, int panel,
                   HeaderTimes times);

// The dialogue and the body loader of the grid's form, from unit (positioned after the
// header) into the planes; may rewrite the description's axis words and turn the fixed
// axis R into Y.
void storedatazav(RecordReader& unit, const ZavGrid& g, PlotState& st, VolumeId& id, ReaderIo& io);

// The whole reading of a panel's analysis file.
void textreadzav(PlotState& st, VolumeId& id, int panel, HeaderTimes times, ReaderIo& io);

// The value of point i (from 1) of a TA3D or CMP row (its 2 trunc(IMAX/2) bytes): 0.5 (b - 64)
// dBZ, -900 for b = 0 and for a point beyond the row (the last point of an odd IMAX).
float packed_reflectivity(std::span<const std::uint8_t> row, std::int32_t i);

}  // namespace eyewall::fieldpainter
