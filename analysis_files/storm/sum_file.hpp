// The storm-centred programs' reader of the 17-value sum file.  The layout is the
// library's (analysis_files/sum_file.hpp): record 1 holds IMAX, JMAX, KMAX (int32), then
// one record per level k (outer) and row j of IMAX points of 17 real32 values.  In the
// leg-profile files a and b are the beam's radial and tangential direction cosines about
// the storm centre, and the three offsets are radial, along the arc from the leg azimuth
// of the radius, and vertical, km.
//
// Unlike the library's readabcd this reader makes no test of the sizes against a fixed
// maximum, fills no empty points and prints one line per row read.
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

// Reads the sum file on unit into half 1 of sums (whose sizes are the caller's IMAX,
// JMAX, KMAX), levels 1 .. kmax2 of it, every value as stored, and closes the unit.
// Levels above kmax2 keep what they held.  Before each row prints
// "j,k,imax,jmax,kmax2 = " with j, k, IMAX, JMAX and kmax2.
//   IMAX or JMAX differing from the file's: the three "SUMFILE ERROR" lines, FatalStop.
//   KMAX alone differing: the three lines twice, and reading goes on.
// No more levels are read than the file and the caller's grids hold; a missing or short
// row is a FormatError naming the file.
void readabcd(RecordReader unit, SumGrids& sums, std::int32_t kmax2, std::ostream& out);

}  // namespace eyewall::storm_files
