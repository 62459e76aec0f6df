// The storm-centred programs' sum files: the 17-value file of the leg-profile and 13-sum
// ring passes and the 28-value file of the 24-sum ring passes, read and written by one
// walk of the records (analysis_files/sum_file.hpp) whatever the form.
//
// Layout (both forms): record 1 holds IMAX, JMAX, KMAX (int32), then one record per level
// k (outer) and row j of IMAX points of `words` real32 values, so value n of point i lies
// at byte 4 + 4 words (i - 1) + 4 (n - 1) from the row record's leading length marker, and
// the file has 20 + KMAX JMAX (4 words IMAX + 8) bytes.  a and b are the beam's radial
// (outward) and tangential (counter-clockwise) direction cosines about the storm centre, c
// the sine of its elevation, d the density times the radial velocity; s and m the sine and
// cosine of the beam's compass bearing; <x> a weighted mean over the observations.
//
//   17 values            28 values
//    1 .. 13  SUM1..13    1 .. 13  SUM1..13: <ab> <bd> <bb> <ad> <aa> <ac> <bc> <cc> <cd>
//                                            <a> <b> <c> <d>
//                        14 .. 24  SUM14..24: <sa> <ss> <sm> <sb> <sc> <ma> <mb> <mm> <mc>
//                                             <sd> <md>
//   14        SUMDBZ     25        SUMDBZ: mean reflectivity, dBZ; -1e10 where none
//   15 .. 17  vels[0..2] 26 .. 28  vels[0..2]: the observations' mean offsets from the
//                                  point.  Leg files: radial, along the arc from the leg
//                                  azimuth of the radius, vertical (km).  Ring files:
//                                  radial (km), azimuthal (degrees, each in -180 .. 180),
//                                  vertical (km), observation minus grid.
// A point without velocity observations holds 0 in SUM1 .. SUM24 (a reader tells it by
// SUM3 + SUM5 = 0); in the ring files its offsets are 0 as well, or, where it had
// velocities but no reflectivity, the offsets' weighted sums.
//
// Readers: the header's sizes are checked before any row is read (at least 1 each, and
// rows that fit in the file's length: a FormatError naming the file otherwise); then
//   IMAX or JMAX differing from the caller's: "SUMFILE ERROR", "IMAX,JMAX,KMAX = " with
//   the caller's sizes and "IMAXTEST,JMAXTEST,KMAXTEST " with the file's, then FatalStop;
//   KMAX alone differing: the three lines twice, and reading goes on.
// Levels 1 .. n are read into half 1 of the caller's grids, every value as stored, and
// levels above n keep what they held.  Asking for more levels than the file holds is a
// FormatError naming the file, and nothing is read.  A missing or short row is a
// FormatError naming the file; rows beyond 200 points an InputError.
//
// The library's routines of the same names take the same records, so argument-dependent
// lookup finds them for an unqualified call: call these qualified (storm_files::readabcd).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "analysis_files/sum_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::storm_files {

using analysis_files::SumGrids;

// What a reader prints besides the size-mismatch lines: nothing, or before each row
// "j,k,imax,jmax,kmax2 = " with j, k, IMAX, JMAX and the number of levels read.
enum class RowLines { none, each_row };

// The form of a sum file as one of the readers takes it.
struct SumFileForm {
    std::int32_t words;  // values per point, 17 or 28
    RowLines lines;
};

// The leg-profile first pass's reader (readabcd below).
inline constexpr SumFileForm kLegPassSums{analysis_files::kSumValues, RowLines::each_row};
// The solvers' 17-value reader: leg_solver's and ring_solver13's.
inline constexpr SumFileForm kSolverSums{analysis_files::kSumValues, RowLines::none};
// The 28-value reader of ring_solver24 (readabcd24 below).
inline constexpr SumFileForm kRingSums{analysis_files::kRingSumValues, RowLines::none};

// Reads the sum file on unit into half 1 of sums (the caller's IMAX, JMAX, KMAX, of the
// form's words), levels 1 .. levels, as the header comment says, and closes the unit.
void read_storm_sums(RecordReader unit, SumGrids& sums, std::int32_t levels,
                     const SumFileForm& form, std::ostream& out);

// The 17-value reader of the leg-profile first pass: read_storm_sums with kLegPassSums.
void readabcd(RecordReader unit, SumGrids& sums, std::int32_t kmax2, std::ostream& out);

// The 28-value reader: read_storm_sums with kRingSums (grids of 28 words).
void readabcd24(RecordReader unit, SumGrids& sums, std::int32_t n, std::ostream& out);

// Writes half `beam` (1 aft, 2 fore) of 28-value grids as a 28-value sum file on unit and
// closes it; the file is put in place only when everything was written.  Prints "about to
// close sumfile" and "closing sumfile and returning".  Checks nothing of the values.
void writeabcd24(RecordWriter unit, const SumGrids& sums, std::int32_t beam, std::ostream& out);

}  // namespace eyewall::storm_files
