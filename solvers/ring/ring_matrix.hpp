// The normal equations of the Fourier wind solvers while they are assembled: the solver
// package's entry-by-entry build (sbsij, MODE 1: add to an entry, creating it when absent;
// the smaller unknown is the row), the right-hand side and the `looker` marks.
//
// looker(s) (one flag per slot, from 1) is 1 from the numbering on until the unknown of
// slot s receives a diagonal entry: a positive diagonal product of a term, or any diagonal
// entry added directly (the radial-velocity fit), whatever its value.
//
// The entry store is sized from the system and grows before a term could overflow it, so
// no entry is ever lost for want of room.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <utility>
#include <vector>

#include "solvers/itpack/sparse_build.hpp"
#include "solvers/ring/unknowns.hpp"

namespace eyewall::ring_solver {

class RingMatrix {
  public:
    // An empty system of the unknowns; looker 1 at every slot with an unknown.
    RingMatrix(const Unknowns& unknowns, std::ostream& out);

    // matrixsum of a term: slots and coefficients (count entries, sorted here in place by
    // decreasing slot) with weight; slots without an unknown are skipped.
    void add_term(std::span<std::int32_t> slots, std::span<double> coef, std::int32_t count,
                  float weight);
    // One entry by slots, the smaller unknown the row; a diagonal entry clears looker.
    void add_entry(std::int32_t slot_a, std::int32_t slot_b, double value);
    // The right-hand side of the unknown of a slot.
    double& rhs_of_slot(std::int32_t slot);

    std::span<std::int32_t> looker() { return looker_; }
    std::span<const std::int32_t> looker() const { return looker_; }
    std::vector<double>& rhs() { return rhs_; }
    itpack::SparseMatrix& matrix() { return m_; }
    const Unknowns& unknowns() const { return u_; }

    // sbend: the matrix leaves in compressed rows.
    void finish();
    // The matrix and right-hand side, moved out (after finish()).
    itpack::SparseMatrix take_matrix() { return std::move(m_); }
    std::vector<double> take_rhs() { return std::move(rhs_); }

  private:
    void ensure_room(std::int64_t entries);

    const Unknowns& u_;
    std::ostream& out_;
    itpack::SparseMatrix m_;
    std::vector<double> rhs_;
    std::vector<std::int32_t> looker_;
};

// Prints "Reforming w vector" and, for every slot whose looker is still 1, "LOOKER NE 0 AT "
// with the slot and then "LOOKER NE 0 AT " with t, i' and k' (L = 3 NT IMAX, k' = s div L +
// 1, q = s - (k' - 1) L, i' = (q + 3 NT - 1) div 3 NT, t = q mod 3 NT).
void report_looker(const RingMatrix& m, const SlotLayout& layout, std::ostream& out);

}  // namespace eyewall::ring_solver
