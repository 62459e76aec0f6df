/*
 * Checks the slot arithmetic of SlotLayout and the numbering of number_unknowns against counts
 * worked by hand. The cases cover slot totals with and without level slots, the slot formula with
 * place_of as its inverse, numbering of every ring against a few marked rings, and the size and
 * wavenumber limits of each build. Each test builds a layout straight from IMAX, KMAX, NUMWAVE and
 * a build and compares exact integers, so any change to slot order or capacity shows up as a count
 * mismatch.
 */
#include "solvers/ring/unknowns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::ring_solver {
namespace {

TEST(SlotLayout, TwentyFourSumGridNumbersEverySlotAsItsOwnUnknown) {
    // A 10 x 24 x 19 grid at wavenumber 1: NT 3, nine slots per ring, two per level.
    const SlotLayout layout(10, 19, 1, kRingSolver24);
    // NT = 2 NUMWAVE + 1 = 3, so a ring has 9 slots: 9 x 10 x 19 = 1710 ring slots, plus 2 x 19
    // level slots gives 1748. The level-wind slots of level 1 follow directly at 1711 and 1712.
    EXPECT_EQ(layout.NT(), 3);
    EXPECT_EQ(layout.ring_slots(), 1710);
    EXPECT_EQ(layout.slots(), 1748);
    EXPECT_EQ(layout.east_slot(1), 1711);
    EXPECT_EQ(layout.north_slot(1), 1712);
    EXPECT_EQ(layout.north_slot(19), 1748);

    // Every ring is marked and level slots are always taken, so every slot gets an unknown and
    // both tables are the identity.
    const Unknowns u = number_unknowns(layout, every_ring(layout));
    EXPECT_EQ(u.N, 1748);
    ASSERT_EQ(u.index1.size(), 1748u);
    ASSERT_EQ(u.index2.size(), 1748u);
    for (std::int32_t s = 1; s <= 1748; ++s) {
        ASSERT_EQ(u.index2[static_cast<std::size_t>(s - 1)], s);
        ASSERT_EQ(u.index1[static_cast<std::size_t>(s - 1)], s);
    }
    EXPECT_EQ(u.norm, std::vector<double>(1748, 1.0));
}

TEST(SlotLayout, SlotFormulaAndItsInverse) {
    const SlotLayout layout(4, 3, 2, kRingSolver24);  // NT 5, 15 slots per ring
    // Radius 3, level 2, v, term 4: ((2 - 1) 4 + 2) 15 + 5 + 4.
    EXPECT_EQ(layout.slot(3, 2, Component::v, 4), 99);
    EXPECT_EQ(layout.slot(1, 1, Component::u, 1), 1);
    EXPECT_EQ(layout.slot(2, 1, Component::u, 1) - layout.slot(1, 1, Component::u, 1), 15);
    EXPECT_EQ(layout.slot(1, 2, Component::u, 1) - layout.slot(1, 1, Component::u, 1), 60);
    for (std::int32_t s = 1; s <= layout.ring_slots(); ++s) {
        const SlotPlace p = layout.place_of(s);
        ASSERT_EQ(layout.slot(p.i, p.k, static_cast<Component>(p.c), p.n), s) << s;
    }
    // The ring slots end at 15 x 4 x 3 = 180, so 181 is the eastward slot of level 1 and 186 = 180
    // + 2 x 3 is the northward slot of level 3.
    EXPECT_EQ(layout.place_of(181), (SlotPlace{0, 1, 0, 1}));
    EXPECT_EQ(layout.place_of(186), (SlotPlace{0, 3, 0, 2}));
    EXPECT_THROW((void)layout.place_of(187), InputError);
    EXPECT_THROW((void)layout.place_of(0), InputError);
}

TEST(SlotLayout, LargeGridsAreNumberedInFull) {
    struct Case {
        std::int32_t IMAX, KMAX, NUMWAVE;
        std::int32_t slots;
    };
    // At wavenumber 6 a ring holds 3 x 13 = 39 slots, and 39 x 60 x 37 + 74 = 86654. One ring at
    // wavenumber 0 has 3 + 2 = 5.
    for (const Case c : {Case{60, 37, 6, 86654}, Case{100, 37, 6, 144374}, Case{1, 1, 0, 5}}) {
        const SlotLayout layout(c.IMAX, c.KMAX, c.NUMWAVE, kRingSolver24);
        EXPECT_EQ(layout.slots(), c.slots);
        const Unknowns u = number_unknowns(layout, every_ring(layout));
        EXPECT_EQ(u.N, c.slots);
        EXPECT_EQ(u.index2.back(), c.slots);
        EXPECT_EQ(u.index1.back(), c.slots);
    }
}

TEST(SlotLayout, ThirteenSumNumbersTheMarkedRingsInSlotOrderWithoutLevelSlots) {
    const SlotLayout layout(3, 2, 0, kRingSolver13);  // NT 1, three slots per ring
    EXPECT_EQ(layout.slots(), 18);
    // Rings (2, 1) and (1, 2) only.
    const std::vector<std::uint8_t> marks = {0, 1, 0, 1, 0, 0};
    const Unknowns u = number_unknowns(layout, marks);
    EXPECT_EQ(u.N, 6);
    // Marks run i fastest, so flags 1 and 3 are rings (2, 1) and (1, 2). Their bases 3 and 9 give
    // slots 4-6 and 10-12.
    EXPECT_EQ(u.index1, (std::vector<std::int32_t>{4, 5, 6, 10, 11, 12}));
    const std::vector<std::int32_t> index2 = {0, 0, 0, 1, 2, 3, 0, 0, 0,
                                              4, 5, 6, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(u.index2, index2);
    EXPECT_EQ(u.norm.size(), 6u);
    // Five flags for six rings are refused rather than read short.
    EXPECT_THROW(number_unknowns(layout, std::vector<std::uint8_t>(5, 1)), InputError);
}

TEST(SlotLayout, RefusesGridsAndWavenumbersBeyondTheSolver) {
    EXPECT_THROW(SlotLayout(10, 10, 7, kRingSolver24), InputError);
    EXPECT_THROW(SlotLayout(10, 10, -1, kRingSolver13), InputError);
    EXPECT_THROW(SlotLayout(0, 10, 1, kRingSolver13), InputError);
    // 39 IMAX KMAX + 2 KMAX slots at wavenumber 6 against ring_solver24's 2,432,000:
    // 1,000 radii by 62 levels need 2,418,124 and fit, by 63 levels 2,457,126.
    EXPECT_NO_THROW(SlotLayout(1000, 62, 6, kRingSolver24));
    try {
        SlotLayout(1000, 63, 6, kRingSolver24);
        ADD_FAILURE() << "a grid beyond the slot capacity was accepted";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("needs 2457126 coefficient slots; the solver "
                                             "holds 2432000"),
                  std::string::npos)
            << e.what();
    }
    // Without level slots ring_solver13 holds 2,600,000: 1,000 x 66 x 39 = 2,574,000.
    EXPECT_NO_THROW(SlotLayout(1000, 66, 6, kRingSolver13));
    EXPECT_THROW(SlotLayout(1000, 67, 6, kRingSolver13), InputError);
    // A product beyond 32 bits is refused, not wrapped.
    EXPECT_THROW(SlotLayout(2000000000, 2000000000, 6, kRingSolver13), InputError);
}

}  // namespace
}  // namespace eyewall::ring_solver
