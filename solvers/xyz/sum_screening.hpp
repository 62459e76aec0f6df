// The solver's sum-file reader and the screening of the grid points.
//
// `readabcd` reads one 17-value sum file (the file library's layout) into the grids, with
// tables of up to 200 x 200 x 80 points, and fills empty points from pairs of filled
// neighbours (the file library's rule).  `wzero` reads the aft and the fore sum file in
// turn and decides for every point whether the two beams saw it from directions far
// enough apart to resolve the wind; it merges the two files' reflectivity and leaves the
// statistics of the vertical direction cosine that the boundary terms use.
//
// A file qualifies at a point when its three mean displacements are strictly smaller in
// magnitude than XACC, YACC and ZACC.  All arithmetic is single precision.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/sum_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::xyz_solver {

using analysis_files::SumGrids;

// The solver reader's tables.
inline constexpr analysis_files::SumFileLimits kSolverSumLimits{200, 200, 80};

// (The file library has a readabcd of its own, found by argument-dependent lookup: call
// this one as xyz_solver::readabcd.)
// Reads the sum file on unit into sums (whose sizes are the job grid), levels 1 .. levels
// of it (never more than the file holds), closes the unit and fills empty points; returns
// the number of points filled.  Prints "entered readabcd", "number of points filled is "
// and "leaving readabcd".  A file or job grid beyond 200 x 200 x 80: "ITEST FAILED" before
// anything else, and FatalStop.  A file whose IMAX or JMAX differs from the job's: the
// three "SUMFILE ERROR" lines and FatalStop; KMAX alone differing: the lines twice, and
// reading goes on.
std::int32_t readabcd(RecordReader unit, SumGrids& sums, std::int32_t levels, std::ostream& out);

// Settings of the screening (the main program's fixed analysis settings).
struct ScreeningSettings {
    float XACC = 0.0f, YACC = 0.0f, ZACC = 0.0f;  // displacement limits, km
    std::int32_t views_required = 2;
    float min_separation = 0.2617992f;  // compared with the sine of the beams' angle
    std::int32_t levels = 0;            // KMAX2: levels read and screened
};

// What the screening leaves, per grid point (IMAX x JMAX x KMAX, i fastest).  Levels
// above `levels` keep the starting values (pointflag 0, dbzmax -1e10, the rest 0).
struct Screening {
    std::vector<std::int32_t> pointflag;  // 1: both files qualify, beams 15 deg apart or more
    std::vector<float> dbzmax;            // larger SUMDBZ of the two files, at most 75
    std::vector<float> cspread;     // spread of the vertical direction cosine, sqrt(cc/T - (c/T)^2)
    std::vector<float> cmean;       // the fore file's mean c over T
    std::vector<float> csum;        // sum of c over the qualifying files
    std::vector<float> aa, bb, cc;  // sums of SUM5, SUM3, SUM8 over the qualifying files
};

// Screens the two sum files (aft then fore), opened read-only by name; sums is the work
// buffer of the job grid's size and holds the fore file's values on return.  Prints
// "entered wzero" and "leaving wzero".
Screening wzero(const std::array<std::string, 2>& sumfile_names, const ScreeningSettings& s,
                SumGrids& sums, std::ostream& out);

// True when a file qualifies at point p of the grids.
bool qualifies(const SumGrids& sums, std::size_t p, float XACC, float YACC, float ZACC);

}  // namespace eyewall::xyz_solver
