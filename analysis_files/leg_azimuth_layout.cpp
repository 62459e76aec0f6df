/*
 * Formats the leg azimuth table in its fixed layout. The format is parsed once, on the first call,
 * and the appended newline ends the last line.
 */
#include "analysis_files/leg_azimuth_layout.hpp"

#include <vector>

#include "foundation/fortran_write.hpp"

namespace eyewall::analysis_files {

std::string format_leg_azimuth_table(std::span<const float, kLegAzimuthBins> table) {
    static const fortran::Format kLayout(kLegAzimuthLayout);
    const std::vector<fortran::Value> values(table.begin(), table.end());
    return fortran::format(kLayout, values) + "\n";
}

}  // namespace eyewall::analysis_files
