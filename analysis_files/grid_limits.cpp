#include "analysis_files/grid_limits.hpp"

#include <cmath>

#include "foundation/errors.hpp"

namespace eyewall::analysis_files {

namespace {

std::string joined(const std::array<const char*, 3>& names, std::size_t n, const char* sep) {
    std::string s;
    for (std::size_t d = 0; d < n; ++d) {
        if (d > 0) s += sep;
        s += names[d];
    }
    return s;
}

bool positive(double d) {
    return std::isfinite(d) && d > 0.0 && static_cast<float>(d) > 0.0f;
}

}  // namespace

std::string describe(const GridLimits& l) {
    std::string s = joined(l.names, 3, ", ") + " at least " + std::to_string(l.min_each);
    std::string each;
    for (std::size_t d = 0; d < 3; ++d) {
        if (l.max_each[d] <= 0) continue;
        if (!each.empty()) each += ", ";
        each += std::string(l.names[d]) + " at most " + std::to_string(l.max_each[d]);
    }
    if (!each.empty()) s += "; " + each;
    if (l.max_columns > 0)
        s += "; " + joined(l.names, 2, " ") + " at most " + std::to_string(l.max_columns);
    if (l.max_points > 0)
        s += "; " + joined(l.names, 3, " ") + " at most " + std::to_string(l.max_points);
    return s;
}

void check_grid_limits(const std::string& job_file, const GridDims& d, const GridLimits& l) {
    const std::array<std::int32_t, 3> size{d.IMAX, d.JMAX, d.KMAX};
    bool ok = true;
    for (std::size_t n = 0; n < 3; ++n) {
        if (size[n] < l.min_each) ok = false;
        if (l.max_each[n] > 0 && size[n] > l.max_each[n]) ok = false;
    }
    // Products in double precision: exact far beyond any limit, and never overflowing.
    const double columns = static_cast<double>(d.IMAX) * static_cast<double>(d.JMAX);
    if (l.max_columns > 0 && columns > static_cast<double>(l.max_columns)) ok = false;
    if (l.max_points > 0 && columns * d.KMAX > static_cast<double>(l.max_points)) ok = false;
    if (ok) return;
    throw InputError(job_file + ", line 9: a grid of " + std::to_string(d.IMAX) + " x " +
                     std::to_string(d.JMAX) + " x " + std::to_string(d.KMAX) +
                     " points cannot be processed (" + describe(l) + ")");
}

void check_grid_spacings(const std::string& job_file, double d1, double d2, double d3) {
    if (positive(d1) && positive(d2) && positive(d3)) return;
    throw InputError(job_file + ", line 7: the grid spacings must be greater than 0");
}

}  // namespace eyewall::analysis_files
