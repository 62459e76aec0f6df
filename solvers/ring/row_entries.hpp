// The entries of a symmetric system while the Fourier assemblies build it, row by row: each
// row's columns and values in the order the entries first arrived, which is the order the
// solver package's build form keeps and its compressed rows show.  An entry is found
// through a scatter of one row at a time (the row's columns marked in a table by column),
// so finding or adding an entry of the scattered row costs O(1) and scattering a row costs
// its length; the assemblies look up the entries of one row after another.
//
// A place (row, index) names an entry for good: entries are never moved or removed.
#pragma once

#include <cstdint>
#include <vector>

#include "solvers/itpack/sparse_build.hpp"

namespace eyewall::ring_solver {

struct EntryPlace {
    std::int32_t row = 0;    // from 1
    std::int32_t index = 0;  // within the row, from 0
};

class RowEntries {
  public:
    explicit RowEntries(std::int32_t N);

    // Adds value to entry (row, col) (both 1 .. N), creating it with the value at the end of
    // the row when absent; returns its place.
    EntryPlace add(std::int32_t row, std::int32_t col, double value);
    void add_at(EntryPlace p, double value) {
        values_[static_cast<std::size_t>(p.row - 1)][static_cast<std::size_t>(p.index)] += value;
    }

    std::int64_t stored() const { return stored_; }

    // The compressed rows of the solver package's final form (what sbend makes of a build
    // form holding these entries): IA from 1, the rows one after the other.  The rows are
    // released as they are copied.
    void move_to(itpack::SparseMatrix& m);

  private:
    void scatter(std::int32_t row);
    void unscatter();

    std::int32_t N_;
    std::vector<std::vector<std::int32_t>> columns_;
    std::vector<std::vector<double>> values_;
    std::vector<std::int32_t> where_;  // by column: index + 1 in the scattered row, or 0
    std::int32_t scattered_ = 0;
    std::int64_t stored_ = 0;
};

}  // namespace eyewall::ring_solver
