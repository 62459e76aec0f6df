// Two screening routines that the solver carries but that no run calls.
//
// `wcheck`, an earlier form of the screening: counts per grid point the sum files that
// have data within the displacement limits.  `characteristic`: traces paths through a wind
// field from the bottom and from the top of the grid along the interpolated wind, marks the
// grid points the paths pass near and turns the marks into a mask.
//
// Grids are IMAX x JMAX x KMAX, i fastest; the height of level k is (k - 1) dz.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/sum_file.hpp"

namespace eyewall::xyz_solver {

struct WcheckResult {
    std::vector<std::int32_t> count;          // 1 where views_required files had data
    std::vector<float> dbz_max;               // largest SUMDBZ within the limits, no cap
    std::array<std::vector<float>, 3> masks;  // 0 or -1e10, as the last file left them
};

// Reads every named sum file (read-only) with the solver's reader, levels 1 .. levels.
// At each point of those levels a file raises the reflectivity maximum when its SUMDBZ is
// larger and its displacements are strictly inside XACC, YACC, ZACC; it sets the three
// masks to -1e10 when it has no data (SUM3, SUM5, SUM8 all 0) or a displacement exceeds its
// limit, else to 0 and counts the point.  Prints "entered wcheck" and "leaving wcheck".
WcheckResult wcheck(std::span<const std::string> sumfile_names, std::int32_t levels, float XACC,
                    float YACC, float ZACC, std::int32_t views_required,
                    analysis_files::SumGrids& sums, std::ostream& out);

struct CharacteristicSettings {
    float bottom_switch = 0.0f;  // paths from the bottom when positive
    float top_switch = 0.0f;     // paths from the top when positive or mode is not 1
    std::int32_t mode = 1;       // 1, 10, 11 or 20
    float bottom_limit = 0.0f;   // km
    float top_limit = 0.0f;      // km
    float lowest_start = 0.0f;   // km
};

struct CharacteristicGrids {
    std::span<float> u, v;  // u and v are overwritten (0 or -1e10)
    std::span<const float> w;
    std::span<std::int32_t> mark;        // cleared, then the marks
    std::span<std::int32_t> start;       // IMAX x JMAX, cleared, 1 where a top path started
    std::span<std::int32_t> index_mask;  // set to 1 at the masked points
    std::span<std::int32_t> count;       // not cleared: repeated calls add up
};

// Prints "IMAX,JMAX,KMAX = ", "GOT TO BOTTOM BOUNDARY CONDITION", the path lines, "GOT TO
// TOP BOUNDARY CONDITION" and "NUMINDEX,NUMINDEX3 = ".  dx, dy, dz in km.
void characteristic(const analysis_files::GridDims& dims, CharacteristicGrids& g, float dx,
                    float dy, float dz, const CharacteristicSettings& s, std::ostream& out);

}  // namespace eyewall::xyz_solver
