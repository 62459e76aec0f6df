#include <cmath>

#include "analysis_files/grid_layout.hpp"
#include "first_pass/xyz/xyz_gridder.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::xyz {

namespace {

constexpr float kSameLook = 0.95f;         // |cos| of two look directions at or above it: one look
constexpr float kMaxReflectivity = 75.0f;  // dBZ

// The first file's look direction at each point (none where it had no direction: no later
// look can be told apart from it then).
struct FirstLooks {
    std::vector<float> x, y;
    std::vector<char> undirected;
    explicit FirstLooks(std::size_t n) : x(n, 0.0f), y(n, 0.0f), undirected(n, 0) {}
};

// A filled point p of one file whose displacements are within the accepted ones: its trace
// added, and a look counted for the first file or a later one from another direction.
void add_look(const analysis_files::SumGrids& sums, std::size_t p, bool first_file,
              FirstLooks& first, LookCounts& c) {
    c.trace[p] += sums.SUM3[p] + sums.SUM5[p] + sums.SUM8[p];
    // Horizontal look direction; none where both components are 0 (the division would
    // give no number, and no comparison with it holds).
    const float norm = std::sqrt(sums.SUM4[p] * sums.SUM4[p] + sums.SUM2[p] * sums.SUM2[p]);
    const bool directed = norm > 0.0f;
    const float ux = directed ? sums.SUM4[p] / norm : 0.0f;
    const float uy = directed ? sums.SUM2[p] / norm : 0.0f;
    if (first_file) {
        first.x[p] = ux;
        first.y[p] = uy;
        first.undirected[p] = directed ? 0 : 1;
        ++c.looks[p];
    } else if (directed && !first.undirected[p] &&
               std::fabs(ux * first.x[p] + uy * first.y[p]) < kSameLook) {
        ++c.looks[p];
    }
}

}  // namespace

LookCounts wzero(analysis_files::SumGrids& sums, std::int32_t levels,
                 const std::vector<std::string>& files, float XACC, float YACC, float ZACC,
                 std::int32_t min_looks, std::ostream& out) {
    const std::size_t n = sums.points();
    LookCounts c;
    c.looks.assign(n, 0);
    c.trace.assign(n, 0.0f);
    c.max_dbz.assign(n, analysis_files::kGridMissing);
    FirstLooks first(n);

    for (std::size_t f = 0; f < files.size(); ++f) {
        analysis_files::readabcd(RecordReader(files[f]), sums, levels, out);
        for (std::size_t p = 0; p < n; ++p) {
            if (f == 0) first.x[p] = first.y[p] = 0.0f;
            const float vx = std::fabs(sums.vels[0][p]);
            const float vy = std::fabs(sums.vels[1][p]);
            const float vz = std::fabs(sums.vels[2][p]);
            const bool filled =
                sums.SUM3[p] != 0.0f || sums.SUM5[p] != 0.0f || sums.SUM8[p] != 0.0f;
            if (filled && vx <= XACC && vy <= YACC && vz <= ZACC)
                add_look(sums, p, f == 0, first, c);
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
