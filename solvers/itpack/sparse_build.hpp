// Building a sparse matrix entry by entry: `sbini` starts an empty matrix, `sbsij` adds
// (I, J, VALUE) in any order, `sbend` turns the collection into compressed rows in
// place, and `sbagn` reopens a finished matrix for more entries.
//
// Build form (arrays of NZ slots): each row is a singly linked list; IA(i) is the slot of
// row i's first entry or -i while it is empty; IA(N+1) is the highest free slot (slots are
// handed out from NZ downward); LINK holds the next slot of the row or -i at its end.
// Within a row, entries keep the order in which each (I, J) pair first arrived.
//
// Appending to a row never walks it (the build keeps each row's last slot), and finding
// an entry that is already present walks only short rows: once a row holds more than
// BuildIndex::kShortRow entries its entries go into a hash index of (I, J) -> slot, so
// assembling a row of k entries costs O(k), not O(k^2).
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// (I, J) -> slot lookup of the build form.
class BuildIndex {
  public:
    static constexpr std::int32_t kShortRow = 12;

    void reset(std::int32_t rows);
    bool active() const { return !tail_.empty(); }
    std::int32_t find(std::int32_t i, std::int32_t j) const;  // slot, or 0
    void insert(std::int32_t i, std::int32_t j, std::int32_t slot);
    std::int32_t& tail(std::int32_t i) { return tail_[static_cast<std::size_t>(i - 1)]; }
    std::int32_t& count(std::int32_t i) { return count_of_[static_cast<std::size_t>(i - 1)]; }
    void clear();
    // Adds d to every slot held (the store moved up by d slots).
    void shift_slots(std::int32_t d);

  private:
    void grow();
    std::vector<std::uint64_t> keys_;  // 0 = empty
    std::vector<std::int32_t> slots_;
    std::vector<std::int32_t> tail_;
    std::vector<std::int32_t> count_of_;
    std::size_t count_ = 0;
};

// The caller's arrays of one matrix (1-based values, 0-based storage).
struct SparseMatrix {
    std::int32_t N = 0;
    std::int32_t NZ = 0;
    std::vector<std::int32_t> IA;    // N+1
    std::vector<std::int32_t> JA;    // NZ, the column-index array
    std::vector<double> A;           // NZ
    std::vector<std::int32_t> LINK;  // NZ, build form only
    BuildIndex index;
    // The arrays hold the build form: set by sbini and sbagn, cleared by sbend.  A build
    // form filled by hand sets it itself.
    bool building = false;

    // Number of stored entries of the final form.
    std::int32_t stored() const { return IA.empty() ? 0 : IA[static_cast<std::size_t>(N)] - 1; }
    // View for the solution methods.
    Csr csr() { return Csr{N, IA, JA, A}; }
};

// Starts an empty matrix of order N with room for NZ entries (allocates the arrays).
void sbini(std::int32_t N, std::int32_t NZ, SparseMatrix& m);

// Adds entry (I, J).  mode < 0 keeps an existing value, 0 replaces it, > 0 adds to it.
// Returns IER: 0, 700 (entry already present, handled as the mode says), 701 (index
// outside 1..N), 702 (no room left) or 704 (the matrix is in its final form: sbend has
// run and sbagn has not reopened it; nothing is stored, and the fatal block prints at
// LEVEL 0 or more).
int sbsij(SparseMatrix& m, std::int32_t I, std::int32_t J, double VALUE, int mode, int LEVEL,
          std::ostream& out);

// Gives a build form room for NZ entries in all (NZ above the present room): the entries
// keep their order and values, the new free slots lie below the used ones.  InputError for
// a matrix not in build form or an NZ that is not larger.
void sbgrow(SparseMatrix& m, std::int32_t NZ);

// Converts the build form into compressed rows in the NZ slots (no extra array).  Throws
// InputError when the matrix is not in build form (sbend twice).
void sbend(SparseMatrix& m);

// Turns a final form back into a build form with NZ - (IA(N+1) - 1) free slots.
// Returns IER: 0 or 703 (no room for new entries; nothing changes).
int sbagn(SparseMatrix& m, int LEVEL, std::ostream& out);

}  // namespace eyewall::itpack
