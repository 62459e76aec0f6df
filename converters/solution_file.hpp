// The checkpoint "solution" of the solver package in its one-record form, as the
// storm-centred solvers leave it: one sequential record
//
//   payload offset   type     count   content
//   0                int32    1       N, the number of solution variables
//   4                real64   N       D(1..N), the square roots of the matrix diagonal (the
//                                     scaling the solver applied)
//   4 + 8 N          real64   N       U(1..N), the iterate of the scaled system
//
// The unscaled solution is U(m) / D(m).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eyewall::converters {

struct Solution {
    std::vector<double> D;
    std::vector<double> U;
    std::int32_t N() const { return static_cast<std::int32_t>(U.size()); }
};

// Reads the record in one read after checking N against its length (4 + 16 N bytes
// exactly, N >= 0, one record only): a FormatError naming the file otherwise; IoError
// when the file cannot be opened.
Solution read_solution(const std::string& path);

}  // namespace eyewall::converters
