// The entries of a symmetric system while the Fourier assemblies build it, row by row: each
// row's columns and values in the order the entries first arrived, which is the order the
// solver package's build form keeps and its compressed rows show.  An entry is found
// through a scatter of one row at a time (the row's columns marked in a table by column),
// so finding or adding an entry of the scattered row costs O(1) and scattering a row costs
// its length; the assemblies look up the entries of one row after another.
//
// Storage.  All rows share one store of blocks of kBlock entries; a row is a chain of
// blocks, a new block taken from the end of the store when its last one is full.  The
// store is two arrays, the columns and the values, with room reserved from the start for
// kRoomPerRow entries a row (address space only: a page is backed when first written), so
// they seldom have to move (the assemblies create rows of hundreds of entries by the ten
// thousand, five million entries at NUMWAVE 4 on the main job's leg).  The final form is
// made in those same arrays: the blocks are put in row order where they lie, then each
// row's entries are moved down over the gaps left by the rows before it.  On this system's
// virtual machines a first touch of a 4-kB page costs as much as its copy, so the arrays'
// room is advised for huge pages (a few page faults instead of one per 4 kB), and the
// final form needs no room of its own (neither its pages' first touch nor the copy).
//
// Tried and not kept for the blocks' reordering (45 ms for 5.4 million entries in random
// row order): fetching the blocks 4 to 64 steps further along a cycle ahead of time (no
// faster); listing every cycle's blocks first and moving them with the blocks 16 places
// ahead fetched (36 ms, for 1.3 MB more of fresh memory and a second pass).
//
// A place names an entry for good: entries are never moved or removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "solvers/itpack/sparse_build.hpp"

namespace eyewall::ring_solver {

// Room for huge pages.  A block of 2 MB and more is made a whole number of 2-MB pages less
// one 4-kB page (which the C library takes from the system as whole 2-MB pages, and the
// kernel places on 2-MB boundaries), and the kernel is asked to back it with huge pages
// where it can: a few page faults instead of one per 4 kB.  Address space only: nothing is
// written.
//
// The elements of size bytes to ask for, at least n.
std::size_t huge_room(std::size_t n, std::size_t size);
// Asks for huge pages over the pages of [p, p + bytes) (a hint: without it the pages are
// small).
void advise_huge_pages(void* p, std::size_t bytes);
// Room in v for at least n elements (nothing done where it has that room already); false
// where the system would not give that much address space (v as it was, growing as it
// needs).
template <class T>
bool reserve_huge(std::vector<T>& v, std::size_t n) {
    if (n <= v.capacity()) return true;
    try {
        v.reserve(huge_room(n, sizeof(T)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    advise_huge_pages(v.data(), v.capacity() * sizeof(T));
    return true;
}

struct EntryPlace {
    std::int32_t row = 0;  // from 1
    std::int32_t at = 0;   // the entry's position in the store, from 0
};

class RowEntries {
  public:
    // Room for kRoomPerRow entries a row, or for room entries when given (more is taken when
    // needed).
    explicit RowEntries(std::int32_t N, std::int64_t room = -1);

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
    // The entries the store has room for before its arrays move.
    std::size_t room() const { return room_; }

    // The compressed rows of the solver package's final form (what sbend makes of a build
    // form holding these entries): IA from 1, the rows one after the other.  The store's
    // arrays become JA and A.
    void move_to(itpack::SparseMatrix& m);

    static constexpr std::int32_t kBlock = 16;
    static constexpr std::int64_t kRoomPerRow = 512;
    // The room reserved at most (1.5 GB of address space).
    static constexpr std::int64_t kMostRoom = std::int64_t{1} << 27;

  private:
    struct Row {
        std::int32_t first = -1;  // first block, -1 while empty
        std::int32_t last = -1;   // last block
        std::int32_t count = 0;   // entries
    };
    void scatter(std::int32_t row);
    void unscatter();
    std::int32_t new_block();
    double& value_at(std::int32_t at) { return values_[static_cast<std::size_t>(at)]; }
    std::int32_t& column_at(std::int32_t at) { return columns_[static_cast<std::size_t>(at)]; }
    // Puts the blocks in row order: block b moves to target[b] (a permutation of the blocks).
    void permute_blocks(std::vector<std::int32_t>& target);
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
    std::vector<std::int32_t> columns_;  // by position: the entry's column
    std::vector<double> values_;         // by position: the entry's value
    std::vector<std::int32_t> next_;     // by block: the row's next block
    std::size_t room_ = 0;               // the entries both arrays have room for
    // By column: the scatter's mark (high half) and the entry's position + 1 (low half).  An
    // entry of another mark than scatter_mark_ is not in the scattered row, so a new scatter
    // needs no clearing of the last.
    std::vector<std::uint64_t> where_;
    std::uint32_t scatter_mark_ = 0;
    std::int32_t scattered_ = 0;
    std::int64_t stored_ = 0;
};

}  // namespace eyewall::ring_solver
