/*
 * Counts the points of a grid, refusing negative sizes and counts too large for memory, checks a
 * field's length against that count, and copies a job file's grid lines into a GridSpec.
 */
#include "analysis_files/grid_layout.hpp"

#include <limits>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::analysis_files {

std::size_t GridDims::points() const {
    if (IMAX < 0 || JMAX < 0 || KMAX < 0) {
        throw InputError(
            "grid sizes must not be negative: IMAX, JMAX, KMAX = " + std::to_string(IMAX) + ", " +
            std::to_string(JMAX) + ", " + std::to_string(KMAX));
    }
    // Three int32 factors: the product fits in 64 bits only when checked step by step.
    const auto limit = std::numeric_limits<std::size_t>::max() / sizeof(float);
    // For 100 x 100 x 40, n goes 100, then 10,000, then 400,000. Each step first checks the next
    // product against the largest count of floats whose bytes fit in size_t.
    std::size_t n = static_cast<std::size_t>(IMAX);
    for (std::int32_t f : {JMAX, KMAX}) {
        // A zero factor skips the check and makes the product 0, so a grid with any zero size has
        // no points.
        if (f != 0 && n > limit / static_cast<std::size_t>(f)) {
            throw InputError("grid of " + std::to_string(IMAX) + " x " + std::to_string(JMAX) +
                             " x " + std::to_string(KMAX) + " points is too large");
        }
        n *= static_cast<std::size_t>(f);
    }
    return n;
}

void check_field_size(std::span<const float> field, const GridDims& dims, const char* what) {
    const std::size_t n = dims.points();
    if (field.size() != n) {
        throw InputError(std::string(what) + " holds " + std::to_string(field.size()) +
                         " values, the grid " + std::to_string(dims.IMAX) + " x " +
                         std::to_string(dims.JMAX) + " x " + std::to_string(dims.KMAX) + " needs " +
                         std::to_string(n));
    }
}

GridSpec grid_of_job(const JobFile& j) {
    // Only the spacings are cast, narrowing from real64 to the single precision the grid routines
    // use; the other members are taken as the job file holds them.
    return GridSpec{j.IMAX,
                    j.JMAX,
                    j.KMAX,
                    static_cast<float>(j.SX),
                    static_cast<float>(j.SY),
                    static_cast<float>(j.SZ),
                    j.XZ,
                    j.YZ,
                    j.ZZ,
                    j.ROT};
}

}  // namespace eyewall::analysis_files
