/*
 * Both boxes are the file library's boxes passed through one clamp, which is applied to each of
 * the three index directions in turn.
 */
#include "solvers/leg/footprint.hpp"

namespace eyewall::leg_solver {

namespace {

IndexBox clamp_leg(IndexBox b, const GridSpec& g) {
    auto one = [](std::int32_t& lo, std::int32_t& hi, std::int32_t size) {
        if (lo < 1) lo = 1;
        if (hi > size) hi = size;
        // This runs after the upper clamp, so with IMAX 10, lo 12 and hi 15 the box becomes 11 ..
        // 10, which is empty.
        if (lo > size) lo = size + 1;
    };
    one(b.ilo, b.ihi, g.IMAX);
    one(b.jlo, b.jhi, g.JMAX);
    one(b.klo, b.khi, g.KMAX);
    return b;
}

}  // namespace

IndexBox diffoblong(float x, float y, float z, const HalfWidths& h, const GridSpec& grid) {
    return clamp_leg(analysis_files::oblong_box(x, y, z, h, grid), grid);
}

IndexBox diffoblong3d(const GridPoint& p, const HalfWidths& h, const GridSpec& target,
                      const GridSpec& source) {
    return clamp_leg(analysis_files::oblong_box3d(p, h, target, source), target);
}

}  // namespace eyewall::leg_solver
