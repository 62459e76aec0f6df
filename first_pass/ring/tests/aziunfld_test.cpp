#include "first_pass/ring/aziunfld.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "first_pass/common/unfold.hpp"

namespace eyewall::first_pass::ring {
namespace {

constexpr float kV = 10.0f;
constexpr int kGates = 50;

// A sweep of `rays` rays `step` degrees apart, gates 1..50 0.15 km apart, every gate at
// velocity `v`.
struct AziSweep {
    std::unique_ptr<Sweep> vel = std::make_unique<Sweep>(kSweepGates, kSweepRays, -888.8f);
    std::unique_ptr<IntSweep> marks = std::make_unique<IntSweep>(kSweepGates, kSweepRays, 0);
    std::unique_ptr<IntSweep> ends = std::make_unique<IntSweep>(kSweepGates, kSweepRays, 0);
    std::unique_ptr<Sweep> guess = std::make_unique<Sweep>(kSweepGates, kSweepRays, -888.8f);
    std::vector<float> ranges = std::vector<float>(kSweepGates, 1000.0f);
    std::vector<float> rotation = std::vector<float>(kSweepRays, 0.0f);
    int rays;
    std::ostringstream changes, out;

    AziSweep(int n, float step, float v) : rays(n) {
        for (int g = 1; g <= kGates; ++g) ranges[static_cast<std::size_t>(g - 1)] = 0.15f * g;
        for (int j = 1; j <= n; ++j) {
            rotation[static_cast<std::size_t>(j - 1)] = step * static_cast<float>(j - 1);
            for (int g = 1; g <= kGates; ++g) (*vel)(g, j) = v;
        }
    }
    void set_ray(int j, float v) {
        for (int g = 1; g <= kGates; ++g) (*vel)(g, j) = v;
    }
    void run() {
        static AziunfldWork work;
        run(work);
    }
    void run(AziunfldWork& work) {
        AziunfldInputs in;
        in.nbins = kGates;
        in.rays = rays;
        in.vnyq = kV;
        in.ranges = ranges;
        in.rotation = rotation;
        in.guess = guess.get();
        aziunfld(*vel, *marks, *ends, in, work, changes, out);
    }
};

// A ray standing D above its neighbours is shifted by -2nV with n the nearest integer of
// D / 2V, halves away from zero; |D| = V exactly is left alone.
TEST(RingAziunfld, SegmentsAreShiftedByWholeIntervalsAgainstTheRayBefore) {
    struct Case {
        float d;  // in V
        int n;
    };
    for (const Case c : {Case{1.5f, 1}, Case{2.6f, 1}, Case{3.1f, 2}, Case{-1.2f, -1},
                         Case{1.0f, 0}, Case{0.5f, 0}}) {
        AziSweep s(20, 1.0f, 1.0f);
        s.set_ray(10, 1.0f + c.d * kV);
        s.run();
        EXPECT_NEAR((*s.vel)(20, 10), 1.0f + c.d * kV - 2.0f * static_cast<float>(c.n) * kV, 1e-4f)
            << c.d;
        EXPECT_FLOAT_EQ((*s.vel)(20, 9), 1.0f) << c.d;
        EXPECT_EQ(s.changes.str(), "") << c.d;
    }
}

TEST(RingAziunfld, SegmentsSplitAtHalfTheNyquistVelocityAndAtRangeGaps) {
    Sweep vel(kSweepGates, kSweepRays, -888.8f);
    IntSweep marks(kSweepGates, kSweepRays, 0), ends(kSweepGates, kSweepRays, 0);
    std::vector<float> ranges(kSweepGates, 1000.0f);
    for (int g = 1; g <= 20; ++g) ranges[static_cast<std::size_t>(g - 1)] = 0.15f * g;
    ranges[9] = ranges[8] + 0.95f;  // gate 10 lies 0.95 km beyond gate 9
    for (int g = 10; g <= 20; ++g)
        ranges[static_cast<std::size_t>(g - 1)] = ranges[8] + 0.95f + 0.15f * (g - 10);
    const float values[] = {0, 0, 5, 5, 9.99f, 9.99f, 9.99f, 9.99f, 9.99f, 9.99f};
    for (int g = 1; g <= 10; ++g) vel(g, 1) = values[g - 1];
    // 0 -> 5: exactly V/2, a new segment; 5 -> 9.99: just below, the same; gate 10 after
    // a 0.95 km gap: a new segment.
    find_segments(vel, marks, ends, 1, 10, ranges, kV, 0.91f);
    EXPECT_EQ(marks(1, 1), -1);
    EXPECT_EQ(marks(2, 1), 1);
    EXPECT_EQ(marks(3, 1), -1);
    EXPECT_EQ(marks(9, 1), 1);
    EXPECT_EQ(marks(10, 1), 1);  // a one-gate segment carries the end mark
    EXPECT_EQ(ends(1, 1), 2);
    EXPECT_EQ(ends(4, 1), 9);
    EXPECT_EQ(ends(10, 1), 10);
    EXPECT_EQ(ends(11, 1), -1);
}

// A drift of the right group of 3.5V against the input is taken back by 4V, the change
// written to the right group's own text; the left group's goes to the messages.
TEST(RingAziunfld, GroupDriftIsTakenBack) {
    {
        AziSweep s(8, 1.0f, 0.0f);
        s.set_ray(1, 4.0f * kV);  // every later ray is matched up to it: 7 of 8 rays +4V
        s.run();
        EXPECT_EQ(s.changes.str(), " right change =   -40.0000000    \n");
        EXPECT_EQ(s.out.str().find("left change"), std::string::npos);
        EXPECT_FLOAT_EQ((*s.vel)(20, 1), 0.0f);
        EXPECT_FLOAT_EQ((*s.vel)(20, 5), 0.0f);
    }
    {
        AziSweep s(20, 18.0f, 0.0f);  // a full turn: right group 1..11, left group 11..20
        s.set_ray(20, 4.0f * kV);
        s.run();
        EXPECT_EQ(s.changes.str(), "");
        EXPECT_NE(s.out.str().find(" left change =   -40.0000000    \n"), std::string::npos)
            << s.out.str();
        EXPECT_FLOAT_EQ((*s.vel)(20, 15), 0.0f);
        EXPECT_FLOAT_EQ((*s.vel)(20, 20), 0.0f);
    }
}

// A segment that no neighbouring ray confirms is removed in a full sweep, and kept when
// the left pass stops at once (a sweep that turns only 60 degrees).
TEST(RingAziunfld, UnconfirmedSegmentsGoExceptInAPartialSweep) {
    for (const bool partial : {false, true}) {
        AziSweep s(partial ? 21 : 20, partial ? 3.0f : 18.0f, -888.8f);
        for (int j = 1; j <= s.rays; ++j) {
            for (int g = 1; g <= 30; ++g) (*s.vel)(g, j) = 2.0f;
        }
        for (int g = 40; g <= 45; ++g) (*s.vel)(g, 5) = 3.0f;  // on ray 5 only
        s.run();
        EXPECT_FLOAT_EQ((*s.vel)(42, 5), partial ? 3.0f : -888.8f) << partial;
        EXPECT_FLOAT_EQ((*s.vel)(10, 5), 2.0f) << partial;
    }
}

// A work space that has served a sweep whose gates were all confirmed leaves nothing behind:
// on the next sweep an unconfirmed segment goes as with a fresh one.
TEST(RingAziunfld, AWorkSpaceServesTheNextSweepAsAFreshOne) {
    auto work = std::make_unique<AziunfldWork>();
    AziSweep all_confirmed(20, 18.0f, 2.0f);
    all_confirmed.run(*work);
    EXPECT_FLOAT_EQ((*all_confirmed.vel)(42, 5), 2.0f);
    AziSweep s(20, 18.0f, -888.8f);
    for (int j = 1; j <= s.rays; ++j) {
        for (int g = 1; g <= 30; ++g) (*s.vel)(g, j) = 2.0f;
    }
    for (int g = 40; g <= 45; ++g) (*s.vel)(g, 5) = 3.0f;  // on ray 5 only
    s.run(*work);
    EXPECT_FLOAT_EQ((*s.vel)(42, 5), -888.8f);
    EXPECT_FLOAT_EQ((*s.vel)(10, 5), 2.0f);
}

TEST(RingAziunfld, OneRayOrNoFoldIsLeftAlone) {
    AziSweep s(1, 0.0f, 30.0f);
    s.run();
    EXPECT_FLOAT_EQ((*s.vel)(20, 1), 30.0f);
}

}  // namespace
}  // namespace eyewall::first_pass::ring
