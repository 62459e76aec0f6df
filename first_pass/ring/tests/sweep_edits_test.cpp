#include "first_pass/ring/sweep_edits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "first_pass/common/sweep_screens.hpp"

namespace eyewall::first_pass::ring {
namespace {

constexpr int kGates = 400;

// A synthetic sweep of 40 rays 9 degrees apart (rotation from 0), tilt 20, from 3 km:
// gates 0.15 km apart (gates 1..4 at 1000 km), every gate 5 m/s and 30 dBZ at 5 km height,
// flight-level wind 5 m/s along every beam, Nyquist velocity 12.8 m/s.
struct SyntheticSweep {
    std::unique_ptr<SweepBuffers> b = std::make_unique<SweepBuffers>();
    SweepOut out;
    Sweep zrsweep{kMaxBins, kMaxRays, 5.0f};
    std::vector<float> ranges = std::vector<float>(kMaxBins, 1000.0f);
    std::vector<float> tape_ranges = std::vector<float>(kMaxBins, 0.0f);
    std::vector<float> rotation = std::vector<float>(kMaxRays, 0.0f);
    std::vector<float> tilt = std::vector<float>(kMaxRays, 20.0f);
    std::vector<float> heading = std::vector<float>(kMaxRays, 10.0f);
    std::vector<float> track = std::vector<float>(kMaxRays, 12.0f);
    std::vector<float> vref = std::vector<float>(kMaxRays, 5.0f);
    std::vector<float> vws = std::vector<float>(kMaxRays, 0.0f);
    SweepEditInputs in;
    int rays = 40;

    SyntheticSweep() {
        for (int g = 1; g <= kGates; ++g) {
            tape_ranges[static_cast<std::size_t>(g - 1)] = 0.15f * static_cast<float>(g);
            if (g > 4) ranges[static_cast<std::size_t>(g - 1)] = 0.15f * static_cast<float>(g);
        }
        for (int j = 1; j <= rays; ++j) {
            rotation[static_cast<std::size_t>(j - 1)] = 9.0f * static_cast<float>(j - 1);
            for (int g = 5; g <= kGates; ++g) {
                b->vrswp(g, j) = 5.0f;
                b->refswp(g, j) = 30.0f;
            }
        }
        in.rays = rays;
        in.nbins = kGates;
        in.altitude_km = 3.0f;
        in.vnyq = 12.8f;
        in.INOB = 10;
        in.ranges = ranges;
        in.tape_ranges = tape_ranges;
        in.rotation = rotation;
        in.raw_tilt = tilt;
        in.raw_rotation = rotation;
        in.heading = heading;
        in.track = track;
        in.vref = vref;
        in.vws = vws;
        in.zrsweep = &zrsweep;
    }
    std::string edit(const ReaderBuild& build) {
        std::ostringstream changes, msg;
        SweepEditWork work;
        edit_sweep(build, in, *b, out, work, changes, msg);
        return msg.str();
    }
};

// The four builds differ in the vicinity edit's messages, in a gate 2.5 km beyond the
// nadir surface range (inside the band of the builds without the vicinity edit only), and
// in a ray with a gap of 2.85 km (cut by the narrow builds) -- and in nothing else.
TEST(RingSweepEdits, TheFourBuildsDifferExactlyInTheirSettings) {
    const ReaderBuild* builds[] = {&kRingP3, &kRingP3Wide, &kRingPlain, &kRingPlainWide};
    std::vector<std::unique_ptr<SyntheticSweep>> runs;
    std::vector<std::string> messages;
    for (const ReaderBuild* build : builds) {
        auto s = std::make_unique<SyntheticSweep>();
        s->b->refswp(38, 5) = 15.0f;      // 5.7 km: 3.19 + 2.5
        for (int g = 68; g <= 86; ++g) {  // good to 10.05 km, missing to 12.9 km
            s->b->vrswp(g, 20) = kVelocityFill;
            s->b->refswp(g, 20) = kNoEcho;
        }
        messages.push_back(s->edit(*build));
        runs.push_back(std::move(s));
    }
    const SyntheticSweep& base = *runs[3];  // other, wide
    ASSERT_EQ(base.out.bins, 399);          // 60 / (0.3f - 0.15f), in single precision
    ASSERT_EQ(base.out.nrays, 0);           // the caller's count is not touched
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(builds[r]->program);
        const bool p3 = builds[r]->near_aircraft_edit;
        const bool narrow = builds[r]->gap_limit < 2.0f;
        EXPECT_EQ(messages[r].find(" KEEP DATA\n") != std::string::npos, p3);
        EXPECT_EQ(messages[r].find("REMOVE DATA INSIDE"), std::string::npos);
        EXPECT_NE(messages[r].find(p3 ? " IRINSIDE,IROUTSIDE =            8          34\n"
                                      : " IRINSIDE,IROUTSIDE =            5          41\n"),
                  std::string::npos)
            << messages[r].substr(0, 600);
        const SyntheticSweep& s = *runs[r];
        std::vector<std::pair<int, int>> differ;
        for (int j = 1; j <= 40; ++j) {
            for (int k = 1; k <= 399; ++k) {
                if (s.b->vrswp(k, j) != base.b->vrswp(k, j) ||
                    s.b->refswp(k, j) != base.b->refswp(k, j)) {
                    differ.emplace_back(k, j);
                }
            }
        }
        std::vector<std::pair<int, int>> expected;
        if (p3) expected.emplace_back(38, 5);
        if (narrow) {
            for (int k = 87; k <= 399; ++k) expected.emplace_back(k, 20);
        }
        std::sort(differ.begin(), differ.end(), [](auto a, auto b) {
            return std::pair{a.second, a.first} < std::pair{b.second, b.first};
        });
        EXPECT_EQ(differ, expected);
        // The band gate: kept in the P-3 builds, removed in the others.
        EXPECT_FLOAT_EQ(s.b->refswp(38, 5), p3 ? 15.0f : -32.0f);
        EXPECT_FLOAT_EQ(s.b->vrswp(38, 5), p3 ? 5.0f : -888.8f);
        // The gap ray beyond the gap: cut by the narrow builds.
        EXPECT_FLOAT_EQ(s.b->vrswp(90, 20), narrow ? -888.8f : 5.0f);
        EXPECT_FLOAT_EQ(s.b->vrswp(60, 20), 5.0f);
    }
}

TEST(RingSweepEdits, VerticalWindOf31MsRemovesEveryVelocity) {
    SyntheticSweep s;
    s.vws[6] = 31.0f;
    (void)s.edit(kRingPlainWide);
    for (int j = 1; j <= 40; ++j) {
        EXPECT_FLOAT_EQ(s.b->vrswp(100, j), -888.8f);
        EXPECT_FLOAT_EQ(s.b->refswp(100, j), 30.0f);
    }
}

TEST(RingSweepEdits, AVicinityBelowZ20IsRemovedAndZ20Kept) {
    // Gates 31..80 (4.65 to 12 km) at 5 km height are the vicinity: a linear Z of 19.99
    // or 20 in each.
    for (const float z : {19.99f, 20.0f}) {
        SyntheticSweep s;
        const float dbz = 10.0f * std::log10(z);
        for (int j = 1; j <= 40; ++j) {
            for (int g = 5; g <= 200; ++g) s.b->refswp(g, j) = dbz;
        }
        std::ostringstream out;
        const float ztest =
            vicinity_edit(s.b->vrswp, s.b->refswp, s.zrsweep, s.ranges, 40, 3.0f, 34, out);
        EXPECT_NEAR(ztest, z, 1e-3f);
        if (z < 20.0f && ztest < 20.0f) {
            EXPECT_NE(out.str().find(" REMOVE DATA INSIDE           34\n"), std::string::npos);
            EXPECT_FLOAT_EQ(s.b->vrswp(80, 7), -999.9f);  // 12.0 km
            EXPECT_FLOAT_EQ(s.b->refswp(80, 7), -32.0f);
            EXPECT_FLOAT_EQ(s.b->vrswp(81, 7), 5.0f);     // 12.15 km
            EXPECT_FLOAT_EQ(s.b->vrswp(10, 7), -999.9f);  // near the aircraft too
            EXPECT_FLOAT_EQ(s.b->vrswp(4, 7), -888.8f);   // gates at 1000 km stay
        } else if (ztest >= 20.0f) {
            EXPECT_NE(out.str().find(" KEEP DATA\n"), std::string::npos);
            EXPECT_FLOAT_EQ(s.b->vrswp(80, 7), 5.0f);
        }
    }
}

TEST(RingSweepEdits, TheSurfaceBandRemovesWeakOrLowGates) {
    SyntheticSweep s;
    std::ostringstream out;
    const SurfaceBand band = surface_band(s.ranges, kGates, 3.0f, 20.0f, 2.0f, out);
    EXPECT_EQ(band.irinside, 8);    // 1.2 km > 3.19 - 2
    EXPECT_EQ(band.iroutside, 34);  // 5.25 km > 3.19 + 2
    s.b->refswp(20, 1) = 15.0f;     // weak echo in a ray pointing up
    s.b->refswp(21, 1) = 25.0f;
    s.zrsweep(21, 1) = 0.6f;
    s.b->refswp(22, 1) = 25.0f;
    s.zrsweep(22, 1) = 0.5f;
    remove_surface_band(s.b->vrswp, s.b->refswp, s.zrsweep, band, kGates, 40);
    EXPECT_FLOAT_EQ(s.b->vrswp(20, 1), -999.9f);
    EXPECT_FLOAT_EQ(s.b->refswp(20, 1), -32.0f);
    EXPECT_FLOAT_EQ(s.b->refswp(21, 1), 25.0f);
    EXPECT_FLOAT_EQ(s.b->refswp(22, 1), -32.0f);
    EXPECT_FLOAT_EQ(s.b->vrswp(35, 1), 5.0f);  // beyond the band
}

TEST(RingSweepEdits, ContinuityKeepsTwoNeighboursInARowOnly) {
    // Gate (10, 10) with good neighbours along the ray at 9 and 11 and across at rays 11 and
    // 12 survives; gate (10, 20) with neighbours only at 9 and 12 does not.
    Sweep v(kMaxBins, kMaxRays, -888.8f), z(kMaxBins, kMaxRays, -32.0f);
    for (const auto& [g, j] : std::vector<std::pair<int, int>>{
             {10, 10}, {9, 10}, {11, 10}, {10, 11}, {10, 12}, {10, 20}, {9, 20}, {12, 20}}) {
        v(g, j) = 5.0f;
        z(g, j) = 30.0f;
    }
    // Give the neighbours themselves neighbours, so that the first pass keeps them.
    std::vector<std::uint8_t> marks;
    marks.resize(static_cast<std::size_t>(kMaxBins) * kMaxRays);
    Sweep before = v;
    continuity_filter(v, z, 30, 30, marks);
    EXPECT_FLOAT_EQ(v(10, 20), -999.9f);
    EXPECT_FLOAT_EQ(z(10, 20), -32.0f);
    // (10, 10) passes the first pass; its neighbours, which fail, are removed there, so
    // the second pass removes it as well: check one pass by hand.
    Sweep v1 = before, z1(kMaxBins, kMaxRays, 30.0f);
    first_pass::mark_discontinuous(30, 30, kMaxBins, marks,
                                   [&](int i, int j) { return v1(i, j) > -800.0f; });
    EXPECT_EQ(marks[static_cast<std::size_t>(9) * kMaxBins + 9], 0);   // (10, 10) kept
    EXPECT_EQ(marks[static_cast<std::size_t>(19) * kMaxBins + 9], 1);  // (10, 20) removed
}

TEST(RingSweepEdits, FlightLevelChecks) {
    EXPECT_FLOAT_EQ(folded_vref(23.0f, 10.0f), 3.0f);
    EXPECT_FLOAT_EQ(folded_vref(-23.0f, 10.0f), -3.0f);
    EXPECT_FLOAT_EQ(folded_vref(9.0f, 10.0f), 9.0f);
    auto ray = [](std::vector<std::pair<int, float>> gates) {
        std::vector<float> v(kMaxBins, -888.8f);
        for (auto [g, x] : gates) v[static_cast<std::size_t>(g - 1)] = x;
        return v;
    };
    // The first good gate 12 m/s against vref 3: the ray goes; 10 m/s passes.
    std::vector<float> v = ray({{5, 12.0f}, {6, 12.0f}, {7, 12.0f}});
    flight_level_checks(v, 100, 3.0f, 10.0f);
    EXPECT_FLOAT_EQ(v[4], -888.8f);
    v = ray({{5, 10.0f}, {6, 10.0f}, {7, 10.0f}, {8, 10.0f}});
    flight_level_checks(v, 100, 3.0f, 10.0f);
    EXPECT_FLOAT_EQ(v[4], 10.0f);
    // A jump 5 -> 24: d = 19, one interval less -1: the ray stays as it is.
    v = ray({{5, 5.0f}, {6, 5.0f}, {7, 5.0f}, {8, 5.0f}, {9, 24.0f}, {10, 24.0f}});
    flight_level_checks(v, 100, 5.0f, 10.0f);
    EXPECT_FLOAT_EQ(v[8], 24.0f);
    EXPECT_FLOAT_EQ(v[9], 24.0f);
    // A jump 5 -> 15 (d 10, corrected -10): cut from the gate before the jump.
    v = ray({{5, 5.0f}, {6, 5.0f}, {7, 5.0f}, {8, 5.0f}, {9, 15.0f}, {10, 15.0f}});
    flight_level_checks(v, 100, 5.0f, 10.0f);
    EXPECT_FLOAT_EQ(v[6], 5.0f);
    EXPECT_FLOAT_EQ(v[7], -888.8f);
    EXPECT_FLOAT_EQ(v[9], -888.8f);
}

TEST(RingSweepEdits, GapCheckCutsAtTheFirstMissingGateBeyondTheLimit) {
    for (const float limit : {1.0f, 5.0f}) {
        Sweep v(kMaxBins, kMaxRays, -888.8f);
        std::vector<float> ranges(kMaxBins, 1000.0f);
        for (int g = 1; g <= 300; ++g) ranges[static_cast<std::size_t>(g - 1)] = 0.15f * g - 0.05f;
        for (int g = 1; g <= 300; ++g) {
            const float r = ranges[static_cast<std::size_t>(g - 1)];
            if (r <= 10.0f + 1e-4f || r >= 13.0f - 1e-4f) v(g, 1) = 5.0f;
        }
        gap_check(v, ranges, 300, 1, limit);
        if (limit < 2.0f) {
            EXPECT_FLOAT_EQ(v(67, 1), 5.0f);     // 10.0 km
            EXPECT_FLOAT_EQ(v(87, 1), -888.8f);  // 13.0 km: cut
            // The cut starts at the first missing gate beyond 11.0 km (11.05 km).
            EXPECT_FLOAT_EQ(ranges[73], 11.05f);
        } else {
            EXPECT_FLOAT_EQ(v(87, 1), 5.0f);
            EXPECT_FLOAT_EQ(v(300, 1), 5.0f);
        }
    }
}

TEST(RingSweepEdits, BinLayoutAndAveraging) {
    struct Case {
        float spacing;
        int ibinavg;
        int maxiset;
    };
    for (const Case c : {Case{0.0625f, 2, 480}, Case{0.125f, 1, 480}, Case{0.15f, 1, 400}}) {
        SweepEditWork w;
        std::vector<float> tape(kMaxBins, 0.0f);
        tape[1] = 1.0f;
        tape[2] = 1.0f + c.spacing;
        std::ostringstream out;
        fix_bin_layout(w, tape, out);
        EXPECT_EQ(w.ibinavg, c.ibinavg) << c.spacing;
        EXPECT_EQ(w.maxiset, c.maxiset) << c.spacing;
        EXPECT_NE(out.str().find(" MAXISET,RADRES,IBINAVG = "), std::string::npos);
    }
    // Two-gate bins: the mean of the good velocities and of the reflectivities above -20.
    SweepEditWork w;
    std::vector<float> tape(kMaxBins, 0.0f);
    tape[1] = 0.0625f;
    tape[2] = 0.125f;
    std::ostringstream out;
    fix_bin_layout(w, tape, out);
    w.bin_range_pending = true;
    Sweep v(kMaxBins, kMaxRays, -888.8f), z(kMaxBins, kMaxRays, -32.0f);
    std::vector<float> ranges(kMaxBins, 1000.0f);
    for (int g = 1; g <= 10; ++g) ranges[static_cast<std::size_t>(g - 1)] = 0.0625f * g;
    v(1, 1) = 4.0f;
    v(2, 1) = 6.0f;
    z(1, 1) = 10.0f;
    z(2, 1) = 20.0f;
    v(3, 1) = -888.88f;
    v(4, 1) = 2.0f;
    z(3, 1) = -20.0f;  // at or below -20: not counted
    z(4, 1) = -25.0f;
    average_bins(v, z, ranges, 10, 1, w);
    EXPECT_FLOAT_EQ(v(1, 1), 5.0f);
    EXPECT_FLOAT_EQ(z(1, 1), 15.0f);
    EXPECT_FLOAT_EQ(v(2, 1), 2.0f);
    EXPECT_FLOAT_EQ(z(2, 1), -32.0f);
    EXPECT_FLOAT_EQ(v(6, 1), -888.8f);  // beyond the gates in use
    EXPECT_FLOAT_EQ(w.bin_range[0], 0.09375f);
    EXPECT_FLOAT_EQ(w.bin_range[5], 1000.0f);
}

// A gate spacing of 0 (no ray ever read) never reaches the bin layout: the sweep is
// rejected with a message.
TEST(RingSweepEdits, AZeroGateSpacingRejectsTheSweep) {
    SyntheticSweep s;
    std::fill(s.tape_ranges.begin(), s.tape_ranges.end(), 0.0f);
    s.out.nrays = 40;
    const std::string msg = s.edit(kRingP3);
    EXPECT_EQ(s.out.nrays, 0);
    EXPECT_EQ(s.out.bins, 0);
    EXPECT_NE(msg.find("SWEEP REJECTED"), std::string::npos);
}

TEST(RingSweepEdits, NoRaysLeavesTheBuffersAlone) {
    SyntheticSweep s;
    s.in.rays = 0;
    const std::string msg = s.edit(kRingP3);
    EXPECT_EQ(s.out.bins, 399);
    EXPECT_FLOAT_EQ(s.b->vrswp(100, 1), 5.0f);
    EXPECT_NE(msg.find(" MAXISET,RADRES,IBINAVG = "), std::string::npos);
}

}  // namespace
}  // namespace eyewall::first_pass::ring
