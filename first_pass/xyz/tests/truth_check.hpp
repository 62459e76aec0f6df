// Sums against the sample flight's truth: at every filled point of a half the mean
// observations (SUM13, SUM4) are the truth wind, at the observations' mean position (grid
// point minus the mean displacement), plus the fall speed of the storm's reflectivity there,
// projected on the mean beam (SUM10..SUM12, SUM5, SUM1, SUM6), density-weighted by the
// point's level.  The truth wind comes from "truth_ruv.w" (trilinear), independently of the
// interpolation.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::first_pass::xyz::truth_check {

struct Wind {
    bool present = false;
    double u = 0, v = 0, w = 0;  // physical, m/s
};

// Trilinear interpolation of the truth grid's physical winds (ROT 0) at (x, y, z).
inline Wind truth_at(const analysis_files::GridSpec& g, const analysis_files::WindComponents& t,
                     double x, double y, double z) {
    const double fi = (x + g.XZ) / g.SX + 0.5, fj = (y + g.YZ) / g.SY + 0.5;
    const double fk = (z - g.ZZ) / g.SZ + 1.0;
    const int i = static_cast<int>(std::floor(fi)), j = static_cast<int>(std::floor(fj));
    const int k = static_cast<int>(std::floor(fk));
    Wind out;
    if (i < 1 || j < 1 || k < 1 || i >= g.IMAX || j >= g.JMAX || k >= g.KMAX) return out;
    const double a = fi - i, b = fj - j, c = fk - k;
    for (int dk = 0; dk < 2; ++dk)
        for (int dj = 0; dj < 2; ++dj)
            for (int di = 0; di < 2; ++di) {
                const double wt = (di ? a : 1 - a) * (dj ? b : 1 - b) * (dk ? c : 1 - c);
                const std::size_t n = g.index(i + di, j + dj, k + dk);
                if (t.u[n] <= analysis_files::kGridMissing) return out;
                const double r = std::exp(-0.10437052 * g.z_of(k + dk));
                out.u += wt * t.u[n] / r;
                out.v += wt * t.v[n] / r;
                out.w += wt * t.w[n] / r;
            }
    out.present = true;
    return out;
}

// |observed - truth| at the filled points, along the beam (SUM13) and along x (SUM4).
struct Residuals {
    std::vector<double> along_beam;
    std::vector<double> along_x;
    bool unit_beams = true;  // SUM3 + SUM5 + SUM8 = 1 wherever filled
};

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Adds the residuals of one half of sums (on grid g) to r; truth: the flight directory's
// "truth_ruv.w".
inline void add_residuals(const analysis_files::GridSpec& g, const analysis_files::SumGrids& sums,
                          int half, const test_support::SampleFlight& f,
                          const std::filesystem::path& truth, Residuals& r) {
    analysis_files::OpenedWindFile file = analysis_files::readheader(truth.string());
    std::ostringstream quiet;
    const analysis_files::WindComponents t =
        analysis_files::ldplnw(file.unit, g.IMAX, g.JMAX, g.KMAX, 1, g.ZZ, g.SZ, quiet);
    const auto gi = static_cast<std::size_t>(g.IMAX), gj = static_cast<std::size_t>(g.JMAX);
    for (std::size_t p = 0; p < g.points(); ++p) {
        const std::size_t n = p + g.points() * static_cast<std::size_t>(half - 1);
        const float trace = sums.SUM3[n] + sums.SUM5[n] + sums.SUM8[n];
        if (!(trace > 0.0f)) continue;
        if (std::fabs(trace - 1.0f) > 1e-4f) r.unit_beams = false;
        const int i = static_cast<int>(p % gi) + 1;
        const int j = static_cast<int>((p / gi) % gj) + 1;
        const int k = static_cast<int>(p / (gi * gj)) + 1;
        const double x = g.x_of(i) - sums.vels[0][n], y = g.y_of(j) - sums.vels[1][n];
        const double z = g.z_of(k) + sums.vels[2][n];
        const Wind wind = truth_at(g, t, x, y, z);
        if (!wind.present) continue;
        const double dbz = f.storm.at(x, y, z, f.storm.t_center).dbz;
        const double fall =
            test_support::sample_fall_speed(static_cast<float>(dbz), static_cast<float>(z));
        const double rho = std::exp(-0.10437052 * g.z_of(k));  // d carries level k's density
        const double u = wind.u * rho, v = wind.v * rho, w = (wind.w + fall) * rho;
        r.along_beam.push_back(
            std::fabs(sums.SUM13[n] - (sums.SUM10[n] * u + sums.SUM11[n] * v + sums.SUM12[n] * w)));
        r.along_x.push_back(
            std::fabs(sums.SUM4[n] - (sums.SUM5[n] * u + sums.SUM1[n] * v + sums.SUM6[n] * w)));
    }
}

}  // namespace eyewall::first_pass::xyz::truth_check
