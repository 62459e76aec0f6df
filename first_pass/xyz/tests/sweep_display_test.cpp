/*
 * Tests the sweep display: which ranges count as range rings, how `prepare_sweep_picture` builds a
 * `SweepPicture` from sweep buffers and gate ranges, and that `append_e14_4` matches the Fortran
 * E14.4 edit character for character.
 */
#include "first_pass/xyz/sweep_display.hpp"

#include <gtest/gtest.h>

#include <random>

#include "first_pass/xyz/sums_listing.hpp"
#include "first_pass/xyz/sweep_reader_source.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "foundation/fortran_edit.hpp"

namespace eyewall::first_pass::xyz {
namespace {

TEST(SweepDisplay, RangeRingsBeginAtEveryMultipleOf20Km) {
    struct Case {
        float r;
        bool ring;
    };
    // 0, 1.5, 19.999, 40.5 and 300.01 km fall on a ring; 1.6 and 41.7 km do not.
    for (const Case& c :
         {Case{0.0f, true}, Case{1.5f, true}, Case{1.6f, false}, Case{19.999f, true},
          Case{40.5f, true}, Case{41.7f, false}, Case{300.01f, true}})
        EXPECT_EQ(on_range_ring(c.r), c.ring) << c.r;
}

TEST(SweepDisplay, PictureOfASweep) {
    SweepBuffers b;
    SweepOut s;
    s.nrays = 3;
    s.ISCANMAX = 1200;
    // Gate g lies at 0.25 * g km, so gate 6 is at 1.5 km and gate 162 at 40.5 km.
    for (int g = 0; g < 1200; ++g)
        s.gaterange[static_cast<std::size_t>(g)] = 0.25f * static_cast<float>(g + 1);
    // The labels expect 45296.7 s as 123456 and 45310 s as 123510, so begin and end come from the
    // earliest and latest times, not from the first and last rays.
    s.raytime[0] = 45300.0f;
    s.raytime[1] = 45296.7f;
    s.raytime[2] = 45310.0f;
    s.raytilt[1] = s.raytilt[2] = 20.0f;
    for (int r = 1; r <= 3; ++r)
        for (int g = 1; g <= 1200; ++g) b.vrswp(g, r) = 5.0f, b.refswp(g, r) = 30.0f;
    // Ray 4 lies past nrays of 3, so this value must stay out of the picture.
    b.vrswp(1, 4) = 7.0f;
    SweepPicture p;
    prepare_sweep_picture(sweep_view(b, s), s.gaterange, 300.0f, p);
    EXPECT_EQ(p.gates_to_draw, 960);
    EXPECT_EQ(p.max_range, 300.0f);
    EXPECT_EQ(p.begin_label, "123456");
    EXPECT_EQ(p.end_label, "123510");
    EXPECT_EQ(p.beam_label, "  AFT");  // the first ray's tilt of exactly 0
    EXPECT_EQ(p.azel.size(), 3u);
    EXPECT_EQ(p.velocity(6, 2), kVelocityRingValue);            // 1.5 km
    EXPECT_EQ(p.velocity(7, 2), 5.0f);                          // 1.75 km
    EXPECT_EQ(p.reflectivity(162, 3), kReflectivityRingValue);  // 40.5 km
    EXPECT_EQ(p.reflectivity(167, 3), 30.0f);                   // 41.75 km
    EXPECT_NE(p.velocity(1, 4), 7.0f);  // beyond the sweep's rays: not copied
}

TEST(SumsListing, E14_4AgreesWithTheEditDescriptor) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> mant(-10.0f, 10.0f);
    std::uniform_int_distribution<int> exp10(-38, 38);
    std::vector<float> values = {0.0f,     -0.0f,     1.0f,    -1.0f,    0.5f,    12345.0f,
                                 0.99995f, 0.999949f, 1e-10f,  1000.0f,  -1e10f,  3.4e38f,
                                 1.2e-38f, 99995.0f,  -0.125f, 1.23455f, 1.0e-45f};
    // A fixed seed keeps the 20000 random values, with exponents from -38 to 38, the same on every
    // run.
    for (int n = 0; n < 20000; ++n)
        values.push_back(mant(rng) * std::pow(10.0f, static_cast<float>(exp10(rng))));
    for (float v : values) {
        std::string s;
        append_e14_4(s, v);
        ASSERT_EQ(s, fortran::edit_E(v, 14, 4)) << v;
    }
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
