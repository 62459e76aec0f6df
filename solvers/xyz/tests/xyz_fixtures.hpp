// Small fixtures of the Cartesian solver's tests: the variational ones (variable spaces,
// recorded terms, matrices compared entry by entry) and filled and empty sum points.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/sum_file.hpp"
#include "solvers/itpack/sparse_build.hpp"
#include "solvers/variational/normal_matrix.hpp"
#include "solvers/variational/tests/variational_fixtures.hpp"

namespace eyewall::xyz_solver::fixtures {

using variational::fixtures::expect_same_rows;
using variational::fixtures::RecordedTerm;
using variational::fixtures::RecordingSink;
using variational::fixtures::Space;

// The 17 values of a filled point seen along the direction (a, b, c) with the
// density-weighted radial velocity d, reflectivity dbz and displacements disp.
inline void set_sum_point(analysis_files::SumGrids& s, std::size_t p, float a, float b, float c,
                          float d, float dbz, float disp = 0.0f) {
    s.SUM1[p] = a * b;
    s.SUM2[p] = b * d;
    s.SUM3[p] = b * b;
    s.SUM4[p] = a * d;
    s.SUM5[p] = a * a;
    s.SUM6[p] = a * c;
    s.SUM7[p] = b * c;
    s.SUM8[p] = c * c;
    s.SUM9[p] = c * d;
    s.SUM10[p] = a;
    s.SUM11[p] = b;
    s.SUM12[p] = c;
    s.SUM13[p] = d;
    s.SUMDBZ[p] = dbz;
    for (auto& v : s.vels) v[p] = disp;
}

// An empty point: 0 in the sums, 1000 in the displacements.
inline void set_empty_point(analysis_files::SumGrids& s, std::size_t p, float dbz = -1e10f) {
    auto f = s.fields();
    for (int v = 0; v < 13; ++v) (*f[v])[p] = 0.0f;
    s.SUMDBZ[p] = dbz;
    for (auto& v : s.vels) v[p] = 1000.0f;
}

// Writes half 1 of s as a sum file.
inline void write_sum_file(const std::string& path, const analysis_files::SumGrids& s) {
    std::ostringstream out;
    analysis_files::writeabcd(RecordWriter(path), s, 1, out);
}

}  // namespace eyewall::xyz_solver::fixtures
