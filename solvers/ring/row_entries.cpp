#include "solvers/ring/row_entries.hpp"

#include <malloc.h>

#include <limits>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::ring_solver {

RowEntries::RowEntries(std::int32_t N)
    : N_(N),
      columns_(static_cast<std::size_t>(N)),
      values_(static_cast<std::size_t>(N)),
      where_(static_cast<std::size_t>(N), 0) {}

void RowEntries::unscatter() {
    if (scattered_ == 0) return;
    for (const std::int32_t c : columns_[static_cast<std::size_t>(scattered_ - 1)])
        where_[static_cast<std::size_t>(c - 1)] = 0;
    scattered_ = 0;
}

void RowEntries::scatter(std::int32_t row) {
    if (scattered_ == row) return;
    unscatter();
    const std::vector<std::int32_t>& cols = columns_[static_cast<std::size_t>(row - 1)];
    for (std::size_t k = 0; k < cols.size(); ++k)
        where_[static_cast<std::size_t>(cols[k] - 1)] = static_cast<std::int32_t>(k + 1);
    scattered_ = row;
}

EntryPlace RowEntries::add(std::int32_t row, std::int32_t col, double value) {
    if (row < 1 || row > N_ || col < 1 || col > N_)
        throw InputError("ring matrix: entry (" + std::to_string(row) + ", " + std::to_string(col) +
                         ") outside the " + std::to_string(N_) + " unknowns");
    scatter(row);
    std::int32_t& w = where_[static_cast<std::size_t>(col - 1)];
    auto& vals = values_[static_cast<std::size_t>(row - 1)];
    if (w > 0) {
        vals[static_cast<std::size_t>(w - 1)] += value;
        return {row, w - 1};
    }
    auto& cols = columns_[static_cast<std::size_t>(row - 1)];
    cols.push_back(col);
    vals.push_back(value);
    w = static_cast<std::int32_t>(cols.size());
    ++stored_;
    return {row, w - 1};
}

void RowEntries::move_to(itpack::SparseMatrix& m) {
    unscatter();
    if (stored_ > std::numeric_limits<std::int32_t>::max() - 1)
        throw InputError("the ring system has more than " +
                         std::to_string(std::numeric_limits<std::int32_t>::max() - 1) + " entries");
    const auto nz = static_cast<std::size_t>(stored_);
    m = itpack::SparseMatrix{};
    m.N = N_;
    m.NZ = static_cast<std::int32_t>(nz);
    m.IA.assign(static_cast<std::size_t>(N_) + 1, 0);
    m.JA.reserve(nz);
    m.A.reserve(nz);
    std::int32_t start = 1;
    for (std::size_t r = 0; r < columns_.size(); ++r) {
        m.IA[r] = start;
        m.JA.insert(m.JA.end(), columns_[r].begin(), columns_[r].end());
        m.A.insert(m.A.end(), values_[r].begin(), values_[r].end());
        start += static_cast<std::int32_t>(columns_[r].size());
        std::vector<std::int32_t>().swap(columns_[r]);
        std::vector<double>().swap(values_[r]);
    }
    m.IA[static_cast<std::size_t>(N_)] = start;
    m.building = false;
    // The rows were many small blocks of the heap, which the C library keeps for later
    // allocations; the solve that follows allocates large blocks of its own, so they go
    // back to the system (the assembly's peak need not stay resident through the solve).
    ::malloc_trim(0);
}

}  // namespace eyewall::ring_solver
