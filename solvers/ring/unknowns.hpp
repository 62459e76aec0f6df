// Coefficient slots and unknown numbering of the Fourier wind solver.
//
// Every coefficient the solver may determine has a slot, counted from 1.  With NT =
// 2 NUMWAVE + 1 terms per component (fourier_basis.hpp), radius i, level k, component c
// (1 u, 2 v, 3 w) and term n:
//   slot = ((k - 1) IMAX + (i - 1)) 3 NT + (c - 1) NT + n
// so the 3 NT slots of a ring are contiguous (all u terms, then v, then w), one radius
// outward adds 3 NT, one level up 3 NT IMAX.  The E = 3 NT IMAX KMAX ring slots (NTOTAL)
// come first; ring_solver24 adds two level-wind slots per level after them, E + 2k - 1
// (eastward) and E + 2k (northward) for level k.
//
// The unknowns are numbered by walking the marked slots in ascending order: index2 maps a
// slot to its unknown (0 for none), index1 an unknown to its slot, and norm is each
// unknown's scale (the system is solved for coefficient / norm; both builds use 1.0).
// Every table is sized from the grid: a layout whose slots would not fit in the build's
// slot capacity (the length of "indexnorm") is refused before anything is numbered.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "solvers/ring/ring_build.hpp"

namespace eyewall::ring_solver {

enum class Component : std::int32_t { u = 1, v = 2, w = 3 };

// Where a slot lies.  For a level slot: i = 0, n = 1 (eastward) or 2 (northward).
struct SlotPlace {
    std::int32_t i = 0;
    std::int32_t k = 0;
    std::int32_t c = 0;  // 1 u, 2 v, 3 w; 0 for a level slot
    std::int32_t n = 0;
    bool operator==(const SlotPlace&) const = default;
};

class SlotLayout {
  public:
    // Throws InputError unless IMAX and KMAX are at least 1, NUMWAVE lies in 0 .. 6 and
    // every slot fits in the build's slot capacity (a message naming the sizes).
    SlotLayout(std::int32_t IMAX, std::int32_t KMAX, std::int32_t NUMWAVE, const RingBuild& build);

    std::int32_t IMAX() const { return IMAX_; }
    std::int32_t KMAX() const { return KMAX_; }
    std::int32_t NUMWAVE() const { return NUMWAVE_; }
    std::int32_t NT() const { return NT_; }
    bool level_slots() const { return level_slots_; }
    // The ring slots, 3 NT IMAX KMAX (NTOTAL).
    std::int32_t ring_slots() const { return 3 * NT_ * IMAX_ * KMAX_; }
    // Every slot, level slots included.
    std::int32_t slots() const { return ring_slots() + (level_slots_ ? 2 * KMAX_ : 0); }

    // Slot before the first of ring (i, k).
    std::int32_t ring_base(std::int32_t i, std::int32_t k) const {
        return ((k - 1) * IMAX_ + (i - 1)) * 3 * NT_;
    }
    std::int32_t slot(std::int32_t i, std::int32_t k, Component c, std::int32_t n) const {
        return ring_base(i, k) + (static_cast<std::int32_t>(c) - 1) * NT_ + n;
    }
    // The level-wind slots of level k (ring_solver24).
    std::int32_t east_slot(std::int32_t k) const { return ring_slots() + 2 * k - 1; }
    std::int32_t north_slot(std::int32_t k) const { return ring_slots() + 2 * k; }

    // The place of slot s (1 .. slots()); InputError outside.
    SlotPlace place_of(std::int32_t s) const;

  private:
    std::int32_t IMAX_;
    std::int32_t KMAX_;
    std::int32_t NUMWAVE_;
    std::int32_t NT_;
    bool level_slots_;
};

struct Unknowns {
    std::vector<std::int32_t> index1;  // [p - 1]: the slot of unknown p
    std::vector<std::int32_t> index2;  // [s - 1]: the unknown of slot s, 0 for none
    std::vector<double> norm;          // [p - 1]: the scale of unknown p
    std::int32_t N = 0;                // unknowns
};

// Ring marks: one flag per ring (i, k), i fastest, IMAX x KMAX; nonzero where the ring's
// 3 NT slots get unknowns.
std::vector<std::uint8_t> every_ring(const SlotLayout& layout);

// Marks the slots of every marked ring (and, with level slots, the two of every level),
// then numbers the marked slots in ascending order; norm is 1.0 for every unknown.
// InputError when ring_marks does not hold IMAX x KMAX flags.
Unknowns number_unknowns(const SlotLayout& layout, std::span<const std::uint8_t> ring_marks);

}  // namespace eyewall::ring_solver
