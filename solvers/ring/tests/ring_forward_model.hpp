// A forward model of the ring first pass for the solver tests: from an analytic storm-
// centred wind field it makes the pair of sum files that a flight through it would give,
// each grid point seen by several beams of either file (bearings and elevations of their
// own), the observation being d = rho_k (a u + b v + c w) + s A_k + m B_k, u, v, w the
// field's radial, tangential and vertical wind at the point and (A_k, B_k) the field's
// density-weighted level wind (paired with the sine and cosine of the compass bearing, as
// the solver's model has it).  Independent of the solver: plain trigonometry of the beam
// in east / north / up coordinates, no basis table, no slot layout.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/storm/sum_file.hpp"
#include "analysis_files/sum_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::ring_solver::testing {

// Density-weighted wind of the field at radius (km), azimuth (radians from the first
// azimuth column) and level k: rho u, rho v, rho w.
struct RingWind {
    double ru = 0.0, rv = 0.0, rw = 0.0;
};
using RingField = std::function<RingWind(double r_km, double theta, std::int32_t k)>;
// Density-weighted level wind of level k: eastward, northward.
struct LevelWind {
    double A = 0.0, B = 0.0;
};
using LevelField = std::function<LevelWind(std::int32_t k)>;

struct Beam {
    double bearing_deg;    // compass bearing of the beam
    double elevation_deg;  // above the horizon
};

// The beams of each file: the aft file looks back and down, the fore file forward and up.
inline std::vector<Beam> aft_beams(bool horizontal) {
    if (horizontal) return {{10, 0}, {100, 0}, {200, 0}, {290, 0}};
    return {{10, -20}, {100, -35}, {200, -10}, {290, -45}, {55, -25}};
}
inline std::vector<Beam> fore_beams(bool horizontal) {
    if (horizontal) return {{40, 0}, {130, 0}, {250, 0}, {330, 0}};
    return {{40, 25}, {130, 15}, {250, 40}, {330, 30}, {175, 20}};
}

// Fills half `half` of 28-value grids with the equal-weight means of the beams' products
// at every grid point.
inline void fill_sums(analysis_files::SumGrids& s, std::int32_t half,
                      const storm_files::StormGrid& g, const std::vector<Beam>& beams,
                      const RingField& field, const LevelField& level) {
    const double deg = std::acos(-1.0) / 180.0;
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        const LevelWind L = level(k);
        for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
            const double th0 = (g.azmin + (j - 1) * g.dtheta) * deg;  // from east
            const double th = (j - 1) * g.dtheta * deg;              // from the first column
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const RingWind w = field(g.rmin + (i - 1) * g.dr, th, k);
                std::vector<double> acc(24, 0.0);
                for (const Beam& b : beams) {
                    const double ce = std::cos(b.elevation_deg * deg);
                    const double ex = ce * std::sin(b.bearing_deg * deg);  // east
                    const double ny = ce * std::cos(b.bearing_deg * deg);  // north
                    const double a = ex * std::cos(th0) + ny * std::sin(th0);
                    const double bb = -ex * std::sin(th0) + ny * std::cos(th0);
                    const double c = std::sin(b.elevation_deg * deg);
                    const double sv = std::sin(b.bearing_deg * deg);
                    const double mv = std::cos(b.bearing_deg * deg);
                    const double d = a * w.ru + bb * w.rv + c * w.rw + sv * L.A + mv * L.B;
                    const double v[24] = {a * bb, bb * d, bb * bb, a * d, a * a, a * c,
                                          bb * c, c * c, c * d,   a,     bb,    c,
                                          d,      sv * a, sv * sv, sv * mv, sv * bb, sv * c,
                                          mv * a, mv * bb, mv * mv, mv * c, sv * d, mv * d};
                    for (int q = 0; q < 24; ++q) acc[static_cast<std::size_t>(q)] += v[q];
                }
                const std::size_t p = s.index(i, j, k, half);
                std::vector<float>* f[24] = {&s.SUM1,  &s.SUM2,  &s.SUM3,  &s.SUM4,  &s.SUM5,
                                             &s.SUM6,  &s.SUM7,  &s.SUM8,  &s.SUM9,  &s.SUM10,
                                             &s.SUM11, &s.SUM12, &s.SUM13, &s.SUM14, &s.SUM15,
                                             &s.SUM16, &s.SUM17, &s.SUM18, &s.SUM19, &s.SUM20,
                                             &s.SUM21, &s.SUM22, &s.SUM23, &s.SUM24};
                for (int q = 0; q < 24; ++q)
                    (*f[q])[p] = static_cast<float>(acc[static_cast<std::size_t>(q)] /
                                                    static_cast<double>(beams.size()));
                s.SUMDBZ[p] = 20.0f;
                for (auto& o : s.vels) o[p] = 0.0f;
            }
        }
    }
}

// Writes "SUMFILE_aft_rt_auto_first" and "SUMFILE_fore_rt_auto_first" (28 values) of the
// field in the working directory; horizontal: every beam at elevation 0.
inline void write_ring_pair(const storm_files::StormGrid& g, const RingField& field,
                            const LevelField& level, bool horizontal,
                            const std::string& aft, const std::string& fore) {
    analysis_files::SumGrids s(g.IRMAX, g.ITMAX, g.KMAX, 2, 0.0f, analysis_files::kRingSumValues);
    fill_sums(s, 1, g, aft_beams(horizontal), field, level);
    fill_sums(s, 2, g, fore_beams(horizontal), field, level);
    std::ostringstream quiet;
    storm_files::writeabcd24(RecordWriter(aft), s, 1, quiet);
    storm_files::writeabcd24(RecordWriter(fore), s, 2, quiet);
}

}  // namespace eyewall::ring_solver::testing
