// The edits both sweep readers make on a closed sweep.
#include "first_pass/common/sweep_screens.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eyewall::first_pass {
namespace {

// `rays` rays of 400 gates at 10 m/s, 30 dBZ.
struct Plain {
    std::unique_ptr<Sweep> vel = std::make_unique<Sweep>(kSweepGates, 8, kVelocityFill);
    std::unique_ptr<Sweep> dbz = std::make_unique<Sweep>(kSweepGates, 8, kNoEcho);
    explicit Plain(int rays) {
        for (int j = 1; j <= rays; ++j)
            for (int i = 1; i <= 400; ++i) {
                (*vel)(i, j) = 10.0f;
                (*dbz)(i, j) = 30.0f;
            }
    }
};

TEST(VerticalWindScreen, OneRayAtThirtyOneMetresASecondRemovesEveryVelocity) {
    Plain s(5);
    const std::vector<float> vws = {0.5f, 0.5f, 31.0f, 0.5f, 0.5f};
    vertical_wind_screen(*s.vel, vws, 400, 5);
    for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ((*s.vel)(1, j), kVelocityFill);
        EXPECT_EQ((*s.vel)(400, j), kVelocityFill);
        EXPECT_EQ((*s.dbz)(200, j), 30.0f);  // reflectivity kept
    }
}

TEST(VerticalWindScreen, LimitsAndRaysBeyondAHundred) {
    struct Case {
        std::vector<float> vws;
        std::vector<float> gate7;  // velocity of gate 7 of each ray afterwards
    };
    const Case cases[] = {
        // 30 m/s largest and a small mean keep everything.
        {{30.0f, 0.0f}, {10.0f, 10.0f}},
        // A mean of 15.25 removes everything.
        {{15.5f, 15.0f}, {kVelocityFill, kVelocityFill}},
        // A ray beyond 100 m/s loses its own gates only.
        {{1.0f, -101.0f, 1.0f}, {10.0f, kEchoRemoved, 10.0f}},
        // All beyond 100: none counted, mean 999.9, the whole sweep -888.8.
        {{150.0f, -150.0f}, {kVelocityFill, kVelocityFill}},
    };
    for (const Case& c : cases) {
        const int rays = static_cast<int>(c.vws.size());
        Plain s(rays);
        vertical_wind_screen(*s.vel, c.vws, 400, rays);
        for (int j = 1; j <= rays; ++j) {
            EXPECT_EQ((*s.vel)(7, j), c.gate7[static_cast<std::size_t>(j - 1)])
                << "ray " << j << " of " << rays;
            EXPECT_EQ((*s.vel)(401, j), kVelocityFill);
        }
    }
}

TEST(MarkDiscontinuous, TwoNeighboursInARowBothWays) {
    // Valid gates: a 3 x 3 block (rays 1-3, gates 10-12) and a run of three along ray 6.
    auto valid = [](int i, int j) {
        return (j <= 3 && i >= 10 && i <= 12) || (j == 6 && i >= 20 && i <= 22);
    };
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(30 * 8), 7);
    mark_discontinuous(30, 8, 30, marks, valid);
    auto mark = [&](int i, int j) { return marks[static_cast<std::size_t>((j - 1) * 30 + i - 1)]; };
    for (int j = 1; j <= 3; ++j)
        for (int i = 10; i <= 12; ++i) EXPECT_EQ(mark(i, j), 0) << i << " " << j;
    // Along the ray each has two in a row; across the rays none.
    for (int i = 20; i <= 22; ++i) EXPECT_EQ(mark(i, 6), 1) << i;
    EXPECT_EQ(mark(1, 1), 0);  // not valid: not marked
    // Gates beyond the counts in use do not count as neighbours: with 11 gates in use,
    // gates 10 and 11 have one neighbour along the ray; with 2 rays, none has two across.
    mark_discontinuous(11, 8, 30, marks, valid);
    EXPECT_EQ(mark(10, 2), 1);
    EXPECT_EQ(mark(11, 2), 1);
    mark_discontinuous(30, 2, 30, marks, valid);
    EXPECT_EQ(mark(11, 2), 1);
}

}  // namespace
}  // namespace eyewall::first_pass
