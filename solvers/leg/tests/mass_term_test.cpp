/*
 * Checks mass, which writes one sparse row of the mass-continuity term for an interior point:
 * seven variable positions and coefficients, each coefficient divided by the centre's rmassq
 * value. Points on a face of the grid, or with a missing neighbour, must return false and leave
 * the term unchanged.
 */
#include "solvers/leg/mass_term.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "solvers/variational/numerical_helpers.hpp"

namespace eyewall::leg_solver {
namespace {

TEST(Mass, InteriorPointTermAndFacesOrGapsWriteNothing) {
    const GridDims d{4, 5, 3};
    std::vector<float> valid(d.points(), 0.0f), dbz(d.points());
    for (std::size_t p = 0; p < dbz.size(); ++p) dbz[p] = 20.0f + static_cast<float>(p % 7);
    const std::vector<float> density = {1.0f, 0.9f, 0.8f}, G = {0.1f, 0.2f, 0.3f};
    const MassLaw law{2.0f, 4.0f, 5.0f, 15.0f, 35.0f};
    const std::int32_t nn = 1000;
    variational::Term t;
    ASSERT_TRUE(mass(2, 3, 2, d, valid, dbz, density, 1.5f, 2.5f, 3.0f, G, law, nn, t));
    auto M = [&](std::int32_t i, std::int32_t j, std::int32_t k) {
        return variational::rmassq(dbz[d.index(i, j, k)], 2.0f, 4.0f, 5.0f, 15.0f, 35.0f,
                                   density[static_cast<std::size_t>(k - 1)]);
    };
    // The expected positions are 1-based. A step in i moves by 1, a step in j by IRMAX = 4, and a
    // step in k by IRMAX x ITMAX = 20. The component blocks start nn apart.
    const std::int32_t p = static_cast<std::int32_t>(d.index(2, 3, 2)) + 1;
    const double mc = M(2, 3, 2);
    ASSERT_EQ(t.count, 7);
    const std::int32_t pos[7] = {p - 1,      p + 1,           p + nn - 4,     p + nn + 4,
                                 p + 2 * nn, p + 5 * nn - 20, p + 5 * nn + 20};
    // The neighbours' rmassq values enter as centred differences, times 0.5 and 3.0, over 1.5 for
    // radius and 2.5 for azimuth. The centre's own entry is G at level 2 (0.2) times 3.0.
    const float coef[7] = {-M(1, 3, 2) * 3.0f * 0.5f / 1.5f,
                           M(3, 3, 2) * 3.0f * 0.5f / 1.5f,
                           -M(2, 2, 2) * 3.0f * 0.5f / 2.5f,
                           M(2, 4, 2) * 3.0f * 0.5f / 2.5f,
                           0.2f * 3.0f,
                           -M(2, 3, 1) * 0.5f,
                           M(2, 3, 3) * 0.5f};
    for (int l = 0; l < 7; ++l) {
        EXPECT_EQ(t.var[static_cast<std::size_t>(l)], pos[l]) << l;
        EXPECT_EQ(t.coef[static_cast<std::size_t>(l)], static_cast<double>(coef[l]) / mc) << l;
    }

    // Faces and missing neighbours: nothing written.
    const variational::Term before = t;
    // Each of these points lies on a face of the 4 x 5 x 3 grid, so one neighbour is absent.
    for (const auto& ijk : {std::array<std::int32_t, 3>{1, 3, 2},
                            {4, 3, 2},
                            {2, 1, 2},
                            {2, 5, 2},
                            {2, 3, 1},
                            {2, 3, 3}})
        EXPECT_FALSE(
            mass(ijk[0], ijk[1], ijk[2], d, valid, dbz, density, 1.5f, 2.5f, 3.0f, G, law, nn, t));
    // With its level-3 neighbour marked missing, even the interior point fails.
    valid[d.index(2, 3, 3)] = kGridMissing;
    EXPECT_FALSE(mass(2, 3, 2, d, valid, dbz, density, 1.5f, 2.5f, 3.0f, G, law, nn, t));
    // The failed calls must leave the row from the first call untouched.
    EXPECT_EQ(t.var, before.var);
    EXPECT_EQ(t.coef, before.coef);
}

}  // namespace
}  // namespace eyewall::leg_solver
