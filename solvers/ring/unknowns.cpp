/*
 * Validates a ring grid against a build's slot capacity, inverts the header's slot formula and
 * numbers the slots of marked rings as unknowns. The SlotLayout constructor is the only gate on
 * sizes; once it succeeds, the slot counts the header computes stay at or below the capacity.
 * number_unknowns first writes 1 into index2 for every slot it keeps. It then reuses the same
 * table for the unknown numbers, so index1, index2 and N all come out of one ascending sweep.
 */
#include "solvers/ring/unknowns.hpp"

#include <string>

#include "foundation/errors.hpp"
#include "solvers/ring/fourier_basis.hpp"

namespace eyewall::ring_solver {

SlotLayout::SlotLayout(std::int32_t IMAX, std::int32_t KMAX, std::int32_t NUMWAVE,
                       const RingBuild& build)
    : IMAX_(IMAX),
      KMAX_(KMAX),
      NUMWAVE_(NUMWAVE),
      NT_(terms_of(NUMWAVE)),
      level_slots_(build.level_slots) {
    const std::string sizes = std::to_string(IMAX) + " radii, " + std::to_string(KMAX) +
                              " levels and wavenumbers 0 to " + std::to_string(NUMWAVE);
    if (IMAX < 1 || KMAX < 1) {
        throw InputError(std::string(build.program) + ": a ring grid of " + sizes +
                         " has no rings");
    }
    if (NUMWAVE < 0 || NUMWAVE > kMaxWavenumber) {
        throw InputError(std::string(build.program) + ": wavenumber " + std::to_string(NUMWAVE) +
                         " lies outside 0 to " + std::to_string(kMaxWavenumber));
    }
    // Every ring has at least three slots: sizes beyond the capacity are refused before
    // their product is formed.
    const std::int64_t cap = build.slot_capacity;
    // A ring has at least three slots, so a single dimension above the capacity already exceeds
    // it. Testing this first keeps the 64-bit product from being formed from unbounded factors;
    // 2,000,000,000 radii are refused here.
    const bool huge = IMAX > cap || KMAX > cap;
    const std::int64_t slots = huge ? 0
                                    : 3 * static_cast<std::int64_t>(NT_) * IMAX * KMAX +
                                          (level_slots_ ? 2 * std::int64_t{KMAX} : 0);
    if (huge || slots > cap) {
        throw InputError(std::string(build.program) + ": a ring grid of " + sizes + " needs " +
                         (huge ? "more than " + std::to_string(cap) : std::to_string(slots)) +
                         " coefficient slots; the solver holds " + std::to_string(cap));
    }
}

SlotPlace SlotLayout::place_of(std::int32_t s) const {
    if (s < 1 || s > slots()) {
        throw InputError("slot " + std::to_string(s) + " lies outside 1 to " +
                         std::to_string(slots()));
    }
    // Level slots follow the ring slots in pairs, and q counts from 0 after them: q / 2 picks the
    // level, and q % 2 picks eastward (1) or northward (2). With 180 ring slots, slot 186 gives q
    // 5, level 3, northward.
    if (s > ring_slots()) {
        const std::int32_t q = s - ring_slots() - 1;
        return {0, q / 2 + 1, 0, q % 2 + 1};
    }
    // Worked example with IMAX 4 and NT 5: slot 99 gives q 98, ring 6 and within 8, hence i 3, k
    // 2, component 2 (v) and term 4.
    const std::int32_t q = s - 1;
    const std::int32_t ring = q / (3 * NT_);
    const std::int32_t within = q % (3 * NT_);
    return {ring % IMAX_ + 1, ring / IMAX_ + 1, within / NT_ + 1, within % NT_ + 1};
}

std::vector<std::uint8_t> every_ring(const SlotLayout& layout) {
    return std::vector<std::uint8_t>(
        static_cast<std::size_t>(layout.IMAX()) * static_cast<std::size_t>(layout.KMAX()), 1);
}

Unknowns number_unknowns(const SlotLayout& layout, std::span<const std::uint8_t> ring_marks) {
    const std::size_t rings =
        static_cast<std::size_t>(layout.IMAX()) * static_cast<std::size_t>(layout.KMAX());
    if (ring_marks.size() != rings) {
        throw InputError("number_unknowns: " + std::to_string(ring_marks.size()) +
                         " ring marks for " + std::to_string(rings) + " rings");
    }
    Unknowns u;
    const auto slots = static_cast<std::size_t>(layout.slots());
    u.index2.assign(slots, 0);

    // Mark the slots that get unknowns.
    const std::int32_t per_ring = 3 * layout.NT();
    for (std::int32_t k = 1; k <= layout.KMAX(); ++k) {
        for (std::int32_t i = 1; i <= layout.IMAX(); ++i) {
            const std::size_t ring = static_cast<std::size_t>(i - 1) +
                                     static_cast<std::size_t>(layout.IMAX()) *
                                         static_cast<std::size_t>(k - 1);
            if (ring_marks[ring] == 0) continue;
            const std::int32_t base = layout.ring_base(i, k);
            for (std::int32_t s = 1; s <= per_ring; ++s) u.index2[static_cast<std::size_t>(base + s - 1)] = 1;
        }
    }
    // Level slots get unknowns whatever the ring marks say.
    if (layout.level_slots()) {
        for (std::int32_t s = layout.ring_slots() + 1; s <= layout.slots(); ++s) {
            u.index2[static_cast<std::size_t>(s - 1)] = 1;
        }
    }

    // Number them in ascending slot order.
    for (std::size_t s = 0; s < slots; ++s) {
        if (u.index2[s] == 0) continue;
        ++u.N;
        u.index2[s] = u.N;
        u.index1.push_back(static_cast<std::int32_t>(s + 1));
    }
    u.norm.assign(static_cast<std::size_t>(u.N), 1.0);
    return u;
}

}  // namespace eyewall::ring_solver
