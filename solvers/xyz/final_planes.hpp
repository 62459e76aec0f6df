// The final planes of the Cartesian solver's wind file and its knot listings.
//
// wrplneu writes the plane records after the header, as wrpln4 of the file library with
// the screening's point flags as the mask: a point whose flag is not 1 has missing wind
// and w and an out-of-range divergence word, and keeps its reflectivity word.  A packed
// word whose value does not fit in 16 bits is written as the missing word.
//
// On levels 2 and 3 it also writes two text listings of the horizontal wind in knots,
// through the safe-output layer, in the current directory:
//   AL<storm tens><storm units>_<yyyymmddhhmm of the begin time>_level<k-1><u|v>.txt
// for example AL07_201009140905_level1u.txt.  Each starts with ten header lines (storm
// id, begin, composite and end time lines, altitude in feet, south-west corner, latitude
// and longitude resolution, IMAX and JMAX, the level's maximum and minimum speed in
// knots, the component's title), then, rows j = 1 .. JMAX (south first), the IMAX
// values of the row in knots eleven to a line (F7.1), -9999.0 for a missing wind.  With
// IUV 1 the listings hold the header lines only.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/wind_planes.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::xyz_solver {

struct ClockTime {
    std::int32_t hours = 0, minutes = 0, seconds = 0;
};

// What the knot listings show besides the winds: the grid's place (origin, spacing and
// the origin's offsets from the lower-left corner, km), the analysis window and the
// flight and storm.
struct KnotListingSetup {
    float OLAT = 0, OLON = 0;
    float SX = 0, SY = 0;
    float XZ = 0, YZ = 0;
    ClockTime centre, begin, end;
    std::string flight_id;          // FLTNAME, 8 characters, yymmdd first
    std::int32_t storm_number = 0;  // ATCF storm number
};

// The names of the knot listings that wrplneu writes for a grid of KMAX levels; none when
// the flight id is not a date (wrplneu refuses it).
std::vector<std::string> knot_listing_names(const KnotListingSetup& listing, std::int32_t KMAX);

// Writes every plane of fields (density-weighted u, v, w, the divergence as the fifth
// field, reflectivity in dBZ) on unit, open after its header, in the form IUV names (0
// WIND, 1 RUV), with z0 the height of level 1 and dz the level spacing (km); the unit
// stays open.  pointflag holds one int32 per grid point.  Writes the knot listings of
// levels 2 and 3 and prints their progress lines on out.  Throws InputError for sizes
// that do not fit the grid (rows beyond 200 points, short arrays) or a flight id that is
// not a date, before anything is written.
void wrplneu(RecordWriter& unit, const analysis_files::WindFields& fields, std::int32_t IUV,
             float z0, float dz, std::span<const std::int32_t> pointflag,
             const KnotListingSetup& listing, std::ostream& out);

}  // namespace eyewall::xyz_solver
