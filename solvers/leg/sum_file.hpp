// leg_solver's own reader and writer of the 17-value sum file that the leg-profile first
// pass writes ("SUMFILE_aft_rt_auto_guess_profile", "SUMFILE_fore_rt_auto_guess_profile").
// The layout is the library's (analysis_files/sum_file.hpp): record 1 holds IMAX, JMAX,
// KMAX (int32), then one record per level k (outer) and row j of IMAX points of 17 real32
// values in the order SUM1 .. SUM13, SUMDBZ and the three offsets (radial, arc from the
// leg azimuth of the radius, height; km).
//
// Unlike the library's readabcd, this reader prints nothing but the size-mismatch lines,
// makes no test against fixed size limits (rows of at most 200 points are its only
// bound) and fills no empty points: every value comes back as stored.  The writer takes
// plain grids, with no aft/fore half.
//
// The library's routines of the same names take the same records, so argument-dependent
// lookup finds them for an unqualified call: call these qualified (leg_solver::readabcd).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "analysis_files/sum_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::leg_solver {

using analysis_files::SumGrids;

// Reads the sum file on unit into sums (whose sizes are the caller's IMAX, JMAX, KMAX),
// levels 1 .. NLEV of it, and closes the unit: the storm-centred solvers' reader
// (storm_files::read_storm_sums with kSolverSums).  Levels above NLEV keep what they held.
//   IMAX or JMAX differing from the file's: "SUMFILE ERROR", "IMAX,JMAX,KMAX = " and
//   "IMAXTEST,JMAXTEST,KMAXTEST " with both triples, then FatalStop.
//   KMAX alone differing: the three lines twice, and reading goes on.
// A header whose rows do not fit in the file, or NLEV beyond the file's KMAX, is a
// FormatError naming the file before any row is read; so is a missing or short row.
void readabcd(RecordReader unit, SumGrids& sums, std::int32_t NLEV, std::ostream& out);

// Opens the named sum file (trailing blanks of the name ignored) and reads it with
// readabcd into sums, after setting every point of sums to the empty point (0 in SUM1 ..
// SUM13, -1e10 in SUMDBZ, 1000 km in the three offsets): levels a file does not hold
// never keep another file's values.  A missing file is an IoError naming it.
void read_sum_file(const std::string& name, SumGrids& sums, std::int32_t NLEV, std::ostream& out);

// Writes sums (plain grids: one half) as a sum file on unit and closes it: the file is put
// in place only when everything was written.  Prints "about to close sumfile" and
// "closing sumfile and returning".  Throws InputError for grids of more than one half.
void writeabcd(RecordWriter unit, const SumGrids& sums, std::ostream& out);

}  // namespace eyewall::leg_solver
