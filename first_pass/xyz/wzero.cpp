#include <cmath>

#include "analysis_files/grid_layout.hpp"
#include "first_pass/xyz/xyz_gridder.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::xyz {

namespace {

constexpr float kSameLook = 0.95f;         // |cos| of two look directions at or above it: one look
constexpr float kMaxReflectivity = 75.0f;  // dBZ

}  // namespace

LookCounts wzero(analysis_files::SumGrids& sums, std::int32_t levels,
                 const std::vector<std::string>& files, float XACC, float YACC, float ZACC,
                 std::int32_t min_looks, std::ostream& out) {
    const std::size_t n = sums.points();
    LookCounts c;
    c.looks.assign(n, 0);
    c.trace.assign(n, 0.0f);
    c.max_dbz.assign(n, analysis_files::kGridMissing);
    std::vector<float> look_x(n, 0.0f), look_y(n, 0.0f);  // the first file's look direction
    // The first file's look had no direction: no later look can be told apart from it.
    std::vector<char> undirected(n, 0);

    for (std::size_t f = 0; f < files.size(); ++f) {
        analysis_files::readabcd(RecordReader(files[f]), sums, levels, out);
        for (std::size_t p = 0; p < n; ++p) {
            if (f == 0) look_x[p] = look_y[p] = 0.0f;
            const float vx = std::fabs(sums.vels[0][p]);
            const float vy = std::fabs(sums.vels[1][p]);
            const float vz = std::fabs(sums.vels[2][p]);
            const bool filled =
                sums.SUM3[p] != 0.0f || sums.SUM5[p] != 0.0f || sums.SUM8[p] != 0.0f;
            if (filled && vx <= XACC && vy <= YACC && vz <= ZACC) {
                c.trace[p] += sums.SUM3[p] + sums.SUM5[p] + sums.SUM8[p];
                // Horizontal look direction; none where both components are 0 (the
                // division would give no number, and no comparison with it holds).
                const float norm =
                    std::sqrt(sums.SUM4[p] * sums.SUM4[p] + sums.SUM2[p] * sums.SUM2[p]);
                const bool directed = norm > 0.0f;
                const float ux = directed ? sums.SUM4[p] / norm : 0.0f;
                const float uy = directed ? sums.SUM2[p] / norm : 0.0f;
                if (f == 0) {
                    look_x[p] = ux;
                    look_y[p] = uy;
                    undirected[p] = directed ? 0 : 1;
                    ++c.looks[p];
                } else if (directed && !undirected[p] &&
                           std::fabs(ux * look_x[p] + uy * look_y[p]) < kSameLook) {
                    ++c.looks[p];
                }
            }
            if (vx < XACC && vy < YACC && vz < ZACC) {
                if (sums.SUMDBZ[p] > c.max_dbz[p]) c.max_dbz[p] = sums.SUMDBZ[p];
                if (c.max_dbz[p] > kMaxReflectivity) c.max_dbz[p] = kMaxReflectivity;
            }
        }
    }
    for (std::int32_t& looks : c.looks) looks = looks >= min_looks ? 1 : (looks > 0 ? -1 : 0);
    return c;
}

}  // namespace eyewall::first_pass::xyz
