// The limits a program sets on the grid of its job file, and the one check of a grid
// against them.  The check says which limits a grid breaks; each program refuses the grid
// with its own message, naming its job file and line (9 for the sizes, 7 for the spacings).
//
//   if (grid_limit_faults(dims, kGridLimits).any()) throw InputError(<the program's refusal>);
//   if (!grid_spacings_positive(dx, dy, dz)) throw InputError(<the program's refusal>);
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::analysis_files {

struct GridLimits {
    std::int32_t min_each = 1;               // points along each direction, at least
    std::array<std::int32_t, 3> max_each{};  // along each direction at most (0: no limit)
    std::int64_t max_columns = 0;            // the first two sizes' product (0: no limit)
    std::int64_t max_points = 0;             // all three sizes' product (0: no limit)
};

// The limits a grid breaks.
struct GridLimitFaults {
    bool too_few = false;             // a size below min_each
    std::array<bool, 3> over_each{};  // a size above its max_each
    bool over_columns = false;        // the first two sizes' product above max_columns
    bool over_points = false;         // all three sizes' product above max_points

    bool any() const {
        return too_few || over_each[0] || over_each[1] || over_each[2] || over_columns ||
               over_points;
    }
};

GridLimitFaults grid_limit_faults(const GridDims& dims, const GridLimits& limits);

// True when the three spacings (km or degrees, as the job file reads them) are finite and
// greater than 0, in single precision as well.
bool grid_spacings_positive(double d1, double d2, double d3);

// "IMAX x JMAX x KMAX", as the refusals give a grid's sizes.
std::string grid_sizes_text(const GridDims& dims);

}  // namespace eyewall::analysis_files
