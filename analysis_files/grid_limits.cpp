/*
 * Checks grid sizes and spacings against a program's limits and formats sizes for its messages.
 * Each check only reports what it finds; the caller throws the refusal.
 */
#include "analysis_files/grid_limits.hpp"

#include <cmath>

namespace eyewall::analysis_files {

namespace {

bool positive(double d) {
    // The float test also refuses a positive double such as 1e-50, which becomes 0 in single
    // precision.
    return std::isfinite(d) && d > 0.0 && static_cast<float>(d) > 0.0f;
}

}  // namespace

GridLimitFaults grid_limit_faults(const GridDims& d, const GridLimits& l) {
    const std::array<std::int32_t, 3> size{d.IMAX, d.JMAX, d.KMAX};
    GridLimitFaults f;
    for (std::size_t n = 0; n < 3; ++n) {
        if (size[n] < l.min_each) f.too_few = true;
        // A max_each of 0 or below sets no limit for that direction.
        if (l.max_each[n] > 0 && size[n] > l.max_each[n]) f.over_each[n] = true;
    }
    // Products in double precision: exact far beyond any limit, and never overflowing.
    const double columns = static_cast<double>(d.IMAX) * static_cast<double>(d.JMAX);
    f.over_columns = l.max_columns > 0 && columns > static_cast<double>(l.max_columns);
    f.over_points = l.max_points > 0 && columns * d.KMAX > static_cast<double>(l.max_points);
    return f;
}

bool grid_spacings_positive(double d1, double d2, double d3) {
    return positive(d1) && positive(d2) && positive(d3);
}

std::string grid_sizes_text(const GridDims& d) {
    return std::to_string(d.IMAX) + " x " + std::to_string(d.JMAX) + " x " + std::to_string(d.KMAX);
}

}  // namespace eyewall::analysis_files
