// The limits a program sets on the grid of its job file, with the one check and the one
// refusal that every program gives for a grid outside them:
//
//   "<job file>, line 9: a grid of 201 x 30 x 20 points cannot be processed (IMAX, JMAX,
//    KMAX at least 5; IMAX at most 200, JMAX at most 200, KMAX at most 100; IMAX JMAX KMAX
//    at most 1600000)"
//
// and, for the spacings of line 7, "<job file>, line 7: the grid spacings must be greater
// than 0".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::analysis_files {

struct GridLimits {
    std::array<const char*, 3> names{"IMAX", "JMAX", "KMAX"};  // as the job file calls them
    std::int32_t min_each = 1;               // points along each direction, at least
    std::array<std::int32_t, 3> max_each{};  // along each direction at most (0: no limit)
    std::int64_t max_columns = 0;            // the first two sizes' product (0: no limit)
    std::int64_t max_points = 0;             // all three sizes' product (0: no limit)
};

// The limits in words, as the refusal gives them.
std::string describe(const GridLimits& limits);

// Throws InputError with the refusal above unless dims lie within the limits.
void check_grid_limits(const std::string& job_file, const GridDims& dims, const GridLimits& limits);

// Throws InputError with the refusal above unless the three spacings (km or degrees, as
// the job file reads them) are finite and greater than 0, in single precision as well.
void check_grid_spacings(const std::string& job_file, double d1, double d2, double d3);

}  // namespace eyewall::analysis_files
