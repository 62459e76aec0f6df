#include "solvers/ring/ring_matrix.hpp"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::ring_solver {

namespace {

// Room to start with: a ring unknown meets a few hundred others at NUMWAVE 6; the store
// grows when a term could overflow it.
constexpr std::int64_t kStartEntriesPerUnknown = 64;

}  // namespace

RingMatrix::RingMatrix(const Unknowns& unknowns, std::ostream& out) : u_(unknowns), out_(out) {
    const std::int64_t start =
        std::min<std::int64_t>(std::max<std::int64_t>(1024, kStartEntriesPerUnknown * u_.N),
                               std::numeric_limits<std::int32_t>::max() / 2);
    itpack::sbini(u_.N, static_cast<std::int32_t>(start), m_);
    rhs_.assign(static_cast<std::size_t>(u_.N), 0.0);
    looker_.assign(u_.index2.size(), 0);
    for (std::size_t s = 0; s < u_.index2.size(); ++s) looker_[s] = u_.index2[s] > 0 ? 1 : 0;
}

void RingMatrix::ensure_room(std::int64_t entries) {
    const std::int32_t free_slots = m_.IA[static_cast<std::size_t>(m_.N)];
    if (free_slots >= entries) return;
    const std::int64_t want = std::max<std::int64_t>(m_.NZ + entries, m_.NZ + m_.NZ / 2);
    if (want > std::numeric_limits<std::int32_t>::max()) {
        throw InputError("the ring system needs more than " +
                         std::to_string(std::numeric_limits<std::int32_t>::max()) +
                         " matrix entries");
    }
    itpack::sbgrow(m_, static_cast<std::int32_t>(want));
}

void RingMatrix::add_term(std::span<std::int32_t> slots, std::span<double> coef,
                          std::int32_t count, float weight) {
    // A term of count entries adds at most count (count + 1) / 2 new entries.
    ensure_room(static_cast<std::int64_t>(count) * (count + 1) / 2);
    (void)variational::matrixsum(slots, u_.index2, coef, count, weight, u_.norm, looker_, m_,
                                 out_);
}

void RingMatrix::add_entry(std::int32_t slot_a, std::int32_t slot_b, double value) {
    const std::int32_t a = u_.index2[static_cast<std::size_t>(slot_a - 1)];
    const std::int32_t b = u_.index2[static_cast<std::size_t>(slot_b - 1)];
    if (a <= 0 || b <= 0) return;
    if (slot_a == slot_b) looker_[static_cast<std::size_t>(slot_a - 1)] = 0;
    ensure_room(1);
    (void)itpack::sbsij(m_, std::min(a, b), std::max(a, b), value, 1, 0, out_);
}

double& RingMatrix::rhs_of_slot(std::int32_t slot) {
    const std::int32_t p = u_.index2[static_cast<std::size_t>(slot - 1)];
    if (p <= 0) throw InputError("right-hand side of slot " + std::to_string(slot) +
                                 ", which has no unknown");
    return rhs_[static_cast<std::size_t>(p - 1)];
}

void RingMatrix::finish() {
    itpack::sbend(m_);
}

void report_looker(const RingMatrix& m, const SlotLayout& layout, std::ostream& out) {
    fortran::list_print(out, "Reforming w vector");
    const std::int32_t per_ring = 3 * layout.NT();
    const std::int32_t L = per_ring * layout.IMAX();
    const std::span<const std::int32_t> looker = m.looker();
    for (std::size_t at = 0; at < looker.size(); ++at) {
        if (looker[at] != 1) continue;
        const auto s = static_cast<std::int32_t>(at + 1);
        const std::int32_t kk = s / L + 1;
        const std::int32_t q = s - (kk - 1) * L;
        const std::int32_t ii = (q + per_ring - 1) / per_ring;
        const std::int32_t t = q % per_ring;
        fortran::list_print(out, "LOOKER NE 0 AT ", s);
        fortran::list_print(out, "LOOKER NE 0 AT ", t, ii, kk);
    }
}

}  // namespace eyewall::ring_solver
