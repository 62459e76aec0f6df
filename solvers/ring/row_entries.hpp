// The entries of a symmetric system while the Fourier assemblies build it, row by row: each
// row's columns and values in the order the entries first arrived, which is the order the
// solver package's build form keeps and its compressed rows show.  An entry is found
// through a scatter of one row at a time (the row's columns marked in a table by column),
// so finding or adding an entry of the scattered row costs O(1) and scattering a row costs
// its length; the assemblies look up the entries of one row after another.
//
// Storage.  All rows share one store of blocks of kBlock entries; a row is a chain of
// blocks, a new block taken from the end of the store when its last one is full.  The
// store is a list of slabs of kSlab entries, never moved and never cleared beforehand.  So
// no entry is ever copied before the final form and the heap sees a few large blocks
// rather than two growing arrays per row (the assemblies create rows of hundreds of
// entries by the ten thousand, five million entries at NUMWAVE 4 on the main job's leg).
// On this system's virtual machines a first touch of a 4-kB page costs as much as its
// copy, so a slab (6 MB) lies on 2-MB boundaries with the kernel asked for huge pages, and
// so do the final form's arrays: a few page faults instead of one per 4 kB.
//
// A place names an entry for good: entries are never moved or removed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/itpack/sparse_build.hpp"

namespace eyewall::ring_solver {

struct EntryPlace {
    std::int32_t row = 0;  // from 1
    std::int32_t at = 0;   // the entry's position in the store, from 0
};

class RowEntries {
  public:
    explicit RowEntries(std::int32_t N);

    // Adds value to entry (row, col) (both 1 .. N), creating it with the value at the end of
    // the row when absent; returns its place.
    EntryPlace add(std::int32_t row, std::int32_t col, double value);
    // The place of entry (row, col), created at the end of the row when absent (created
    // true, its value left for the caller to set).
    std::int32_t place(std::int32_t row, std::int32_t col, bool& created);
    // Adds value to the entry of an earlier add's place.
    void add_at(std::int32_t at, double value) { value_at(at) += value; }
    // The value of an earlier add's place.
    double& value_of(std::int32_t at) { return value_at(at); }

    std::int64_t stored() const { return stored_; }

    // The compressed rows of the solver package's final form (what sbend makes of a build
    // form holding these entries): IA from 1, the rows one after the other.  The store is
    // released.
    void move_to(itpack::SparseMatrix& m);

    static constexpr std::int32_t kBlock = 16;
    static constexpr int kSlabBits = 19;
    static constexpr std::int32_t kSlab = std::int32_t{1} << kSlabBits;

  private:
    struct Row {
        std::int32_t first = -1;  // first block, -1 while empty
        std::int32_t last = -1;   // last block
        std::int32_t count = 0;   // entries
    };
    void scatter(std::int32_t row);
    void unscatter();
    std::int32_t new_block();
    double& value_at(std::int32_t at) {
        return slabs_[static_cast<std::size_t>(at >> kSlabBits)]
            .values[static_cast<std::size_t>(at & (kSlab - 1))];
    }
    std::int32_t& column_at(std::int32_t at) {
        return slabs_[static_cast<std::size_t>(at >> kSlabBits)]
            .columns[static_cast<std::size_t>(at & (kSlab - 1))];
    }
    // Calls f(position) for each entry of row r, in order.
    template <typename F>
    void each_entry(const Row& r, F&& f) const {
        std::int32_t left = r.count;
        for (std::int32_t b = r.first; left > 0; b = next_[static_cast<std::size_t>(b)]) {
            const std::int32_t n = left < kBlock ? left : kBlock;
            for (std::int32_t q = 0; q < n; ++q) f(b * kBlock + q);
            left -= n;
        }
    }

    std::int32_t N_;
    std::vector<Row> rows_;
    // One block of memory on 2-MB boundaries: the columns, then the values.
    struct SlabFree {
        void operator()(void* p) const;
    };
    struct Slab {
        std::unique_ptr<void, SlabFree> memory;
        std::int32_t* columns = nullptr;
        double* values = nullptr;
    };
    std::vector<Slab> slabs_;         // position at: slab at / kSlab, entry at % kSlab
    std::vector<std::int32_t> next_;  // by block: the row's next block
    // By column: the scatter's mark (high half) and the entry's position + 1 (low half).  An
    // entry of another mark than scatter_mark_ is not in the scattered row, so a new scatter
    // needs no clearing of the last.
    std::vector<std::uint64_t> where_;
    std::uint32_t scatter_mark_ = 0;
    std::int32_t scattered_ = 0;
    std::int64_t stored_ = 0;
};

}  // namespace eyewall::ring_solver
